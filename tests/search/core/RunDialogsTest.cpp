// What the run dialogs check on OK, and the Global Search case box.

#include "RunFixture.h"

#include "search/core/Replace.h"
#include "search/core/RunDialogs.h"
#include "store/CatalogSettings.h"
#include "support/ParamNames.h"

namespace qiv {
namespace {

using test::RunTest;

// One row of the list-range table: the two boxes as typed, the expected refusal, and where focus
// and the end box go.
struct RangeCase
{
    const char* name;
    std::string start;
    std::string end;
    std::string message; // empty: accepted
    // In the table, 0 goes with messages about the start box and 1 with messages about the end
    // box.
    int focus;
    std::string endBox = {}; // what the end box then shows
};

// A catalogue of 100 entries; the checks run in this order.
const RangeCase kRanges[] = {
    {"accepted", "5", "5", "", 0},
    {"whole_catalogue", "1", "100", "", 0},
    {"empty_start", "", "5", "Invalid Start #", 0},
    {"empty_end", "5", "", "Invalid End #", 1},
    {"empty_both_start_first", "", "", "Invalid Start #", 0},
    {"zero_start", "0", "0", "Start # must be greater than 0", 0},
    {"reversed", "1", "0", "End # must be greater than or equal to Start #", 1},
    {"end_past_the_count", "5", "120", "End # must not be greater than the number on entries.", 1, "100"},
    {"huge_end", "1", "99999999999999999999", "End # must not be greater than the number on entries.", 1, "100"},
};

// Each row gets its own program directory and state.
class ListRangeCheck : public ::testing::TestWithParam<RangeCase>
{
protected:
    test::TempProgramDir dir;
    test::TestState s;
};

TEST_P(ListRangeCheck, RefusesWithTheFirstMessageThatApplies)
{
    const RangeCase& c = GetParam();
    // The range is preset to 7..9 so a refused row can be seen to leave it alone. An accepted row
    // such as "5","5" overwrites it with 5 and 5.
    s.CatHeader.EntryCount = 100;
    s.ListStartRec = 7;
    s.ListEndRec = 9;
    const DialogCheck check = CheckListRange(s, s, c.start, c.end);
    EXPECT_EQ(c.message, check.message);
    if (c.message.empty()) {
        // std::stoi runs only on accepted rows, whose boxes hold numbers that fit an int.
        EXPECT_EQ(std::stoi(c.start), s.ListStartRec);
        EXPECT_EQ(std::stoi(c.end), s.ListEndRec);
        return;
    }
    EXPECT_EQ(c.focus, check.focus);
    // The end box is rewritten only on rows past the count, where it shows 100, the entry count.
    EXPECT_EQ(!c.endBox.empty(), check.replace);
    EXPECT_EQ(c.endBox, check.replaceText);
    EXPECT_EQ(7, s.ListStartRec) << "a refused range changes nothing";
    EXPECT_EQ(9, s.ListEndRec);
}

// Each instance is named after its row.
INSTANTIATE_TEST_SUITE_P(Cases, ListRangeCheck, ::testing::ValuesIn(kRanges),
    [](const ::testing::TestParamInfo<RangeCase>& row) { return test::rowName(row.index, {row.param.name}); });

TEST(SearchReplaceCheck, TakesTheStartAndRefusesWhatCannotRun)
{
    test::TempProgramDir dir;
    test::TestState s;
    ReplaceSettings r;
    s.CatHeader.EntryCount = 10;
    s.FindText = "old";
    // An empty search text is refused, and FindText keeps "old".
    EXPECT_EQ("No Search Text Specified", CheckSearchReplace(s, s, r, "", "x", "1", 0, false).message);
    EXPECT_EQ("old", s.FindText);

    // Entry 11 in a 10-entry catalogue is refused, with focus on box 1 and the box reset to "10".
    const DialogCheck tooLarge = CheckSearchReplace(s, s, r, "a", "b", "11", 0, false);
    EXPECT_EQ("Starting Record is too large!", tooLarge.message);
    EXPECT_EQ(1, tooLarge.focus);
    EXPECT_EQ("10", tooLarge.replaceText);

    // An empty replacement and an empty start are accepted, and the field, the replace-all flag
    // and the find text are all stored.
    ASSERT_TRUE(CheckSearchReplace(s, s, r, "a", "", "", 3, true).ok());
    EXPECT_EQ(1, r.ReplaceStartRec) << "empty starts at 1";
    EXPECT_EQ(3, r.ReplaceField);
    EXPECT_TRUE(r.ReplaceAll);
    EXPECT_EQ("a", s.FindText);

    // Start "0" is raised to 1.
    ASSERT_TRUE(CheckSearchReplace(s, s, r, "a", "b", "0", 0, false).ok());
    EXPECT_EQ(1, r.ReplaceStartRec) << "there is no entry 0";
    ASSERT_TRUE(CheckSearchReplace(s, s, r, "a", "b", "10", 0, false).ok());
    EXPECT_EQ(10, r.ReplaceStartRec);

    // An empty catalogue passes the check: the run then says at once that
    // nothing was found.
    s.CatHeader.EntryCount = 0;
    EXPECT_TRUE(CheckSearchReplace(s, s, r, "a", "b", "1", 0, false).ok());
}

TEST(GlobalSearchCheck, TakesTheTextAsTyped)
{
    test::TempProgramDir dir;
    test::TestState s;
    EXPECT_EQ("No Search Text Specified", CheckGlobalSearch(s, "").message);
    // Spaces around the text are kept.
    ASSERT_TRUE(CheckGlobalSearch(s, " love ").ok());
    EXPECT_EQ(" love ", s.FindText);
}

class CaseBox : public RunTest
{
};

TEST_F(CaseBox, IsWrittenToTheSetupFileAtOnce)
{
    open(test::eightBooks());
    // st.CaseSensitive is then cleared, so only reading the settings file back can make it true
    // again.
    ASSERT_TRUE(SetCaseSensitive(st, st, true));
    CatalogSettings read;
    st.CaseSensitive = false;
    ASSERT_TRUE(ReadCatalogSettings(st, "BOOKS", read));
    EXPECT_TRUE(st.CaseSensitive) << "read back from the file";
}

TEST_F(CaseBox, AReadOnlyRunKeepsItInMemoryOnly)
{
    open(test::eightBooks());
    const std::string before = test::TempProgramDir::readFile(cat->setPath());
    // With the read-only code, the setting still changes in memory, but the setup file's bytes
    // stay as they were.
    st.LockData.SecurityCode = kReadOnlyCode;
    ASSERT_TRUE(SetCaseSensitive(st, st, true));
    EXPECT_TRUE(st.CaseSensitive);
    EXPECT_EQ(before, test::TempProgramDir::readFile(cat->setPath()));
}

} // namespace
} // namespace qiv
