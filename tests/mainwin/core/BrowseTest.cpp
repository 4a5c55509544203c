// Next and Previous in each browse mode, on small catalogues built in the
// test.

#include "mainwin/core/Browse.h"
#include "platform/IndexEngine.h"
#include "store/CatalogFiles.h"
#include "store/CatalogSettings.h"
#include "store/KeyIndex.h"
#include "store/State.h"
#include "support/CatalogFixture.h"
#include "support/ScriptedUi.h"
#include "support/RecordBuilders.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace qiv::test {
namespace {

// A catalogue with field 0 (key, width 10) and field 1 (width 8), open as
// the current one, with its key index.
class BrowseTest : public ::testing::Test
{
protected:
    void open(const std::vector<EntryRecord>& entries, int sorted = 0)
    {
        CatalogFixture cat(dir.path(), "CAT", {});
        cat.setField(0, "Name", 10, AttrKey);
        cat.setField(1, "Colour", 8, AttrPlain);
        std::vector<EntryRecord> padded;
        for (const EntryRecord& e : entries) {
            EntryRecord p = cat.entry({e.Text[0], e.Text[1]}, e.Status);
            p.NextRec = e.NextRec;
            p.PrevRec = e.PrevRec;
            padded.push_back(p);
        }
        ASSERT_TRUE(cat.write(padded));
        ProgramState& s = state();
        s.DataDir = dir.path();
        s.CatName = "CAT";
        s.DatFile = OpenCatalog(dir.path(), "CAT");
        ASSERT_NE(0, s.DatFile);
        s.CatSettings.Sorted = sorted;
        KeyIndexSlots keySlots {};
        ASSERT_TRUE(CreateKeyIndexes(keySlots, s.Fields, s.CatHeader));
        for (size_t i = 0; i < padded.size(); ++i)
            ASSERT_TRUE(AddEntryKeys(keySlots, padded[i], static_cast<int32_t>(i + 1)));
        ASSERT_TRUE(CloseKeyIndexes(keySlots));
        s.CurEntryNo = s.CatHeader.EntryCount + 1;
        s.BrowseMode = BrowseMakeEntries;
    }
    ~BrowseTest() override
    {
        if (state().IndexHandle > -1) {
            EXPECT_TRUE(NdxClose(static_cast<int16_t>(state().IndexHandle)));
        }
    }

    // Steps Next (or Previous) and returns the number shown, 0 for none.
    int32_t next()
    {
        EntryRecord e;
        const int32_t n = BrowseNext(e);
        if (n != 0 && n != state().CurEntryNo) {
            state().CurEntryNo = n;
            return n;
        }
        return 0;
    }
    int32_t previous()
    {
        EntryRecord e;
        const int32_t n = BrowsePrevious(e);
        if (n != 0 && n != state().CurEntryNo) {
            state().CurEntryNo = n;
            return n;
        }
        return 0;
    }

