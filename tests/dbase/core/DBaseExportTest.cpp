// The export of run results to a new dBase III file: the name prompt,
// column names, the file's bytes, reading it back with other programs, and
// what a failed export leaves behind.

#include "DbfFixture.h"
#include "Peers.h"
#include "dbase/core/DBaseExchange.h"
#include "platform/CodePage.h"
#include "store/CatalogSession.h"
#include "store/ProgramSettings.h"
#include "store/Records.h"
#include "support/CatalogFixture.h"
#include "support/ChildProcess.h"
#include "support/ScriptedUi.h"
#include "support/TestState.h"

#include <dirent.h>
#include <set>
#include <sys/stat.h>

namespace qiv::test {
namespace {

// The file names in a directory.
std::set<std::string> listing(const std::string& dir)
{
    std::set<std::string> names;
    // A directory that cannot be opened gives an empty set, and every name starting with a dot is
    // left out, which drops . and .. as well as hidden files.
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.')
                names.insert(e->d_name);
        ::closedir(d);
    }
    return names;
}

// Each test starts with a catalogue fixture named COINS in the test directory and a TestState
// whose program directory is that same directory, so the export's default name, its output and the
// fixture's files share one folder.
class ExportTest : public DbfTest
{
protected:
    ExportTest()
        : cat(dir.path(), "COINS", {})
    {
        setProgramDir(s.program, s.catalog, dir.path()); // the fixture's program directory
    }

    // Makes the fixture's catalogue the open one, as a run finds it.
    void openCatalog()
    {
        // Tests that change the fixture's fields with setField call this afterwards, so the state
        // handed to the export holds the fields they set.
        s.catalog.CatName = cat.name;
        s.catalog.CatHeader = cat.header;
        s.catalog.Fields = cat.fields;
    }

    // Runs an export of the entries to path as a run does it; answers
    // whether the close succeeded.
    bool exportAll(const std::string& path, const std::vector<EntryRecord>& entries)
    {
        int16_t handle = 0;
        int16_t columns = 0;
        // A failed create returns at once without a close, so no record is attempted.
        if (!CreateDBaseExportFile(layer, s.catalog, path, handle, columns))
            return false;
        // Writing stops at the first failed record, yet the close still runs and its answer is the
        // only one returned; a test that must see a write fail checks WriteDBaseRecord itself, as
        // the disk-full test does.
        for (const EntryRecord& e : entries)
            if (!WriteDBaseRecord(layer, e, handle, columns))
                break;
        return CloseDBaseFile(layer, handle);
    }

    // Fields 0, 1 and 3 in use (field 2 of width 0); field 3 a sum field.
    void useThreeFields()
    {
        // Field 2 keeps width 0 and gets no column, so the table has three columns of 10, 6 and 5
        // characters and a record of 1 + 10 + 6 + 5 = 22 bytes, the first byte being the deletion
        // flag.
        cat.setField(0, "Title", 10);
        cat.setField(1, "Country", 6);
        cat.setField(3, "Price", 5, AttrSum);
        openCatalog();
    }

    std::vector<EntryRecord> twoCoins() const
    {
        // The second country is the five bytes Fran followed by 0xE7, the Windows-1252 ç, so the
        // language driver and the readers' decoding can be checked; each third text is empty, for
        // the unused field 2.
        return {cat.entry({"Thaler", "DE", "", "12.5"}), cat.entry({"Ecu d'or", std::string("Fran\xE7", 5), "", "3"})};
    }

