/*
 * Keeps one current directory, m_dirPath; every change to it is followed by dirList_Change, which
 * rebuilds the directory list, refills the file list through MatchesFilePattern, shows the path
 * and selects the place in drvList that holds it. Typing in the pattern box refills only the file
 * list. The directory moves on a double-click, on Enter in the directory list and when that list
 * loses the focus, through setDirPath, which refuses unreadable directories; a place chosen in
 * drvList goes the same way. OK joins the selected file to the directory and confirms;
 * selectedFile() returns it unless the showing was cancelled.
 */
#include "frmOpen.h"

#include "WindowHelpers.h"

#include "platform/CodePage.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace qiv {

namespace {

// Matches name from index n against pat from index p, comparing case-folded characters; '?' takes
// any one character. On a mismatch after a '*', the star takes one more character and matching
// resumes just after it: 'a*c' on 'abbc' lets the star take 'b', then 'bb', and the final 'c'
// matches.
bool wildMatch(const QString& name, int n, const QString& pat, int p)
{
    // Iterative match with one back-track point for the last "*".
    int starP = -1, starN = -1;
    while (n < name.size()) {
        if (p < pat.size() && (pat[p] == QLatin1Char('?') || pat[p].toCaseFolded() == name[n].toCaseFolded())) {
            ++n;
            ++p;
        } else if (p < pat.size() && pat[p] == QLatin1Char('*')) {
            starP = p++;
            starN = n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up; only stars may remain, so 'ab*' matches 'ab' but 'ab?' does not.
    while (p < pat.size() && pat[p] == QLatin1Char('*'))
        ++p;
    return p == pat.size();
}

// Each directory row keeps its full path under this role, since its text is indented and holds
// only the last part of the path.
enum Role { PathRole = Qt::UserRole + 1 };

} // namespace

bool MatchesFilePattern(const QString& name, const QString& patterns)
{
    // Empty parts between ';' are dropped. A text with no parts at all, such as '' or ';;',
    // matches every name; a part of blanks only is skipped, so '  ' matches nothing.
    const QStringList list = patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (list.isEmpty())
        return wildMatch(name, 0, QStringLiteral("*"), 0);
    for (QString pat : list) {
        pat = pat.trimmed();
        if (pat.isEmpty())
            continue;
        if (wildMatch(name, 0, pat, 0))
            return true;
        // 'README' fails 'R*.*' because it has no dot, then matches 'R*', which is the pattern
        // with '.*' cut off.
        if (pat.endsWith(QLatin1String(".*")) && !name.contains(QLatin1Char('.'))
            && wildMatch(name, 0, pat.left(pat.size() - 2), 0))
            return true;
    }
    return false;
}

frmOpen::frmOpen(QWidget* parent, const QString& startDir)
    : ValueDialog(parent)
{
    setObjectName("frmOpen");
    setWindowTitle(tr("Open"));
    ApplyDialogLook(this);
    FixFormSizeTw(this, 7140, 3210);

    Label1 = new QLabel(tr("File &Name:"), this);
    Label1->setObjectName("Label1");
    PlaceTw(Label1, 120, 120, 1452, 252);

    txtSearchSpec = new QLineEdit(QStringLiteral("*.*"), this);
    txtSearchSpec->setObjectName("txtSearchSpec");
    PlaceTw(txtSearchSpec, 120, 360, 2532, 288);
    Label1->setBuddy(txtSearchSpec);

    filList = new QListWidget(this);
    filList->setObjectName("filList");
    filList->setSelectionMode(QAbstractItemView::SingleSelection);
    PlaceTw(filList, 120, 720, 2535, 1230);

    Label2 = new QLabel(tr("List Files of &Type:"), this);
    Label2->setObjectName("Label2");
    PlaceTw(Label2, 120, 2520, 2532, 252);

    cbListType = new QComboBox(this);
    cbListType->setObjectName("cbListType");
    cbListType->setEditable(false);
    PlaceTw(cbListType, 120, 2760, 2535, 315);
    Label2->setBuddy(cbListType);

    Label5 = new QLabel(tr("&Directories:"), this);
    Label5->setObjectName("Label5");
    PlaceTw(Label5, 3000, 120, 1812, 252);

    txtPath = new QLabel(this);
    txtPath->setObjectName("txtPath");
    txtPath->setTextFormat(Qt::PlainText);
    PlaceTw(txtPath, 3000, 360, 2412, 252);

    dirList = new QListWidget(this);
    dirList->setObjectName("dirList");
    dirList->setSelectionMode(QAbstractItemView::SingleSelection);
    PlaceTw(dirList, 3000, 720, 2415, 1380);
    Label5->setBuddy(dirList);

    Label3 = new QLabel(tr("Dri&ves:"), this);
    Label3->setObjectName("Label3");
    PlaceTw(Label3, 3000, 2520, 1212, 252);

    drvList = new QComboBox(this);
    drvList->setObjectName("drvList");
    drvList->setEditable(false);
    PlaceTw(drvList, 3000, 2760, 2415, 315);
    Label3->setBuddy(drvList);
    // The root is always the first place; the home directory is added as a second place unless it
    // is the root itself.
    drvList->addItem(QStringLiteral("/"), QStringLiteral("/"));
    const QString home = QDir::cleanPath(QDir::homePath());
    if (home != QLatin1String("/"))
        drvList->addItem(home, home);

    btnOK = new QPushButton(tr("&OK"), this);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    PlaceTw(btnOK, 5640, 120, 1332, 372);

    btnCancel = new QPushButton(tr("&Cancel"), this);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setAutoDefault(false);
    PlaceTw(btnCancel, 5640, 600, 1332, 372);

    connect(txtSearchSpec, &QLineEdit::textChanged, this, [this] { txtSearchSpec_Change(); });
    connect(drvList, &QComboBox::activated, this, [this] { drvList_Change(); });
    connect(dirList, &QListWidget::itemDoubleClicked, this,
        [this](QListWidgetItem* item) { setDirPath(item->data(PathRole).toString()); });
    connect(filList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { filList_DblClick(item); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });
    // The filters let eventFilter see the pattern box gaining the focus and the directory list
    // losing it or getting Enter.
    txtSearchSpec->installEventFilter(this);
    // The lists keep the white of list boxes; only the window and the text
    // box take the grey.
    for (QWidget* list : {static_cast<QWidget*>(filList), static_cast<QWidget*>(dirList),
             static_cast<QWidget*>(cbListType), static_cast<QWidget*>(drvList)}) {
        QPalette pal = list->palette();
        pal.setColor(QPalette::Base, Qt::white);
        list->setPalette(pal);
    }
    dirList->installEventFilter(this);

    // Unlike setDirPath, the start directory is made absolute and cleaned but not checked for
    // being readable.
    m_dirPath = QDir::cleanPath(startDir.isEmpty() ? QDir::currentPath() : QFileInfo(startDir).absoluteFilePath());
    Form_Load();
}

void frmOpen::Form_Load()
{
    CenterForm(this);
    // The lists are filled from m_dirPath, so the constructor sets the path before this runs.
    dirList_Change();
}

void frmOpen::setUp(const OpenFilePrompt& prompt)
{
    // Each call appends the description and selects it; an empty one leaves the type list as it
    // is.
    if (!prompt.typeDescription.empty()) {
        cbListType->addItem(fromAnsi(prompt.typeDescription));
        cbListType->setCurrentIndex(cbListType->count() - 1);
    }
    // setText fires textChanged, which refills the file list with the new pattern.
    if (!prompt.pattern.empty())
        txtSearchSpec->setText(fromAnsi(prompt.pattern));
    cbListType->setEnabled(prompt.typeEnabled);
    txtSearchSpec->setEnabled(prompt.patternEnabled);
}

bool frmOpen::setDirPath(const QString& path)
{
    const QFileInfo info(path);
    // A file, a missing path or an unreadable directory returns false with m_dirPath unchanged.
    // cleanPath resolves '..' steps and drops a trailing slash, except on the root.
    if (!info.isDir() || !QDir(info.absoluteFilePath()).isReadable())
        return false;
    m_dirPath = QDir::cleanPath(info.absoluteFilePath());
    dirList_Change();
    return true;
}

void frmOpen::dirList_Change()
{
    fillDirList();
    fillFileList();
    const QString shown = QDir::toNativeSeparators(m_dirPath);
    txtPath->setToolTip(shown);
    // The path is elided from the left, so its last directories stay visible within the label's
    // width; the tooltip keeps it whole.
    txtPath->setText(txtPath->fontMetrics().elidedText(shown, Qt::ElideLeft, txtPath->width()));
    showPlaceOf(m_dirPath);
}

void frmOpen::fillDirList()
{
    dirList->clear();
    // The path from the root down to the current directory, then the
    // directories in it, one step further in.
    QStringList parts = m_dirPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path = QStringLiteral("/");
    auto add = [this](const QString& text, const QString& full, int depth) {
        auto* item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + text, dirList);
        item->setData(PathRole, full);
        return item;
    };
    QListWidgetItem* current = add(QStringLiteral("/"), path, 0);
    int depth = 1;
    for (const QString& part : parts) {
        // Avoids a double slash after the root: '/' + 'usr' gives '/usr', then '/usr' + '/' +
        // 'share'.
        path = path.endsWith(QLatin1Char('/')) ? path + part : path + QLatin1Char('/') + part;
        current = add(part, path, depth++);
    }
    const QStringList subdirs
        = QDir(m_dirPath).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    const QString base = m_dirPath.endsWith(QLatin1Char('/')) ? m_dirPath : m_dirPath + QLatin1Char('/');
    for (const QString& sub : subdirs)
        add(sub, base + sub, depth);
    // The current directory's own row is highlighted, so dirList_LostFocus does nothing until the
    // user moves the highlight.
    dirList->setCurrentItem(current);
}

void frmOpen::fillFileList()
{
    filList->clear();
    const QString pattern = txtSearchSpec->text();
    // Files only, sorted by name ignoring case, each one kept only when it matches the pattern
    // box's text.
    const QStringList files = QDir(m_dirPath).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& f : files)
        if (MatchesFilePattern(f, pattern))
            filList->addItem(f);
}

