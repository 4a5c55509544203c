/*
 * Provides the drive box and the folder list that choose the maintenance window's folder. Each
 * widget emits its change signal only when the user opens an entry. Moving the highlight with keys
 * or the wheel emits nothing. setPath and showDriveOf change what is shown without emitting, so a
 * caller that uses them runs its own handler. m_shown records which drive belongs to the folder on
 * screen, so the box can go back to it.
 */
#include "frmCatMaintLists.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStorageInfo>
#include <QWheelEvent>

#include <algorithm>

namespace qiv {

namespace {

constexpr int kPathRole = Qt::UserRole;

bool underRemovableMounts(const QString& root)
{
    // A plain prefix test on the volume's root path.
    return root.startsWith("/media/") || root.startsWith("/mnt/") || root.startsWith("/run/media/");
}

} // namespace

CatMaintDriveList::CatMaintDriveList(QWidget* parent)
    : QComboBox(parent)
{
    // Root and home come first, then the mounted volumes under the removable prefixes; duplicates
    // are dropped.
    QStringList drives {QStringLiteral("/"), QDir::homePath()};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady() && underRemovableMounts(volume.rootPath()))
            drives.append(volume.rootPath());
    drives.removeDuplicates();
    addItems(drives);
    // Qt emits activated for picks from the drop-down and for key or wheel moves alike; m_browsing
    // separates the two.
    connect(this, &QComboBox::activated, this, [this](int) {
        if (m_browsing)
            return;
        m_shown = drive();
        emit driveChanged(drive());
    });
}

void CatMaintDriveList::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        m_shown = drive();
        emit driveChanged(drive());
        event->accept();
        return;
    }
    // With Alt held (Alt+Down opens the drop-down) the activation counts as a pick.
    m_browsing = !(event->modifiers() & Qt::AltModifier);
    QComboBox::keyPressEvent(event);
    m_browsing = false;
}

void CatMaintDriveList::wheelEvent(QWheelEvent* event)
{
    m_browsing = true;
    QComboBox::wheelEvent(event);
    m_browsing = false;
}

void CatMaintDriveList::focusOutEvent(QFocusEvent* event)
{
    // The drop-down takes the focus for a moment; anything else leaves the
    // box showing the drive of the folder on the screen.
    if (event->reason() != Qt::PopupFocusReason && drive() != m_shown)
        showDriveOf(m_shown);
    QComboBox::focusOutEvent(event);
}

QString CatMaintDriveList::driveOf(const QString& path) const
{
    QString best = QStringLiteral("/");
    for (int i = 0; i < count(); ++i) {
        const QString d = itemText(i);
        // A trailing "/" is required, so "/home/user2" is not inside "/home/u" but "/home/u/docs"
        // is.
        const bool inside = path == d || path.startsWith(d.endsWith('/') ? d : d + '/');
        if (inside && d.size() > best.size())
            best = d;
    }
    return best;
}

void CatMaintDriveList::showDriveOf(const QString& path)
{
    const QSignalBlocker block(this);
    // A drive that is not found gives index -1, and max turns that into row 0, the root.
    setCurrentIndex(std::max(0, findText(driveOf(path))));
    m_shown = drive();
}

QString CatMaintDriveList::drive() const
{
    return currentText();
}

CatMaintDirList::CatMaintDirList(QWidget* parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Not itemActivated: under a desktop that activates on a single click,
    // the highlight could not be moved by the mouse without opening.
    connect(this, &QListWidget::itemDoubleClicked, this, &CatMaintDirList::open);
}

void CatMaintDirList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        open(currentItem());
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

bool CatMaintDirList::setPath(const QString& path)
{
    const QFileInfo info(path);
    // A folder must be searchable as well as readable for its subfolders to be listed.
    if (!info.isDir() || !info.isReadable() || !info.isExecutable())
        return false;
    const QString clean = QDir::cleanPath(info.absoluteFilePath());
    m_path = clean;
    clear();

    // The folders from the root down to this one, each a step further in.
    QStringList parts = clean.split('/', Qt::SkipEmptyParts);
    QString at = QStringLiteral("/");
    auto add = [this](const QString& text, const QString& full, int level) {
        auto* item = new QListWidgetItem(QString(level * 2, ' ') + text, this);
        item->setData(kPathRole, full);
        return item;
    };
    QListWidgetItem* current = add(QStringLiteral("/"), at, 0);
    int level = 0;
    for (const QString& part : parts) {
        // Joining this way avoids a double "/" after the root.
        at = at.endsWith('/') ? at + part : at + '/' + part;
        current = add(part, at, ++level);
    }
    setCurrentItem(current);

    // Hidden folders are not listed, and the names are sorted ignoring case.
    QStringList subfolders = QDir(clean).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& sub : subfolders)
        add(sub, clean == "/" ? "/" + sub : clean + '/' + sub, level + 1);
    return true;
}

void CatMaintDirList::open(QListWidgetItem* item)
{
    if (!item)
        return;
    const QString target = item->data(kPathRole).toString();
    // Opening the folder already shown, or one that cannot be read, emits nothing.
    if (target == m_path || !setPath(target))
        return;
    emit pathChanged(m_path);
}

} // namespace qiv