    CatalogFixture cat;
    TestState s; // the open catalogue and the program directory the export is given
    DBaseLayerState layer; // the export in progress, as a run owns it
};

TEST_F(ExportTest, WritesOneCharacterColumnPerUsedField)
{
    useThreeFields();
    ScriptedUi ui;
    ASSERT_TRUE(exportAll(file("COINS.DBF"), twoCoins()));
    EXPECT_EQ(2, layer.DBaseRecNo);
    EXPECT_EQ(file("COINS.DBF"), layer.ExportPath);

    // Byte 0 is the version 0x03 and bytes 4 to 7 the record count 2. The header length is 33 + 3
    // * 32 = 129 (the 32-byte header, three 32-byte descriptors and the 0x0D ending them), and the
    // record length is 22. Seventeen zero bytes bring the language driver to offset 29. Each
    // record starts with a blank flag and pads every text to its width, and 0x1A ends the file.
    const std::string expected = raw({0x03, 124, 3, 9}) + le32(2) + le16(33 + 3 * 32) + le16(1 + 10 + 6 + 5) + nuls(17)
        + raw({0x03}) + nuls(2) // the language driver: Windows ANSI
        + descriptor({"TITLE", 'C', 10}) + descriptor({"COUNTRY", 'C', 6}) + descriptor({"PRICE", 'C', 5}) + "\x0D"
        + " Thaler    DE    12.5 " + " Ecu d'or  Fran\xE7 3    " + "\x1A";
    EXPECT_EQ(expected, read("COINS.DBF"));
    // Only the finished table is left in the folder; no working file stays behind after the close.
    EXPECT_EQ(std::set<std::string>({"COINS.DBF"}), listing(dir.path()));
}

TEST_F(ExportTest, NoEntriesGiveHeaderDescriptorsAndEnd)
{
    useThreeFields();
    ScriptedUi ui;
    ASSERT_TRUE(exportAll(file("EMPTY.DBF"), {}));
    const std::string bytes = read("EMPTY.DBF");
    // 130 bytes: the 32-byte header, three 32-byte descriptors, the 0x0D after them and the 0x1A
    // end mark, with no record bytes between.
    ASSERT_EQ(33u + 96u + 1u, bytes.size());
    EXPECT_EQ(le32(0), bytes.substr(4, 4));
    EXPECT_EQ("\x0D\x1A", bytes.substr(32 + 96));
    EXPECT_EQ(0, layer.DBaseRecNo);
}

TEST_F(ExportTest, DbfreadReadsItBackWithItsCharacters)
{
    // The test is skipped, not failed, when the system Python lacks dbfread.
    if (!haveDbfread())
        GTEST_SKIP() << "no dbfread module under " << kSystemPython << " (Debian package python3-dbfread)";
    useThreeFields();
    ScriptedUi ui;
    ASSERT_TRUE(exportAll(file("COINS.DBF"), twoCoins()));

    const QJsonObject t = readWithDbfread(file("COINS.DBF"));
    ASSERT_FALSE(t.isEmpty()) << "dbfread could not read the file";
    // The driver byte 0x03 at offset 29 is what makes dbfread pick cp1252, which turns the stored
    // 0xE7 into ç.
    EXPECT_EQ("cp1252", t["encoding"].toString());
    const QJsonArray fields = t["fields"].toArray();
    ASSERT_EQ(3, fields.size());
    EXPECT_EQ(QJsonArray({"TITLE", "C", 10}), fields[0].toArray());
    EXPECT_EQ(QJsonArray({"COUNTRY", "C", 6}), fields[1].toArray());
    EXPECT_EQ(QJsonArray({"PRICE", "C", 5}), fields[2].toArray());
    const QJsonArray records = t["records"].toArray();
    ASSERT_EQ(2, records.size());
    // dbfread gives the texts without the padding blanks the file stores, and the empty field 2
    // has no column to show.
    EXPECT_EQ(QJsonArray({"Thaler", "DE", "12.5"}), records[0].toArray());
    EXPECT_EQ(QJsonArray({"Ecu d'or", QString::fromUtf8("Fran\u00e7"), "3"}), records[1].toArray());
}

TEST_F(ExportTest, DbfdumpReadsItBack)
{
    if (!haveProgram(kDbfDump))
        GTEST_SKIP() << kDbfDump << " is missing (Debian package shapelib)";
    useThreeFields();
    ScriptedUi ui;
    ASSERT_TRUE(exportAll(file("COINS.DBF"), twoCoins()));

    // Each expected line is only searched for anywhere in dbfdump's output, so lines from
    // different records are checked together; PRICE, the catalogue's field 3, is column 2 because
    // the unused field left no column.
    const RunResult r = runProgram({kDbfDump, "-m", "-h", file("COINS.DBF")});
    ASSERT_EQ(0, r.status);
    for (const char* line : {"Field 0: Type=C/String, Title=`TITLE', Width=10, Decimals=0",
             "Field 2: Type=C/String, Title=`PRICE', Width=5, Decimals=0", "Record: 1", "TITLE: Ecu d'or  ",
             "COUNTRY: Fran\xE7", "PRICE: 12.5 "})
        EXPECT_NE(std::string::npos, r.out.find(line)) << line << "\nin:\n" << r.out;
}

// One row of the column-name table: name labels the test, field is the catalogue field name and
// column the dBase name expected from it.
struct ColumnCase
{
    const char* name;
    std::string field;
    std::string column;
};

class ColumnName : public ::testing::TestWithParam<ColumnCase>
{
};

TEST_P(ColumnName, IsMadeFromTheFieldName)
{
    std::string n = GetParam().field;
    // MakeDBaseFieldName changes the string in place.
    MakeDBaseFieldName(n);
    EXPECT_EQ(GetParam().column, n);
}

// The cases show the rules: trailing blanks are dropped, letters upper-cased and the result cut to
// ten characters. Every other character, accented letters included, becomes an underscore, and
// digits are kept even in front; the create refuses such a name later, as in NameStartsWithDigit.
// For No. (old) that gives NO, three underscores for the dot, blank and bracket, then OLD, then
// one for the closing bracket. A blank name becomes empty.
INSTANTIATE_TEST_SUITE_P(Names, ColumnName,
    ::testing::Values(ColumnCase {"Capitals", "Price         ", "PRICE"},
        ColumnCase {"CutAtTen", "Description of item", "DESCRIPTIO"},
        ColumnCase {"BlankBecomesUnderscore", "Date bought", "DATE_BOUGH"},
        ColumnCase {"AccentedLetterBecomesUnderscore", "Mod\xE8le", "MOD_LE"},
        ColumnCase {"SignsBecomeUnderscores", "No. (old)", "NO___OLD_"},
        ColumnCase {"DigitsStay", "1st owner", "1ST_OWNER"}, ColumnCase {"BlankName", "              ", ""}),
    [](const ::testing::TestParamInfo<ColumnCase>& row) { return std::string(row.param.name); });

// ---- the name prompt ---------------------------------------------------------

TEST_F(ExportTest, NamePromptOffersTheCatalogueName)
{
    useThreeFields();
    ScriptedUi ui;
    // The typed name comes back as typed, not upper-cased.
    ui.expectName("DBASE III Export", "Sales");
    std::string name = "old";
    GetDBaseExportName(s.catalog, s.program, name);
    EXPECT_EQ("Sales", name);
    ASSERT_EQ(1u, ui.names.size());
    EXPECT_EQ("Enter DBASEIII File Name, Extension will be .DBF", ui.names[0].prompt);
    EXPECT_EQ("COINS", ui.names[0].defaultText);
    EXPECT_EQ(8, ui.names[0].maxLength);
    EXPECT_EQ("0", ui.names[0].tag);

    // A cancelled prompt empties name instead of leaving the earlier Sales in it.
    ui.expectName("DBASE III Export", ScriptedUi::Cancel);
    GetDBaseExportName(s.catalog, s.program, name);
    EXPECT_EQ("", name);
    EXPECT_EQ(2u, ui.names.size()); // the name prompt itself was cancelled: nothing else was asked
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(ExportTest, ExistingFileIsReplacedOnlyAfterYes)
{
    useThreeFields();
    // The existing file is spelled in lower case while the question names SALES.DBF, so the
    // existence check ignores case.
    write("sales.dbf", "old bytes");
    ScriptedUi ui;
    const std::string question = "DBASE III File: " + dir.path() + "/SALES.DBF already exists, OVERWRITE?";
    ui.expectName(std::nullopt, "SALES");
    // Answering No empties name, so no export follows.
    ui.expectBox(question, AnsNo);
    std::string name;
    GetDBaseExportName(s.catalog, s.program, name);
    EXPECT_EQ("", name);
    ASSERT_EQ(1u, ui.shown.size());
    EXPECT_EQ(MsgButtons::YesNo, ui.shown[0].buttons);
    EXPECT_EQ(MsgIcon::Question, ui.shown[0].icon);
    EXPECT_EQ("", ui.shown[0].title);

    ui.expectName(std::nullopt, "SALES");
    ui.expectBox(question, AnsYes);
    GetDBaseExportName(s.catalog, s.program, name);
    EXPECT_EQ("SALES", name);

    // The file is replaced in its own spelling; no second file appears.
    ASSERT_TRUE(exportAll(s.program.ProgDir + "/" + name + ".DBF", twoCoins()));
    // ExportPath takes the spelling found on disk, not the upper-case one that was asked for.
    EXPECT_EQ(dir.file("sales.dbf"), layer.ExportPath);
    EXPECT_EQ(0u, listing(dir.path()).count("SALES.DBF"));
    // 0x03 is the dBase III version byte, so the old text was replaced.
    EXPECT_EQ('\x03', read("sales.dbf")[0]);
}

TEST_F(ExportTest, NameThatIsNoPlainNameIsRefused)
{
    useThreeFields();
    ScriptedUi ui;
    // A name with a path in it is refused with a box, and name is emptied as for a cancel.
    ui.expectName(std::nullopt, "../x");
    ui.expectBox("That file name is illegal.", AnsOK);
    std::string name = "x";
    GetDBaseExportName(s.catalog, s.program, name);
    EXPECT_EQ("", name);
}

// ---- failures ------------------------------------------------------------------

struct FailedCreateCase
{
    // name labels the test, fields are set from field 0 on in order, and error is the engine text
    // the box begins with.
    const char* name;
    std::vector<std::pair<std::string, int>> fields; // name, width
    std::string error;
};

class FailedCreate : public ExportTest, public ::testing::WithParamInterface<FailedCreateCase>
{
};

TEST_P(FailedCreate, ShowsOneMessageAndLeavesTheOldFile)
{
    int i = 0;
    for (const auto& [fieldName, width] : GetParam().fields)
        cat.setField(i++, fieldName, width);
    openCatalog();
    // An older file of the same name must come out of the failure unchanged.
    write("SALES.DBF", "old bytes");
    const std::string path = file("SALES.DBF");

    ScriptedUi ui;
    // The engine text runs straight into When Creating, with no separator between them.
    ui.expectBox(GetParam().error + "When Creating DBaseIII File: " + path, AnsOK);
    // The handle starts non-zero to show that a failed create sets it to 0.
    int16_t handle = 7;
    int16_t columns = 0;
    EXPECT_FALSE(CreateDBaseExportFile(layer, s.catalog, path, handle, columns));
    EXPECT_EQ(0, handle);
    // The run stops; a run that went on anyway would write nothing.
    EXPECT_FALSE(WriteDBaseRecord(layer, cat.entry({"x"}), handle, columns));
    EXPECT_FALSE(CloseDBaseFile(layer, handle));
    // Neither the write nor the close with handle 0 adds a box, so the create's box stays the only
    // one.
    ASSERT_EQ(1u, ui.shown.size());
    EXPECT_EQ(MsgIcon::Exclamation, ui.shown[0].icon);
    EXPECT_EQ("old bytes", read("SALES.DBF"));
    EXPECT_EQ(std::set<std::string>({"SALES.DBF"}), listing(dir.path()));
}

std::vector<FailedCreateCase> failedCreates()
{
    // 21 fields of width 200 give a record of 1 + 21 * 200 = 4201 bytes, past the 4096 limit,
    // while 20 of them, at 4001 bytes, would still fit. Their names differ within the first ten
    // characters, so only the length is at fault.
    std::vector<std::pair<std::string, int>> wide;
    for (int i = 0; i < 21; ++i)
        wide.emplace_back("Field " + std::string(1, static_cast<char>('A' + i)), 200);
    // 1st owner keeps its digit through MakeDBaseFieldName and is refused here; Description A and
    // Description B are both cut to DESCRIPTIO and so collide; an empty field list leaves no
    // column at all.
    return {
        {"NameStartsWithDigit", {{"Title", 5}, {"1st owner", 5}}, "Error 106\r\nInvalid field name"},
        {"NameStartsWithUnderscore", {{"_id", 5}}, "Error 106\r\nInvalid field name"},
        {"SameFirstTenCharacters", {{"Description A", 5}, {"Description B", 5}},
            "Error 109\r\nInvalid field name; already in use"},
        {"RecordTooLong", wide, "Error 112\r\nInvalid record length; Record size is greater than 4096 bytes"},
        {"NoFieldInUse", {}, "Error 107\r\nInvalid field(s) defined; none defined"},
    };
}

INSTANTIATE_TEST_SUITE_P(Columns, FailedCreate, ::testing::ValuesIn(failedCreates()),
    [](const ::testing::TestParamInfo<FailedCreateCase>& row) { return std::string(row.param.name); });

TEST_F(ExportTest, OldFileStaysUntilTheClose)
{
    useThreeFields();
    write("SALES.DBF", "old bytes");
    ScriptedUi ui;
    int16_t handle = 0;
    int16_t columns = 0;
    ASSERT_TRUE(CreateDBaseExportFile(layer, s.catalog, file("SALES.DBF"), handle, columns));
    // Three columns, because field 2, of width 0, is skipped.
    EXPECT_EQ(3, columns);
    ASSERT_TRUE(WriteDBaseRecord(layer, twoCoins()[0], handle, columns));
    // The new table is built beside the old file: while records are being written, the folder
    // holds two files and the old one keeps its bytes.
    EXPECT_EQ("old bytes", read("SALES.DBF"));
    EXPECT_EQ(2u, listing(dir.path()).size()); // the table beside it
    // Only the close puts the new table in place, with the record count 1 at offset 4, and it
    // leaves a single file.
    ASSERT_TRUE(CloseDBaseFile(layer, handle));
    EXPECT_EQ(le32(1), read("SALES.DBF").substr(4, 4));
    EXPECT_EQ(std::set<std::string>({"SALES.DBF"}), listing(dir.path()));
}

TEST_F(ExportTest, RecordCounterStartsAgainForEveryExport)
{
    useThreeFields();
    ScriptedUi ui;
    const std::vector<EntryRecord> coins = twoCoins();
    ASSERT_TRUE(exportAll(file("A.DBF"), {coins[0], coins[1], coins[0]}));
    // Each create resets the counter, so B's header says 1 and not 3 + 1.
    EXPECT_EQ(3, layer.DBaseRecNo);
    ASSERT_TRUE(exportAll(file("B.DBF"), {coins[1]}));
    EXPECT_EQ(1, layer.DBaseRecNo);
    EXPECT_EQ(le32(1), read("B.DBF").substr(4, 4));
}

// A folder the user may not write: the message says so and names the file
// (the file layer's number for it is the dBase engine's "locking error").
TEST_F(ExportTest, ReadOnlyDirectoryGivesOneMessageNamingTheCauseAndNoFile)
{
    useThreeFields();
    ::mkdir(file("ro").c_str(), 0755);
    ::chmod(dir.path().c_str(), 0755); // the child, not root, passes through
    const std::string path = file("ro") + "/SALES.DBF";
    // The child returns 1 if the create succeeded or left a handle, 2 for a wrong number of boxes
    // and 3 for a wrong text, so the parent's single EXPECT tells which check failed.
    const int seen = test::runInChild(
        [&] {
            ScriptedUi ui;
            ui.expectBox(std::nullopt, AnsOK);
            int16_t handle = 0;
            int16_t columns = 0;
            if (CreateDBaseExportFile(layer, s.catalog, path, handle, columns) || handle != 0)
                return 1;
            if (ui.shown.size() != 1)
                return 2;
            // Here the message is plain words naming only the leaf SALES.DBF, not the engine
            // number and full path that the other create failures show.
            return ui.shown[0].prompt
                    == "The dBase III file could not be created: you have no permission to change SALES.DBF. "
                       "Nothing was written."
                ? 0
                : 3;
        },
        0, file("ro"));
    EXPECT_EQ(0, seen);
    // No file, finished or half-made, is left in ro.
    EXPECT_TRUE(listing(file("ro")).empty());
}

TEST_F(ExportTest, MissingDirectoryGivesOneMessage)
{
    useThreeFields();
    const std::string path = file("gone") + "/SALES.DBF";
    ScriptedUi ui;
    // Error 76 and its text again run straight into When Creating.
    ui.expectBox("Error 76\r\nPath not foundWhen Creating DBaseIII File: " + path, AnsOK);
    int16_t handle = 0;
    int16_t columns = 0;
    EXPECT_FALSE(CreateDBaseExportFile(layer, s.catalog, path, handle, columns));
    // The close with the handle left by the failed create fails too, and nothing, not even the
    // missing folder, is created.
    EXPECT_FALSE(CloseDBaseFile(layer, handle));
    EXPECT_TRUE(listing(dir.path()).empty());
}

// Disk full half-way: a child process with a file-size limit runs the
// export and says by its exit code what it saw.
TEST_F(ExportTest, DiskFullStopsTheExportWithOneMessageAndKeepsTheOldFile)
{
    useThreeFields();
    write("SALES.DBF", "old bytes");
    const std::string path = file("SALES.DBF");
    const int seen = runInChild(
        [&] {
            ScriptedUi boxes;
            boxes.expectBox(std::nullopt, AnsOK);
            int16_t handle = 0;
            int16_t columns = 0;
            // Return codes 10 to 15 each name the first check that failed, as the message of the
            // EXPECT below spells out.
            if (!CreateDBaseExportFile(layer, s.catalog, path, handle, columns))
                return 10;
            const EntryRecord coin = twoCoins()[0];
            int written = 0;
            // Records are written a buffer at a time: enough of them to fill
            // several buffers.
            for (int i = 0; i < 20000; ++i) {
                if (!WriteDBaseRecord(layer, coin, handle, columns))
                    break;
                ++written;
            }
            // At 22 bytes a record, 20000 records come to 440000 bytes; if every write went
            // through, the limit was never reached and the failure cannot be seen.
            if (written == 20000)
                return 11;
            if (WriteDBaseRecord(layer, coin, handle, columns))
                return 12; // the export goes on after the failure
            // After a failed write the close must fail too, and the whole failure must show
            // exactly one box, with Disk full and When Writing.
            if (CloseDBaseFile(layer, handle))
                return 13;
            if (boxes.shown.size() != 1)
                return 14;
            if (boxes.shown[0].prompt != "Error 57\r\nDisk fullWhen Writing DBaseIII File: " + path)
                return 15;
            return 0;
        },
        8192);
    EXPECT_EQ(0, seen) << "10 no file, 11 never failed, 12 went on, 13 closed, 14 boxes, 15 wrong box";
    // The failed export leaves the old table as it was, with no working file beside it.
    EXPECT_EQ("old bytes", read("SALES.DBF"));
    EXPECT_EQ(std::set<std::string>({"SALES.DBF"}), listing(dir.path()));
}

} // namespace
} // namespace qiv::test
