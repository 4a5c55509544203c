// The windows of Sort, ReIndex, Eliminate Deleted and Copy Entries: the
// Sort Setup levels, the two copy dialogs, and the four commands driven
// through their dialogs with the main window stood in by a plain widget.

#include "maintenance/UtilityCommands.h"
#include "maintenance/core/CopyEntries.h"
#include "maintenance/core/MaintFixture.h"
#include "maintenance/core/SortLevels.h"
#include "maintenance/frmConfigCpy.h"
#include "maintenance/frmSortSetup.h"
#include "maintenance/frmSrcDest.h"

#include "platform/IndexEngine.h"
#include "store/CatalogFiles.h"
#include "store/CatalogSession.h"
#include "store/CatalogSettings.h"
#include "store/KeyIndex.h"
#include "store/Records.h"
#include "support/CatalogFixture.h"
#include "support/DialogDriver.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/TestState.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace qiv {
namespace {

using test::CatalogFixture;
using test::ModalScript;
using test::TempProgramDir;

// Records whether the main window was enabled when the gauge came up.
class GaugeWatch : public test::ScriptedUi
{
public:
    void showGauge(int upperBound, const std::string& message, bool cancelEnabled) override
    {
        // A gauge shown while no main window is set is recorded as false.
        mainEnabledAtGauge.push_back(main && main->isEnabled());
        ScriptedUi::showGauge(upperBound, message, cancelEnabled);
    }
    QWidget* main = nullptr;
    // Holds one flag per gauge, in the order the gauges came up.
    std::vector<bool> mainEnabledAtGauge;
};

// Each test gets its own program directory, BOOKS catalogue and main-window link. The commands
// read and change the same session state s.catalog, so every check of that state sees what they
// did.
class MaintWindowTest : public ::testing::Test
{
protected:
    MaintWindowTest()
    {
        // Runs before any catalogue or index is opened.
        InitIndexes();
        // The watch and the link share one widget, so the enabled state the commands set is the
        // state the watch reads.
        ui.main = &mainWindow;
        link.window = &mainWindow;
        // Tests compare this count with 0 or 1 to tell whether a command erased the screen.
        link.eraseScreen = [this] { ++erased; };
        link.setSortedPanel = [this](const QString& text) { panel = text; };
    }

    // BOOKS: Title (key) 12, Author 10, (field 2 unused), Year 4.
    void openBooks(int entries, bool someDeleted = false)
    {
        // Field 2 is left undefined, so Sort Setup offers three lines, and Year keeps its field
        // number 3 rather than its place in the combo.
        books.setField(0, "Title", 12, AttrKey).setField(1, "Author", 10).setField(3, "Year", 4);
        std::vector<EntryRecord> e;
        // For entry i, the title is T plus (i*37)%101 (i=3 gives T10), the author is A plus i%3
        // (i=3 gives A0), and the year is 1900+i. With someDeleted, entries 4 and 8 of eight are
        // deleted, which leaves the 6 that Eliminate Deleted keeps.
        for (int i = 1; i <= entries; ++i)
            e.push_back(books.entry(
                {"T" + std::to_string((i * 37) % 101), "A" + std::to_string(i % 3), "", std::to_string(1900 + i)},
                someDeleted && i % 4 == 0 ? StatusDeleted : StatusActive));
        ASSERT_TRUE(books.write(e, s.catalog));
        s.catalog.CatName = "BOOKS";
        // A handle of 0 means the catalogue did not open.
        s.catalog.DatFile = OpenCatalog(s.catalog, dir.path(), "BOOKS");
        ASSERT_NE(s.catalog.DatFile, 0);
        ASSERT_TRUE(ReadCatalogSettings(s.catalog, "BOOKS", s.catalog.CatSettings));
    }

