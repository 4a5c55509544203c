// Records: reading by number, next and previous; writing and appending;
// building a record from field values.

#include "dbase/core/DbRecord.h"
#include "DbfFixture.h"
#include "dbase/core/DbTable.h"

namespace qiv::test {
namespace {

// A record is 1 + 5 + 8 + 6 = 20 bytes. The header is 32 bytes, plus 32 for each of the three
// fields, plus one end byte: 33 + 96 = 129.
const std::vector<FieldSpec> kFields = {{"NAME", 'C', 5}, {"BOUGHT", 'D', 8}, {"PRICE", 'N', 6, 2}};

class DbRecordTest : public DbfTest
{
protected:
    // A table of n records "R1", "R2", ... opened with the header held.
    int16_t openWith(int n, int16_t mode = 12)
    {
        DbfSpec s;
        s.fields = kFields;
        for (int i = 1; i <= n; ++i)
            s.records.push_back(dbfRecord(kFields, {"R" + std::to_string(i), "20240101", "  1.50"}));
        int16_t h = 0;
        EXPECT_EQ(0, openWritten("T.DBF", s, h, mode));
        return h;
    }

    // A new table of kFields, header held.
    int16_t create()
    {
        // Rows 1 to 3 give each field as blank, decimals, width, type letter, name and blank, in
        // the order of kFields.
        DbDefinitions d(4);
        d[0][0] = "3";
        for (size_t i = 0; i < kFields.size(); ++i)
            d[i + 1] = {"", std::to_string(kFields[i].decimals), std::to_string(kFields[i].width),
                std::string(1, kFields[i].type), kFields[i].name, ""};
        std::string path = file("NEW.DBF");
        int16_t h = 0;
        int16_t err = 0;
        DbCreate(path, h, d, 6, err);
        EXPECT_EQ(0, err);
        return h;
    }

    // Reads with recNo; answers the error, the name of the record read in name.
    int16_t readRec(int16_t h, int32_t& recNo, std::string& name)
    {
        std::string record;
        int16_t err = 0;
        DbReadRecord(h, err, recNo, record);
        if (err == 0)
            name = record.substr(1, 5);
        return err;
    }

