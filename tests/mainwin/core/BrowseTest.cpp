// Next and Previous in each browse mode, on small catalogues built in the
// test.

#include "mainwin/core/Browse.h"
#include "platform/IndexEngine.h"
#include "store/CatalogFiles.h"
#include "store/CatalogSettings.h"
#include "store/KeyIndex.h"
#include "support/CatalogCheck.h"
#include "support/CatalogFixture.h"
#include "support/IndexDamage.h"
#include "support/ParamNames.h"
#include "support/RecordBuilders.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/TestState.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qiv::test {
namespace {

// A catalogue with field 0 (key, width 10) and field 1 (width 8), open as
// the current one of the test's own state, with its key index.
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
        ASSERT_TRUE(cat.write(padded, s.catalog));
        s.catalog.DataDir = dir.path();
        s.catalog.CatName = "CAT";
        // OpenCatalog reads the catalogue's set-up into the session.
        s.catalog.DatFile = OpenCatalog(s.catalog, dir.path(), "CAT");
        ASSERT_NE(0, s.catalog.DatFile);
        s.catalog.CatSettings.Sorted = sorted;
        ASSERT_TRUE(test::writeKeyIndexes(s.catalog, s.catalog.Fields, s.catalog.CatHeader, padded));
        s.cursor.CurEntryNo = s.catalog.CatHeader.EntryCount + 1;
        s.cursor.BrowseMode = BrowseMakeEntries;
    }
    // Adds a key of field 0 for an entry number the catalogue does not
    // hold, as an index left over from deleted entries has.
    void addStaleKey(const std::string& key, int32_t entryNo)
    {
        const int16_t h = OpenFieldIndex(s.catalog, 0, s.catalog.CatHeader, "CAT", 0);
        ASSERT_GE(h, 0);
        ASSERT_TRUE(NdxAddKey(h, key, entryNo, 0));
        EXPECT_TRUE(NdxClose(h));
    }
    ~BrowseTest() override
    {
        if (s.cursor.IndexHandle > -1) {
            EXPECT_TRUE(NdxClose(static_cast<int16_t>(s.cursor.IndexHandle)));
        }
    }

    // Steps Next (or Previous) and returns the number shown, 0 for none.
    int32_t next()
    {
        EntryRecord e;
        const int32_t n = BrowseNext(BrowseContext {s.catalog, s.cursor, s.search}, e);
        if (n != 0 && n != s.cursor.CurEntryNo) {
            s.cursor.CurEntryNo = n;
            return n;
        }
        return 0;
    }
    int32_t previous()
    {
        EntryRecord e;
        const int32_t n = BrowsePrevious(BrowseContext {s.catalog, s.cursor, s.search}, e);
        if (n != 0 && n != s.cursor.CurEntryNo) {
            s.cursor.CurEntryNo = n;
            return n;
        }
        return 0;
    }

    // The first alphabetical hit, the index left open on it, as the
    // alphabetical runs leave it.
    int32_t alphaSearchFirst(int16_t& handle)
    {
        return AlphaSearchFirst(s.catalog, s.search, s.cursor.KeyField, handle);
    }

    TempProgramDir dir;
    ScriptedUi ui;
    TestState s;
};

TEST_F(BrowseTest, EditAndMakeEntriesStepByNumber)
{
    open({entryOf({{0, "A"}}), entryOf({{0, "B"}}), entryOf({{0, "C"}})});
    ui.expectBox("End of List", AnsOK);
    EXPECT_EQ(0, next()); // from the new-entry screen
    EXPECT_EQ(1, ui.beeps);
    EXPECT_EQ(3, previous());
    EXPECT_EQ(BrowseEdit, s.cursor.BrowseMode);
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
    EXPECT_EQ(BrowseMakeEntries, s.cursor.BrowseMode);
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
    s.cursor.BrowseMode = BrowseSeqSearch;
    s.cursor.CurEntryNo = 3;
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
    s.cursor.BrowseMode = BrowseSeqSearch;
    s.search.SearchCriteria = {crit(0, "nothing")};
    s.cursor.CurEntryNo = 1;
    ui.expectBox("No Match Found", AnsOK);
    EXPECT_EQ(0, next());
}

