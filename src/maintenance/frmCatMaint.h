#pragma once
// The catalogue maintenance window: the catalogues of one directory with
// their entry counts, and the buttons that act on the highlighted one
// (Select, New, Rename, Delete, Backup, Reserve Space, Change Format) or
// make a new one from a dBase III file. The work is done by the commands of
// maintenance/core; the window keeps its list and buttons in step.
//
// The caller writes the open catalogue's header before it shows the window
// and lays the field screen out anew afterwards; the window disables its
// parent, the main window, while it is open.

#include "maintenance/core/CatMaint.h"

#include <QDialog>

#include <optional>
#include <string>

class QLabel;
class QListWidget;
class QPushButton;

namespace qiv {

class CatMaintDirList;
class CatMaintDriveList;

class frmCatMaint : public QDialog
{
    Q_OBJECT
public:
    // The parent (the main window) is disabled while the window is open.
    explicit frmCatMaint(const CatMaintContext& context, QWidget* parent = nullptr);
    ~frmCatMaint() override;

    CatMaintDriveList* drvList;
    CatMaintDirList* dirList;
    QLabel* lblDB;
    QLabel* Label1;
    QListWidget* lstDB;
    QLabel* Label2;
    QLabel* lblCurCatalog;
    QPushButton* cmdChangeFormat;
    QPushButton* cmdNew;
    QPushButton* cmdRename;
    QPushButton* cmdDelete;
    QPushButton* cmdBackup;
    QPushButton* cmdReserveSpace;
    QPushButton* cmdImportDBase;
    QPushButton* cmdSelect;
    QPushButton* cmdOK;

    // The directory the lists show (file-system bytes, "/" between names).
    std::string DialogDir;
    // While the lists are first set, their change handlers do nothing.
    bool ListLoading = false;

    void Form_Load();
    void drvList_Change();
    void dirList_Change();
    void lstDB_DblClick();
    void cmdSelect_Click();
    void cmdNew_Click();
    void cmdRename_Click();
    void cmdDelete_Click();
    void cmdBackup_Click();
    void cmdReserveSpace_Click();
    void cmdChangeFormat_Click();
    void cmdImportDBase_Click();
    void cmdOK_Click();

    // The highlighted catalogue's name as its files spell it; empty when
    // no line is highlighted.
    std::string highlightedCatalog() const;
    // Shows another directory and lists its catalogues (what a change in
    // the directory list does).
    void showDirectory(const std::string& dir);

    // Closing the window in any way (OK, Enter, Escape, the frame) enables
    // the main window again.
    void done(int result) override;

private:
    void FillCatalogList();
    // Adds the catalogue's line in name order; answers its row.
    int AddCatalogToList(const std::string& name);
    // Lists a catalogue just made (New, Import), highlighted, with the
    // buttons that act on it on.
    void listNewCatalog(const std::optional<std::string>& made);
    void EnableCatalogButtons(bool enable);
    void highlightRow(int row);
    void showCurrentCatalog();
    void enableParent();

    CatMaintContext m_context;
    bool m_parentDisabled = false;
};

// Shows the maintenance window modally.
void showCatalogMaintenance(const CatMaintContext& context, QWidget* parent);

} // namespace qiv
