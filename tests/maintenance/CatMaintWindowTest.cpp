// The maintenance window driven by its buttons: the list kept in step with
// each command, the buttons' states, and the set-up dialog opened by New and
// Change Format.

#include "maintenance/frmCatMaint.h"
#include "maintenance/frmCatMaintLists.h"
#include "maintenance/frmCatSetup.h"

#include "dbase/core/DbfFixture.h"
#include "dialogs/FilteredLineEdit.h"
#include "maintenance/core/CatMaintFiles.h"
#include "maintenance/core/MaintFixture.h"
#include "store/CatalogFiles.h"
#include "store/CatalogSession.h"
#include "store/ProgramSettings.h"
#include "store/Records.h"
#include "support/CatalogFixture.h"
#include "support/DialogDriver.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/TestState.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace qiv::test {
namespace {

// A temporary program folder serves as the data folder. The scripted UI answers prompts in the
// order they are expected. A test state is handed to the window as all three parts of its context.
class CatMaintWindow : public ::testing::Test
{
protected:
    // Writes catalogue name into folder in with two fields of lengths 10 and 20 and entries
    // entries named "Entry 0", "Entry 1" and so on; the write must succeed.
    void makeCatalog(const std::string& in, const std::string& name, int entries)
    {
        CatalogFixture cat(in, name, {10, 20});
        std::vector<EntryRecord> list;
        for (int i = 0; i < entries; ++i)
            list.push_back(cat.entry({"Entry " + std::to_string(i), "x"}));
        ASSERT_TRUE(cat.write(list, s));
    }

    // Makes name the open catalogue by setting CatName and keeping the handle OpenCatalog returns,
    // which must be positive.
    void openAsCurrent(const std::string& name)
    {
        s.CatName = name;
        s.DatFile = OpenCatalog(s, s.DataDir, name);
        ASSERT_GT(s.DatFile, 0);
    }

    static QStringList lines(const frmCatMaint& w)
    {
        QStringList out;
        for (int i = 0; i < w.lstDB->count(); ++i)
            out << w.lstDB->item(i)->text();
        return out;
    }

    // Enabled states of the six buttons that act on the highlighted catalogue, in the fixed order
    // kAllOn and kAllOff compare against.
    static std::vector<bool> catalogButtons(const frmCatMaint& w)
    {
        return {w.cmdBackup->isEnabled(), w.cmdChangeFormat->isEnabled(), w.cmdRename->isEnabled(),
            w.cmdDelete->isEnabled(), w.cmdReserveSpace->isEnabled(), w.cmdSelect->isEnabled()};
    }