void frmOpen::showPlaceOf(const QString& path)
{
    // Picks the place with the longest path that holds path. With '/' and '/home/h', a path under
    // '/home/h' selects the home row; '/home/hx' does not, because the test appends '/'. The root
    // holds every path, so index 0 is the fallback.
    int best = 0;
    int bestLen = 0;
    for (int i = 0; i < drvList->count(); ++i) {
        const QString place = drvList->itemData(i).toString();
        const bool under = place == QLatin1String("/") || path == place || path.startsWith(place + QLatin1Char('/'));
        if (under && place.size() > bestLen) {
            best = i;
            bestLen = static_cast<int>(place.size());
        }
    }
    drvList->setCurrentIndex(best);
}

void frmOpen::txtSearchSpec_Change()
{
    fillFileList();
}

// The timer is bound to the box, so the selection happens after the current event and is dropped
// if the box is gone.
void frmOpen::txtSearchSpec_GotFocus()
{
    // After the mouse press that may have brought the focus has placed the
    // cursor.
    QTimer::singleShot(0, txtSearchSpec, [box = txtSearchSpec] { box->selectAll(); });
}

void frmOpen::drvList_Change()
{
    const QString place = drvList->currentData().toString();
    if (!setDirPath(place))
        showPlaceOf(m_dirPath); // an unreadable place: back, silently
}

