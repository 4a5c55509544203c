// Field values of stored records, and the conversion of stored dates.

#include "dbase/core/DbFields.h"
#include "DbfFixture.h"
#include "dbase/core/DbTable.h"

namespace qiv::test {
namespace {

// A record is 1 + 6 + 8 + 7 = 22 bytes, with the deletion flag byte first.
const std::vector<FieldSpec> kFields = {{"NAME", 'C', 6}, {"BOUGHT", 'D', 8}, {"PRICE", 'N', 7, 2}};

// Opens a table whose one record holds the given date text (8 bytes).
int16_t openWithDate(DbfTest& t, const std::string& date)
{
    DbfSpec s;
    s.fields = kFields;
    // A blank flag, NAME "Vase  " (6 bytes), the 8 date bytes and PRICE "  12.50" (7 bytes).
    s.records = {" Vase  " + date + "  12.50"};
    int16_t h = 0;
    EXPECT_EQ(0, t.openWritten("T.DBF", s, h));
    return h;
}

// One row: the system date pattern, the 8 stored date bytes, and the error DbGetFields should
// give.
struct DateCase
{
    const char* name;
    const char* pattern;
    std::string stored;
    int16_t err;
    std::string value; // field 2 after the call (the stored text on an error)
};

class StoredDate : public DbfTest, public ::testing::WithParamInterface<DateCase>
{
};

TEST_P(StoredDate, ConvertsOrFails)
{
    const DateCase& c = GetParam();
    setDbShortDateFormat(std::string(c.pattern));
    const int16_t h = openWithDate(*this, c.stored);
    std::vector<std::string> values;
    int16_t count = 0;
    int32_t recNo = 1;
    int16_t err = 0;
    // values receives the whole record at [0] and the fields from [1], and count receives the
    // number of fields.
    DbGetFields(h, err, count, values, recNo);
    EXPECT_EQ(c.err, err);
    // There are four entries even on an error. Only the fields up to the failing date are filled,
    // and the whole record is left empty.
    ASSERT_EQ(4u, values.size());
    EXPECT_EQ("Vase  ", values[1]); // cut before the date in any case
    EXPECT_EQ(c.value, values[2]);
    if (err == 0) {
        EXPECT_EQ(3, count);
        EXPECT_EQ("  12.50", values[3]); // numbers keep their leading blanks
        EXPECT_EQ(" Vase  " + c.stored + "  12.50", values[0]);
    } else {
        EXPECT_EQ("", values[3]);
        EXPECT_EQ("", values[0]);
    }
}

// A good date always comes out as month, day, two-digit year with the system separator, whatever
// the day order. For example, "20230517" with "dd.MM.yy" gives "05.17.23". Blank and seven-digit
// dates stay as stored, and all zeros become blanks. An impossible day or month, or any non-digit
// byte, gives DbErrDate with the stored text kept.
INSTANTIATE_TEST_SUITE_P(Dates, StoredDate,
    ::testing::Values(DateCase {"LastDayOfTheYear", "M/d/yy", "19991231", 0, "12/31/99"},
        DateCase {"YearTwoThousand", "M/d/yy", "20000101", 0, "01/01/00"},
        DateCase {"LeapDay", "M/d/yy", "20240229", 0, "02/29/24"},
        DateCase {"DayFirstSystemGivesTheSame", "dd/MM/yyyy", "20230517", 0, "05/17/23"},
        DateCase {"FullStopSeparator", "dd.MM.yy", "20230517", 0, "05.17.23"},
        DateCase {"YearFirstSystem", "yyyy-MM-dd", "20230517", 0, "05-17-23"},
        DateCase {"BlankStaysBlank", "M/d/yy", "        ", 0, "        "},
        DateCase {"SevenDigitsStayAsStored", "M/d/yy", "2023123 ", 0, "2023123 "},
        DateCase {"ZerosAreAnEmptyDate", "M/d/yy", "00000000", 0, "        "},
        DateCase {"ThirtiethOfFebruary", "M/d/yy", "20230230", DbErrDate, "20230230"},
        DateCase {"Month13", "M/d/yy", "20231301", DbErrDate, "20231301"},
        DateCase {"Letters", "M/d/yy", "ABCDEFGH", DbErrDate, "ABCDEFGH"},
        DateCase {"Code255Inside", "M/d/yy",
            "2023\xFF"
            "101",
            DbErrDate,
            "2023\xFF"
            "101"},
        DateCase {"Codes253And254Inside", "M/d/yy",
            "20\xFD\xFE"
            "0101",
            DbErrDate,
            "20\xFD\xFE"
            "0101"},
        DateCase {"NulInside", "M/d/yy",
            std::string("2023\0"
                        "101",
                8),
            DbErrDate,
            std::string("2023\0"
                        "101",
                8)}),
    [](const ::testing::TestParamInfo<DateCase>& row) { return std::string(row.param.name); });

TEST_F(DbfTest, ReadPastTheCountLeavesTheValuesAsPassed)
{
    DbfSpec s;
    s.fields = kFields;
    s.records = {" Vase  20230101  12.50"};
    int16_t h = 0;
    ASSERT_EQ(0, openWritten("T.DBF", s, h));
    int16_t err = 0;
    std::vector<std::string> values = {"keep"};
    int16_t count = 9;
    // Record 2 of a one-record table is past the count, so the call gives DbErrRecordNumber and
    // leaves values and count as they were passed.
    int32_t recNo = 2;
    DbGetFields(h, err, count, values, recNo);
    EXPECT_EQ(DbErrRecordNumber, err);
    EXPECT_EQ(std::vector<std::string> {"keep"}, values);
    EXPECT_EQ(9, count);
}

TEST_F(DbfTest, RequestFramingIsCheckedAndTheDateIsOnlyData)
{
    DbInit();
    const std::string good = dbDateRequest(1, "19991231");
    // The request's first two bytes are a little-endian length that must equal its whole size, 21
    // here (0x15).
    ASSERT_EQ(21u, good.size());
    EXPECT_EQ(std::string("\x15\x00"
                          "C\x01\x01\xFE*\xFE"
                          "A7\xFD"
                          "19991231\xFF\xFF",
                  21),
        good);

    std::string result = "untouched";
    int16_t err = 0;
    // The date in the request comes back in the short form, so 19991231 gives 12/31/99.
    DbEvalExpression(err, good, 1, "", result);
    EXPECT_EQ(0, err);
    EXPECT_EQ("12/31/99", result);

    // A length word that is not the request's length.
    result = "untouched";
    std::string bad = good;
    // A length of 22 on a 21-byte request is rejected with DbErrExpression before anything is
    // written to result.
    bad[0] = 22;
    DbEvalExpression(err, bad, 1, "", result);
    EXPECT_EQ(DbErrExpression, err);
    EXPECT_EQ("untouched", result);

    // Framing bytes inside the date neither end the request nor add to it.
    const std::string framing = dbDateRequest(1, std::string("\xFD\xFF\xFF\xFE*\xFE\x01\x00", 8));
    // The request is still read to its end, and only the date itself is rejected.
    DbEvalExpression(err, framing, 1, "", result);
    EXPECT_EQ(DbErrDate, err);
    EXPECT_EQ("untouched", result);

    // A request cut short.
    DbEvalExpression(err, good.substr(0, 10), 1, "", result);
    EXPECT_EQ(DbErrExpression, err);
}

TEST_F(DbfTest, FieldsOfABadHandleGive104Or105)
{
    std::vector<std::string> values;
    int16_t count = 0;
    int32_t recNo = 1;
    int16_t err = 0;
    // Handle 0 gives DbErrHandle. Handle 2, with no table open, gives DbErrFileMode.
    DbGetFields(0, err, count, values, recNo);
    EXPECT_EQ(DbErrHandle, err);
    DbGetFields(2, err, count, values, recNo);
    EXPECT_EQ(DbErrFileMode, err);
}

} // namespace
} // namespace qiv::test