    // The current record is read straight from the engine's table slot, to check where a failed
    // read leaves it.
    int32_t current(int16_t h) const { return dbEngine().Tables[static_cast<size_t>(h)].CurRec; }
};

TEST_F(DbRecordTest, NextAndPreviousStopAtTheEnds)
{
    const int16_t h = openWith(3);
    std::string name;
    // recNo 0 reads the record after the current one and -1 the one before. From a fresh open, 0
    // reads record 1 and recNo is set to it.
    int32_t recNo = 0;
    ASSERT_EQ(0, readRec(h, recNo, name));
    EXPECT_EQ(1, recNo);
    EXPECT_EQ("R1   ", name);

    recNo = -1;
    // At record 1 there is no previous record. The read fails and the current record stays 1.
    EXPECT_EQ(DbErrRecordNumber, readRec(h, recNo, name));
    EXPECT_EQ(1, current(h));

    recNo = 3;
    ASSERT_EQ(0, readRec(h, recNo, name));
    recNo = 0;
    EXPECT_EQ(DbErrRecordNumber, readRec(h, recNo, name));
    EXPECT_EQ(3, current(h));

    recNo = -1;
    // From record 3, -1 reads record 2 and sets recNo to 2.
    ASSERT_EQ(0, readRec(h, recNo, name));
    EXPECT_EQ(2, recNo);
    EXPECT_EQ("R2   ", name);
}

TEST_F(DbRecordTest, NumbersOutsideTheTableGive113)
{
    int16_t h = openWith(0);
    std::string name;
    int32_t recNo = 0;
    // In an empty table, even the next record is past the end.
    EXPECT_EQ(DbErrRecordNumber, readRec(h, recNo, name));
    int16_t err = 0;
    DbClose(h, err, 0);

    h = openWith(4);
    recNo = 5;
    EXPECT_EQ(DbErrRecordNumber, readRec(h, recNo, name));
    // A number past the end fails and recNo keeps the number that was passed.
    EXPECT_EQ(5, recNo);
    recNo = 3;
    ASSERT_EQ(0, readRec(h, recNo, name));
    EXPECT_EQ("R3   ", name);
    EXPECT_EQ(3, current(h));
}

TEST_F(DbRecordTest, RecordsLongerThan4096OpenButCannotBeRead)
{
    // 20 fields of 250 bytes make a 5001-byte record, above the 4096 the engine can read.
    std::vector<FieldSpec> wide(20, FieldSpec {"F", 'C', 250});
    for (size_t i = 0; i < wide.size(); ++i)
        wide[i].name = "F" + std::to_string(i);
    DbfSpec s;
    s.fields = wide;
    s.records = {dbfRecord(wide, {"a"})};
    int16_t h = 0;
    ASSERT_EQ(0, openWritten("W.DBF", s, h));
    std::string name;
    int32_t recNo = 1;
    EXPECT_EQ(DbErrPoolInvalid, readRec(h, recNo, name));
}

TEST_F(DbRecordTest, RecordCutShortByTheEndOfTheFileIsAnError)
{
    DbfSpec s;
    s.fields = kFields;
    // The header counts one record, but only 10 of its 20 bytes are in the file and there is no
    // end byte after them.
    s.records = {dbfRecord(kFields, {"A"}).substr(0, 10)};
    s.recordCount = 1;
    s.eofByte = false;
    int16_t h = 0;
    ASSERT_EQ(0, openWritten("T.DBF", s, h));
    std::string name;
    int32_t recNo = 1;
    EXPECT_NE(0, readRec(h, recNo, name));
    // A failed read does not move the current record.
    EXPECT_EQ(0, current(h));
}

TEST_F(DbRecordTest, AppendsNumberOnAndTheHeldHeaderCountsThemAtTheClose)
{
    const int16_t h = create();
    for (int32_t expected = 1; expected <= 3; ++expected) {
        // values[0] is the flag entry and [1] to [3] are NAME, date and PRICE. recNo 0 appends,
        // and the new record's number comes back in recNo.
        std::vector<std::string> values = {"", "N" + std::to_string(expected), "", "2.5"};
        int32_t recNo = 0;
        int16_t err = 0;
        DbPutFields(h, err, 3, values, recNo);
        ASSERT_EQ(0, err);
        EXPECT_EQ(expected, recNo);
        // While the header is held, the record count at bytes 4 to 7 of the file stays zero.
        EXPECT_EQ(nuls(4), read("NEW.DBF").substr(4, 4)); // the file's header not yet written
    }
    int16_t err = 0;
    DbClose(h, err, 0);
    ASSERT_EQ(0, err);
    const std::string bytes = read("NEW.DBF");
    EXPECT_EQ(le32(3), bytes.substr(4, 4));
    const size_t recLen = 1 + 5 + 8 + 6;
    // The file is the 129-byte header, three 20-byte records and the end byte.
    ASSERT_EQ(33 + 96 + 3 * recLen + 1, bytes.size());
    EXPECT_EQ('\x1A', bytes.back());
    // Numbers stand right-aligned in their field.
    EXPECT_EQ(" N2" + std::string(14, ' ') + "2.5", bytes.substr(33 + 96 + recLen, recLen));
}

// Appends with the header held are gathered and written a buffer at a time;
// a read in between sees them all.
TEST_F(DbRecordTest, GatheredAppendsAreReadBackAndEndWithTheEofByte)
{
    const int16_t h = create();
    const int n = 8000; // more than three buffers of 20-byte records
    for (int i = 1; i <= n; ++i) {
        std::vector<std::string> values = {"", std::to_string(i), "", ""};
        int32_t recNo = 0;
        int16_t err = 0;
        DbPutFields(h, err, 3, values, recNo);
        ASSERT_EQ(0, err);
        ASSERT_EQ(i, recNo);
    }
    std::string name;
    int32_t recNo = n;
    // Records n and 4321 are read while some appends may still be gathered, and both come back.
    ASSERT_EQ(0, readRec(h, recNo, name));
    EXPECT_EQ(padded(std::to_string(n), 5), name);
    recNo = 4321;
    ASSERT_EQ(0, readRec(h, recNo, name));
    EXPECT_EQ("4321 ", name);
    int16_t err = 0;
    DbClose(h, err, 0);
    ASSERT_EQ(0, err);
    const std::string bytes = read("NEW.DBF");
    // 129 + 8000 × 20 + 1 = 160130 bytes.
    EXPECT_EQ(33u + 96u + 20u * n + 1u, bytes.size());
    EXPECT_EQ('\x1A', bytes.back());
    EXPECT_EQ(le32(n), bytes.substr(4, 4));
}

TEST_F(DbRecordTest, WithoutTheHeaderHeldEveryWriteUpdatesTheFileHeader)
{
    // DbModeOpen does not hold the header, so an append rewrites the count at once: 1 becomes 2.
    const int16_t h = openWith(1, DbModeOpen);
    std::string record = dbfRecord(kFields, {"NEW"});
    int32_t recNo = 0;
    int16_t err = 0;
    DbWriteRecord(h, err, recNo, record);
    ASSERT_EQ(0, err);
    EXPECT_EQ(2, recNo);
    EXPECT_EQ(le32(2), read("T.DBF").substr(4, 4));

    record = dbfRecord(kFields, {"REPL"});
    // Replacing record 1 leaves the count at 2. At byte 129, the flag is followed by the new NAME.
    recNo = 1;
    DbWriteRecord(h, err, recNo, record);
    ASSERT_EQ(0, err);
    EXPECT_EQ(le32(2), read("T.DBF").substr(4, 4));
    EXPECT_EQ(" REPL", read("T.DBF").substr(33 + 96, 5));
    recNo = 3;
    // With 2 records, 3 is not taken as an append. Only recNo 0 appends.
    DbWriteRecord(h, err, recNo, record);
    EXPECT_EQ(DbErrRecordNumber, err);
}

TEST_F(DbRecordTest, RecordOfTheWrongLengthGives114AndChangesNothing)
{
    const int16_t h = openWith(2, DbModeOpen);
    const std::string before = read("T.DBF");
    std::string record = dbfRecord(kFields, {"X"});
    // The record is one byte short of 20 bytes.
    record.pop_back();
    int32_t recNo = 0;
    int16_t err = 0;
    DbWriteRecord(h, err, recNo, record);
    EXPECT_EQ(DbErrRecordLength, err);
    EXPECT_EQ(0, recNo);
    EXPECT_EQ(2, dbEngine().Tables[static_cast<size_t>(h)].Header.RecordCount);
    EXPECT_EQ(before, read("T.DBF"));
}

// One row: the values given to DbPutFields, the error expected, and the 20-byte record it should
// build.
struct PutCase
{
    const char* name;
    std::vector<std::string> values;
    int16_t err;
    std::string record;
};

class PutFields : public DbRecordTest, public ::testing::WithParamInterface<PutCase>
{
};

TEST_P(PutFields, BuildTheRecordOrWriteNothing)
{
    const int16_t h = create();
    std::vector<std::string> values = GetParam().values;
    int32_t recNo = 0;
    int16_t err = 0;
    DbPutFields(h, err, 3, values, recNo);
    EXPECT_EQ(GetParam().err, err);
    int16_t closeErr = 0;
    DbClose(h, closeErr, 0);
    const std::string bytes = read("NEW.DBF");
    if (GetParam().err == 0) {
        // On success, the built record is handed back in values[0].
        EXPECT_EQ(GetParam().record, values[0]);
        EXPECT_EQ(GetParam().record + "\x1A", bytes.substr(33 + 96));
    } else {
        // On failure, nothing is appended. The file holds only the header and the end byte, with a
        // count of 0.
        EXPECT_EQ(33u + 96u + 1u, bytes.size());
        EXPECT_EQ(le32(0), bytes.substr(4, 4));
    }
}

// A record of kFields as the engine lays it out: texts left-aligned, the
// number right-aligned.
std::string rec(const std::string& name, const std::string& date, const std::string& price, char flag = ' ')
{
    // For example, rec("AB", "", "7") is a blank flag, "AB" and 3 blanks, 8 blanks, then 5 blanks
    // and "7", which is 20 bytes.
    return std::string(1, flag) + padded(name, 5) + padded(date, 8) + std::string(6 - price.size(), ' ') + price;
}

// A text longer than its field is cut. A value starting with '*' in values[0] sets the deletion
// flag. A two-digit year 24 becomes 2024 and 99 becomes 1999, and the ISO form is accepted too.
// Text that is not a date, or 30 February, gives DbErrDate and writes no record.
INSTANTIATE_TEST_SUITE_P(Values, PutFields,
    ::testing::Values(PutCase {"ShortValuesFilledWithBlanks", {"", "AB", "", "7"}, 0, rec("AB", "", "7")},
        PutCase {"LongValueCut", {"", "ABCDEFGH", "", ""}, 0, rec("ABCDE", "", "")},
        PutCase {"EmptyValuesLeaveBlanks", {"", "", "", ""}, 0, rec("", "", "")},
        PutCase {"AsteriskMarksDeleted", {"*gone", "A", "", ""}, 0, rec("A", "", "", '*')},
        PutCase {"DateInShortForm", {"", "A", "12/31/99", ""}, 0, rec("A", "19991231", "")},
        PutCase {"DateTwoDigitYearAfter2000", {"", "A", "2/9/24", ""}, 0, rec("A", "20240209", "")},
        PutCase {"DateIsoForm", {"", "A", "2024-02-29", ""}, 0, rec("A", "20240229", "")},
        PutCase {"DateOfBlanksStaysBlank", {"", "A", "        ", ""}, 0, rec("A", "", "")},
        PutCase {"NoDate", {"", "A", "someday", ""}, DbErrDate, ""},
        PutCase {"ThirtiethOfFebruary", {"", "A", "2/30/24", ""}, DbErrDate, ""}),
    [](const ::testing::TestParamInfo<PutCase>& row) { return std::string(row.param.name); });

TEST_F(DbRecordTest, DayFirstShortDateReadsDayFirst)
{
    setDbShortDateFormat(std::string("dd.MM.yyyy"));
    // DbReset clears the engine state, which would otherwise keep the month-first order from an
    // earlier start.
    DbReset();
    const int16_t h = create();
    std::vector<std::string> values = {"", "A", "31.12.1999", ""};
    int32_t recNo = 0;
    int16_t err = 0;
    DbPutFields(h, err, 3, values, recNo);
    EXPECT_EQ(0, err);
    // The date entry in values is replaced by the stored form, year first.
    EXPECT_EQ("19991231", values[2]);
}

TEST_F(DbRecordTest, BytesToIntegerReadsTheLengthPrefix)
{
    // The first two bytes are read little-endian: bytes 02 01 give 0x0102, and an empty text gives
    // 0.
    EXPECT_EQ(21, BytesToInteger(std::string("\x15\x00", 2)));
    EXPECT_EQ(0x0102, BytesToInteger(std::string("\x02\x01", 2)));
    EXPECT_EQ(0, BytesToInteger(""));
}

} // namespace
} // namespace qiv::test
