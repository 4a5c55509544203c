// The match tests that searches, lists and browsing share.

#include "search/core/Match.h"
#include "support/RecordBuilders.h"
#include "support/TempDir.h"
#include "support/TestState.h"

#include <gtest/gtest.h>

namespace qiv::test {
namespace {

class MatchTest : public ::testing::Test
{
protected:
    TempProgramDir dir;
    TestState s;
};

TEST_F(MatchTest, IndexMatchLooksAtTheKeyFieldsBeginning)
{
    s.cursor.KeyField = 5;
    s.search.SearchCriteria = {crit(2, "RED"), crit(5, "SM")};
    // The key field's criterion must match at the start of its text: "ASMITH" holds SM but does
    // not begin with it, so the answer is MatchStop rather than MatchSkip.
    EXPECT_EQ(MatchStop, IsIndexMatch(s.search, s.cursor.KeyField, entryOf({{2, "RED CAR"}, {5, "ASMITH"}})));
    // The key begins with SM, but field 2 lacks RED, so this entry alone is passed over.
    EXPECT_EQ(MatchSkip, IsIndexMatch(s.search, s.cursor.KeyField, entryOf({{2, "BLUE"}, {5, "SMITH"}})));
    // RED sits in the middle of "DARK RED" and "smithers" is lower case, so other fields match
    // anywhere and both comparisons ignore case.
    EXPECT_EQ(MatchFound, IsIndexMatch(s.search, s.cursor.KeyField, entryOf({{2, "DARK RED"}, {5, "smithers"}})));
    // A deleted entry is passed over, not taken as the end of the matches.
    EXPECT_EQ(MatchSkip, IsIndexMatch(s.search, s.cursor.KeyField, entryOf({{2, "RED"}, {5, "SMITH"}}, StatusDeleted)));
    s.search.SearchCriteria.clear();
    // With no criteria even a deleted entry is MatchFound; the deleted check applies only while
    // criteria exist.
    EXPECT_EQ(MatchFound, IsIndexMatch(s.search, s.cursor.KeyField, entryOf({}, StatusDeleted)));
}

TEST_F(MatchTest, SeqMatchFindsTextAnywhereIgnoringCase)
{
    EXPECT_TRUE(IsSeqMatch(s.search, entryOf({}, StatusDeleted))); // no criteria: everything
    s.search.SearchCriteria = {crit(0, "ose"), crit(1, "B")};
    EXPECT_TRUE(IsSeqMatch(s.search, entryOf({{0, "ROSE"}, {1, "abc"}})));
    EXPECT_FALSE(IsSeqMatch(s.search, entryOf({{0, "ROSE"}, {1, "xyz"}})));
    // The same texts that matched a line earlier fail once the entry is deleted.
    EXPECT_FALSE(IsSeqMatch(s.search, entryOf({{0, "ROSE"}, {1, "abc"}}, StatusDeleted)));
}

TEST_F(MatchTest, BeyondRangeComparesUpperCasedPrefixes)
{
    // An empty end list never reports an entry as beyond the range.
    EXPECT_FALSE(IsBeyondRange(s.search, entryOf({{0, "ZZZ"}})));
    s.search.AlphaEndCriteria = {crit(0, "SM")};
    // Only as many characters as the criterion holds are compared, upper-cased: "SMITH" gives
    // "SM", which equals the end, so it is still in range; "SNOW" gives "SN" and "sz" gives "SZ",
    // both past "SM", while "sa" gives "SA", before it.
    EXPECT_FALSE(IsBeyondRange(s.search, entryOf({{0, "SMITH     "}})));
    EXPECT_TRUE(IsBeyondRange(s.search, entryOf({{0, "SNOW      "}})));
    EXPECT_TRUE(IsBeyondRange(s.search, entryOf({{0, "sz        "}})));
    EXPECT_FALSE(IsBeyondRange(s.search, entryOf({{0, "sa        "}})));
}

TEST_F(MatchTest, SearchKeyIsCutToTheFieldOrTwentyFour)
{
    s.cursor.KeyField = 3;
    s.catalog.CatHeader.FieldLen[3] = 40;
    std::string key(30, 'K');
    // The key is cut to the smaller of the field's length and 24: a field of 40 gives 24, and one
    // of 10 gives 10.
    GetSearchKey(s.catalog.CatHeader, s.cursor.KeyField, key);
    EXPECT_EQ(24u, key.size());
    s.catalog.CatHeader.FieldLen[3] = 10;
    GetSearchKey(s.catalog.CatHeader, s.cursor.KeyField, key);
    EXPECT_EQ(10u, key.size());
}

} // namespace
} // namespace qiv::test