    TempProgramDir dir;
    ScriptedUi ui;
    // The pieces the window is given, as the main window owns them.
    TestState s = stateIn(dir);
    // The same state object is passed as each of the three parts.
    CatMaintContext context {s, s, s};
};

const std::vector<bool> kAllOn(6, true);
const std::vector<bool> kAllOff(6, false);

TEST_F(CatMaintWindow, ListsTheCataloguesAndHighlightsTheOpenOne)
{
    makeCatalog(dir.path(), "BOOKS", 2);
    makeCatalog(dir.path(), "COINS", 5);
    makeCatalog(dir.path(), "MY_STAMPS", 1);
    openAsCurrent("COINS");
    frmCatMaint w(context);
    EXPECT_EQ("Catalog Maintenance", w.windowTitle());
    EXPECT_EQ(dir.path(), w.DialogDir);
    // Each row is the name padded with spaces to eight characters, a tab, then the entry count.
    // MY_STAMPS has nine characters and gets no padding.
    EXPECT_EQ((QStringList {"BOOKS   \t2", "COINS   \t5", "MY_STAMPS\t1"}), lines(w));
    EXPECT_EQ("COINS", w.highlightedCatalog());
    EXPECT_EQ("COINS", w.lblCurCatalog->text());
    EXPECT_EQ(kAllOn, catalogButtons(w));
    EXPECT_TRUE(w.cmdNew->isEnabled());
    EXPECT_TRUE(w.cmdOK->isDefault());
}

TEST_F(CatMaintWindow, AnEmptyDirectoryLeavesTheCatalogueButtonsOff)
{
    frmCatMaint w(context);
    EXPECT_TRUE(lines(w).isEmpty());
    EXPECT_EQ(kAllOff, catalogButtons(w));
    EXPECT_TRUE(w.cmdNew->isEnabled());
}

TEST_F(CatMaintWindow, NewIntoAnEmptyListHighlightsTheCatalogueAndTurnsTheButtonsOn)
{
    frmCatMaint w(context);
    // The name is typed in lower case, yet the setup title, the list and the files all use STAMPS.
    ui.expectName("New Catalog", "stamps");
    ModalScript setup("frmCatSetup", [](QWidget* d) {
        auto* f = static_cast<frmCatSetup*>(d);
        EXPECT_EQ("Catalog Setup  (STAMPS)", f->windowTitle());
        typeText(f->txtFieldName[0], "Country");
        typeText(f->txtFieldLength[0], "20");
        click(f, "cmdOK");
    });
    click(&w, "cmdNew");
    EXPECT_EQ((QStringList {"STAMPS  \t0"}), lines(w));
    EXPECT_EQ("STAMPS", w.highlightedCatalog());
    EXPECT_EQ(kAllOn, catalogButtons(w));
    FieldDefs f;
    CatalogHeader h;
    // The format read back from disk holds the length 20 typed into the setup dialog, and the new
    // catalogue has 0 entries.
    ASSERT_TRUE(ReadCatalogFormat(dir.path(), "STAMPS", f, h));
    EXPECT_EQ(20, h.FieldLen[0]);
}

TEST_F(CatMaintWindow, NewBesideOtherLinesHighlightsTheNewCatalogueForSelect)
{
    makeCatalog(dir.path(), "BOOKS", 2);
    frmCatMaint w(context);
    ui.expectName("New Catalog", "ALBUMS");
    ui.expectBox("Copy format from highlighted catalog BOOKS?", AnsYes);
    ModalScript setup("frmCatSetup", [](QWidget* d) {
        auto* f = static_cast<frmCatSetup*>(d);
        EXPECT_EQ("20", f->txtFieldLength[1]->text());
        click(f, "cmdOK");
    });
    click(&w, "cmdNew");
    // Rows are in name order, so ALBUMS comes before BOOKS.
    EXPECT_EQ((QStringList {"ALBUMS  \t0", "BOOKS   \t2"}), lines(w));
    EXPECT_EQ("ALBUMS", w.highlightedCatalog());
    EXPECT_EQ(kAllOn, catalogButtons(w));
    // Select opens the catalogue just made, not the one highlighted before.
    click(&w, "cmdSelect");
    EXPECT_EQ("ALBUMS", s.CatName);
}

TEST_F(CatMaintWindow, SelectMakesTheHighlightedCatalogueTheOpenOne)
{
    makeCatalog(dir.path(), "BOOKS", 2);
    makeCatalog(dir.path(), "COINS", 5);
    frmCatMaint w(context);
    w.lstDB->setCurrentRow(1);
    // The row is made current first, then double-clicked, which opens it just as Select does.
    mouseOnItem(w.lstDB, w.lstDB->item(1), true); // a double click selects
    EXPECT_EQ("COINS", s.CatName);
    EXPECT_GT(s.DatFile, 0);
    EXPECT_EQ("COINS", w.lblCurCatalog->text());
}

TEST_F(CatMaintWindow, RenameAndDeleteKeepTheListInStep)
{
    makeCatalog(dir.path(), "BOOKS", 2);
    makeCatalog(dir.path(), "COINS", 5);
    openAsCurrent("BOOKS");
    frmCatMaint w(context);
    // Renaming the open catalogue also updates the current-catalogue label and CatName. The list
    // re-sorts with NOVELS after COINS, and NOVELS stays highlighted.
    ui.expectName("Rename Catalog", "NOVELS");
    click(&w, "cmdRename");
    EXPECT_EQ((QStringList {"COINS   \t5", "NOVELS  \t2"}), lines(w));
    EXPECT_EQ("NOVELS", w.highlightedCatalog());
    EXPECT_EQ("NOVELS", w.lblCurCatalog->text());
    EXPECT_EQ("NOVELS", s.CatName);

    ui.expectBox("Really want to delete catalog NOVELS?", AnsYes);
    // Deleting the open catalogue clears the label and CatName, and the highlight moves to the one
    // remaining row.
    click(&w, "cmdDelete");
    EXPECT_EQ((QStringList {"COINS   \t5"}), lines(w));
    EXPECT_EQ("COINS", w.highlightedCatalog());
    EXPECT_EQ("", w.lblCurCatalog->text());
    EXPECT_EQ("", s.CatName);

    ui.expectBox("Really want to delete catalog COINS?", AnsYes);
    // Removing the last catalogue leaves the list empty and all six catalogue buttons off.
    click(&w, "cmdDelete");
    EXPECT_TRUE(lines(w).isEmpty());
    EXPECT_EQ(kAllOff, catalogButtons(w));
}

TEST_F(CatMaintWindow, ChangeFormatRebuildsTheHighlightedCatalogue)
{
    makeCatalog(dir.path(), "BOOKS", 3);
    frmCatMaint w(context);
    ModalScript setup("frmCatSetup", [](QWidget* d) {
        auto* f = static_cast<frmCatSetup*>(d);
        EXPECT_EQ("Catalog Setup  (BOOKS)", f->windowTitle());
        f->optField[0]->click();
        click(f, "cmdAdd");
        click(f, "cmdOK");
    });
    ui.expectBox("Field lengths were changed. About to rebuild catalog.", AnsOK);
    click(&w, "cmdChangeFormat");
    FieldDefs f;
    CatalogHeader h;
    ASSERT_TRUE(ReadCatalogFormat(dir.path(), "BOOKS", f, h));
    EXPECT_EQ(11, h.FieldLen[0]);
    EXPECT_EQ(3, h.EntryCount);
    // After the rebuild, BOOKS.DAT holds four records of the new record length while the header
    // still counts three entries.
    EXPECT_EQ(4u * static_cast<size_t>(h.RecLen), TempProgramDir::readFile(dir.file("BOOKS.DAT")).size());
}

TEST_F(CatMaintWindow, AReadOnlyRunLeavesOnlySelectBackupAndOk)
{
    makeCatalog(dir.path(), "BOOKS", 2);
    // With the read-only security code, only buttons that change nothing stay on.
    s.LockData.SecurityCode = kReadOnlyCode;
    frmCatMaint w(context);
    EXPECT_TRUE(w.cmdSelect->isEnabled());
    EXPECT_TRUE(w.cmdBackup->isEnabled());
    EXPECT_TRUE(w.cmdOK->isEnabled());
    for (QPushButton* b : {w.cmdNew, w.cmdChangeFormat, w.cmdDelete, w.cmdReserveSpace, w.cmdRename, w.cmdImportDBase})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
}

TEST_F(CatMaintWindow, AnotherDirectoryListsItsOwnCataloguesWithoutTakingTheOpenOnesName)
{
    makeCatalog(dir.path(), "BOOKS", 2);
    openAsCurrent("BOOKS");
    const std::string other = dir.file("other");
    ::mkdir(other.c_str(), 0755);
    makeCatalog(other, "ALBUMS", 1);
    makeCatalog(other, "BOOKS", 7);
    frmCatMaint w(context);
    // Opening another folder changes only the folder the dialog shows; the data folder of the open
    // catalogue is untouched.
    w.showDirectory(other);
    EXPECT_EQ(other, w.DialogDir);
    EXPECT_EQ((QStringList {"ALBUMS  \t1", "BOOKS   \t7"}), lines(w));
    // BOOKS of this folder is not the open catalogue.
    EXPECT_EQ("ALBUMS", w.highlightedCatalog());
    // The label still names the open catalogue, even though a BOOKS of another folder is listed.
    EXPECT_EQ("BOOKS", w.lblCurCatalog->text());
    EXPECT_EQ(dir.path(), s.DataDir);
}

TEST_F(CatMaintWindow, TheDirectoryListShowsTheWayDownAndTheSubfolders)
{
    const std::string a = dir.file("a");
    ::mkdir(a.c_str(), 0755);
    ::mkdir((a + "/b").c_str(), 0755);
    makeCatalog(a + "/b", "DEEP", 1);
    frmCatMaint w(context);
    w.showDirectory(a);
    // The way down ends at a, its one subfolder b follows.
    const int rows = w.dirList->count();
    ASSERT_GE(rows, 2);
    EXPECT_TRUE(w.dirList->item(rows - 2)->isSelected());
    EXPECT_EQ(QString::fromStdString(a), w.dirList->item(rows - 2)->data(Qt::UserRole).toString());
    QListWidgetItem* sub = w.dirList->item(rows - 1);
    EXPECT_TRUE(sub->text().endsWith("b"));
    // Emitting the double-click signal directly opens b as a user's double click would.
    emit w.dirList->itemDoubleClicked(sub);
    EXPECT_EQ(a + "/b", w.DialogDir);
    EXPECT_EQ((QStringList {"DEEP    \t1"}), lines(w));
}

TEST_F(CatMaintWindow, TheWindowOpensWithTheFocusOnTheCatalogueList)
{
    makeCatalog(dir.path(), "BOOKS", 2);
    frmCatMaint w(context);
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 1000));
    EXPECT_EQ(w.lstDB, QApplication::focusWidget());
}

