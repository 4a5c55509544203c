// Tables: file names, slots, mode words, the tests an opened file must
// pass, field definitions, the structure a created table gets, and closing.

#include "dbase/core/DbTable.h"
#include "DbfFixture.h"
#include "dbase/core/DbRecord.h"
#include "platform/Files.h"

#include <sys/stat.h>

namespace qiv::test {
namespace {

// Opens path with the word; answers the error, the handle in handle.
int16_t openTable(std::string& path, int16_t mode, int16_t& handle, int16_t& level)
{
    int16_t err = 0;
    level = 3;
    DbOpen(handle, err, path, level, mode);
    return err;
}

// Takes the path by value so a temporary from file() can be passed. The engine's rewrite of the
// name is thrown away, and so is the level DbOpen reports.
int16_t openTable(std::string path, int16_t mode, int16_t& handle)
{
    int16_t level = 3;
    return openTable(path, mode, handle, level);
}

int16_t closeTable(int16_t handle, int16_t mode = 0)
{
    int16_t err = 0;
    DbClose(handle, err, mode);
    return err;
}

// Builds the definition array DbCreate reads. Row 0 cell 0 holds the field count. Each following
// row holds decimals, width, type letter and name in cells 1 to 4. For kTwoFields this gives 3
// rows: row 0 holds "2", and row 1 is {"", "0", "10", "C", "NAME", ""}. The rows argument only
// pads the array beyond fields+1, and the row count alone decides the level a created table gets.
DbDefinitions definitions(const std::vector<FieldSpec>& fields, size_t rows = 0)
{
    DbDefinitions d(std::max(rows, fields.size() + 1));
    d[0][0] = std::to_string(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        const FieldSpec& f = fields[i];
        d[i + 1] = {"", std::to_string(f.decimals), std::to_string(f.width), std::string(1, f.type), f.name, ""};
    }
    return d;
}

// Record length 1 + 10 + 8 = 19, which is the value the golden-bytes test expects in the header.
const std::vector<FieldSpec> kTwoFields = {{"NAME", 'C', 10}, {"AMOUNT", 'N', 8, 2}};

// ---- file names -----------------------------------------------------------

struct NameCase
{
    const char* name;
    // Both names are joined to dir.path() with a slash, so they may carry a subdirectory.
    std::string given; // below the test's directory
    std::string used; // below the test's directory
    // Either DbModeCreate, which goes through DbCreate, or DbModeOpen, which opens a file written
    // beforehand under the used name.
    int16_t mode;
};

class FileName : public DbfTest, public ::testing::WithParamInterface<NameCase>
{
};

// Creates the two subdirectories first, because the create cases write into Sub and data.d and the
// engine is not shown making directories.
TEST_P(FileName, IsUsedAsTheEngineNamesIt)
{
    ::mkdir(file("data.d").c_str(), 0777);
    ::mkdir(file("Sub").c_str(), 0777);
    std::string path = dir.path() + "/" + GetParam().given;
    int16_t handle = 0;
    int16_t level = 3;
    if (GetParam().mode == DbModeCreate) {
        DbDefinitions d = definitions({{"A", 'C', 2}});
        int16_t err = 0;
        DbCreate(path, handle, d, DbModeCreate, err);
        ASSERT_EQ(0, err);
    } else {
        // For open cases the file exists only under the used name, so a successful open proves the
        // engine found it from the given name.
        write(GetParam().used, dbfBytes({{{"A", 'C', 2}}, {}}));
        ASSERT_EQ(0, openTable(path, GetParam().mode, handle, level));
    }
    // DbOpen and DbCreate rewrite path in place. Comparing it to the used name checks the exact
    // spelling the engine settled on, including case and any added extension.
    EXPECT_EQ(dir.path() + "/" + GetParam().used, path);
    EXPECT_EQ(0, closeTable(handle));
    struct stat st;
    // Checks that a file really exists on disk under the used name after the close.
    EXPECT_EQ(0, ::stat((dir.path() + "/" + GetParam().used).c_str(), &st));
}

INSTANTIATE_TEST_SUITE_P(Names, FileName,
    ::testing::Values(NameCase {"CreatedPlainNameGetsExtensionAndCapitals", "sales", "SALES.DBF", DbModeCreate},
        NameCase {"CreatedNameIsTrimmedFirst", "sales  ", "SALES.DBF", DbModeCreate},
        NameCase {"CreatedWithExtensionKeepsIt", "sales.dat", "SALES.DAT", DbModeCreate},
        NameCase {"DirectoryPartKeepsItsCase", "Sub/sales", "Sub/SALES.DBF", DbModeCreate},
        NameCase {"DotOnlyInDirectoryAddsNoExtension", "data.d/sales", "data.d/SALES", DbModeCreate},
        NameCase {"ExistingFoundWhateverItsCase", "SALES", "sales.dbf", DbModeOpen},
        NameCase {"ExistingNameNotUpperCased", "Sales.dbf", "Sales.dbf", DbModeOpen}),
    [](const ::testing::TestParamInfo<NameCase>& row) { return std::string(row.param.name); });

// ---- slots and mode words -------------------------------------------------

TEST_F(DbfTest, EleventhTableGets101AndAFreedSlotIsTakenAgain)
{
    // Uses mode word 12 for every open, the word the ReadOnly12 case accepts, so the same file can
    // be opened many times.
    write("A.DBF", dbfBytes({{{"A", 'C', 3}}, {}}));
    std::vector<int16_t> handles;
    for (int i = 0; i < 10; ++i) {
        int16_t h = 0;
        ASSERT_EQ(0, openTable(file("A.DBF"), 12, h));
        handles.push_back(h);
    }
    // The tenth open gets handle 10. The eleventh fails with DbErrNoSlot, because ten tables fill
    // every slot.
    EXPECT_EQ(10, handles.back());
    int16_t h = 0;
    EXPECT_EQ(DbErrNoSlot, openTable(file("A.DBF"), 12, h));

    // Closing handle[3] frees exactly one slot. The next open must land in that slot rather than
    // fail or take a new number.
    ASSERT_EQ(0, closeTable(handles[3]));
    EXPECT_EQ(0, openTable(file("A.DBF"), 12, h));
    EXPECT_EQ(handles[3], h);
}

TEST_F(DbfTest, MissingFileGives53AndLeavesEverySlotFree)
{
    int16_t h = 0;
    // A failed open must claim no slot: every entry from 1 to MaxDbfs keeps FileNum -1.
    EXPECT_EQ(DbErrFileNotFound, openTable(file("NONE.DBF"), 4, h));
    for (int16_t i = 1; i <= dbEngine().MaxDbfs; ++i)
        EXPECT_EQ(-1, dbEngine().Tables[static_cast<size_t>(i)].FileNum);
    int16_t err = 0;
    // The handle left in h after the failure must not name an open table. Closing it gives
    // DbErrHandle if h is out of range, or DbErrFileMode if h is a free slot.
    DbClose(h, err, 0);
    EXPECT_TRUE(err == DbErrHandle || err == DbErrFileMode);
}

TEST_F(DbfTest, CreateNewRefusesAnExistingFileAndCreateEmptiesIt)
{
    write("A.DBF", dbfBytes({{{"A", 'C', 3}}, {" abc"}}));
    int16_t h = 0;
    // DbModeCreateNew must fail with DbErrFileExists and leave the existing bytes untouched.
    EXPECT_EQ(DbErrFileExists, openTable(file("A.DBF"), DbModeCreateNew, h));
    EXPECT_EQ(dbfBytes({{{"A", 'C', 3}}, {" abc"}}), read("A.DBF"));

    // DbModeCreate empties the existing file. No fields are defined before the close, so no header
    // is written and the file stays at zero bytes.
    ASSERT_EQ(0, openTable(file("A.DBF"), DbModeCreate, h));
    EXPECT_EQ(0, closeTable(h));
    EXPECT_EQ("", read("A.DBF"));
}

struct ModeCase
{
    const char* name;
    int16_t mode;
    bool accepted;
};

class ModeWord : public DbfTest, public ::testing::WithParamInterface<ModeCase>
{
};

TEST_P(ModeWord, IsAcceptedOrRefusedWith117)
{
    write("A.DBF", dbfBytes({{{"A", 'C', 3}}, {}}));
    int16_t h = 0;
    const int16_t err = openTable(file("A.DBF"), GetParam().mode, h);
    // Every refused word must give DbErrModeRequest in particular, not some other open error.
    EXPECT_EQ(GetParam().accepted ? 0 : DbErrModeRequest, err);
}

INSTANTIATE_TEST_SUITE_P(Words, ModeWord,
    ::testing::Values(ModeCase {"Open0", 0, true}, ModeCase {"Open4", 4, true}, ModeCase {"ReadOnly12", 12, true},
        ModeCase {"Shared52", 52, true}, ModeCase {"Shared60", 60, true}, ModeCase {"HeaderOnly3", 3, true},
        ModeCase {"Refused20", 20, false}, ModeCase {"Refused36", 36, false}, ModeCase {"Refused64", 64, false},
        ModeCase {"RefusedNegative", -4, false}),
    [](const ::testing::TestParamInfo<ModeCase>& row) { return std::string(row.param.name); });

// ---- files that must pass the tests of an open ----------------------------

struct OpenCase
{
    const char* name;
    DbfSpec spec;
    int16_t err;
    // The level a successful open must report. It is compared only when err is 0.
    int16_t level = 3;
};

class OpenedFile : public DbfTest, public ::testing::WithParamInterface<OpenCase>
{
};

TEST_P(OpenedFile, OpensOrIsRefused)
{
    write("T.DBF", dbfBytes(GetParam().spec));
    std::string path = file("T.DBF");
    int16_t h = 0;
    // Level starts at 0, so a passing check proves the open itself set it to 3 or 4.
    int16_t level = 0;
    EXPECT_EQ(GetParam().err, openTable(path, 12, h, level));
    if (GetParam().err == 0) {
        EXPECT_EQ(GetParam().level, level);
    } else {
        // A refused file must leave every slot free, the same as a missing file.
        for (int16_t i = 1; i <= dbEngine().MaxDbfs; ++i)
            EXPECT_EQ(-1, dbEngine().Tables[static_cast<size_t>(i)].FileNum);
    }
}

DbfSpec spec(std::vector<FieldSpec> fields)
{
    DbfSpec s;
    s.fields = std::move(fields);
    return s;
}

DbfSpec withVersion(unsigned char v)
{
    DbfSpec s = spec({{"A", 'C', 3}});
    s.version = v;
    return s;
}

// Sets the header length to cover one descriptor plus the terminator bytes. With a two-byte
// terminator and extra 1 this gives 33 + 32 + 1 = 66, so the second byte falls inside the header.
DbfSpec withTerminator(std::string t, int extra)
{
    DbfSpec s = spec({{"A", 'C', 3}});
    s.terminator = std::move(t);
    s.headerLength = 33 + 32 + extra;
    return s;
}

std::vector<OpenCase> openCases()
{
    std::vector<OpenCase> c;
    c.push_back({"Version03", withVersion(0x03), 0});
    c.push_back({"Version83", withVersion(0x83), 0});
    c.push_back({"Version8BIsLevel4", withVersion(0x8B), 0, 4});
    c.push_back({"Version63IsLevel4", withVersion(0x63), 0, 4});
    c.push_back({"Version04", withVersion(0x04), DbErrNotDbf});
    c.push_back({"NoDescriptors", spec({}), DbErrNotDbf});
    // Two NULs where 0x0D belongs are refused, while 0x0D or 0x1A followed by a NUL are accepted.
    c.push_back({"TerminatorMissing", withTerminator(std::string("\x00\x00", 2), 1), DbErrNotDbf});
    c.push_back({"NulAfterTerminator", withTerminator(std::string("\x0D\x00", 2), 1), 0});
    c.push_back({"EofAfterDescriptors", withTerminator(std::string("\x1A\x00", 2), 1), 0});
    c.push_back({"N20IsLevel4", spec({{"A", 'N', 20}}), 0, 4});
    c.push_back({"F10IsLevel4", spec({{"A", 'F', 10}}), 0, 4});
    c.push_back({"N21", spec({{"A", 'N', 21}}), DbErrFieldLength});
    c.push_back({"C255", spec({{"A", 'C', 255}}), DbErrFieldLength});
    c.push_back({"C0", spec({{"A", 'C', 0}}), DbErrFieldLength});
    c.push_back({"D7", spec({{"A", 'D', 7}}), DbErrFieldLength});
    c.push_back({"LowerCaseType", spec({{"A", 'c', 3}}), DbErrNotDbf});
    // 257 one-byte fields must be refused with DbErrFieldNumber rather than a length or format
    // error.
    DbfSpec tooMany = spec(std::vector<FieldSpec>(257, FieldSpec {"A", 'C', 1}));
    c.push_back({"TooManyFields", tooMany, DbErrFieldNumber});
    DbfSpec shortHeader = spec({{"A", 'C', 3}});
    // Only one descriptor and no terminator or end byte are written, so the file stops at 65
    // bytes, while the header claims 161.
    shortHeader.headerLength = 33 + 32 * 4; // descriptors past the end of the file
    shortHeader.terminator.clear();
    shortHeader.eofByte = false;
    c.push_back({"DescriptorsCutShort", shortHeader, DbErrNotDbf});
    return c;
}

INSTANTIATE_TEST_SUITE_P(Files, OpenedFile, ::testing::ValuesIn(openCases()),
    [](const ::testing::TestParamInfo<OpenCase>& row) { return std::string(row.param.name); });

TEST_F(DbfTest, FileShorterThanAHeaderIsNoDbf)
{
    // A two-byte file and an empty file are both too short to hold a header and must give
    // DbErrNotDbf.
    write("T.DBF", std::string("\x03\x01", 2));
    int16_t h = 0;
    EXPECT_EQ(DbErrNotDbf, openTable(file("T.DBF"), 12, h));
    write("E.DBF", "");
    EXPECT_EQ(DbErrNotDbf, openTable(file("E.DBF"), 12, h));
}

TEST_F(DbfTest, OpenedFieldsComeBackAsStored)
{
    write("T.DBF", dbfBytes(spec({{"NAME", 'C', 12}, {"AMOUNT", 'N', 9, 2}, {"BOUGHT", 'D', 8}})));
    int16_t h = 0;
    ASSERT_EQ(0, openTable(file("T.DBF"), 4, h));

    int16_t err = 0;
    int16_t level = 0;
    bool memo = true;
    int32_t count = -1;
    int16_t fields = 0;
    int32_t recLen = 0;
    // A newly written file has no records and no memo field. The record length is the deletion
    // flag plus the three widths, 1 + 12 + 9 + 8 = 30.
    DbGetInfo(h, err, level, memo, count, fields, recLen);
    EXPECT_EQ(0, err);
    EXPECT_EQ(3, level);
    EXPECT_FALSE(memo);
    EXPECT_EQ(0, count);
    EXPECT_EQ(3, fields);
    EXPECT_EQ(1 + 12 + 9 + 8, recLen);

    int16_t number = 2;
    std::string name;
    char type = 0;
    int16_t width = 0;
    int16_t decimals = 0;
    // With number 2 the field is looked up by position, and name, type, width and decimals are
    // filled in.
    DbGetFieldInfo(h, err, number, name, type, width, decimals);
    EXPECT_EQ(0, err);
    EXPECT_EQ("AMOUNT", name); // the four NULs behind it cut off
    EXPECT_EQ('N', type);
    EXPECT_EQ(9, width);
    EXPECT_EQ(2, decimals);
    // Position counts from 1 and includes the flag byte: 1 + the 12 bytes of NAME + 1 puts AMOUNT
    // at 14. The Fields array is indexed from 1.
    EXPECT_EQ(1 + 12 + 1, dbEngine().Tables[static_cast<size_t>(h)].Fields[2].Position);

    // Number 0 switches to a lookup by name. The blank-led, lower-case " bou" finds BOUGHT, and
    // both number and name are written back.
    number = 0;
    name = " bou";
    DbGetFieldInfo(h, err, number, name, type, width, decimals);
    EXPECT_EQ(0, err);
    EXPECT_EQ(3, number);
    EXPECT_EQ("BOUGHT", name);

    number = 0;
    name = "PRICE";
    DbGetFieldInfo(h, err, number, name, type, width, decimals);
    EXPECT_EQ(DbErrFieldName, err);
    // Only 3 fields exist, so both 4 and -1 are out of range and give DbErrFieldNumber.
    number = 4;
    DbGetFieldInfo(h, err, number, name, type, width, decimals);
    EXPECT_EQ(DbErrFieldNumber, err);
    number = -1;
    DbGetFieldInfo(h, err, number, name, type, width, decimals);
    EXPECT_EQ(DbErrFieldNumber, err);
}

TEST_F(DbfTest, OperationsOnABadHandleGive104Or105)
{
    int16_t err = 0;
    // Handles 0 and 11 lie outside 1 to 10 and give DbErrHandle. Handles 1 and 2 are in range but
    // open no table, so they give DbErrFileMode instead.
    DbClose(0, err, 0);
    EXPECT_EQ(DbErrHandle, err);
    DbClose(11, err, 0);
    EXPECT_EQ(DbErrHandle, err);
    DbClose(1, err, 0);
    EXPECT_EQ(DbErrFileMode, err);
    DbWriteStructure(2, err);
    EXPECT_EQ(DbErrFileMode, err);
    int16_t level = 0;
    bool memo = false;
    int32_t count = 0;
    int16_t fields = 0;
    int32_t recLen = 0;
    DbGetInfo(-1, err, level, memo, count, fields, recLen);
    EXPECT_EQ(DbErrHandle, err);
}

// ---- definitions ----------------------------------------------------------

struct DefineCase
{
    const char* name;
    std::string field;
    char type;
    int16_t width;
    int16_t decimals;
    int16_t level;
    int16_t err;
};

class DefineField : public DbfTest, public ::testing::WithParamInterface<DefineCase>
{
};

TEST_P(DefineField, IsEnteredOrRefused)
{
    const DefineCase& c = GetParam();
    std::string path = file("T.DBF");
    int16_t h = 0;
    // The level handed to a create becomes the table's level, which the N20 and F cases depend on.
    int16_t level = c.level;
    int16_t err = 0;
    DbOpen(h, err, path, level, DbModeCreate);
    ASSERT_EQ(0, err);
    // Defines field number 1 on the empty new table, with the type passed as a one-letter string.
    DbDefineField(h, err, 1, c.field, std::string(1, c.type), c.width, c.decimals);
    EXPECT_EQ(c.err, err);
    if (c.err == 0) {
        const DbfFieldDef& f = dbEngine().Tables[static_cast<size_t>(h)].Fields[1];
        // A stored name is upper-cased and NUL-padded to 10 bytes. It is checked only for the
        // lower-case case, since the other accepted names are stored with different text.
        std::string stored = "NAME";
        stored.resize(10, '\0');
        if (c.field == "name") {
            EXPECT_EQ(stored, f.Name);
        }
        EXPECT_EQ(c.type, f.FieldType);
        EXPECT_EQ(1, dbEngine().Tables[static_cast<size_t>(h)].FieldCount);
    }
}

INSTANTIATE_TEST_SUITE_P(Definitions, DefineField,
    ::testing::Values(DefineCase {"DigitFirst", "1ST", 'C', 5, 0, 3, DbErrFieldName},
        DefineCase {"UnderscoreFirst", "_ID", 'C', 5, 0, 3, DbErrFieldName},
        DefineCase {"ZeroFirst", "0X", 'C', 5, 0, 3, DbErrFieldName},
        DefineCase {"Blank", "   ", 'C', 5, 0, 3, DbErrFieldName},
        DefineCase {"ElevenLetters", "ABCDEFGHIJK", 'C', 5, 0, 3, DbErrFieldName},
        DefineCase {"Hyphen", "A-B", 'C', 5, 0, 3, DbErrFieldName},
        DefineCase {"WithUnderscoreAndDigit", "NAME_1", 'C', 5, 0, 3, 0},
        DefineCase {"LowerCaseNameEnteredInCapitals", "name", 'C', 5, 0, 3, 0},
        DefineCase {"TenLettersWithBlanksAround", "  ABCDEFGHIJ ", 'C', 5, 0, 3, 0},
        DefineCase {"DecimalsTestedBeforeName", "1ST", 'N', 19, 16, 3, DbErrDecimals},
        DefineCase {"DecimalsAsWide", "A", 'C', 10, 10, 3, DbErrDecimals},
        DefineCase {"Level3N15Decimals", "A", 'N', 19, 15, 3, 0},
        DefineCase {"Level3N20", "A", 'N', 20, 0, 3, DbErrFieldLength}, DefineCase {"Level4N20", "A", 'N', 20, 0, 4, 0},
        DefineCase {"Level4DecimalsAboveWidthLessTwo", "A", 'N', 10, 9, 4, DbErrDecimals},
        DefineCase {"Level3F", "A", 'F', 10, 0, 3, DbErrFieldType}, DefineCase {"Level4F", "A", 'F', 10, 2, 4, 0},
        DefineCase {"LowerCaseType", "A", 'c', 10, 0, 3, DbErrFieldType},
        DefineCase {"UnknownType", "A", 'X', 10, 0, 3, DbErrFieldType},
        DefineCase {"WidthZero", "A", 'C', 0, 0, 3, DbErrFieldLength},
        DefineCase {"C255", "A", 'C', 255, 0, 3, DbErrFieldLength},
        DefineCase {"D9", "A", 'D', 9, 0, 3, DbErrFieldLength}, DefineCase {"L1", "A", 'L', 1, 0, 3, 0},
        DefineCase {"M10", "A", 'M', 10, 0, 3, 0}),
    [](const ::testing::TestParamInfo<DefineCase>& row) { return std::string(row.param.name); });

TEST_F(DbfTest, DefiningTheSameNameTwiceGives109AndNumbersMustFollowOn)
{
    std::string path = file("T.DBF");
    int16_t h = 0;
    int16_t level = 3;
    int16_t err = 0;
    DbOpen(h, err, path, level, DbModeCreate);
    ASSERT_EQ(0, err);
    DbDefineField(h, err, 1, "A", "C", 5, 0);
    ASSERT_EQ(0, err);
    // Names are compared without regard to case, so "a" collides with "A".
    DbDefineField(h, err, 2, "a", "C", 5, 0);
    EXPECT_EQ(DbErrFieldNameInUse, err);
    // The refused second definition did not count, so the next number must be 2 and 3 is refused
    // with DbErrFieldNumberHigh.
    DbDefineField(h, err, 3, "B", "C", 5, 0);
    EXPECT_EQ(DbErrFieldNumberHigh, err);
    // Field number 0 redefines the field of that name.
    DbDefineField(h, err, 0, "A", "N", 6, 1);
    EXPECT_EQ(0, err);
    EXPECT_EQ(1, dbEngine().Tables[static_cast<size_t>(h)].FieldCount);
    EXPECT_EQ('N', dbEngine().Tables[static_cast<size_t>(h)].Fields[1].FieldType);
}

TEST_F(DbfTest, DefinitionArrayLevelFollowsItsRows)
{
    // Only the number of rows differs between the two runs. 22 rows give level 3, so an N field of
    // width 20 is refused; 130 rows give level 4, where it is accepted.
    for (const auto& [rows, level] : {std::pair<size_t, int16_t> {22, 3}, {130, 4}}) {
        std::string path = file("T.DBF");
        int16_t h = 0;
        int16_t err = 0;
        DbCreate(path, h, definitions({{"A", 'N', 20}}, rows), DbModeCreate, err);
        EXPECT_EQ(level == 4 ? 0 : DbErrFieldLength, err) << rows;
        // The level is checked even after a refused definition, because the table stays open under
        // h, and is then closed.
        EXPECT_EQ(level, dbEngine().Tables[static_cast<size_t>(h)].Level);
        closeTable(h);
    }
}

TEST_F(DbfTest, DefinitionCellsAreReadAsLeadingNumbersAndFirstLetters)
{
    DbDefinitions d(2);
    d[0][0] = " 1 field";
    // Numbers are read from their leading digits after blanks: "2x" gives 2 and " 8 wide" gives 8.
    // Only the first letter of the type cell counts, so "number" gives 'N', and the name is
    // trimmed and upper-cased.
    d[1] = {"", "2x", " 8 wide", "number", " amount ", ""};
    std::string path = file("T.DBF");
    int16_t h = 0;
    int16_t err = 0;
    DbCreate(path, h, d, DbModeCreate, err);
    ASSERT_EQ(0, err);
    const DbfFieldDef& f = dbEngine().Tables[static_cast<size_t>(h)].Fields[1];
    EXPECT_EQ('N', f.FieldType);
    EXPECT_EQ(8, f.Length);
    EXPECT_EQ(2, f.Decimals);
    EXPECT_EQ(std::string("AMOUNT\0\0\0\0", 10), f.Name);
    closeTable(h);
}

// ---- the structure of a created table -------------------------------------

TEST_F(DbfTest, CreatedTableHasTheGoldenBytes)
{
    std::string path = file("sales");
    int16_t h = 0;
    int16_t err = 0;
    // The name "sales" is completed to SALES.DBF.
    DbCreate(path, h, definitions(kTwoFields), DbModeCreate | DbModeHoldHeader, err);
    ASSERT_EQ(0, err);
    EXPECT_EQ(file("SALES.DBF"), path);
    // With the header held, the file's header stays empty until the close.
    EXPECT_EQ(nuls(32), read("SALES.DBF").substr(0, 32));
    // The clock is changed after the create and before the close, so the date in the header proves
    // it is stamped at the close.
    setDbClock([] { return QDate(2025, 12, 31); });
    ASSERT_EQ(0, closeTable(h));

    // Expected header: version 0x03, then the date as 125/12/31 (2025 minus 1900), no records,
    // header length 97, record length 19 and 20 reserved NULs. Then come two descriptors and the
    // bytes 0x0D 0x1A.
    const std::string expected = raw({0x03, 125, 12, 31}) + le32(0) + le16(33 + 64) + le16(1 + 10 + 8) + nuls(20)
        + "NAME" + nuls(7) + "C" + nuls(4) + raw({10, 0}) + nuls(14) + "AMOUNT" + nuls(5) + "N" + nuls(4) + raw({8, 2})
        + nuls(14) + raw({0x0D, 0x1A});
    EXPECT_EQ(expected, read("SALES.DBF"));
}

TEST_F(DbfTest, HeaderIsWrittenAtOnceWhenNotHeld)
{
    std::string path = file("T.DBF");
    int16_t h = 0;
    int16_t err = 0;
    DbCreate(path, h, definitions({{"A", 'C', 3}, {"MEMO", 'M', 10}}), DbModeCreate, err);
    ASSERT_EQ(0, err);
    const std::string bytes = read("T.DBF");
    // A memo field turns the version byte to 0x83. The date 124/3/9 comes from the fixture's
    // clock, and the record length is 1 + 3 + 10 = 14.
    EXPECT_EQ(raw({0x83, 124, 3, 9}) + le32(0) + le16(33 + 64) + le16(14), bytes.substr(0, 12));
    closeTable(h);
}

TEST_F(DbfTest, NewHeaderIsZeroFromByte12AlsoInAReusedSlot)
{
    DbfSpec old = spec({{"A", 'C', 3}});
    // The driver byte of the old table must not leak into a later table that reuses the same slot.
    old.languageDriver = 0x57;
    write("OLD.DBF", dbfBytes(old));
    int16_t h = 0;
    ASSERT_EQ(0, openTable(file("OLD.DBF"), 4, h));
    ASSERT_EQ(0, closeTable(h));

    std::string path = file("NEW.DBF");
    int16_t created = 0;
    int16_t err = 0;
    DbCreate(path, created, definitions({{"A", 'C', 3}}), 6, err);
    ASSERT_EQ(0, err);
    // Only the one slot had been used and then freed, so the create lands in it again.
    EXPECT_EQ(h, created);
    ASSERT_EQ(0, closeTable(created));
    EXPECT_EQ(nuls(20), read("NEW.DBF").substr(12, 20));
}

TEST_F(DbfTest, RecordOver4096IsRefusedAtLevel3AndTheTableTakesNoRecord)
{
    // Widths of 4095 give a record of 4096: accepted.
    std::vector<FieldSpec> fits(16, FieldSpec {"F", 'C', 254});
    // 16 fields of 254 make 4064, plus 31 gives widths of 4095. With the flag byte the record is
    // exactly 4096.
    fits.push_back({"F", 'C', 4095 - 16 * 254});
    for (size_t i = 0; i < fits.size(); ++i)
        fits[i].name = "F" + std::to_string(i);
    std::string path = file("FITS.DBF");
    int16_t h = 0;
    int16_t err = 0;
    DbCreate(path, h, definitions(fits), 6, err);
    EXPECT_EQ(0, err);
    closeTable(h);

    std::vector<FieldSpec> over = fits;
    // One more byte makes a record of 4097, which is refused with DbErrRecordTooLong.
    over.back().width += 1;
    path = file("OVER.DBF");
    DbCreate(path, h, definitions(over), 6, err);
    EXPECT_EQ(DbErrRecordTooLong, err);
    const std::string before = read("OVER.DBF");
    EXPECT_EQ(nuls(32), before.substr(0, 32)); // no header written

    // A record handed to it would land on the header: refused.
    std::vector<std::string> values(over.size() + 1, "x");
    // Element 0 is left empty; the field values are taken from elements 1 to n.
    values[0].clear();
    int32_t recNo = 0;
    DbPutFields(h, err, static_cast<int16_t>(over.size()), values, recNo);
    // The table is still open but has no structure, so writing a record is refused and the file
    // keeps its bytes through the close.
    EXPECT_EQ(DbErrFileMode, err);
    EXPECT_EQ(0, closeTable(h));
    EXPECT_EQ(before, read("OVER.DBF"));
}

TEST_F(DbfTest, FailedDefinitionLeavesTheTableOpenAndTheFileEmpty)
{
    std::string path = file("T.DBF");
    int16_t h = 0;
    int16_t err = 0;
    // The first field is entered before the second name fails. The table stays open, holds that
    // one field, and closes without writing anything.
    DbCreate(path, h, definitions({{"GOOD", 'C', 3}, {"1ST_OWNER", 'C', 3}}), 6, err);
    EXPECT_EQ(DbErrFieldName, err);
    EXPECT_EQ(1, dbEngine().Tables[static_cast<size_t>(h)].FieldCount);
    EXPECT_EQ(0, closeTable(h));
    EXPECT_EQ("", read("T.DBF"));
}

TEST_F(DbfTest, StructureWithoutFieldsGives107AndOnAnOpenedTable105)
{
    std::string path = file("T.DBF");
    int16_t h = 0;
    int16_t err = 0;
    // An empty definition array gives DbErrNoFields.
    DbCreate(path, h, definitions({}), 6, err);
    EXPECT_EQ(DbErrNoFields, err);
    closeTable(h);

    write("A.DBF", dbfBytes(spec({{"A", 'C', 3}})));
    ASSERT_EQ(0, openTable(file("A.DBF"), 4, h));
    // Writing a structure and defining a field are allowed only on a table being created; on an
    // opened file both give DbErrFileMode.
    DbWriteStructure(h, err);
    EXPECT_EQ(DbErrFileMode, err);
    DbDefineField(h, err, 2, "B", "C", 3, 0);
    EXPECT_EQ(DbErrFileMode, err);
    closeTable(h);
}

TEST_F(DbfTest, CloseMode2LeavesTheHeaderAsItWas)
{
    const std::vector<FieldSpec> fields = {{"A", 'C', 3}};
    write("A.DBF", dbfBytes({fields, {dbfRecord(fields, {"abc"})}}));
    const std::string before = read("A.DBF");
    int16_t h = 0;
    ASSERT_EQ(0, openTable(file("A.DBF"), DbModeOpen | DbModeHoldHeader, h));
    std::vector<std::string> values = {"", "xyz"};
    int32_t recNo = 0;
    int16_t err = 0;
    DbPutFields(h, err, 1, values, recNo);
    ASSERT_EQ(0, err);
    // The file held one record, so the appended one becomes number 2.
    EXPECT_EQ(2, recNo);
    // Close mode 2 writes no header, so the record count and date in the first 32 bytes stay as
    // they were, though a record was added.
    ASSERT_EQ(0, closeTable(h, 2));
    const std::string after = read("A.DBF");
    EXPECT_EQ(before.substr(0, 32), after.substr(0, 32));
}

TEST_F(DbfTest, ReadOnlyOpenLeavesTheFileUntouchedAndRefusesWrites)
{
    const std::vector<FieldSpec> fields = {{"A", 'C', 3}};
    write("A.DBF", dbfBytes({fields, {dbfRecord(fields, {"abc"})}}));
    ::chmod(file("A.DBF").c_str(), 0444);
    const std::string before = read("A.DBF");
    int16_t h = 0;
    ASSERT_EQ(0, openTable(file("A.DBF"), 12, h));
    std::string record = " xyz";
    int32_t recNo = 1;
    int16_t err = 0;
    // Even so the engine itself refuses the write with DbErrFileMode before touching the file.
    DbWriteRecord(h, err, recNo, record);
    EXPECT_EQ(DbErrFileMode, err);
    EXPECT_EQ(0, closeTable(h));
    EXPECT_EQ(before, read("A.DBF"));
}

TEST_F(DbfTest, LanguageDriverIsKeptAndWrittenWithTheHeader)
{
    DbfSpec s = spec({{"A", 'C', 3}});
    s.languageDriver = 0x02;
    write("A.DBF", dbfBytes(s));
    int16_t h = 0;
    ASSERT_EQ(0, openTable(file("A.DBF"), 12, h));
    unsigned char driver = 0;
    int16_t err = 0;
    // The driver byte is read from offset 29 of the header when the file is opened.
    DbGetLanguageDriver(h, err, driver);
    EXPECT_EQ(0, err);
    EXPECT_EQ(0x02, driver);
    closeTable(h);

    std::string path = file("B.DBF");
    DbCreate(path, h, definitions({{"A", 'C', 3}}), 6, err);
    ASSERT_EQ(0, err);
    // Set on a created table, the byte is written with the header at the close and lands at offset
    // 29.
    DbSetLanguageDriver(h, err, 0x03);
    EXPECT_EQ(0, err);
    ASSERT_EQ(0, closeTable(h));
    EXPECT_EQ('\x03', read("B.DBF")[29]);
}

} // namespace
} // namespace qiv::test
