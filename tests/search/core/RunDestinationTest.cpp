// What each destination does with a run's hits: the main window's hand-over
// state, the printer's transcript, the ASCII and dBase III files with their
// closing messages, the quick-view grid and its row limit; and the gauge's
// Cancel.

#include "RunFixture.h"

#include "platform/CodePage.h"
#include "platform/Endian.h"
#include "platform/Files.h"
#include "platform/IndexEngine.h"
#include "search/core/Runs.h"
#include "store/KeyIndex.h"
#include "support/CatalogCheck.h"
#include "support/ChildProcess.h"
#include "support/IndexDamage.h"
#include "support/ParamNames.h"

#include <algorithm>
#include <filesystem>
#include <unistd.h>

namespace qiv {
namespace {

using test::RunTest;
using test::ScriptedUi;
using test::TempProgramDir;

using RunFn = void (*)(const RunContext&, RunHost&);

// Builds a criterion for a field number narrowed to int16_t.
SearchCriterion crit(int field, const std::string& text)
{
    return SearchCriterion {static_cast<int16_t>(field), text};
}

// ---- the main window --------------------------------------------------------

struct HandOverCase
{
    const char* name;
    RunFn run;
    // Adjusts the state after the shared defaults, so each case can set its own mode and lists.
    std::function<void(test::TestState&)> setUp;
    // The entry number expected under the cursor after the hand-over; it is 1-based, like the
    // titles it is checked against.
    int32_t entry;
    int mode;
    bool indexOpen; // an alphabetical run leaves its index open for Next
    int erases; // Erase Screen before the hand-over
    bool walks; // the gauge and busy pointer were used
};

// With the eight books, each run's first hit is listed here; the range list starts on entry 3 even
// though it is deleted, and neither it nor the global search erases the screen first.
const HandOverCase kHandOvers[] = {
    {"seq_search", RunSearch, [](test::TestState& s) { s.search.SearchCriteria = {crit(1, "jones")}; }, 2,
        BrowseSeqSearch, false, 1, true},
    {"alpha_search", RunSearch,
        [](test::TestState& s) {
            s.program.SearchMode = SearchAlphabetical;
            s.search.SearchCriteria = {crit(0, "o")};
        },
        1, BrowseAlphaSearch, true, 1, true},
    {"list_range_starts_on_a_deleted_entry", RunListRange,
        [](test::TestState& s) {
            s.search.ListStartRec = 3;
            s.search.ListEndRec = 6;
        },
        3, BrowseSeqList, false, 0, false},
    {"list_alpha", RunListAlpha, [](test::TestState& s) { s.search.AlphaStartCriteria = {crit(0, "M")}; }, 1,
        BrowseAlphaList, true, 1, false},
    {"global_search", RunGlobalSearch, [](test::TestState& s) { s.search.FindText = "ove"; }, 5, BrowseGlobalSearch,
        false, 0, true},
    {"find_deleted", RunFindDeleted, [](test::TestState&) {}, 3, BrowseFindDeleted, false, 0, true},
};

class HandOver : public RunTest, public ::testing::WithParamInterface<HandOverCase>
{
};

TEST_P(HandOver, ShowsTheFirstHitInTheRunsBrowseMode)
{
    const HandOverCase& c = GetParam();
    open(test::eightBooks());
    test::TestState& s = st;
    s.program.ReportDest = DestMainWindow;
    s.program.SearchMode = SearchSequential;
    // Every case gets an end list, but only the alphabetical runs are checked for keeping it.
    s.search.AlphaEndCriteria = {crit(0, "S")};
    c.setUp(s);
    c.run(ctx(), host);
    EXPECT_EQ(1, host.handOvers);
    // The hit becomes the current entry, and its title is compared with trailing blanks removed.
    EXPECT_EQ(c.entry, s.cursor.CurEntryNo);
    EXPECT_EQ(std::string(test::eightBooks()[static_cast<size_t>(c.entry - 1)].title),
        std::string(rtrim(s.cursor.CurEntry.Text[0])));
    EXPECT_EQ(c.mode, s.cursor.BrowseMode);
    EXPECT_EQ(c.erases, host.erases) << "the hit stays on the screen";
    EXPECT_TRUE(host.enabled);
    EXPECT_EQ(c.walks ? 1 : 0, ui.busySets);
    // An index handle above -1 means the index is still open.
    EXPECT_EQ(c.indexOpen, s.cursor.IndexHandle > -1);
    if (c.indexOpen) {
        // Next goes on from the hit in key order, the end list still there.
        EXPECT_EQ(4, NdxNext(s.cursor.IndexHandle)) << "ROSE follows ORCHID";
        EXPECT_EQ(1u, s.search.AlphaEndCriteria.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, HandOver, ::testing::ValuesIn(kHandOvers),
    [](const ::testing::TestParamInfo<HandOverCase>& row) { return test::rowName(row.index, {row.param.name}); });

TEST_F(RunTest, NothingFoundForTheMainWindowErasesTheScreen)
{
    open(test::eightBooks());
    test::TestState& s = st;
    s.program.ReportDest = DestMainWindow;
    s.search.FindText = "xyz";
    ui.expectBox("No Matches Found", AnsOK);
    RunGlobalSearch(ctx(), host);
    EXPECT_EQ(1, ui.beeps);
    EXPECT_EQ(0, host.handOvers);
    EXPECT_EQ(1, host.erases);
    // With nothing found, the cursor is left one past the last entry.
    EXPECT_EQ(s.catalog.CatHeader.EntryCount + 1, s.cursor.CurEntryNo);
}

// ---- printer ----------------------------------------------------------------

class PrinterRun : public RunTest
{
protected:
    void SetUp() override
    {
        open(test::eightBooks());
        useSimpleFormat();
        st.program.ReportDest = DestPrinter;
    }

    // The entry lines of the transcript (title block, totals and markers
    // aside).
    std::vector<std::string> entryLines() const
    {
        // Keeps lines laid out by the simple format: a title padded to ten characters, a blank at
        // index 10 and the author from index 11, as in "ORCHID     Smith"; lines starting with a
        // blank or a '<' marker are dropped.
        std::vector<std::string> lines;
        for (const std::string& l : printer.transcript)
            if (l.size() > 11 && l[0] != ' ' && l[0] != '<' && l[10] == ' ' && l[11] != ' ')
                lines.push_back(l);
        return lines;
    }
};

TEST_F(PrinterRun, PrintsTitleEntriesAndTotalsThenSaysHowMany)
{
    st.search.SearchCriteria = {crit(1, "smith")};
    ui.expectName("Report Title", "MY FLOWERS");
    // The closing box holds the count and then each summed field's total, with lines separated by
    // \r.
    ui.expectBox("Printed 2 entries.\r\rTOTALS:\r\rPrice         \t\t:\t13.00\r", AnsOK);
    RunSearch(ctx(), host);
    EXPECT_EQ((std::vector<std::string> {"ORCHID     Smith", "ROSE       Smithers"}), entryLines());
    const std::string t = printer.text();
    EXPECT_NE(std::string::npos, t.find("MY FLOWERS"));
    EXPECT_NE(std::string::npos, t.find("TOTAL PRINTED: 2"));
    EXPECT_EQ("<end>", printer.transcript.back()) << "the job is ended";
    // The screen is erased twice in a printer run.
    EXPECT_EQ(2, host.erases);
}

TEST_F(PrinterRun, ASearchThatFindsNothingAsksForNoTitle)
{
    st.search.SearchCriteria = {crit(1, "nobody")};
    // The printer's nothing-found box has its own text, and it comes before any title is asked, so
    // nothing reaches the printer.
    ui.expectBox("No Matches Found!!!", AnsOK);
    RunSearch(ctx(), host);
    EXPECT_TRUE(printer.transcript.empty());
    EXPECT_TRUE(ui.names.empty());
}

TEST_F(PrinterRun, FindDeletedWithoutDeletedEntriesStillPrintsItsTotals)
{
    // A catalogue with no deleted entries: the title is still asked, the no-deleted box and a beep
    // follow, and the report closes with zero entries and zero totals.
    open({{"ORCHID", "Smith", "10"}});
    useSimpleFormat();
    ui.expectName("Report Title", "NONE");
    ui.expectBox("No Deleted Records Found", AnsOK);
    ui.expectBox("Printed 0 entries.\r\rTOTALS:\r\rPrice         \t\t:\t0.00\r", AnsOK);
    RunFindDeleted(ctx(), host);
    EXPECT_EQ(1, ui.beeps);
    EXPECT_NE(std::string::npos, printer.text().find("TOTAL PRINTED: 0"));
}

TEST_F(PrinterRun, APrinterErrorEndsTheRunWithOneMessage)
{
    test::TestState& s = st;
    s.program.SearchMode = SearchAlphabetical;
    s.cursor.KeyField = 0;
    s.search.AlphaStartCriteria = {crit(0, "B")};
    s.search.AlphaEndCriteria = {crit(0, "T")};
    ui.expectName("Report Title", "T");
    ui.expectBox("Printer Error", AnsOK);
    // From this line on the printer fails, so exactly two entry lines get out before the error.
    printer.failFromLine(5); // the title block takes 2 lines, then entries
    RunSearch(ctx(), host);
    EXPECT_EQ(2u, entryLines().size());
    EXPECT_EQ(std::string::npos, printer.text().find("TOTAL")) << "no totals after a printer error";
    // The error closes the index and empties both alphabetical lists with it.
    EXPECT_EQ(-1, s.cursor.IndexHandle);
    EXPECT_TRUE(s.search.AlphaStartCriteria.empty()) << "the lists go with the index";
    EXPECT_TRUE(s.search.AlphaEndCriteria.empty());
    EXPECT_TRUE(host.enabled);
    EXPECT_EQ(2, host.erases);
}

// A key index whose pages are damaged in the middle: the alphabetical run
// that meets them stops with the index's own box and never ends as if the
// list were complete (no totals, no closing text).
TEST_F(RunTest, ADamagedIndexEndsAnAlphabeticalRunWithItsOwnBoxOnly)
{
    // 3000 entries give the key index enough pages for some to lie in the middle.
    openMany(3000);
    useSimpleFormat();
    CloseAllIndexes();
    ASSERT_TRUE(test::damageMiddlePages(dir.file("BOOKSX00.WDX")));

    test::TestState& s = st;
    s.program.ReportDest = DestPrinter;
    s.program.SearchMode = SearchAlphabetical;
    s.cursor.KeyField = 0;
    s.search.SearchCriteria = {crit(0, "B")};
    ui.expectName("Report Title", "T");
    // Only this box is expected; a totals or closing box would make the scripted UI fail.
    ui.expectBox("Error Getting Key: BOOKSX00.WDX is damaged. Re-indexing the catalogue rebuilds it.", AnsOK);
    RunSearch(ctx(), host);
    EXPECT_EQ(std::string::npos, printer.text().find("TOTAL")) << "no totals after the index failed";
    EXPECT_EQ(-1, s.cursor.IndexHandle);
    EXPECT_TRUE(host.enabled);
}

TEST_F(PrinterRun, ListAlphabeticallyNeitherPrintsNorCountsTheEntryPastTheEnd)
{
    test::TestState& s = st;
    s.cursor.KeyField = 0;
    s.search.AlphaEndCriteria = {crit(0, "M")};
    ui.expectName("Report Title", "T");
    // The end "M" lets BEGONIA and love through; the first key past M is neither printed nor
    // counted in the 6.00.
    ui.expectBox("Printed 2 entries.\r\rTOTALS:\r\rPrice         \t\t:\t6.00\r", AnsOK);
    RunListAlpha(ctx(), host);
    EXPECT_EQ((std::vector<std::string> {"BEGONIA    Jones", "love       Jones"}), entryLines());
    // List Alphabetically empties the end list once it is done.
    EXPECT_TRUE(s.search.AlphaEndCriteria.empty());
}

// ---- ASCII file -------------------------------------------------------------

class AsciiRun : public RunTest
{
protected:
    void SetUp() override
    {
        open(test::eightBooks());
        useSimpleFormat();
        st.program.ReportDest = DestAsciiFile;
    }
};

TEST_F(AsciiRun, WritesTheHitsAndNamesTheFile)
{
    st.search.FindText = "smith";
    ui.expectName("ASCII File", "OUT");
    ui.expectBox(
        "Wrote 3 entries to ASCII file: " + dir.file("OUT.TXT") + "\r\rTOTALS:\r\rPrice         \t\t:\t17.00\r", AnsOK);
    RunGlobalSearch(ctx(), host);
    const std::string text = TempProgramDir::readFile(dir.file("OUT.TXT"));
    // Each exported line ends in \r\n, and the three hits come in entry order.
    EXPECT_EQ(0u, text.find("ORCHID     Smith\r\nROSE       Smithers\r\nASTER      Smith\r\n"));
    EXPECT_TRUE(printer.transcript.empty());
}

TEST_F(AsciiRun, ASearchAsksWithTheNormalPointerThenWalksWithTheBusyOne)
{
    TempProgramDir::writeFile(dir.file("OUT.TXT"), "old");
    st.search.SearchCriteria = {crit(1, "smith")};
    ui.expectName("ASCII File", "OUT");
    // The name already exists, so the overwrite question comes before the walk.
    ui.expectBox("ASCII File: " + dir.file("OUT.TXT") + " already exists, OVERWRITE?", AnsYes);
    ui.expectBox(std::nullopt, AnsOK); // the entries written
    RunSearch(ctx(), host);
    ASSERT_EQ(2u, ui.shown.size());
    EXPECT_FALSE(ui.shown[0].busy) << "the question comes with the normal pointer";
    EXPECT_FALSE(ui.shown[1].busy) << "so does the closing box";
    // The busy pointer is set once to find the first hit and again after the question.
    EXPECT_EQ(2, ui.busySets) << "busy for the first hit, and again for the walk after the question";
    EXPECT_TRUE(host.enabled);
}

TEST_F(AsciiRun, ACancelledNameWritesNothingAndSaysNothing)
{
    st.search.ListStartRec = 1;
    st.search.ListEndRec = 8;
    ui.expectName("ASCII File", ScriptedUi::Cancel);
    RunListRange(ctx(), host);
    // No file is made under the catalogue's name, and the screen is left as it was.
    EXPECT_FALSE(std::filesystem::exists(dir.file("BOOKS.TXT")));
    EXPECT_EQ(0, host.erases) << "nothing else changes";
}

TEST_F(AsciiRun, NothingFoundLeavesNoFileAndAnOldOneAsItWas)
{
    TempProgramDir::writeFile(dir.file("OLD.TXT"), "keep me");
    st.search.FindText = "xyz";
    ui.expectName("ASCII File", "OLD");
    ui.expectBox("ASCII File: " + dir.file("OLD.TXT") + " already exists, OVERWRITE?", AnsYes);
    // The file is confirmed for overwrite, but since nothing matches, the old file must survive.
    ui.expectBox("No Matches Found", AnsOK);
    RunGlobalSearch(ctx(), host);
    EXPECT_EQ("keep me", TempProgramDir::readFile(dir.file("OLD.TXT")));
    EXPECT_EQ(1, ui.beeps);
    // Nothing else of the run is left in the program directory (beside the
    // lock of the catalogue the session holds open).
    std::vector<std::string> left;
    // The index's -wal and -shm files and the session's lock are skipped; anything else left over
    // would show in the list.
    for (const auto& f : std::filesystem::directory_iterator(dir.path()))
        if (f.path().extension() != ".WDX-wal" && f.path().extension() != ".WDX-shm"
            && f.path().filename() != "BOOKS.LCK")
            left.push_back(f.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ((std::vector<std::string> {"BOOKS.DAT", "BOOKS.SET", "BOOKSX00.WDX", "OLD.TXT"}), left);
}

// ---- dBase III file ---------------------------------------------------------

class DBaseRun : public RunTest
{
protected:
    void SetUp() override
    {
        open(test::eightBooks());
        st.program.ReportDest = DestDBase;
    }

    // The record count in a table's header.
    static int32_t records(const std::string& path)
    {
        const std::string bytes = TempProgramDir::readFile(path);
        // A table's header holds its record count as a little-endian 32-bit number at byte 4; a
        // file shorter than 8 bytes gives -1.
        return bytes.size() >= 8 ? getLe32(reinterpret_cast<const unsigned char*>(bytes.data()) + 4) : -1;
    }
};

TEST_F(DBaseRun, WritesOneRecordPerHitAndSaysWhere)
{
    st.search.ListStartRec = 1;
    st.search.ListEndRec = 3;
    ui.expectName("DBASE III Export", "BOOKS");
    ui.expectBox(std::nullopt, AnsOK);
    RunListRange(ctx(), host);
    ASSERT_EQ(1u, ui.shown.size());
    const std::string path = dir.file("BOOKS.DBF");
    EXPECT_EQ("Wrote 3 entries to DBASE III file: " + path + "\r\rTOTALS:\r\rPrice         \t\t:\t22.00\r",
        ui.shown[0].prompt);
    EXPECT_EQ(3, records(path));
}

TEST_F(DBaseRun, FindDeletedWithoutHitsLeavesNoTable)
{
    open({{"ORCHID", "Smith", "10"}});
    ui.expectName("DBASE III Export", "GONE");
    ui.expectBox("No Deleted Records Found", AnsOK);
    RunFindDeleted(ctx(), host);
    // Find Deleted with no deleted entry creates no table even though a name was given.
    EXPECT_FALSE(std::filesystem::exists(dir.file("GONE.DBF")));
}

TEST_F(DBaseRun, ACancelledNameMakesNoTable)
{
    ui.expectName("DBASE III Export", ScriptedUi::Cancel);
    RunFindDeleted(ctx(), host);
    // Only the name is asked for, and nothing on screen changes.
    EXPECT_EQ(1u, ui.names.size());
    EXPECT_EQ(0, host.erases);
}

// ---- a full disk ------------------------------------------------------------

struct DiskFullCase
{
    const char* name;
    int dest;
    const char* prompt;
    const char* file;
};

class DiskFull : public RunTest, public ::testing::WithParamInterface<DiskFullCase>
{
};

// The export file cannot grow past a few kilobytes: the run ends with one
// message, says nothing of success, and an existing file of the name is
// left as it was. The limit is set in a child process, whose verdict the
// test reads from its exit code.
TEST_P(DiskFull, TheFirstFailedWriteEndsTheRunWithOneMessage)
{
    const DiskFullCase& c = GetParam();
    // 300 entries are enough to make the export outgrow the limit the child sets.
    openMany(300);
    useSimpleFormat();
    const std::string path = dir.file(c.file);
    // The old contents are the benchmark that the failed run must leave in place.
    TempProgramDir::writeFile(path, "old contents");
    test::TestState& s = st;
    s.program.ReportDest = c.dest;
    s.search.ListStartRec = 1;
    s.search.ListEndRec = 300;
    // The child reports 0 for the right outcome, 10 plus the box count when there are not exactly
    // two boxes, and 20 when the second box starts with "Wrote", that is, when success was
    // claimed.
    const int seen = test::runInChild(
        [&] {
            ScriptedUi child;
            child.expectName(c.prompt, "OUT");
            // This answers yes to the overwrite question for the existing file.
            child.expectBox(std::nullopt, AnsYes); // overwrite
            child.expectBox(std::nullopt, AnsOK); // the failure
            RunListRange(ctx(), host);
            if (child.shown.size() != 2)
                return 10 + static_cast<int>(child.shown.size());
            // rfind with position 0 only matches at the start, so this tests whether the prompt
            // begins with "Wrote".
            return child.shown[1].prompt.rfind("Wrote", 0) == 0 ? 20 : 0;
        },
        3000);
    EXPECT_EQ(0, seen) << "1x: x boxes instead of 2; 20: success was reported";
    EXPECT_EQ("old contents", TempProgramDir::readFile(path));
}

INSTANTIATE_TEST_SUITE_P(Destinations, DiskFull,
    ::testing::Values(DiskFullCase {"ascii", DestAsciiFile, "ASCII File", "OUT.TXT"},
        DiskFullCase {"dbase", DestDBase, "DBASE III Export", "OUT.DBF"}),
    [](const ::testing::TestParamInfo<DiskFullCase>& row) { return test::rowName(row.index, {row.param.name}); });

// ---- quick view -------------------------------------------------------------

class QuickViewRun : public RunTest
{
protected:
    void SetUp() override
    {
        open(test::eightBooks());
        st.program.ReportDest = DestQuickView;
        st.cursor.KeyField = 0;
    }
};

TEST_F(QuickViewRun, AlphabeticalSearchClosesTheIndexBeforeTheGridAndKeepsTheLists)
{
    test::TestState& s = st;
    s.program.SearchMode = SearchAlphabetical;
    s.search.AlphaStartCriteria = {crit(0, "M")};
    s.search.AlphaEndCriteria = {crit(0, "S")};
    RunSearch(ctx(), host);
    // From M to S in key order the hits are entries 1, 4 and 8.
    EXPECT_EQ((std::vector<int32_t> {1, 4, 8}), host.gridEntries);
    EXPECT_EQ(-1, host.indexHandleAtGrid) << "no index open while the grid writes back";
    EXPECT_EQ(1u, s.search.AlphaStartCriteria.size());
    EXPECT_EQ(1u, s.search.AlphaEndCriteria.size());
    // The grid's texts without trailing blanks, the columns in field order.
    EXPECT_EQ((std::vector<std::string> {"ORCHID", "Smith", "10", ""}), host.gridTexts[0]);
}

TEST_F(QuickViewRun, ListAlphabeticallyEmptiesTheListsAfterTheGrid)
{
    test::TestState& s = st;
    s.search.AlphaStartCriteria = {crit(0, "M")};
    RunListAlpha(ctx(), host);
    EXPECT_EQ(-1, host.indexHandleAtGrid);
    // Unlike an alphabetical search, List Alphabetically clears its start list after the grid.
    EXPECT_TRUE(s.search.AlphaStartCriteria.empty());
}

TEST_F(QuickViewRun, ARowLimitOfOneShowsTheFirstHitOnly)
{
    st.catalog.CatSettings.QVMaxLines = 1;
    st.search.FindText = "smith";
    RunGlobalSearch(ctx(), host);
    // With a limit of 1 the grid holds only the first match, entry 1.
    EXPECT_EQ((std::vector<int32_t> {1}), host.gridEntries);
}

TEST_F(QuickViewRun, ARangeWithoutHitsShowsAnEmptyGrid)
{
    test::TestState& s = st;
    s.search.AlphaStartCriteria = {crit(0, "ROSE")};
    // The start "ROSE" lies past the end "A", so nothing can match, yet the grid is still shown
    // once.
    s.search.AlphaEndCriteria = {crit(0, "A")};
    RunListAlpha(ctx(), host);
    EXPECT_EQ(1, host.grids);
    EXPECT_TRUE(host.gridEntries.empty());
}

class QuickViewLimit : public RunTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(QuickViewLimit, NoRunPutsMoreThanTwoThousandRowsInTheGrid)
{
    openMany(2100);
    test::TestState& s = st;
    s.program.ReportDest = DestQuickView;
    // Each parameter — in range, zero, negative or too large — ends up at a limit of 2000.
    s.catalog.CatSettings.QVMaxLines = static_cast<int16_t>(GetParam());
    s.search.ListStartRec = 1;
    s.search.ListEndRec = 2100;
    RunListRange(ctx(), host);
    ASSERT_EQ(2000u, host.gridEntries.size());
    // The range starts at 1 and has no deleted entries, so the 2000th row is entry 2000.
    EXPECT_EQ(2000, host.gridEntries.back());
    // The walk stopped at the limit: the gauge saw no more than 2000 steps.
    ASSERT_FALSE(ui.gaugeValues.empty());
    // The gauge runs to 100 over 2100 entries, so a walk that stopped at entry 2000 shows at most
    // 2000/21 + 1 = 96; a full walk would reach 100.
    EXPECT_LE(ui.gaugeValues.back(), 2000 / 21 + 1);
}

INSTANTIATE_TEST_SUITE_P(Limits, QuickViewLimit, ::testing::Values(2000, 0, -5, 3000),
    [](const ::testing::TestParamInfo<int>& row) { return test::rowName(row.index, {test::numberWord(row.param)}); });

// ---- gauge and Cancel -------------------------------------------------------

struct GaugeCase
{
    const char* name;
    RunFn run;
    const char* caption;
};

class RunGauge : public RunTest, public ::testing::WithParamInterface<GaugeCase>
{
};

TEST_P(RunGauge, ShowsItsCaptionWithCancelOffered)
{
    openMany(300);
    test::TestState& s = st;
    s.program.ReportDest = DestQuickView;
    s.search.ListStartRec = 1;
    s.search.ListEndRec = 300;
    s.search.FindText = "B0";
    // Entry 7 is marked deleted so that Find Deleted has a hit; the other runs get theirs from the
    // range and "B0".
    EntryRecord e = readBack(7);
    e.Status = StatusDeleted;
    ASSERT_TRUE(WriteEntry(e, s.catalog.CatHeader, 7, s.catalog.DatFile));
    GetParam().run(ctx(), host);
    // Each run opens exactly one gauge, with Cancel enabled and a bound of 100, and both the gauge
    // and the busy pointer are gone when it ends.
    ASSERT_EQ(1u, ui.gauges.size());
    EXPECT_EQ(GetParam().caption, ui.gauges[0].message);
    EXPECT_TRUE(ui.gauges[0].cancelEnabled);
    EXPECT_EQ(100, ui.gauges[0].upperBound);
    EXPECT_FALSE(ui.gaugeUp);
    EXPECT_FALSE(ui.busy);
}

INSTANTIATE_TEST_SUITE_P(Runs, RunGauge,
    ::testing::Values(GaugeCase {"search", RunSearch, "Searching...."},
        GaugeCase {"list_range", RunListRange, "Listing Entries...."},
        GaugeCase {"list_alpha", RunListAlpha, "Listing Alphabetically...."},
        GaugeCase {"global", RunGlobalSearch, "Searching Globally...."},
        GaugeCase {"deleted", RunFindDeleted, "Finding Deleted Entries...."}),
    [](const ::testing::TestParamInfo<GaugeCase>& row) { return test::rowName(row.index, {row.param.name}); });

TEST_F(RunTest, CancelBeforeTheFirstHitCountsAsNothingFound)
{
    openMany(300);
    test::TestState& s = st;
    s.program.ReportDest = DestPrinter;
    // Only entry 300 matches, so a Cancel at the fifth DoEvents comes before any hit.
    s.search.SearchCriteria = {crit(1, "LAST")}; // entry 300 alone
    ui.cancelAtDoEvents(5);
    ui.expectBox("No Matches Found!!!", AnsOK);
    RunSearch(ctx(), host);
    EXPECT_EQ(1, ui.cancelsPressed);
    // Being treated as nothing found means the printer's box is shown and no title is asked.
    EXPECT_TRUE(ui.names.empty()) << "no title asked";
}

TEST_F(RunTest, CancelDuringAPrintingWalkClosesTheReportWithTheCountSoFar)
{
    openMany(300);
    useSimpleFormat();
    test::TestState& s = st;
    s.program.ReportDest = DestPrinter;
    s.search.ListStartRec = 1;
    s.search.ListEndRec = 300;
    ui.expectName("Report Title", "T");
    ui.expectBox(std::nullopt, AnsOK);
    ui.cancelAtDoEvents(15);
    RunListRange(ctx(), host);
    ASSERT_EQ(1, ui.cancelsPressed);
    size_t printed = 0;
    for (const std::string& l : printer.transcript)
        printed += l.rfind("B", 0) == 0 ? 1 : 0;
    EXPECT_GT(printed, 0u);
    EXPECT_LT(printed, 300u);
    ASSERT_EQ(1u, ui.shown.size());
    EXPECT_EQ(0u, ui.shown[0].prompt.find("Printed " + std::to_string(printed) + " entries."));
    EXPECT_NE(std::string::npos, printer.text().find("TOTAL PRINTED: " + std::to_string(printed)));
    // Even after Cancel the print job is ended.
    EXPECT_EQ("<end>", printer.transcript.back());
}

TEST_F(RunTest, CancelAfterTheFirstHitShowsTheGridSoFar)
{
    openMany(300);
    test::TestState& s = st;
    s.program.ReportDest = DestQuickView;
    s.search.FindText = "b";
    ui.cancelAtDoEvents(10);
    RunGlobalSearch(ctx(), host);
    EXPECT_EQ(1, ui.cancelsPressed);
    // A Cancel after hits still shows the grid once, holding only the rows found so far.
    EXPECT_EQ(1, host.grids);
    EXPECT_GT(host.gridEntries.size(), 0u);
    EXPECT_LT(host.gridEntries.size(), 300u);
}

// A cancelled export keeps none of its records: a table of the same name
// stays as it was, and none is made where there was none.
TEST_F(RunTest, CancelDuringADBaseExportLeavesTheFileAsItWas)
{
    openMany(300);
    test::TestState& s = st;
    s.program.ReportDest = DestDBase;
    s.search.ListStartRec = 1;
    s.search.ListEndRec = 300;
    const std::string old = dir.file("BOOKS.DBF");
    TempProgramDir::writeFile(old, "an older export");
    // The same run is done over an existing table and over a new name; the cancel message differs
    // between the two.
    for (const char* name : {"BOOKS", "FRESH"}) {
        SCOPED_TRACE(name);
        // A snapshot of every file's bytes in the directory; the run must leave it equal, with no
        // partial or new table.
        const auto before = test::folderBytes(dir.path());
        const std::string path = dir.file(std::string(name) + ".DBF");
        const bool existed = std::filesystem::exists(path);
        ui.expectName("DBASE III Export", name);
        if (existed)
            ui.expectBox("DBASE III File: " + path + " already exists, OVERWRITE?", AnsYes);
        // Cancel comes at the twentieth DoEvents, in the middle of the 300-entry walk.
        ui.cancelAtDoEvents(20);
        ui.expectBox(existed ? "Export aborted. " + path + " was left as it was."
                             : std::string("Export aborted. No DBASE III file was written."),
            AnsOK);
        const int pressed = ui.cancelsPressed;
        RunListRange(ctx(), host);
        // Exactly one Cancel is pressed in each pass.
        EXPECT_EQ(pressed + 1, ui.cancelsPressed);
        EXPECT_TRUE(test::folderBytes(dir.path()) == before) << "a file was left or changed";
    }
}

} // namespace
} // namespace qiv