    TempProgramDir dir;
    ScriptedUi ui;
};

TEST_F(BrowseTest, EditAndMakeEntriesStepByNumber)
{
    open({entryOf({{0, "A"}}), entryOf({{0, "B"}}), entryOf({{0, "C"}})});
    ui.expectBox("End of List", AnsOK);
    EXPECT_EQ(0, next()); // from the new-entry screen
    EXPECT_EQ(1, ui.beeps);
    EXPECT_EQ(3, previous());
    EXPECT_EQ(BrowseEdit, state().BrowseMode);
    EXPECT_EQ(2, previous());
    EXPECT_EQ(1, previous());
    ui.expectBox("Start of List", AnsOK);
    EXPECT_EQ(0, previous());
    EXPECT_EQ(2, next());
}

TEST_F(BrowseTest, PreviousInAnEmptyCatalogueStaysInMakeEntries)
{
    open({});
    ui.expectBox("Start of List", AnsOK);
    EXPECT_EQ(0, previous());
    EXPECT_EQ(BrowseMakeEntries, state().BrowseMode);
}

TEST_F(BrowseTest, SeqSearchBeepsOnlyGoingForward)
{
    open({entryOf({{1, "red"}}), entryOf({{1, "blue"}}), entryOf({{1, "RED"}})});
    ProgramState& s = state();
    s.SearchCriteria = {crit(1, "red")};
    s.BrowseMode = BrowseSeqSearch;
    s.CurEntryNo = 1;
    EXPECT_EQ(3, next());
    ui.expectBox("No Match Found", AnsOK);
    EXPECT_EQ(0, next());
    EXPECT_EQ(1, ui.beeps);
    EXPECT_EQ(1, previous());
    ui.expectBox("No Match Found", AnsOK);
    EXPECT_EQ(0, previous());
    EXPECT_EQ(1, ui.beeps); // no beep going back
    EXPECT_FALSE(ui.busy);
}

TEST_F(BrowseTest, SortedSeqSearchFollowsTheChainAndSurvivesACycle)
{
    // Sort order 3, 1, 2; the chain's ends point at themselves.
    EntryRecord e1 = entryOf({{0, "B"}}), e2 = entryOf({{0, "C"}}), e3 = entryOf({{0, "A"}});
    e3.PrevRec = 3;
    e3.NextRec = 1;
    e1.PrevRec = 3;
    e1.NextRec = 2;
    e2.PrevRec = 1;
    e2.NextRec = 2;
    open({e1, e2, e3}, 1);
    ProgramState& s = state();
    s.BrowseMode = BrowseSeqSearch;
    s.CurEntryNo = 3;
    EXPECT_EQ(1, next());
    EXPECT_EQ(2, next());
    ui.expectBox("No Match Found", AnsOK);
    EXPECT_EQ(0, next());

    // A damaged chain that loops (2 -> 1 -> 2 ...) with nothing matching
    // must end, not hang.
    EntryRecord a = entryOf({{0, "A"}}), b = entryOf({{0, "B"}});
    a.NextRec = 2;
    b.NextRec = 1;
    open({a, b}, 1);
    s.BrowseMode = BrowseSeqSearch;
    s.SearchCriteria = {crit(0, "nothing")};
    s.CurEntryNo = 1;
    ui.expectBox("No Match Found", AnsOK);
    EXPECT_EQ(0, next());
}

TEST_F(BrowseTest, AlphaSearchSkipsDeletedEntriesAndStopsPastTheKey)
{
    open({entryOf({{0, "ROSE"}}), entryOf({{0, "ROBIN"}}, StatusDeleted), entryOf({{0, "ROAD"}}),
        entryOf({{0, "ROSEMARY"}}), entryOf({{0, "TULIP"}})});
    ProgramState& s = state();
    s.KeyField = 0;
    s.SearchCriteria = {crit(0, "RO")};
    int16_t handle = -1;
    const int32_t first = AlphaSearchFirst(handle);
    ASSERT_GE(handle, 0);
    s.IndexHandle = handle;
    EXPECT_EQ(3, first); // ROAD
    s.CurEntryNo = first;
    s.BrowseMode = BrowseAlphaSearch;
    EXPECT_EQ(1, next()); // ROBIN (deleted) is passed over
    EXPECT_EQ(4, next());
    ui.expectBox("You are at the end.", AnsOK);
    EXPECT_EQ(0, next()); // TULIP does not begin with RO
    EXPECT_EQ(1, previous());
    EXPECT_EQ(3, previous());
}

TEST_F(BrowseTest, AlphaSearchFirstIgnoresStartPointsOfOtherFields)
{
    open({entryOf({{0, "MAPLE"}}), entryOf({{0, "ASH"}})});
    ProgramState& s = state();
    s.KeyField = 0;
    s.AlphaStartCriteria = {crit(1, "zzz")};
    s.SearchCriteria = {crit(0, "MAPLE")}; // not looked at: a start list exists
    int16_t handle = -1;
    EXPECT_EQ(2, AlphaSearchFirst(handle));
    EXPECT_TRUE(NdxClose(static_cast<int16_t>(handle)));
}

TEST_F(BrowseTest, AlphaListStopsAtItsEndPoint)
{
    open({entryOf({{0, "APPLE"}}), entryOf({{0, "CHERRY"}}), entryOf({{0, "BANANA"}})});
    ProgramState& s = state();
    s.KeyField = 0;
    s.AlphaEndCriteria = {crit(0, "BZ")};
    int16_t handle = -1;
    s.CurEntryNo = AlphaSearchFirst(handle);
    s.IndexHandle = handle;
    s.BrowseMode = BrowseAlphaList;
    EXPECT_EQ(3, next());
    ui.expectBox("You are at the end.", AnsOK);
    EXPECT_EQ(0, next());
}

TEST_F(BrowseTest, ADamagedIndexStopsTheWalkWithItsOwnBoxNotAsTheEnd)
{
    std::vector<EntryRecord> entries;
    for (int i = 1; i <= 3000; ++i)
        entries.push_back(entryOf({{0, "K" + std::to_string(10000 + i)}}));
    open(entries);
    CloseAllIndexes();
    // Scribble over pages in the middle of the index file: the walk meets
    // them after the first keys.
    const std::string path = dir.file("CATXXX00.WDX");
    std::string bytes = TempProgramDir::readFile(path);
    const size_t page = 4096;
    const size_t pages = bytes.size() / page;
    ASSERT_GT(pages, 10u);
    for (size_t p = pages / 3; p < 2 * pages / 3; ++p)
        std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(p * page),
            bytes.begin() + static_cast<std::ptrdiff_t>(p * page + 8), '\xEE');
    TempProgramDir::writeFile(path, bytes);