TEST_F(BrowseTest, AlphaSearchFirstIgnoresStartPointsOfOtherFields)
{
    open({entryOf({{0, "MAPLE"}}), entryOf({{0, "ASH"}})});
    s.cursor.KeyField = 0;
    s.search.AlphaStartCriteria = {crit(1, "zzz")};
    s.search.SearchCriteria = {crit(0, "MAPLE")}; // not looked at: a start list exists
    int16_t handle = -1;
    EXPECT_EQ(2, alphaSearchFirst(handle));
    EXPECT_TRUE(NdxClose(static_cast<int16_t>(handle)));
}

TEST_F(BrowseTest, AlphaSearchFirstPassesOverAStaleKey)
{
    open({entryOf({{0, "APPLE"}}), entryOf({{0, "CHERRY"}})});
    addStaleKey("BERRY", 7);
    s.cursor.KeyField = 0;
    s.search.SearchCriteria = {crit(0, "B")};
    int16_t handle = -1;
    EXPECT_EQ(2, alphaSearchFirst(handle));
    EXPECT_TRUE(NdxClose(handle));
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
    ASSERT_TRUE(damageMiddlePages(dir.file("CATXXX00.WDX")));

    s.cursor.KeyField = 0;
    s.search.SearchCriteria = {crit(0, "K")};
    int16_t handle = -1;
    const int32_t first = alphaSearchFirst(handle);
    ASSERT_GE(handle, 0);
    ASSERT_EQ(1, first);
    s.cursor.IndexHandle = handle;
    s.cursor.CurEntryNo = first;
    s.cursor.BrowseMode = BrowseAlphaSearch;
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
    s.cursor.IndexHandle = -1;
}

// Next to the end of the hits and Previous back to their beginning, in
// every mode that steps through the hits of a run. At each end the message
// comes (with its beep where there is one), a second press at the same end
// says it again, and the first press the other way moves to the neighbour
// of the entry shown.
struct EndsCase
{
    const char* label;
    int mode;
    std::vector<EntryRecord> entries;
    std::vector<std::pair<std::string, int32_t>> staleKeys; // key field 0 keys of no entry
    std::function<void(TestState&)> setUp;
    int32_t start; // the hit shown first
    std::vector<int32_t> forward; // shown by Next from start until the end
    const char* endMessage;
    bool endBeeps;
    std::vector<int32_t> backward; // shown by Previous from the last until the beginning
    const char* beginMessage;
    bool beginBeeps;
};

void PrintTo(const EndsCase& c, std::ostream* os)
{
    *os << c.label;
}

class BrowseEndsTest : public BrowseTest, public ::testing::WithParamInterface<EndsCase>
{
protected:
    // The row's catalogue, stale keys and criteria, with the cursor on its
    // start entry in its mode.
    void startRow(const EndsCase& c)
    {
        open(c.entries);
        for (const auto& [key, n] : c.staleKeys)
            addStaleKey(key, n);
        s.cursor.KeyField = 0;
        c.setUp(s);
        if (c.mode == BrowseAlphaSearch || c.mode == BrowseAlphaList) {
            // As the alphabetical runs leave it: the index open on the first hit.
            int16_t handle = -1;
            ASSERT_EQ(c.start, alphaSearchFirst(handle));
            s.cursor.IndexHandle = handle;
        }
        s.cursor.CurEntryNo = c.start;
        s.cursor.BrowseMode = c.mode;
    }
};

