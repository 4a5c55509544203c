#include "frmCatMaintLists.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStorageInfo>

#include <algorithm>

namespace qiv {

namespace {

constexpr int kPathRole = Qt::UserRole;

bool underRemovableMounts(const QString& root)
{
    return root.startsWith("/media/") || root.startsWith("/mnt/") || root.startsWith("/run/media/");
}

} // namespace

CatMaintDriveList::CatMaintDriveList(QWidget* parent)
    : QComboBox(parent)
{
    QStringList drives {QStringLiteral("/"), QDir::homePath()};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady() && underRemovableMounts(volume.rootPath()))
            drives.append(volume.rootPath());
    drives.removeDuplicates();
    addItems(drives);
    connect(this, &QComboBox::activated, this, [this](int) { emit driveChanged(drive()); });
}

QString CatMaintDriveList::driveOf(const QString& path) const
{
    QString best = QStringLiteral("/");
    for (int i = 0; i < count(); ++i) {
        const QString d = itemText(i);
        const bool inside = path == d || path.startsWith(d.endsWith('/') ? d : d + '/');
        if (inside && d.size() > best.size())
            best = d;
    }
    return best;
}

void CatMaintDriveList::showDriveOf(const QString& path)
{
    const QSignalBlocker block(this);
    setCurrentIndex(std::max(0, findText(driveOf(path))));
}

QString CatMaintDriveList::drive() const
{
    return currentText();
}

CatMaintDirList::CatMaintDirList(QWidget* parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemActivated, this, &CatMaintDirList::open);
}

bool CatMaintDirList::setPath(const QString& path)
{
    const QFileInfo info(path);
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
        at = at.endsWith('/') ? at + part : at + '/' + part;
        current = add(part, at, ++level);
    }
    setCurrentItem(current);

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
    if (target == m_path || !setPath(target))
        return;
    emit pathChanged(m_path);
}

} // namespace qiv