// A sub folder a/b of the temporary folder, shown in the window.
class CatMaintFolders : public CatMaintWindow
{
protected:
    // Builds a/b holding a DEEP catalogue, shows the window and opens a. w can use context because
    // the base-class members are built before this class's members.
    void SetUp() override
    {
        ::mkdir(a.c_str(), 0755);
        ::mkdir((a + "/b").c_str(), 0755);
        makeCatalog(a + "/b", "DEEP", 1);
        w.show();
        w.showDirectory(a);
    }

    const std::string a = dir.file("a");
    frmCatMaint w {context};
};

TEST_F(CatMaintFolders, ArrowsInTheFolderListMoveTheHighlightAndReturnOpensWithoutClosing)
{
    w.dirList->setFocus();
    // An arrow key only moves the highlight. Return opens the folder but must not reach the
    // window's default OK button.
    sendKey(w.dirList, Qt::Key_Down);
    EXPECT_TRUE(w.dirList->currentItem()->text().endsWith("b"));
    EXPECT_EQ(a, w.DialogDir) << "an arrow opened the folder";
    sendKey(w.dirList, Qt::Key_Return);
    EXPECT_EQ(a + "/b", w.DialogDir);
    EXPECT_EQ((QStringList {"DEEP    \t1"}), lines(w));
    EXPECT_TRUE(w.isVisible()) << "Return in the folder list closed the window";
}

