/*
 * Shows the catalogues of one folder in a list, one line each with its entry count, and routes
 * each button to a command of maintenance/core for the highlighted line. After each command it
 * updates the list and the current-catalogue label itself. DialogDir holds the folder being shown,
 * and it changes only through dirList_Change. Each list line keeps the catalogue's name as
 * file-system bytes under kNameRole, so lines are never found by their shown text. While the
 * window is open the parent is disabled, and done or the destructor enables it again.
 */
#include "frmCatMaint.h"

#include "frmCatMaintLists.h"
#include "frmCatSetup.h"

#include "dialogs/WindowHelpers.h"
#include "maintenance/core/CatMaint.h"
#include "maintenance/core/CatMaintBackup.h"
#include "maintenance/core/CatMaintImport.h"
#include "maintenance/core/CatMaintSpace.h"
#include "platform/CodePage.h"

#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace qiv {

namespace {

constexpr int kNameRole = Qt::UserRole;

// File-system bytes to text, using Qt's local file-name encoding; encoded is the reverse.
QString decoded(const std::string& fsText)
{
    return QFile::decodeName(QByteArray::fromStdString(fsText));
}

std::string encoded(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// The list line of a catalogue as the window shows it.
QString lineText(const CatalogListItem& item)
{
    // Names are padded to eight characters before the tab, so "ABC" with 12 entries reads "ABC
    // \t12"; a negative count leaves the column blank.
    QString name = decoded(item.Name);
    if (name.size() < 8)
        name += QString(8 - name.size(), ' ');
    return name + '\t' + (item.EntryCount >= 0 ? QString::number(item.EntryCount) : QString());
}

std::string nameOf(const QListWidgetItem* item)
{
    // A null item gives an empty name, which the callers read as nothing highlighted.
    return item ? item->data(kNameRole).toByteArray().toStdString() : std::string();
}

// The widest printable character of the Windows code page in a font: the
// main window measures its font so at start-up; a window shown without it
// (the tests) measures its own.
int widestCharacter(const QFontMetrics& metrics)
{
    // Starts at 1 so the width stays positive even if no character counts as printable.
    int widest = 1;
    for (int c = 0x20; c < 0x100; ++c) {
        const QString ch = fromAnsi(std::string(1, static_cast<char>(c)));
        if (ch[0].isPrint())
            widest = std::max(widest, metrics.horizontalAdvance(ch));
    }
    return widest;
}

} // namespace

frmCatMaint::frmCatMaint(const CatMaintContext& context, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
{
    setObjectName("frmCatMaint");
    setWindowTitle(tr("Catalog Maintenance"));
    ApplyDialogLook(this);
    FixFormSizeTw(this, 4890, 6795);

    drvList = new CatMaintDriveList(this);
    drvList->setObjectName("drvList");
    PlaceTw(drvList, 120, 120, 2730, 315);
    dirList = new CatMaintDirList(this);
    dirList->setObjectName("dirList");
    PlaceTw(dirList, 120, 600, 2730, 2055);
    lblDB = MakeLabelTw(this, "lblDB", tr("Catalogs"), 120, 2880, 1400, 240);
    Label1 = MakeLabelTw(this, "Label1", tr("# Entries"), 1680, 2880, 1100, 240);
    lstDB = new QListWidget(this);
    lstDB->setObjectName("lstDB");
    PlaceTw(lstDB, 120, 3240, 2730, 2595);
    Label2 = MakeLabelTw(this, "Label2", tr("Current Catalog:"), 240, 6120, 2500, 240);
    lblCurCatalog = MakeLabelTw(this, "lblCurCatalog", QString(), 240, 6360, 4500, 240);

    cmdChangeFormat = MakeButtonTw(this, "cmdChangeFormat", tr("Change &Format"), 3120, 360, 1600, 372);
    cmdNew = MakeButtonTw(this, "cmdNew", tr("&New"), 3120, 960, 1600, 372);
    cmdRename = MakeButtonTw(this, "cmdRename", tr("&Rename"), 3120, 1560, 1600, 372);
    cmdDelete = MakeButtonTw(this, "cmdDelete", tr("&Delete"), 3120, 2160, 1600, 372);
    cmdBackup = MakeButtonTw(this, "cmdBackup", tr("Bac&kup"), 3120, 2760, 1600, 372);
    cmdReserveSpace = MakeButtonTw(this, "cmdReserveSpace", tr("Reserve S&pace"), 3120, 3360, 1600, 372);
    cmdImportDBase = MakeButtonTw(this, "cmdImportDBase", tr("Import D&Base"), 3120, 3960, 1600, 372);
    cmdSelect = MakeButtonTw(this, "cmdSelect", tr("&Select"), 3120, 4560, 1600, 372);
    cmdOK = MakeButtonTw(this, "cmdOK", tr("&OK"), 3120, 5280, 1600, 372);
    // OK is the default button; Escape closes the window as OK does.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);
    cmdOK->setDefault(true);

    connect(drvList, &CatMaintDriveList::driveChanged, this, &frmCatMaint::drvList_Change);
    connect(dirList, &CatMaintDirList::pathChanged, this, &frmCatMaint::dirList_Change);
    connect(lstDB, &QListWidget::itemDoubleClicked, this, &frmCatMaint::lstDB_DblClick);
    connect(cmdSelect, &QPushButton::clicked, this, &frmCatMaint::cmdSelect_Click);
    connect(cmdNew, &QPushButton::clicked, this, &frmCatMaint::cmdNew_Click);
    connect(cmdRename, &QPushButton::clicked, this, &frmCatMaint::cmdRename_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmCatMaint::cmdDelete_Click);
    connect(cmdBackup, &QPushButton::clicked, this, &frmCatMaint::cmdBackup_Click);
    connect(cmdReserveSpace, &QPushButton::clicked, this, &frmCatMaint::cmdReserveSpace_Click);
    connect(cmdChangeFormat, &QPushButton::clicked, this, &frmCatMaint::cmdChangeFormat_Click);
    connect(cmdImportDBase, &QPushButton::clicked, this, &frmCatMaint::cmdImportDBase_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmCatMaint::cmdOK_Click);

    // Runs last, once every widget exists and every handler is connected.
    Form_Load();
}

frmCatMaint::~frmCatMaint()
{
    // Also enables the parent here, for a window that is destroyed without done; m_parentDisabled
    // makes the second call do nothing.
    enableParent();
}

void frmCatMaint::Form_Load()
{
    // The main window is off while this one is open; this window, which
    // would go off with it, stays on.
    if (QWidget* main = parentWidget(); main && main->isEnabled()) {
        main->setEnabled(false);
        setEnabled(true);
        m_parentDisabled = true;
    }
    CenterForm(this);
    const FontMeasures& s = m_context.fonts;

    // DialogDir starts as the open catalogue's data folder, and the drive box is set to the drive
    // that holds it.
    ListLoading = true;
    DialogDir = m_context.catalog.DataDir;
    dirList->setPath(decoded(DialogDir));
    drvList->showDriveOf(dirList->path());
    ListLoading = false;

    // One tab stop, ten widths of the widest character of the main font, in
    // dialog units.
    const QFontMetrics metrics(font());
    const int widest = s.CharMaxWidthPx > 0 ? s.CharMaxWidthPx : widestCharacter(metrics);
    const int baseUnit = s.DlgBaseUnitX > 0 ? s.DlgBaseUnitX : std::max(1, metrics.averageCharWidth());
    // A horizontal dialog unit is a quarter of the base unit, so pixels times 4 over the base unit
    // gives dialog units: with widest 8 and base unit 6, lround(8*10*4/6) = 53.
    SetTabStops(lstDB, {static_cast<int32_t>(std::lround(widest * 10.0 * 4.0 / baseUnit))});

    if (lstDB->count() == 0)
        FillCatalogList();
    showCurrentCatalog();

    // New and Import are switched off only here, since EnableCatalogButtons never touches them;
    // Backup and Select stay usable.
    if (isReadOnlyRun(m_context.program)) {
        for (QPushButton* b : {cmdNew, cmdChangeFormat, cmdDelete, cmdReserveSpace, cmdRename, cmdImportDBase})
            b->setEnabled(false);
    }
    // The window is about its catalogues: the keys move through them first,
    // not through the drives or folders.
    lstDB->setFocus();
}

void frmCatMaint::drvList_Change()
{
    if (ListLoading)
        return;
    // setPath emits nothing, so the folder handler is called directly on success.
    if (!dirList->setPath(drvList->drive())) {
        // A drive that is not ready: back to the drive of the shown folder.
        drvList->showDriveOf(dirList->path());
        return;
    }
    dirList_Change();
}

void frmCatMaint::dirList_Change()
{
    if (ListLoading)
        return;
    // Takes the cleaned path from the list, so DialogDir is always absolute and without a trailing
    // "/".
    DialogDir = encoded(dirList->path());
    drvList->showDriveOf(dirList->path());
    lstDB->clear();
    FillCatalogList();
}

void frmCatMaint::showDirectory(const std::string& dir)
{
    // A folder that is not readable leaves the lists and DialogDir as they were.
    if (dirList->setPath(decoded(dir)))
        dirList_Change();
}

void frmCatMaint::FillCatalogList()
{
    lstDB->clear();
    int openRow = -1;
    // Each name is listed through AddCatalogToList, which reads its count again for the line.
    for (const CatalogListItem& item : qiv::FillCatalogList(DialogDir)) {
        const int row = AddCatalogToList(item.Name);
        if (isOpenCatalog(m_context.catalog, DialogDir, item.Name))
            openRow = row;
    }
    // Rows move as lines are added in name order: find the open one again.
    if (openRow >= 0) {
        for (int r = 0; r < lstDB->count(); ++r)
            if (isOpenCatalog(m_context.catalog, DialogDir, nameOf(lstDB->item(r))))
                openRow = r;
    }
    // The open catalogue is highlighted if this folder holds it, otherwise the first line.
    if (lstDB->count() > 0) {
        EnableCatalogButtons(true);
        highlightRow(openRow >= 0 ? openRow : 0);
    } else {
        EnableCatalogButtons(false);
    }
}

int frmCatMaint::AddCatalogToList(const std::string& name)
{
    const CatalogListItem item = catalogListItem(DialogDir, name);
    // Linear insertion: with lines A and C, adding B stops at row 1.
    int row = 0;
    while (row < lstDB->count() && listsBefore(nameOf(lstDB->item(row)), name))
        ++row;
    auto* line = new QListWidgetItem(lineText(item));
    line->setData(kNameRole, QByteArray::fromStdString(name));
    lstDB->insertItem(row, line);
    return row;
}

void frmCatMaint::EnableCatalogButtons(bool enable)
{
    cmdBackup->setEnabled(enable);
    cmdSelect->setEnabled(enable);
    // A read-only run changes no catalogue, whatever is highlighted.
    const bool change = enable && !isReadOnlyRun(m_context.program);
    for (QPushButton* b : {cmdChangeFormat, cmdRename, cmdDelete, cmdReserveSpace})
        b->setEnabled(change);
}

void frmCatMaint::highlightRow(int row)
{
    // Rows out of range, such as -1 or any row of an empty list, are ignored.
    if (row < 0 || row >= lstDB->count())
        return;
    lstDB->setCurrentRow(row);
    // Selection is set as well as the current row, because highlightedCatalog needs both.
    lstDB->item(row)->setSelected(true);
}

void frmCatMaint::showCurrentCatalog()
{
    lblCurCatalog->setText(decoded(m_context.catalog.CatName));
}

std::string frmCatMaint::highlightedCatalog() const
{
    const QListWidgetItem* item = lstDB->currentItem();
    // A current line that has been deselected counts as no highlight.
    return item && item->isSelected() ? nameOf(item) : std::string();
}

void frmCatMaint::lstDB_DblClick()
{
    // A double click does nothing while Select is off, as when the list is empty.
    if (cmdSelect->isEnabled())
        cmdSelect_Click();
}

void frmCatMaint::cmdSelect_Click()
{
    const std::string name = highlightedCatalog();
    if (name.empty())
        return;
    SelectCatalog(m_context.catalog, m_context.program, DialogDir, name);
    // The label is read again from the context after the selection.
    showCurrentCatalog();
}

void frmCatMaint::listNewCatalog(const std::optional<std::string>& made)
{
    if (!made)
        return;
    // The catalogue just made is the one the user means to go on with:
    // Select opens it.
    highlightRow(AddCatalogToList(*made));
    EnableCatalogButtons(true);
}

void frmCatMaint::cmdNew_Click()
{
    // The highlighted name may be empty; the callback lets the command show the setup dialog with
    // the window's font measures.
    const auto made = NewCatalog(
        m_context.catalog, DialogDir, highlightedCatalog(), [this](CatalogFormat& format, const std::string& caption) {
            return showCatalogSetup(this, m_context.fonts, format, caption);
        });
    listNewCatalog(made);
}

void frmCatMaint::cmdRename_Click()
{
    const std::string name = highlightedCatalog();
    if (name.empty())
        return;
    const auto renamed = RenameCatalog(m_context.catalog, m_context.program, DialogDir, name);
    if (!renamed)
        return;
    // The old line is removed and the new name inserted in order, because a new name may sort to
    // another row.
    delete lstDB->takeItem(lstDB->currentRow());
    highlightRow(AddCatalogToList(*renamed));
    // Refreshed in case the renamed catalogue was the open one.
    showCurrentCatalog();
}

void frmCatMaint::cmdDelete_Click()
{
    const std::string name = highlightedCatalog();
    if (name.empty() || !DeleteCatalog(m_context.catalog, m_context.program, DialogDir, name))
        return;
    delete lstDB->takeItem(lstDB->currentRow());
    // Refreshed in case the open catalogue was the one deleted.
    showCurrentCatalog();
    // After the last line is gone, the buttons that act on a line go off.
    if (lstDB->count() > 0)
        highlightRow(0);
    else
        EnableCatalogButtons(false);
}

void frmCatMaint::cmdBackup_Click()
{
    const std::string name = highlightedCatalog();
    if (!name.empty())
        RunBackup(m_context.catalog, backupProgramPath(), DialogDir, name);
}

void frmCatMaint::cmdReserveSpace_Click()
{
    const std::string name = highlightedCatalog();
    if (!name.empty())
        ReserveSpace(DialogDir, name);
}

void frmCatMaint::cmdChangeFormat_Click()
{
    const std::string name = highlightedCatalog();
    if (name.empty())
        return;
    // A non-empty highlighted name means a current row exists for the update below.
    if (ChangeFormat(m_context.catalog, DialogDir, name, [this](CatalogFormat& format, const std::string& caption) {
            return showCatalogSetup(this, m_context.fonts, format, caption);
        })) {
        // The count stays; the line is read anew all the same.
        const int row = lstDB->currentRow();
        lstDB->item(row)->setText(lineText(catalogListItem(DialogDir, name)));
    }
}

void frmCatMaint::cmdImportDBase_Click()
{
    // An import that gives no catalogue lists nothing.
    listNewCatalog(ImportCatalog(m_context.catalog, DialogDir));
}

void frmCatMaint::cmdOK_Click()
{
    accept();
}

void frmCatMaint::done(int result)
{
    // The parent is enabled before QDialog::done, so it is already on when exec returns.
    enableParent();
    QDialog::done(result);
}

void frmCatMaint::enableParent()
{
    if (!m_parentDisabled)
        return;
    // The flag is cleared first so the parent is enabled only once.
    m_parentDisabled = false;
    if (QWidget* main = parentWidget())
        main->setEnabled(true);
}

void showCatalogMaintenance(const CatMaintContext& context, QWidget* parent)
{
    // Built on the stack: exec blocks until close, and the destructor runs on return.
    frmCatMaint window(context, parent);
    window.exec();
}

} // namespace qiv