void frmOpen::dirList_LostFocus()
{
    // Nothing moves when the highlight is still on the current directory. A refused directory
    // leaves the highlight on the row the user chose.
    QListWidgetItem* item = dirList->currentItem();
    if (item && item->data(PathRole).toString() != m_dirPath)
        setDirPath(item->data(PathRole).toString());
}

void frmOpen::btnOK_Click()
{
    // The file comes from the selection, not the current item; with nothing selected the dialog
    // beeps, shows a message and stays up.
    const QList<QListWidgetItem*> selected = filList->selectedItems();
    if (selected.isEmpty()) {
        Beep();
        MsgBox("No file selected.");
        return;
    }
    const QString base = m_dirPath.endsWith(QLatin1Char('/')) ? m_dirPath : m_dirPath + QLatin1Char('/');
    // QFile::encodeName gives the path in the file system's encoding for the std::string.
    m_selectedFile = QFile::encodeName(base + selected.first()->text()).toStdString();
    confirm();
}

std::optional<std::string> frmOpen::selectedFile() const
{
    // A non-zero DlgCancelled means the last showing was cancelled; any name left from an earlier
    // choice is then not returned.
    if (DlgCancelled != 0)
        return std::nullopt;
    return m_selectedFile;
}

void frmOpen::filList_DblClick(QListWidgetItem* item)
{
    // The double-clicked file is made current and selected first, so btnOK_Click finds it among
    // the selected items.
    if (item) {
        filList->setCurrentItem(item);
        item->setSelected(true);
    }
    btnOK_Click();
}

void frmOpen::btnCancel_Click()
{
    cancel();
}

bool frmOpen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtSearchSpec && event->type() == QEvent::FocusIn) {
        txtSearchSpec_GotFocus();
    } else if (watched == dirList && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving the program or opening a menu is not leaving the list.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            dirList_LostFocus();
    } else if (watched == dirList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true swallows the key, so the dialog's default OK button never receives it;
        // other keys reach the list as usual.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter opens the highlighted directory instead of pressing OK.
            dirList_LostFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qiv