TEST_F(CatMaintFolders, ArrowsInTheDriveListMoveTheHighlightAndReturnOpensWithoutClosing)
{
    // Skipped when the drive list has fewer than two entries.
    if (w.drvList->count() < 2)
        GTEST_SKIP() << "only one drive here (the home folder is the root)";
    ASSERT_EQ("/", w.drvList->currentText().toStdString());
    w.drvList->setFocus();
    sendKey(w.drvList, Qt::Key_Down);
    const QString highlighted = w.drvList->currentText();
    EXPECT_NE("/", highlighted.toStdString());
    EXPECT_EQ(a, w.DialogDir) << "an arrow opened the drive";
    sendKey(w.drvList, Qt::Key_Return);
    EXPECT_EQ(highlighted.toStdString(), w.DialogDir);
    EXPECT_TRUE(w.isVisible()) << "Return in the drive list closed the window";
}

TEST_F(CatMaintFolders, ADriveHighlightedButNotOpenedIsForgottenWhenTheFocusLeaves)
{
    if (w.drvList->count() < 2)
        GTEST_SKIP() << "only one drive here (the home folder is the root)";
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 1000));
    w.drvList->setFocus();
    sendKey(w.drvList, Qt::Key_Down);
    // Focus leaves the drive box after an arrow has only highlighted a drive, so the box falls
    // back to the drive actually open.
    w.lstDB->setFocus();
    EXPECT_EQ("/", w.drvList->currentText().toStdString()) << "the box shows a drive that is not open";
    EXPECT_EQ(a, w.DialogDir);
}

class CatMaintImport : public DbfTest
{
};

// BOOKS exists and is highlighted first. The import then asks for the dBase file and a name for
// the new catalogue, and reports the record count. Afterwards the imported catalogue is the
// highlighted one.
TEST_F(CatMaintImport, TheImportedCatalogueIsHighlightedForSelect)
{
    // The pieces the window is given, as the main window owns them.
    TestState s = stateIn(dir);
    CatalogFixture books(dir.path(), "BOOKS", {10, 20});
    ASSERT_TRUE(books.write({books.entry({"Emma", "x"})}, s));
    // Two character fields, NAME of width 6 and YEAR of width 4, holding one record.
    const std::vector<FieldSpec> fields = {{"NAME", 'C', 6}, {"YEAR", 'C', 4}};
    write("COINS.DBF", dbfBytes({fields, {dbfRecord(fields, {"Franc", "1901"})}}));
    ScriptedUi ui;
    frmCatMaint w(CatMaintContext {s, s, s});
    ASSERT_EQ("BOOKS", w.highlightedCatalog());
    ui.expectOpenFile(file("COINS.DBF"));
    ui.expectName("New Catalog", "coins");
    ui.expectBox("DBASE contains 1 Records", AnsOK);
    click(&w, "cmdImportDBase");
    EXPECT_EQ("COINS", w.highlightedCatalog());
}

} // namespace
} // namespace qiv::test
