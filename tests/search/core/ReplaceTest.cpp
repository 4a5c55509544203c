// Search and replace: one field or all, with and without case, the width
// cut, a field replaced by nothing, the starting entry, the key index kept
// in step, and a failed write ending the run with one message.

#include "RunFixture.h"

#include "platform/CodePage.h"
#include "platform/Files.h"
#include "search/core/Replace.h"
#include "support/ParamNames.h"
#include "support/WriteFailure.h"

#include <cerrno>

namespace qiv {
namespace {

using test::RunTest;

// Entries: title (key, 10), author (8), price (6, used here as notes).
const std::vector<test::Book> kBooks = {
    {"red rose", "Red", "abc"},
    {"RED ROSE", "Blue", "red"},
    {"tulip", "red", "", StatusDeleted},
};

struct ReplaceCase
{
    const char* name;
    bool all;
    int field;
    std::string find;
    std::string repl;
    bool matchCase;
    int32_t start;
    // Each entry's three texts afterwards, trailing blanks removed.
    std::vector<std::vector<std::string>> after;
    bool nothing = false; // "No Matches Found"
};

const ReplaceCase kCases[] = {
    {"one_field_ignoring_case", false, 0, "red", "pink", false, 1,
        {{"pink rose", "Red", "abc"}, {"pink ROSE", "Blue", "red"}, {"tulip", "red", ""}}},
    {"one_field_with_case", false, 0, "red", "pink", true, 1,
        {{"pink rose", "Red", "abc"}, {"RED ROSE", "Blue", "red"}, {"tulip", "red", ""}}},
    {"all_fields_deleted_entries_too", true, 0, "red", "X", false, 1,
        {{"X rose", "X", "abc"}, {"X ROSE", "Blue", "X"}, {"tulip", "X", ""}}},
    {"longer_text_is_cut_to_the_width", false, 2, "b", "0123456789012345678", false, 1,
        {{"red rose", "Red", "a01234"}, {"RED ROSE", "Blue", "red"}, {"tulip", "red", ""}}},
    {"removed_text_moves_the_rest_left", false, 0, "red ", "", false, 1,
        {{"rose", "Red", "abc"}, {"ROSE", "Blue", "red"}, {"tulip", "red", ""}}},
    {"whole_text_replaced_by_nothing_empties_the_field", false, 1, "Blue", "", true, 1,
        {{"red rose", "Red", "abc"}, {"RED ROSE", "", "red"}, {"tulip", "red", ""}}},
    {"starts_at_the_entry_given", false, 0, "red", "pink", false, 2,
        {{"red rose", "Red", "abc"}, {"pink ROSE", "Blue", "red"}, {"tulip", "red", ""}}},
    {"a_start_of_0_starts_at_1", false, 0, "rose", "lily", false, 0,
        {{"red lily", "Red", "abc"}, {"RED lily", "Blue", "red"}, {"tulip", "red", ""}}},
    {"nothing_to_replace", true, 0, "zz", "y", false, 1,
        {{"red rose", "Red", "abc"}, {"RED ROSE", "Blue", "red"}, {"tulip", "red", ""}}, true},
    {"an_unused_field", false, 5, "red", "y", false, 1,
        {{"red rose", "Red", "abc"}, {"RED ROSE", "Blue", "red"}, {"tulip", "red", ""}}, true},
};

class ReplaceRun : public RunTest, public ::testing::WithParamInterface<ReplaceCase>
{
};

TEST_P(ReplaceRun, ChangesTheFieldsAndKeepsTheRest)
{
    const ReplaceCase& c = GetParam();
    open(kBooks);
    test::TestState& s = st;
    s.search.FindText = c.find;
    s.catalog.CaseSensitive = c.matchCase;
    const ReplaceSettings r {c.repl, c.field, c.all, c.start};
    if (c.nothing)
        ui.expectBox("No Matches Found", AnsOK);
    if (c.all)
        GlobalReplace(ctx(), r, host);
    else
        FieldReplace(ctx(), r, host);
    for (int32_t n = 1; n <= 3; ++n) {
        const EntryRecord e = readBack(n);
        const std::vector<std::string> texts {
            std::string(rtrim(e.Text[0])), std::string(rtrim(e.Text[1])), std::string(rtrim(e.Text[2]))};
        EXPECT_EQ(c.after[static_cast<size_t>(n - 1)], texts) << "entry " << n;
        EXPECT_EQ(kBooks[static_cast<size_t>(n - 1)].status, e.Status) << "entry " << n;
        EXPECT_EQ(10u, e.Text[0].size());
    }
    EXPECT_EQ(c.nothing ? 1 : 0, ui.beeps);
    EXPECT_EQ(1, host.erases);
    EXPECT_TRUE(host.enabled);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplaceRun, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<ReplaceCase>& row) { return test::rowName(row.index, {row.param.name}); });

TEST(ReplaceInField, TheLibrarysEmptyAnswerIsAnEmptyField)
{
    EXPECT_EQ(std::string(6, ' '), ReplaceInField("abab  ", "ab", "", true, 6));
    EXPECT_EQ("bb    ", ReplaceInField("abab  ", "a", "", true, 6));
    EXPECT_FALSE(ReplaceInField("abab  ", "c", "", true, 6));
    EXPECT_FALSE(ReplaceInField("abab  ", "", "x", true, 6));
    // A NUL ends the text the library sees; nothing after it is found.
    EXPECT_FALSE(ReplaceInField(std::string("ab\0cd", 5), "cd", "", true, 5));
}

class ReplaceKeys : public RunTest
{
};

TEST_F(ReplaceKeys, TheIndexFollowsActiveEntriesOnly)
{
    // The deleted entry's key is in the index too, as re-indexing leaves it.
    open({{"apple", "x", ""}, {"banana", "x", ""}, {"avocado", "x", "", StatusDeleted}}, true);
    ASSERT_EQ((std::vector<int32_t> {1, 3, 2}), indexOrder());
    st.search.FindText = "a";
    FieldReplace(ctx(), ReplaceSettings {"z", 0, false, 1}, host);
    EXPECT_EQ("zpple", std::string(rtrim(readBack(1).Text[0])));
    EXPECT_EQ("bznznz", std::string(rtrim(readBack(2).Text[0])));
    EXPECT_EQ("zvoczdo", std::string(rtrim(readBack(3).Text[0])));
    // Keys now: AVOCADO 3 (the deleted entry's, untouched), BZNZNZ 2, ZPPLE 1.
    EXPECT_EQ((std::vector<int32_t> {3, 2, 1}), indexOrder());
}

TEST_F(ReplaceKeys, AnEmptyCatalogueSaysNothingFoundAtOnce)
{
    open({});
    st.search.FindText = "a";
    ui.expectBox("No Matches Found", AnsOK);
    GlobalReplace(ctx(), ReplaceSettings {"b", 0, true, 1}, host);
    EXPECT_TRUE(ui.gauges.empty());
    EXPECT_EQ(0, ui.busySets);
    EXPECT_EQ(1, host.erases);
}

TEST_F(ReplaceKeys, TheFirstFailedWriteEndsTheRunWithOneMessage)
{
    open(kBooks);
    const std::string before = datBytes();
    st.search.FindText = "r";
    // The disk fills up in the middle of the slot's write; putting the old
    // bytes back in their place needs no new room.
    test::FailWrite full(1, ENOSPC);
    ui.expectBox("Entry 1 could not be saved: the disk holding BOOKS.DAT is full. Nothing was changed.", AnsOK);
    FieldReplace(ctx(), ReplaceSettings {"R", 1, false, 1}, host);
    EXPECT_EQ(before, datBytes());
    EXPECT_EQ(0, ui.beeps) << "no \"No Matches Found\" after a failure";
    EXPECT_EQ(1, host.erases);
}

} // namespace
} // namespace qiv