TEST_P(BrowseEndsTest, EachEndSaysSoAndTheOtherWayMoves)
{
    const EndsCase& c = GetParam();
    startRow(c);
    if (HasFatalFailure())
        return;

    std::vector<int32_t> shown;
    ui.expectBox(c.endMessage, AnsOK);
    for (int32_t n = next(); n != 0; n = next())
        shown.push_back(n);
    EXPECT_EQ(c.forward, shown);
    EXPECT_EQ(c.endBeeps ? 1 : 0, ui.beeps);
    ui.expectBox(c.endMessage, AnsOK);
    EXPECT_EQ(0, next()) << "a second Next at the end";

    shown.clear();
    ui.expectBox(c.beginMessage, AnsOK);
    for (int32_t n = previous(); n != 0; n = previous())
        shown.push_back(n);
    EXPECT_EQ(c.backward, shown);
    ui.expectBox(c.beginMessage, AnsOK);
    EXPECT_EQ(0, previous()) << "a second Previous at the beginning";
    EXPECT_EQ((c.endBeeps ? 2 : 0) + (c.beginBeeps ? 2 : 0), ui.beeps);

    ASSERT_GE(c.backward.size(), 2u);
    EXPECT_EQ(c.backward[c.backward.size() - 2], next()) << "the first Next after the beginning";
    EXPECT_EQ(c.mode, s.cursor.BrowseMode);
}

// The walks that search put the busy pointer up; every box that ends a
// walk comes with the normal pointer, and no step leaves the busy one on.
TEST_P(BrowseEndsTest, EndBoxesComeWithTheNormalPointer)
{
    const EndsCase& c = GetParam();
    startRow(c);
    if (HasFatalFailure())
        return;

    ui.expectBox(c.endMessage, AnsOK);
    for (int32_t n = next(); n != 0; n = next())
        EXPECT_FALSE(ui.busy) << "after Next to " << n;
    ui.expectBox(c.beginMessage, AnsOK);
    for (int32_t n = previous(); n != 0; n = previous())
        EXPECT_FALSE(ui.busy) << "after Previous to " << n;
    EXPECT_FALSE(ui.busy);
    ASSERT_EQ(2u, ui.shown.size());
    for (const ShownBox& box : ui.shown)
        EXPECT_FALSE(box.busy) << box.prompt;
}

// Keys in field 0's index order for the alphabetical rows: APPLE 7, ROAD 1,
// ROBIN 2 (deleted), ROSA (stale, entry 9), ROSE 3, ROSEMARY 4, RUBY 5,
// TULIP 6.
std::vector<EntryRecord> roseEntries()
{
    return {entryOf({{0, "ROAD"}}), entryOf({{0, "ROBIN"}}, StatusDeleted), entryOf({{0, "ROSE"}}),
        entryOf({{0, "ROSEMARY"}}), entryOf({{0, "RUBY"}}), entryOf({{0, "TULIP"}}), entryOf({{0, "APPLE"}})};
}

// APPLE 1, BANANA 2, CHERRY 3, DATE 4; kFruitStale adds BERRY (entry 9)
// among them and ZEBRA (entry 8) at the very end.
std::vector<EntryRecord> fruitEntries()
{
    return {entryOf({{0, "APPLE"}}), entryOf({{0, "BANANA"}}), entryOf({{0, "CHERRY"}}), entryOf({{0, "DATE"}})};
}

const std::vector<std::pair<std::string, int32_t>> kFruitStale = {{"BERRY", 9}, {"ZEBRA", 8}};