    ProgramState& s = state();
    s.KeyField = 0;
    s.SearchCriteria = {crit(0, "K")};
    int16_t handle = -1;
    const int32_t first = AlphaSearchFirst(handle);
    ASSERT_GE(handle, 0);
    ASSERT_EQ(1, first);
    s.IndexHandle = handle;
    s.CurEntryNo = first;
    s.BrowseMode = BrowseAlphaSearch;
    ui.expectBox("Error Getting Key: CATXXX00.WDX is damaged. Re-indexing the catalogue rebuilds it.", AnsOK);
    int shown = 1;
    while (next() != 0)
        ++shown;
    EXPECT_LT(shown, 3000);
    ASSERT_EQ(1u, ui.shown.size()); // not "You are at the end."
    // The index is not used again: a further step says nothing more, and
    // closing it answers the failure already told.
    EXPECT_EQ(0, next());
    EXPECT_EQ(1u, ui.shown.size());
    const IoResult closed = NdxClose(handle);
    EXPECT_EQ(kErrDamaged, closed.err);
    EXPECT_TRUE(closed.reported);
    s.IndexHandle = -1;
}

TEST_F(BrowseTest, GlobalSearchListsAndFindDeleted)
{
    open({entryOf({{1, "Green"}}), entryOf({{0, "x"}}, StatusDeleted), entryOf({{1, "green"}}),
        entryOf({{0, "y"}}, StatusDeleted)});
    ProgramState& s = state();
    s.BrowseMode = BrowseGlobalSearch;
    s.FindText = "green";
    s.CaseSensitive = true;
    s.CurEntryNo = 1;
    EXPECT_EQ(3, next());
    ui.expectBox("No matches found.", AnsOK);
    EXPECT_EQ(0, next());

    s.BrowseMode = BrowseSeqList;
    s.ListStartRec = 2;
    s.ListEndRec = 3;
    s.CurEntryNo = 2;
    EXPECT_EQ(3, next());
    ui.expectBox("End of Current List", AnsOK);
    EXPECT_EQ(0, next());
    EXPECT_EQ(2, previous());
    ui.expectBox("Start of Current List", AnsOK);
    EXPECT_EQ(0, previous());

    s.BrowseMode = BrowseFindDeleted;
    s.CurEntryNo = 2;
    EXPECT_EQ(4, next());
    ui.expectBox("No More Deleted Records", AnsOK);
    EXPECT_EQ(0, next());
    EXPECT_EQ(2, previous());
    ui.expectBox("Start of Current List", AnsOK);
    EXPECT_EQ(0, previous());
}

} // namespace
} // namespace qiv::test
