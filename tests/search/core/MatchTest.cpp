// The match tests that searches, lists and browsing share.

#include "search/core/Match.h"
#include "store/State.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace qiv::test {
namespace {

SearchCriterion crit(int field, const std::string& text)
{
    return SearchCriterion {static_cast<int16_t>(field), text};
}

EntryRecord entryOf(std::initializer_list<std::pair<int, std::string>> texts, int32_t status = StatusActive)
{
    EntryRecord e;
    e.Status = status;
    for (const auto& [f, t] : texts)
        e.Text[static_cast<size_t>(f)] = t;
    return e;
}

class MatchTest : public ::testing::Test
{
protected:
    TempProgramDir dir;
};

TEST_F(MatchTest, IndexMatchLooksAtTheKeyFieldsBeginning)
{
    ProgramState& s = state();
    s.KeyField = 5;
    s.SearchCriteria = {crit(2, "RED"), crit(5, "SM")};
    EXPECT_EQ(MatchStop, IsIndexMatch(entryOf({{2, "RED CAR"}, {5, "ASMITH"}})));
    EXPECT_EQ(MatchSkip, IsIndexMatch(entryOf({{2, "BLUE"}, {5, "SMITH"}})));
    EXPECT_EQ(MatchFound, IsIndexMatch(entryOf({{2, "DARK RED"}, {5, "smithers"}})));
    // A deleted entry is passed over, not taken as the end of the matches.
    EXPECT_EQ(MatchSkip, IsIndexMatch(entryOf({{2, "RED"}, {5, "SMITH"}}, StatusDeleted)));
    s.SearchCriteria.clear();
    EXPECT_EQ(MatchFound, IsIndexMatch(entryOf({}, StatusDeleted)));
}

TEST_F(MatchTest, SeqMatchFindsTextAnywhereIgnoringCase)
{
    ProgramState& s = state();
    EXPECT_TRUE(IsSeqMatch(entryOf({}, StatusDeleted))); // no criteria: everything
    s.SearchCriteria = {crit(0, "ose"), crit(1, "B")};
    EXPECT_TRUE(IsSeqMatch(entryOf({{0, "ROSE"}, {1, "abc"}})));
    EXPECT_FALSE(IsSeqMatch(entryOf({{0, "ROSE"}, {1, "xyz"}})));
    EXPECT_FALSE(IsSeqMatch(entryOf({{0, "ROSE"}, {1, "abc"}}, StatusDeleted)));
}

TEST_F(MatchTest, BeyondRangeComparesUpperCasedPrefixes)
{
    ProgramState& s = state();
    EXPECT_FALSE(IsBeyondRange(entryOf({{0, "ZZZ"}})));
    s.AlphaEndCriteria = {crit(0, "SM")};
    EXPECT_FALSE(IsBeyondRange(entryOf({{0, "SMITH     "}})));
    EXPECT_TRUE(IsBeyondRange(entryOf({{0, "SNOW      "}})));
    EXPECT_TRUE(IsBeyondRange(entryOf({{0, "sz        "}})));
    EXPECT_FALSE(IsBeyondRange(entryOf({{0, "sa        "}})));
}

TEST_F(MatchTest, SearchKeyIsCutToTheFieldOrTwentyFour)
{
    ProgramState& s = state();
    s.KeyField = 3;
    s.CatHeader.FieldLen[3] = 40;
    std::string key(30, 'K');
    GetSearchKey(key);
    EXPECT_EQ(24u, key.size());
    s.CatHeader.FieldLen[3] = 10;
    GetSearchKey(key);
    EXPECT_EQ(10u, key.size());
}

} // namespace
} // namespace qiv::test