const EndsCase kEndsCases[] = {
    {"SeqSearch", BrowseSeqSearch,
        {entryOf({{1, "red"}}), entryOf({{1, "blue"}}), entryOf({{1, "RED"}}), entryOf({{1, "red"}}, StatusDeleted),
            entryOf({{1, "dark red"}})},
        {}, [](TestState& s) { s.search.SearchCriteria = {crit(1, "red")}; }, 1, {3, 5}, "No Match Found", true, {3, 1},
        "No Match Found", false},
    {"AlphaSearchToItsEndPoint", BrowseAlphaSearch, roseEntries(), {{"ROSA", 9}},
        [](TestState& s) {
            s.search.SearchCriteria = {crit(0, "RO")};
            s.search.AlphaEndCriteria = {crit(0, "ROSE")};
        },
        1, {3, 4}, "You are at the end.", true, {3, 1}, "You are at the beginning.", true},
    {"AlphaSearchPastItsKey", BrowseAlphaSearch, roseEntries(), {{"ROSA", 9}},
        [](TestState& s) { s.search.SearchCriteria = {crit(0, "RO")}; }, 1, {3, 4}, "You are at the end.", true, {3, 1},
        "You are at the beginning.", true},
    {"GlobalSearchWithCase", BrowseGlobalSearch,
        {entryOf({{1, "green"}}), entryOf({{0, "x"}}), entryOf({{1, "Green"}}), entryOf({{0, "y"}}, StatusDeleted),
            entryOf({{0, "evergreen"}}), entryOf({{1, "greenish"}})},
        {},
        [](TestState& s) {
            s.search.FindText = "green";
            s.catalog.CaseSensitive = true;
        },
        1, {5, 6}, "No matches found.", true, {5, 1}, "No matches found.", true},
    {"SeqList", BrowseSeqList,
        {entryOf({{0, "A"}}), entryOf({{0, "B"}}), entryOf({{0, "C"}}, StatusDeleted), entryOf({{0, "D"}}),
            entryOf({{0, "E"}})},
        {},
        [](TestState& s) {
            s.search.ListStartRec = 2;
            s.search.ListEndRec = 4;
        },
        2, {3, 4}, "End of Current List", true, {3, 2}, "Start of Current List", true},
    {"AlphaListToItsEndPoint", BrowseAlphaList, fruitEntries(), {},
        [](TestState& s) { s.search.AlphaEndCriteria = {crit(0, "CH")}; }, 1, {2, 3}, "You are at the end.", true,
        {2, 1}, "You are at the beginning.", true},
    {"AlphaListToTheLastKey", BrowseAlphaList, fruitEntries(), kFruitStale, [](TestState&) {}, 1, {2, 3, 4},
        "You are at the end.", true, {3, 2, 1}, "You are at the beginning.", true},
    {"FindDeleted", BrowseFindDeleted,
        {entryOf({{0, "A"}}), entryOf({{0, "B"}}, StatusDeleted), entryOf({{0, "C"}}),
            entryOf({{0, "D"}}, StatusDeleted), entryOf({{0, "E"}}, StatusDeleted)},
        {}, [](TestState&) {}, 2, {4, 5}, "No More Deleted Records", true, {4, 2}, "Start of Current List", true},
};

INSTANTIATE_TEST_SUITE_P(Modes, BrowseEndsTest, ::testing::ValuesIn(kEndsCases),
    [](const ::testing::TestParamInfo<EndsCase>& row) { return rowName(row.index, {row.param.label}); });

// Find Deleted's steps let the message loop run: the window is out of use
// for the walk and back before the box that ends it. The other steps leave
// the window alone.
TEST_F(BrowseTest, FindDeletedTakesTheWindowOutOfUseForItsWalkOnly)
{
    open({entryOf({{0, "A"}}), entryOf({{0, "B"}}, StatusDeleted), entryOf({{0, "C"}})});
    std::vector<std::string> window; // each change, with the boxes shown by then
    const BrowseContext ctx {
        s.catalog, s.cursor, s.search, [&](bool on) {
            window.push_back(std::string(on ? "enabled" : "disabled") + " after " + std::to_string(ui.shown.size()));
        }};
    s.cursor.BrowseMode = BrowseFindDeleted;
    s.cursor.CurEntryNo = 1;
    EntryRecord e;
    EXPECT_EQ(2, BrowseNext(ctx, e));
    s.cursor.CurEntryNo = 2;
    ui.expectBox("No More Deleted Records", AnsOK);
    EXPECT_EQ(2, BrowseNext(ctx, e));
    ui.expectBox("Start of Current List", AnsOK);
    EXPECT_EQ(2, BrowsePrevious(ctx, e));
    EXPECT_EQ((std::vector<std::string> {"disabled after 0", "enabled after 0", "disabled after 0", "enabled after 0",
                  "disabled after 1", "enabled after 1"}),
        window);

    window.clear();
    s.cursor.BrowseMode = BrowseEdit;
    s.cursor.CurEntryNo = 1;
    EXPECT_EQ(2, BrowseNext(ctx, e));
    EXPECT_TRUE(window.empty());
}

} // namespace
} // namespace qiv::test