    TempProgramDir dir;
    GaugeWatch ui;
    QWidget mainWindow;
    // The pieces the commands are given, as the main window owns them.
    test::TestState s = test::stateIn(dir);
    SortSetupState sortLevels;
    CopyEntriesState copy;
    // The window and the two callbacks start out empty and are filled in by the constructor.
    MainWindowLink link {nullptr, {}, {}, s.catalog, sortLevels, copy};
    // The outcome a script left in its dialog.
    int dlgCancelled = 1;
    int erased = 0;
    QString panel;
    CatalogFixture books {dir.path(), "BOOKS", {}};
};

// ---- Sort Setup ------------------------------------------------------------------

TEST_F(MaintWindowTest, SortSetupOffersTheUsedLinesAndBuildsAStaircase)
{
    openBooks(3);
    // A value left over from an earlier sort. Opening the dialog has to reset it to 0.
    sortLevels.SortLevels = 4; // from an earlier sort: defined anew each time
    frmSortSetup f(s.catalog, sortLevels);
    EXPECT_EQ(f.windowTitle(), "Sort Setup");
    EXPECT_EQ(sortLevels.SortLevels, 0);
    ASSERT_EQ(f.cboFieldName->count(), 3);
    EXPECT_EQ(f.cboFieldName->itemText(2), "Year");
    // The item data is the field number, 3, while the combo index is 2.
    EXPECT_EQ(f.cboFieldName->itemData(2).toInt(), 3);
    EXPECT_FALSE(f.cmdRemove->isEnabled());
    // Children report isVisible() false while their window is hidden, so the visibility checks
    // below need the dialog shown.
    f.show();

    f.cboFieldName->setCurrentIndex(2);
    // Year goes in first and Title second, so SortKeys hold the field numbers 3 and 0 in that
    // order.
    f.cmdAdd->click();
    f.cboFieldName->setCurrentIndex(0);
    f.cmdAdd->click();
    EXPECT_TRUE(f.cmdRemove->isEnabled());
    EXPECT_EQ(sortLevels.SortLevels, 2);
    EXPECT_EQ(sortLevels.SortKeys[0], 3);
    EXPECT_EQ(sortLevels.SortKeys[1], 0);
    EXPECT_EQ(f.lblFieldName[0]->text(), "Year");
    EXPECT_EQ(f.lblFieldName[1]->text(), "Title");
    EXPECT_TRUE(f.lblFieldName[1]->isVisible());
    EXPECT_TRUE(f.picArrow[0]->isVisible());
    // An arrow stands only below a level that has another level after it.
    EXPECT_FALSE(f.picArrow[1]->isVisible());
    // Each level 40 pixels right of and one label and 3 pixels below the
    // one above it.
    EXPECT_EQ(f.lblFieldName[1]->x(), f.lblFieldName[0]->x() + 40);
    EXPECT_EQ(f.lblFieldName[1]->y(), f.lblFieldName[0]->y() + f.lblFieldName[0]->height() + 3);

    // The combo still points at Title, which is already a level, so Add is refused and the count
    // stays at 2.
    ui.expectBox("Key already in use. Select another.", AnsOK);
    f.cmdAdd->click();
    EXPECT_EQ(sortLevels.SortLevels, 2);

    // Remove takes off the last level and the arrow that led to it. One level is left, so Remove
    // stays enabled.
    f.cmdRemove->click();
    EXPECT_FALSE(f.lblFieldName[1]->isVisible());
    EXPECT_FALSE(f.picArrow[0]->isVisible());
    EXPECT_TRUE(f.cmdRemove->isEnabled());
    f.close();
}

TEST_F(MaintWindowTest, SortSetupRefusesOkWithoutLevelsAndUnsortMarksAtOnce)
{
    openBooks(3);
    s.catalog.CatSettings.Sorted = 1;
    // Saved so that the on-disk settings start as sorted and the final read can show that Unsort
    // was written.
    ASSERT_TRUE(SaveCatalogSettings(s.catalog, "BOOKS", s.catalog.CatSettings, dir.path()));
    ModalScript script("frmSortSetup", [this](QWidget* w) {
        auto* f = static_cast<frmSortSetup*>(w);
        ui.expectBox("No sort pattern specified.", AnsOK);
        // With no levels, OK shows the box and leaves the dialog open.
        test::click(f, "cmdOK");
        EXPECT_TRUE(f->isVisible());
        // Unsort clears the sorted mark right away, while the dialog is still open.
        test::click(f, "cmdUnsort");
        EXPECT_EQ(s.catalog.CatSettings.Sorted, 0);
        test::click(f, "cmdCancel");
        // Read before the dialog closes. Cancel is expected to leave -1.
        dlgCancelled = f->DlgCancelled;
    });
    mnuUSort_Click(link);
    EXPECT_EQ(dlgCancelled, -1);
    // The panel reads UNSORTED even though the dialog ended in Cancel, and the screen is not
    // erased.
    EXPECT_EQ(panel, "UNSORTED");
    EXPECT_EQ(erased, 0);
    CatalogSettings onDisk;
    ASSERT_TRUE(ReadCatalogSettings(s.catalog, "BOOKS", onDisk));
    EXPECT_EQ(onDisk.Sorted, 0);
}

TEST_F(MaintWindowTest, SortCommandSortsWithTheMainWindowOff)
{
    openBooks(200);
    ModalScript script("frmSortSetup", [](QWidget* w) {
        auto* f = static_cast<frmSortSetup*>(w);
        // Combo index 1 is Author. The second level, Title, breaks ties.
        f->cboFieldName->setCurrentIndex(1); // Author
        test::click(f, "cmdAdd");
        f->cboFieldName->setCurrentIndex(0); // then Title
        test::click(f, "cmdAdd");
        test::click(f, "cmdOK");
    });
    mnuUSort_Click(link);
    EXPECT_EQ(erased, 1);
    EXPECT_EQ(panel, "SORTED");
    EXPECT_EQ(s.catalog.CatSettings.Sorted, 1);
    EXPECT_TRUE(mainWindow.isEnabled());
    // Sorting on two levels shows three gauges, and the main window is off during each of them.
    ASSERT_EQ(ui.mainEnabledAtGauge.size(), 3u); // two builds and the walk
    for (const bool enabled : ui.mainEnabledAtGauge)
        EXPECT_FALSE(enabled);
    // The chain starts at the first entry by Author, then Title: A0, T...
    EntryRecord e;
    ASSERT_TRUE(ReadEntry(e, s.catalog.CatHeader, s.catalog.CatSettings.FirstRec, s.catalog.DatFile));
    // Authors run A0, A1, A2, so the head of the sorted chain has author A0.
    EXPECT_EQ(e.Text[1].substr(0, 2), "A0");
}

// ---- ReIndex and Eliminate Deleted ------------------------------------------------

TEST_F(MaintWindowTest, ReIndexErasesTheScreenFirstAndRunsWithTheMainWindowOff)
{
    openBooks(200);
    mnuUReIndex_Click(link);
    EXPECT_EQ(erased, 1);
    EXPECT_TRUE(mainWindow.isEnabled());
    // Exactly one gauge, and the main window was off while it ran.
    ASSERT_EQ(ui.mainEnabledAtGauge, std::vector<bool> {false});
    EXPECT_EQ(ui.gauges[0].message, "Building Indexes....");
}

TEST_F(MaintWindowTest, EliminateDeletedAnsweredNoLeavesTheScreen)
{
    openBooks(8, true);
    // The confirmation is answered No. Its text is not checked here.
    ui.expectBox(std::nullopt, AnsNo);
    mnuUEliminateDeleted_Click(link);
    EXPECT_EQ(erased, 0);
    // The count stays at 8, deleted entries included.
    EXPECT_EQ(s.catalog.CatHeader.EntryCount, 8);
    EXPECT_TRUE(mainWindow.isEnabled());
}

TEST_F(MaintWindowTest, EliminateDeletedEndsUnsortedOnAnEmptyNewEntry)
{
    openBooks(8, true);
    // Marked sorted so the test can show that purging ends unsorted.
    s.catalog.CatSettings.Sorted = 1;
    ui.expectBox(std::nullopt, AnsYes);
    mnuUEliminateDeleted_Click(link);
    EXPECT_EQ(erased, 1);
    EXPECT_EQ(panel, "UNSORTED");
    // Entries 4 and 8 were the deleted ones, so 6 of the 8 are left.
    EXPECT_EQ(s.catalog.CatHeader.EntryCount, 6);
    EXPECT_TRUE(mainWindow.isEnabled());
}

// ---- Copy Entries ---------------------------------------------------------------------

TEST_F(MaintWindowTest, SourceAndDestinationListOnlyCataloguesAndNeedBoth)
{
    // A .DAT file that is not a catalogue must not be offered.
    TempProgramDir::writeFile(dir.file("JUNK.DAT"), "not a catalogue");
    {
        // Built in its own scope, before any catalogue exists. Both lists are empty and OK cannot
        // be pressed.
        frmSrcDest f(s.catalog, copy);
        EXPECT_EQ(f.windowTitle(), "Enter Source/Destination");
        EXPECT_EQ(f.cboCopyFrom->count(), 0);
        EXPECT_FALSE(f.cmdOK->isEnabled());
    }
    openBooks(2);
    CatalogFixture music(dir.path(), "MUSIC", {5});
    ASSERT_TRUE(music.write({}, s.catalog));
    ModalScript script("frmSrcDest", [](QWidget* w) {
        auto* f = static_cast<frmSrcDest*>(w);
        // Only BOOKS and MUSIC are listed. JUNK is not.
        ASSERT_EQ(f->cboCopyFrom->count(), 2);
        EXPECT_EQ(f->cboCopyFrom->itemText(0), "BOOKS");
        EXPECT_EQ(f->cboCopyTo->itemText(1), "MUSIC");
        EXPECT_TRUE(f->cmdOK->isEnabled());
        // The source stays at its first item, BOOKS.
        f->cboCopyTo->setCurrentIndex(1);
        test::click(f, "cmdOK");
    });
    frmSrcDest f(s.catalog, copy);
    f.exec();
    EXPECT_EQ(f.DlgCancelled, 0);
    EXPECT_EQ(copy.CopySource, "BOOKS");
    EXPECT_EQ(copy.CopyDest, "MUSIC");
}

// Reads the colour a label paints behind its text.
QColor background(const QLabel* l)
{
    return l->palette().color(QPalette::Window);
}

TEST_F(MaintWindowTest, ConfigureCopyExchangesRowsAndMarksCutTextsRed)
{
    openBooks(1);
    CatalogFixture music(dir.path(), "MUSIC", {});
    // Album is 8 long where Title is 12, and Artist is 20 where Author is 10.
    music.setField(0, "Album", 8).setField(1, "Artist", 20).setField(3, "Year", 4);
    ASSERT_TRUE(music.write({}, s.catalog));
    copy.CopySource = "BOOKS";
    copy.CopyDest = "MUSIC";

    frmConfigCpy f(s.catalog, copy);
    EXPECT_EQ(f.windowTitle(), "Configure Copy");
    EXPECT_EQ(f.lblName1->text(), "BOOKS");
    EXPECT_EQ(f.lblName2->text(), "MUSIC");
    EXPECT_EQ(f.lblCopyFrom[0]->text(), "Title");
    EXPECT_EQ(f.lblCopyFromLen[0]->text(), "12");
    EXPECT_EQ(f.lblCopyTo[0]->text(), "Album");
    EXPECT_EQ(f.lblCopyToLen[0]->text(), "8");
    EXPECT_EQ(f.cboFieldName->count(), kFieldCount);
    // Red marks a row whose source is longer than its destination: here 12 into 8.
    EXPECT_EQ(background(f.lblCopyTo[0]), QColor(255, 0, 0)); // 12 into 8
    // Gray marks a row that fits: Author 10 into Artist 20.
    EXPECT_EQ(background(f.lblCopyTo[1]), QColor(0x80, 0x80, 0x80));
    // Rows stand one label and 3 pixels apart.
    EXPECT_EQ(f.lblCopyFrom[1]->y() - f.lblCopyFrom[0]->y(), f.lblCopyFrom[0]->height() + 3);

    // Row 0 takes the Author field, which row 1 gave up for Title.
    f.optCopyFrom[0]->click();
    f.cboFieldName->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt sends only on user choice, so the signal
    // is raised by hand.
    emit f.cboFieldName->activated(1);
    EXPECT_EQ(f.lblCopyFrom[0]->text(), "Author");
    EXPECT_EQ(f.lblCopyFromLen[0]->text(), "10");
    EXPECT_EQ(f.lblCopyFrom[1]->text(), "Title");
    // The length label of row 0 is red now, since Author's 10 will not fit in Album's 8.
    EXPECT_EQ(background(f.lblCopyToLen[0]), QColor(255, 0, 0)); // 10 into 8
    EXPECT_EQ(background(f.lblCopyTo[1]), QColor(0x80, 0x80, 0x80)); // 12 into 20
    f.cmdOK->click();
    EXPECT_EQ(f.DlgCancelled, 0);
    // CopyMap holds a source field for each row. The exchange leaves rows 0 and 1 pointing at
    // fields 1 and 0.
    EXPECT_EQ(copy.CopyMap[0], 1);
    EXPECT_EQ(copy.CopyMap[1], 0);
    EXPECT_TRUE(IsCopyMap(copy.CopyMap));
}

TEST_F(MaintWindowTest, CopyCommandRunsThroughBothDialogsAndErasesTheScreen)
{
    openBooks(3);
    CatalogFixture music(dir.path(), "MUSIC", {12, 10, 0, 4});
    // MUSIC starts with one entry, so copying BOOKS's 3 should leave 4.
    ASSERT_TRUE(music.write({music.entry({"x"})}, s.catalog));
    ModalScript first("frmSrcDest", [](QWidget* w) {
        auto* f = static_cast<frmSrcDest*>(w);
        f->cboCopyTo->setCurrentIndex(f->cboCopyTo->findText("MUSIC"));
        test::click(f, "cmdOK");
    });
    // OK is pressed with the map the dialog proposes.
    ModalScript second("frmConfigCpy", [](QWidget* w) { test::click(w, "cmdOK"); });
    ui.expectBox("3 entries were copied from BOOKS to MUSIC.", AnsOK);
    mnuUCopyEntries_Click(link);
    EXPECT_EQ(erased, 1);
    EXPECT_TRUE(mainWindow.isEnabled());
    FieldDefs fields;
    CatalogHeader header;
    ASSERT_TRUE(ReadCatalogFormat(dir.path(), "MUSIC", fields, header));
    // Read from disk rather than the session: 1 entry already there plus 3 copied gives 4.
    EXPECT_EQ(header.EntryCount, 4);
}

TEST_F(MaintWindowTest, CopyCommandCancelledInTheSecondDialogCopiesNothing)
{
    openBooks(3);
    // The defaults are accepted, with BOOKS as both source and destination.
    ModalScript first("frmSrcDest", [](QWidget* w) { test::click(w, "cmdOK"); });
    ModalScript second("frmConfigCpy", [](QWidget* w) { test::click(w, "cmdCancel"); });
    mnuUCopyEntries_Click(link);
    EXPECT_EQ(erased, 0);
    // s.catalog is BOOKS, and its count is unchanged.
    EXPECT_EQ(s.catalog.CatHeader.EntryCount, 3);
}

} // namespace
} // namespace qiv
