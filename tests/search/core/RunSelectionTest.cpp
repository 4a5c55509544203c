// Which entries each run selects, and in what order: every run of the View
// menu over the same small catalogue, sent to the quick view so that the
// grid's rows show the hits in the order the run found them.

#include "RunFixture.h"

#include "platform/Files.h"
#include "search/core/Runs.h"
#include "search/core/Walks.h"
#include "support/ParamNames.h"

namespace qiv {
namespace {

using test::Book;
using test::RunTest;

using RunFn = void (*)(const RunContext&, RunHost&);

struct SelectionCase
{
    const char* name;
    RunFn run;
    std::function<void(test::TestState&)> setUp;
    std::vector<int32_t> hits;
    std::string nothingFound = {}; // the box of a run that finds nothing
    bool indexDeleted = false; // the key index holds the deleted entries too
};

SearchCriterion crit(int field, const std::string& text)
{
    return SearchCriterion {static_cast<int16_t>(field), text};
}

// Books in key order: ASTER 7 (deleted), BEGONIA 2, love 6, MAPLE 3
// (deleted), ORCHID 1, ROSE 4, SMILAX 8, TULIP 5.
const SelectionCase kCases[] = {
    {"seq_search_author", RunSearch, [](test::TestState& s) { s.SearchCriteria = {crit(1, "smith")}; }, {1, 4}},
    {"seq_search_every_entry_without_criteria", RunSearch, [](test::TestState&) {}, {1, 2, 3, 4, 5, 6, 7, 8}},
    {"seq_search_all_criteria_must_hold", RunSearch,
        [](test::TestState& s) {
            s.SearchCriteria = {crit(1, "smith"), crit(0, "ros")};
        },
        {4}},
    {"seq_search_nothing", RunSearch, [](test::TestState& s) { s.SearchCriteria = {crit(1, "nobody")}; }, {},
        "No Matches Found!!!"},
    {"alpha_search_key_prefix", RunSearch,
        [](test::TestState& s) {
            s.SearchMode = SearchAlphabetical;
            s.SearchCriteria = {crit(0, "ro")};
        },
        {4}},
    {"alpha_search_key_and_other_field", RunSearch,
        [](test::TestState& s) {
            s.SearchMode = SearchAlphabetical;
            s.SearchCriteria = {crit(0, "s"), crit(1, "ada")};
        },
        {8}},
    {"alpha_search_without_key_text_walks_the_index", RunSearch,
        [](test::TestState& s) {
            s.SearchMode = SearchAlphabetical;
            s.SearchCriteria = {crit(1, "jones")};
        },
        {2, 6}},
    {"alpha_search_passes_a_deleted_entry_over", RunSearch,
        [](test::TestState& s) {
            s.SearchMode = SearchAlphabetical;
            s.SearchCriteria = {crit(1, "smith")};
        },
        {1, 4}, "", true},
    {"alpha_search_between_start_and_end", RunSearch,
        [](test::TestState& s) {
            s.SearchMode = SearchAlphabetical;
            s.AlphaStartCriteria = {crit(0, "M")};
            s.AlphaEndCriteria = {crit(0, "R")};
        },
        {1, 4}},
    {"alpha_search_key_not_there", RunSearch,
        [](test::TestState& s) {
            s.SearchMode = SearchAlphabetical;
            s.SearchCriteria = {crit(0, "zz")};
        },
        {}, "No Matches Found"},
    {"list_range_with_deleted", RunListRange,
        [](test::TestState& s) {
            s.ListStartRec = 2;
            s.ListEndRec = 5;
        },
        {2, 3, 4, 5}},
    {"list_range_one_entry", RunListRange,
        [](test::TestState& s) {
            s.ListStartRec = 5;
            s.ListEndRec = 5;
        },
        {5}},
    {"list_alpha_whole_index", RunListAlpha, [](test::TestState&) {}, {2, 6, 1, 4, 8, 5}},
    {"list_alpha_index_with_deleted", RunListAlpha, [](test::TestState&) {}, {7, 2, 6, 3, 1, 4, 8, 5}, "", true},
    {"list_alpha_start_and_end", RunListAlpha,
        [](test::TestState& s) {
            s.AlphaStartCriteria = {crit(0, "L")};
            s.AlphaEndCriteria = {crit(0, "O")};
        },
        {6, 1}},
    {"list_alpha_end_only", RunListAlpha, [](test::TestState& s) { s.AlphaEndCriteria = {crit(0, "m")}; }, {2, 6}},
    {"global_ignoring_case_finds_deleted", RunGlobalSearch, [](test::TestState& s) { s.FindText = "smith"; },
        {1, 4, 7}},
    {"global_with_case", RunGlobalSearch,
        [](test::TestState& s) {
            s.FindText = "Love";
            s.CaseSensitive = true;
        },
        {5}},
    {"global_without_case", RunGlobalSearch, [](test::TestState& s) { s.FindText = "Love"; }, {5, 6}},
    {"global_in_the_picture_field", RunGlobalSearch, [](test::TestState& s) { s.FindText = "SONG.WAV"; }, {8}},
    {"global_over_the_gap_between_fields", RunGlobalSearch, [](test::TestState& s) { s.FindText = "IDSmith"; }, {},
        "No Matches Found"},
    {"global_nothing", RunGlobalSearch, [](test::TestState& s) { s.FindText = "xyz"; }, {}, "No Matches Found"},
    {"find_deleted", RunFindDeleted, [](test::TestState&) {}, {3, 7}},
};

class RunSelection : public RunTest, public ::testing::WithParamInterface<SelectionCase>
{
};

TEST_P(RunSelection, HandsTheHitsOverInOrder)
{
    const SelectionCase& c = GetParam();
    open(test::eightBooks(), c.indexDeleted);
    test::TestState& s = st;
    s.ReportDest = DestQuickView;
    s.KeyField = 0;
    s.SearchMode = SearchSequential;
    c.setUp(s);
    if (!c.nothingFound.empty())
        ui.expectBox(c.nothingFound, AnsOK);
    c.run(ctx(), host);
    if (c.nothingFound.empty()) {
        EXPECT_EQ(1, host.grids);
        EXPECT_EQ(c.hits, host.gridEntries);
    } else {
        EXPECT_EQ(0, host.grids) << "no grid for a run without hits";
    }
    EXPECT_TRUE(host.enabled);
    EXPECT_EQ(-1, s.IndexHandle) << "no index left open";
}

INSTANTIATE_TEST_SUITE_P(Runs, RunSelection, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<SelectionCase>& row) { return test::rowName(row.index, {row.param.name}); });

// A run works on the pieces it is handed: criteria given after the context
// was made are the ones it searches by.
TEST_F(RunTest, ARunWorksOnThePiecesItIsHanded)
{
    open(test::eightBooks());
    st.ReportDest = DestQuickView;
    st.SearchMode = SearchSequential;
    const RunContext pieces = ctx();
    st.SearchCriteria = {crit(1, "smith")};
    RunSearch(pieces, host);
    EXPECT_EQ((std::vector<int32_t> {1, 4}), host.gridEntries);
}

// The sort chain: entries 3, 1, 4, 2 linked in that order; entry 5 was
// saved after the sort and is not in the chain.
class ChainSearch : public RunTest
{
protected:
    void SetUp() override
    {
        open({{"A", "Smith", "1"}, {"B", "Smith", "1"}, {"C", "Jones", "1"}, {"D", "Smith", "1"}, {"E", "Smith", "1"}});
        const int32_t order[] = {3, 1, 4, 2};
        test::TestState& s = st;
        for (size_t i = 0; i < 4; ++i) {
            EntryRecord e = readBack(order[i]);
            e.PrevRec = order[i > 0 ? i - 1 : 0];
            e.NextRec = order[i < 3 ? i + 1 : 3];
            ASSERT_TRUE(WriteEntry(e, s.CatHeader, order[i], s.DatFile));
        }
        s.CatSettings.Sorted = 1;
        s.CatSettings.FirstRec = 3;
        s.CatSettings.LastRec = 2;
        s.ReportDest = DestQuickView;
        s.SearchMode = SearchSequential;
    }
};

TEST_F(ChainSearch, FollowsTheChainToItsLastEntry)
{
    st.SearchCriteria = {crit(1, "smith")};
    RunSearch(ctx(), host);
    EXPECT_EQ((std::vector<int32_t> {1, 4, 2}), host.gridEntries);
}

TEST_F(ChainSearch, FindsTheLastEntryOfTheChainAlone)
{
    st.SearchCriteria = {crit(0, "B")};
    RunSearch(ctx(), host);
    EXPECT_EQ((std::vector<int32_t> {2}), host.gridEntries);
}

TEST_F(ChainSearch, ADamagedChainEndsTheWalk)
{
    // Entry 4 points back at entry 3: the walk stops instead of circling.
    EntryRecord e = readBack(4);
    e.NextRec = 3;
    ASSERT_TRUE(WriteEntry(e, st.CatHeader, 4, st.DatFile));
    RunSearch(ctx(), host);
    EXPECT_EQ((std::vector<int32_t> {3, 1, 4}), host.gridEntries);
}

TEST_F(ChainSearch, EveryCriterionHoldsWhicheverTextIsLookedForFirst)
{
    // The longest text is looked for in the slot's bytes before an entry is
    // read; the others, and the fields, are still checked on the entry.
    st.SearchCriteria = {crit(1, "SMI"), crit(0, "d")};
    RunSearch(ctx(), host);
    EXPECT_EQ((std::vector<int32_t> {4}), host.gridEntries);
    host.gridEntries.clear();
    st.SearchCriteria = {crit(0, "smith")}; // in the slots, not in the title
    ui.expectBox("No Matches Found!!!", AnsOK);
    RunSearch(ctx(), host);
    EXPECT_TRUE(host.gridEntries.empty());
}

// Entries written through another number while the walk goes on (a replace
// along the chain, a save) are read as they now stand.
TEST_F(ChainSearch, AnEntryWrittenDuringTheWalkIsReadAsWritten)
{
    test::TestState& s = st;
    s.SearchCriteria = {crit(1, "smith")};
    ChainWalk walk(s, s);
    int32_t no = 0;
    EntryRecord e;
    ASSERT_TRUE(walk.next(no, e));
    ASSERT_EQ(1, no);

    const int other = files::freeFile();
    ASSERT_EQ(0, files::open(other, files::pathOf(s.DatFile), files::Binary));
    EntryRecord changed = readBack(4);
    changed.Text[1] = "Jones";
    ASSERT_TRUE(WriteEntry(changed, s.CatHeader, 4, other));
    changed = readBack(2);
    changed.NextRec = 5; // the chain now goes on to entry 5
    ASSERT_TRUE(WriteEntry(changed, s.CatHeader, 2, other));
    s.CatSettings.LastRec = 5;
    changed = readBack(5);
    changed.NextRec = 5;
    ASSERT_TRUE(WriteEntry(changed, s.CatHeader, 5, other));
    ASSERT_TRUE(files::close(other));

    std::vector<int32_t> rest;
    while (walk.next(no, e))
        rest.push_back(no);
    EXPECT_EQ((std::vector<int32_t> {2, 5}), rest);
    EXPECT_FALSE(walk.failed());
}

TEST_F(ChainSearch, AChainOfOneEntry)
{
    test::TestState& s = st;
    EntryRecord e = readBack(4);
    e.NextRec = e.PrevRec = 4;
    ASSERT_TRUE(WriteEntry(e, s.CatHeader, 4, s.DatFile));
    s.CatSettings.FirstRec = s.CatSettings.LastRec = 4;
    RunSearch(ctx(), host);
    EXPECT_EQ((std::vector<int32_t> {4}), host.gridEntries);
}

} // namespace
} // namespace qiv
