// The import of a dBase III file as a new catalogue: files written by other
// programs and by hand, what each field type brings, code pages, and files
// that are damaged or cannot be used.

#include "DbfFixture.h"
#include "Peers.h"
#include "dbase/core/DBaseExchange.h"
#include "platform/Files.h"
#include "store/CatalogFiles.h"
#include "store/Records.h"
#include "store/SafeOpen.h"
#include "support/ChildProcess.h"
#include "support/ScriptedUi.h"
#include "support/TestState.h"
#include "support/WriteFailure.h"

#include <cerrno>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace qiv::test {
namespace {

// What load reads back from the target directory: the field definitions, the header and the
// entries in record order.
struct Catalog
{
    FieldDefs fields;
    CatalogHeader header;
    std::vector<EntryRecord> entries;
};

class ImportTest : public DbfTest
{
protected:
    // Catalogues are made in the cats subfolder, apart from the source tables written in the
    // fixture directory, so a listing of the target shows only what the import made.
    ImportTest() { ::mkdir(target().c_str(), 0777); }

    std::string target() const { return dir.file("cats"); }

    DBaseLayerState layer; // the engine error text the import's boxes show
    TestState ts; // the session whose report name and case flag the new settings take

    // The catalogue NAME in the target directory as the store reads it.
    Catalog load(const std::string& name = "NEWCAT")
    {
        // Reads the format with ReadCatalogFormat, then opens the .DAT file and reads entries 1 to
        // EntryCount; 0 from SafeOpen is a failed open. A failure only marks the test failed, so
        // the caller gets whatever was read.
        Catalog c;
        EXPECT_TRUE(ReadCatalogFormat(target(), name, c.fields, c.header));
        const int fileNo = SafeOpen(catalogPath(target(), name, ".DAT"), FileBinary);
        EXPECT_NE(0, fileNo);
        for (int32_t r = 1; r <= c.header.EntryCount; ++r) {
            EntryRecord e;
            EXPECT_TRUE(ReadEntry(e, c.header, r, fileNo));
            c.entries.push_back(e);
        }
        files::close(fileNo);
        return c;
    }

    bool catalogExists(const std::string& name = "NEWCAT") const
    {
        // Either file counts, so a catalogue left half-made also shows as existing.
        return FileExists(catalogPath(target(), name, ".SET")) || FileExists(catalogPath(target(), name, ".DAT"));
    }

    // Imports path as NEWCAT, expecting the record-count box for count.
    bool importCounting(const std::string& path, int count)
    {
        ScriptedUi ui;
        // The first box must be the record count, shown without an icon, and the busy state must
        // be set once; at(0) fails the test by throwing when no box was shown.
        ui.expectBox("DBASE contains " + std::to_string(count) + " Records", AnsOK);
        const bool made = ImportDBase(layer, ts.catalog, path, "NEWCAT", target());
        EXPECT_EQ(MsgIcon::None, ui.shown.at(0).icon);
        EXPECT_EQ(1, ui.busySets);
        return made;
    }
};

// Catalogue field names are compared padded to 14 characters.
std::string name14(const std::string& s)
{
    return padded(s, 14);
}

TEST_F(ImportTest, FileWrittenByShapelibBecomesACatalogue)
{
    if (!haveProgram(kDbfCreate) || !haveProgram(kDbfAdd))
        GTEST_SKIP() << kDbfCreate << " or " << kDbfAdd << " is missing (Debian package shapelib)";
    // Shapelib's own tools write the table: NAME is 12 wide, PRICE is numeric, 8 wide with 2
    // decimals, NOTE is 70 wide, and three records follow.
    const std::string path = file("stock.dbf");
    ASSERT_EQ(
        0, runProgram({kDbfCreate, path, "-s", "NAME", "12", "-n", "PRICE", "8", "2", "-s", "NOTE", "70"}).status);
    ASSERT_EQ(0, runProgram({kDbfAdd, path, "Thaler", "12.5", "worn"}).status);
    ASSERT_EQ(0, runProgram({kDbfAdd, path, std::string("Ecu d'or \xE9"), "3", "mint"}).status);
    ASSERT_EQ(0, runProgram({kDbfAdd, path, "Florin", "1000", ""}).status);

    ASSERT_TRUE(importCounting(path, 3));
    const Catalog c = load();
    EXPECT_EQ(name14("NAME"), c.fields[0].Name);
    EXPECT_EQ(name14("PRICE"), c.fields[1].Name);
    EXPECT_EQ(name14("NOTE"), c.fields[2].Name);
    // Catalogue fields beyond those in the file are named LINE with their number counted from 1,
    // and have width 0.
    EXPECT_EQ(name14("LINE 4"), c.fields[3].Name);
    EXPECT_EQ(name14("LINE 21"), c.fields[20].Name);
    // Every field comes in plain, whatever its type in the file.
    for (const FieldDef& f : c.fields)
        EXPECT_EQ(AttrPlain, f.Attr);
    EXPECT_EQ(12, c.header.FieldLen[0]);
    EXPECT_EQ(8, c.header.FieldLen[1]);
    EXPECT_EQ(70, c.header.FieldLen[2]); // wider than the set-up dialog allows
    EXPECT_EQ(0, c.header.FieldLen[3]);
    // The record length is 17 plus the three widths, 107, and the unused fields add nothing.
    EXPECT_EQ(17 + 12 + 8 + 70, c.header.RecLen);
    ASSERT_EQ(3, c.header.EntryCount);
    EXPECT_EQ(StatusActive, c.entries[0].Status);
    EXPECT_EQ(padded("Thaler", 12), c.entries[0].Text[0]);
    EXPECT_EQ("   12.50", c.entries[0].Text[1]); // numbers keep their leading blanks
    EXPECT_EQ(padded("worn", 70), c.entries[0].Text[2]);
    EXPECT_EQ(padded("Ecu d'or \xE9", 12), c.entries[1].Text[0]); // shapelib marks its texts ANSI
    EXPECT_EQ(" 1000.00", c.entries[2].Text[1]);
    EXPECT_EQ(0, c.entries[2].NextRec);
    EXPECT_EQ(0, c.entries[2].MemoRec);
}

TEST_F(ImportTest, OnlyTheFirstTwentyOfTwentyFiveFieldsAreTaken)
{
    // 25 fields three wide: the catalogue keeps fields 1 to 20, so its record length is 17 + 20 *
    // 3 = 77 and its field 21 stays unused.
    std::vector<FieldSpec> fields;
    std::vector<std::string> texts;
    for (int i = 1; i <= 25; ++i) {
        fields.push_back({"F" + std::to_string(i), 'C', 3});
        texts.push_back("v" + std::to_string(i));
    }
    write("WIDE.DBF", dbfBytes({fields, {dbfRecord(fields, texts)}}));
    ASSERT_TRUE(importCounting(file("WIDE.DBF"), 1));
    const Catalog c = load();
    EXPECT_EQ(name14("F20"), c.fields[19].Name);
    EXPECT_EQ(name14("LINE 21"), c.fields[20].Name);
    EXPECT_EQ(0, c.header.FieldLen[20]);
    EXPECT_EQ("v20", c.entries[0].Text[19]);
    EXPECT_EQ(17 + 60, c.header.RecLen);
}

TEST_F(ImportTest, RecordsMarkedDeletedBecomeActiveEntries)
{
    const std::vector<FieldSpec> fields = {{"NAME", 'C', 4}};
    // Both records carry the deletion mark *, yet the count box says 2 and both become active
    // entries.
    write("DEL.DBF", dbfBytes({fields, {dbfRecord(fields, {"a"}, '*'), dbfRecord(fields, {"b"}, '*')}}));
    ASSERT_TRUE(importCounting(file("DEL.DBF"), 2));
    const Catalog c = load();
    ASSERT_EQ(2u, c.entries.size());
    EXPECT_EQ(StatusActive, c.entries[0].Status);
    EXPECT_EQ(StatusActive, c.entries[1].Status);
    EXPECT_EQ("b   ", c.entries[1].Text[0]);
    EXPECT_EQ(54, c.header.RecLen);
}

TEST_F(ImportTest, FileWithoutRecordsGivesFieldsAndNoEntries)
{
    // A table with fields but no records still makes a catalogue, with its fields and widths and
    // an entry count of 0.
    write("NONE.DBF", dbfBytes({{{"NAME", 'C', 4}, {"WHEN", 'D', 8}}, {}}));
    ASSERT_TRUE(importCounting(file("NONE.DBF"), 0));
    const Catalog c = load();
    EXPECT_EQ(0, c.header.EntryCount);
    EXPECT_EQ(name14("WHEN"), c.fields[1].Name);
    EXPECT_EQ(8, c.header.FieldLen[1]);
}

TEST_F(ImportTest, FieldTypesBringTheirStoredTextsAndDatesConverted)
{
    const std::vector<FieldSpec> fields
        = {{"WHEN", 'D', 8}, {"OK", 'L', 1}, {"QTY", 'N', 5}, {"NOTES", 'M', 10}, {"EMPTY", 'D', 8}};
    // Each record string starts with the blank deletion flag, then the five fields at widths 8, 1,
    // 5, 10 and 8, 33 bytes in all.
    write("TYPES.DBF", dbfBytes({fields, {" 20231231T   42         7        ", " 19000101F    1          00000000"}}));
    ASSERT_TRUE(importCounting(file("TYPES.DBF"), 2));
    const Catalog c = load();
    // A stored date of eight digits, year first, comes back as month/day/year with a two-digit
    // year; logical, numeric and memo fields keep their characters as stored, blanks included.
    EXPECT_EQ("12/31/23", c.entries[0].Text[0]);
    EXPECT_EQ("T", c.entries[0].Text[1]);
    EXPECT_EQ("   42", c.entries[0].Text[2]);
    EXPECT_EQ("         7", c.entries[0].Text[3]); // the memo's block number, not its text
    EXPECT_EQ("        ", c.entries[0].Text[4]);
    EXPECT_EQ("01/01/00", c.entries[1].Text[0]);
    EXPECT_EQ("        ", c.entries[1].Text[4]); // zeros stand for no date
}

// The date as stored stays in the entry, so nothing the file held is lost:
// it can be put right in the catalogue, where a blank could not be.
TEST_F(ImportTest, ImpossibleDateIsReportedAndKeptAsStoredWithTheFieldsAfterIt)
{
    const std::vector<FieldSpec> fields = {{"NAME", 'C', 4}, {"WHEN", 'D', 8}, {"NOTE", 'C', 3}};
    // The first record's date names a day its month does not have; the second record's date is
    // valid.
    write("BAD.DBF", dbfBytes({fields, {" Vase20240230abc", " Bowl20230101xyz"}}));
    const std::string path = file("BAD.DBF");
    ScriptedUi ui;
    ui.expectBox("DBASE contains 2 Records", AnsOK);
    // Unlike the create messages, this box has a blank before When, and it is shown with an
    // exclamation icon while the import goes on.
    ui.expectBox("Error 146\r\nInvalid date string When Reading DBaseIII File: " + path, AnsOK);
    ASSERT_TRUE(ImportDBase(layer, ts.catalog, path, "NEWCAT", target()));
    EXPECT_EQ(MsgIcon::Exclamation, ui.shown[1].icon);
    const Catalog c = load();
    ASSERT_EQ(2u, c.entries.size());
    EXPECT_EQ("Vase", c.entries[0].Text[0]);
    // The bad date is kept as its eight stored digits, and NOTE after it still gets its own three
    // characters.
    EXPECT_EQ("20240230", c.entries[0].Text[1]);
    EXPECT_EQ("abc", c.entries[0].Text[2]);
    // The next record's date converts as usual, so one bad date does not stop the run.
    EXPECT_EQ("01/01/23", c.entries[1].Text[1]);
    EXPECT_EQ(StatusActive, c.entries[0].Status);
    EXPECT_EQ("xyz", c.entries[1].Text[2]);
}

// A language driver byte, the bytes stored under it and the bytes expected in the catalogue.
struct CodePageCase
{
    const char* name;
    unsigned char driver;
    std::string stored;
    std::string imported;
    bool oneLost = false; // a character 1252 lacks, told at the end
};

class ImportCodePage : public ImportTest, public ::testing::WithParamInterface<CodePageCase>
{
};

TEST_P(ImportCodePage, ConvertsDosPagesOnly)
{
    const std::vector<FieldSpec> fields = {{"NAME", 'C', 4}};
    DbfSpec s {fields, {dbfRecord(fields, {GetParam().stored})}};
    // Only the header's driver byte differs between the rows; no .cpg file is written here.
    s.languageDriver = GetParam().driver;
    write("CP.DBF", dbfBytes(s));
    ScriptedUi ui;
    ui.expectBox("DBASE contains 1 Records", AnsOK);
    if (GetParam().oneLost)
        ui.expectBox("1 character could not be stored in the catalogue and became \"?\".", AnsOK);
    ASSERT_TRUE(ImportDBase(layer, ts.catalog, file("CP.DBF"), "NEWCAT", target()));
    // The catalogue text is the converted field padded to its width of 4.
    EXPECT_EQ(padded(GetParam().imported, 4), load().entries[0].Text[0]);
}

// Drivers 0x01, 0x0F and 0x02 are DOS pages and are converted into Windows-1252, while 0x03, 0x57
// and an unmarked 0x00 keep the bytes unchanged, so 0x82 comes through as 0x82. A DOS character
// that 1252 lacks, here the 850 box-drawing byte, becomes ? and adds the closing count box.
INSTANTIATE_TEST_SUITE_P(Drivers, ImportCodePage,
    ::testing::Values(CodePageCase {"Dos437", 0x01, "\x82t\x82", "\xE9t\xE9"},
        CodePageCase {"German437", 0x0F, "\x81", "\xFC"}, CodePageCase {"Dos850", 0x02, "\x9D\xD0", "\xD8\xF0"},
        CodePageCase {"Dos850BoxDrawing", 0x02, "\xC9", "?", true},
        CodePageCase {"WindowsAnsi", 0x03, "\xE9\x82", "\xE9\x82"},
        CodePageCase {"AnsiOfShapelib", 0x57, "\x82", "\x82"}, CodePageCase {"Unmarked", 0x00, "\x82", "\x82"}),
    [](const ::testing::TestParamInfo<CodePageCase>& row) { return std::string(row.param.name); });

// ---- a .cpg file beside the table -------------------------------------------

TEST_F(ImportTest, Utf8TableWithCpgImportsInWindowsCodePage)
{
    // GDAL writes UTF-8 texts, marks them in roads.cpg and may leave a DOS
    // driver byte in the header: the .cpg decides.
    const std::vector<FieldSpec> fields = {{"NAME", 'C', 10}, {"GR\xC3\x96SSE", 'C', 6}};
    // The second field name is UTF-8 too, and it arrives in 1252 as GR, the byte 0xD6, then SSE.
    DbfSpec s {fields,
        {dbfRecord(fields, {"Caf\xC3\xA9", "5 \xE2\x82\xAC"}),
            dbfRecord(fields,
                {"M\xC3\xBCller",
                    "\xC4\x8C"
                    "apek"})}};
    // A DOS driver byte that would otherwise have the bytes read as page 437; the .cpg overrides
    // it.
    s.languageDriver = 0x01;
    write("roads.dbf", dbfBytes(s));
    // The trailing line break of the .cpg text is ignored.
    write("roads.cpg", "UTF-8\r\n");
    const std::string path = file("roads.dbf");
    ScriptedUi ui;
    ui.expectBox("DBASE contains 2 Records", AnsOK);
    ui.expectBox("1 character could not be stored in the catalogue and became \"?\".", AnsOK);
    ASSERT_TRUE(ImportDBase(layer, ts.catalog, path, "NEWCAT", target()));
    EXPECT_EQ(MsgIcon::Exclamation, ui.shown.at(1).icon);
    const Catalog c = load();
    EXPECT_EQ(name14("GR\xD6SSE"), c.fields[1].Name);
    ASSERT_EQ(2u, c.entries.size());
    EXPECT_EQ(padded("Caf\xE9", 10), c.entries[0].Text[0]);
    // The three-byte UTF-8 euro sign becomes the single 1252 byte 0x80, so it fits the 6-wide
    // field; the Č has no 1252 byte and becomes ?, the one character the box counts.
    EXPECT_EQ(padded("5 \x80", 6), c.entries[0].Text[1]);
    EXPECT_EQ(padded("M\xFCller", 10), c.entries[1].Text[0]);
    EXPECT_EQ(padded("?apek", 6), c.entries[1].Text[1]);
}

TEST_F(ImportTest, Utf8WrittenByShapelibAndCutMidLetterLosesOnlyThatLetter)
{
    if (!haveProgram(kDbfCreate) || !haveProgram(kDbfAdd))
        GTEST_SKIP() << kDbfCreate << " or " << kDbfAdd << " is missing (Debian package shapelib)";
    const std::string path = file("peer.dbf");
    // A 5-wide NAME field, so the 6-byte text added next must be cut.
    ASSERT_EQ(0, runProgram({kDbfCreate, path, "-s", "NAME", "5"}).status);
    // shapelib cuts a text to the field's bytes: the third é loses its second byte.
    runProgram({kDbfAdd, path, "\xC3\xA9\xC3\xA9\xC3\xA9"});
    ASSERT_EQ(0, runProgram({kDbfAdd, path, "M\xC3\xBCll"}).status);
    write("peer.cpg", "UTF-8");
    ScriptedUi ui;
    ui.expectBox("DBASE contains 2 Records", AnsOK);
    ui.expectBox("1 character could not be stored in the catalogue and became \"?\".", AnsOK);
    ASSERT_TRUE(ImportDBase(layer, ts.catalog, path, "NEWCAT", target()));
    const Catalog c = load();
    ASSERT_EQ(2u, c.entries.size());
    // The four whole bytes give two letters, the half letter becomes ? and is the one lost
    // character counted, and the field is padded back to 5; Müll, five UTF-8 bytes, becomes four
    // letters and one blank.
    EXPECT_EQ("\xE9\xE9?  ", c.entries[0].Text[0]);
    EXPECT_EQ("M\xFCll ", c.entries[1].Text[0]);
}

// One .cpg situation: where the file lies, what it says, and the expected catalogue text and
// closing box.
struct CpgCase
{
    const char* name;
    const char* cpgLeaf; // nullptr: none; a leaf ending in "/": a folder
    std::string cpgText;
    std::string stored; // under the DOS driver 0x01 (437)
    std::string imported;
    std::string note; // the closing box, empty for none
};

class ImportCpg : public ImportTest, public ::testing::WithParamInterface<CpgCase>
{
};

TEST_P(ImportCpg, DecidesTheCodePageOverTheDriverByte)
{
    const CpgCase& row = GetParam();
    const std::vector<FieldSpec> fields = {{"NAME", 'C', 4}};
    DbfSpec s {fields, {dbfRecord(fields, {row.stored})}};
    s.languageDriver = 0x01;
    write("Table.DBF", dbfBytes(s));
    // A null leaf means no .cpg; a leaf ending in / becomes a folder of that name, which cannot be
    // read as a file.
    const std::string leaf = row.cpgLeaf ? row.cpgLeaf : "";
    if (!leaf.empty() && leaf.back() == '/')
        ::mkdir(file(leaf).c_str(), 0777);
    else if (!leaf.empty())
        write(leaf, row.cpgText);
    ScriptedUi ui;
    ui.expectBox("DBASE contains 1 Records", AnsOK);
    if (!row.note.empty())
        ui.expectBox(row.note, AnsOK);
    ASSERT_TRUE(ImportDBase(layer, ts.catalog, file("Table.DBF"), "NEWCAT", target()));
    EXPECT_EQ(padded(row.imported, 4), load().entries[0].Text[0]);
}

// The .cpg is found by the table's leaf name whatever the case of name or extension, and one for
// another table (Tables.cpg) is not used. ANSI 1252, UTF8, 1250 and 850 are names it knows; an
// unknown name is reported without its line break and leaves the driver byte to decide. A blank
// text or a folder counts as no .cpg. Under 1250 both bytes are letters that 1252 lacks, so the
// box counts two, in the plural.
INSTANTIATE_TEST_SUITE_P(Files, ImportCpg,
    ::testing::Values(CpgCase {"NoCpgLeavesTheDriver", nullptr, "", "\x82", "\xE9", ""},
        CpgCase {"Ansi1252KeepsTheBytes", "Table.cpg", "ANSI 1252", "\x82\xE9", "\x82\xE9", ""},
        CpgCase {"CapitalExtension", "Table.CPG", "UTF8", "\xC3\xA9", "\xE9", ""},
        CpgCase {"NameInOtherCase", "TABLE.cpg", "1250", "\xC8\xE8", "??",
            "2 characters could not be stored in the catalogue and became \"?\"."},
        CpgCase {"Oem850", "Table.cpg", "850", "\x9D", "\xD8", ""},
        CpgCase {"UnknownNameIsToldAndTheDriverDecides", "Table.cpg", "KOI9-Z\n", "\x82", "\xE9",
            "The code page \"KOI9-Z\" named in Table.cpg is not known; the texts were read in the code page the "
            "table itself names."},
        CpgCase {"EmptyCpgCountsAsAbsent", "Table.cpg", " \r\n", "\x82", "\xE9", ""},
        CpgCase {"UnreadableCpgCountsAsAbsent", "Table.cpg/", "", "\x82", "\xE9", ""},
        CpgCase {"OtherTablesCpgIsIgnored", "Tables.cpg", "UTF-8", "\x82", "\xE9", ""}),
    [](const ::testing::TestParamInfo<CpgCase>& row) { return std::string(row.param.name); });

// ---- many faults in one file: the first shown, the rest counted ------------

TEST_F(ImportTest, FiftyBadDatesGiveOneBoxAndOneCountAtTheEnd)
{
    const std::vector<FieldSpec> fields = {{"NAME", 'C', 4}, {"WHEN", 'D', 8}, {"NOTE", 'C', 3}};
    DbfSpec s {fields, {}};
    // 60 records in which every sixth (i = 5, 11 and so on up to 59) has a valid date, giving 10
    // good and 50 bad.
    for (int i = 0; i < 60; ++i) {
        // Fifty bad dates, with a good one after every fifth.
        const std::string date = i % 6 == 5 ? "20240101" : "20230230";
        s.records.push_back(dbfRecord(fields, {"N" + std::to_string(i), date, "n" + std::to_string(i % 10)}));
    }
    write("DATES.DBF", dbfBytes(s));
    const std::string path = file("DATES.DBF");
    ScriptedUi ui;
    ui.expectBox("DBASE contains 60 Records", AnsOK);
    ui.expectBox("Error 146\r\nInvalid date string When Reading DBaseIII File: " + path, AnsOK);
    // The first bad date gets the error box and the other 49 are counted in a single box after all
    // records are read, three boxes in all.
    ui.expectBox("49 more entries had dates that could not be read; those dates were kept as stored.", AnsOK);
    ASSERT_TRUE(ImportDBase(layer, ts.catalog, path, "NEWCAT", target()));
    EXPECT_EQ(3u, ui.shown.size());
    const Catalog c = load();
    ASSERT_EQ(60u, c.entries.size());
    // Record 58 is bad, as 58 % 6 is 4, so its date keeps the stored digits; its NOTE, from 58 %
    // 10 = 8, is n8 padded to 3.
    EXPECT_EQ("20230230", c.entries[58].Text[1]) << "the characters as stored";
    EXPECT_EQ("n8 ", c.entries[58].Text[2]);
    EXPECT_EQ("01/01/24", c.entries[5].Text[1]);
}

TEST_F(ImportTest, OneMoreBadDateIsToldInTheSingular)
{
    const std::vector<FieldSpec> fields = {{"WHEN", 'D', 8}, {"THEN", 'D', 8}};
    // The first record holds two bad dates and the second holds one, a month 13, plus a blank date
    // that is no fault. The count says 1 more entry, not 2 more dates, so faults are counted per
    // entry.
    write("TWO.DBF", dbfBytes({fields, {" 2023023020230231", " 20231301        "}}));
    const std::string path = file("TWO.DBF");
    ScriptedUi ui;
    ui.expectBox("DBASE contains 2 Records", AnsOK);
    ui.expectBox("Error 146\r\nInvalid date string When Reading DBaseIII File: " + path, AnsOK);
    ui.expectBox("1 more entry had a date that could not be read; that date was kept as stored.", AnsOK);
    ASSERT_TRUE(ImportDBase(layer, ts.catalog, path, "NEWCAT", target()));
}

// A user interface that cuts the table short behind the import's back when
// the record count is shown, after the import has checked the file's size.
class CuttingUi : public ScriptedUi
{
public:
    CuttingUi(std::string path, off_t size)
        : m_path(std::move(path))
        , m_size(size)
    {
    }
    int msgBox(const std::string& prompt, MsgButtons buttons, MsgIcon icon, const std::string& title) override
    {
        // Only the first box, the record count, cuts the file; later boxes are just recorded.
        if (shown.empty()) {
            EXPECT_EQ(0, ::truncate(m_path.c_str(), m_size));
        }
        return ScriptedUi::msgBox(prompt, buttons, icon, title);
    }

private:
    std::string m_path;
    off_t m_size;
};

TEST_F(ImportTest, RecordsThatCannotBeReadGiveOneBoxAndOneCountAtTheEnd)
{
    std::vector<FieldSpec> fields;
    for (int i = 0; i < 4; ++i)
        fields.push_back({"F" + std::to_string(i), 'C', 250});
    DbfSpec s {fields, {}};
    for (int i = 0; i < 40; ++i)
        s.records.push_back(dbfRecord(fields, {"record " + std::to_string(i + 1)}));
    write("CUT.DBF", dbfBytes(s));
    const std::string path = file("CUT.DBF");
    // 33 + 32 * 4 = 161 bytes is the 32-byte header, four descriptors and the 0x0D, so the cut
    // leaves no record bytes at all; each record is 1 + 4 * 250 = 1001 bytes.
    CuttingUi ui(path, 33 + 32 * 4);
    ui.expectBox("DBASE contains 40 Records", AnsOK);
    // The next two boxes are the first read error and the closing count, and their texts are
    // checked below.
    ui.expectBox(std::nullopt, AnsOK);
    ui.expectBox(std::nullopt, AnsOK);
    ASSERT_TRUE(ImportDBase(layer, ts.catalog, path, "NEWCAT", target()));
    ASSERT_EQ(3u, ui.shown.size());
    EXPECT_EQ(0u, ui.shown[1].prompt.find("Error 62")) << ui.shown[1].prompt;
    EXPECT_NE(std::string::npos, ui.shown[1].prompt.find(" When Reading DBaseIII File: " + path));
    // What the window still held reads; every entry after it is blank, and
    // the count tells them all but the first.
    const Catalog c = load();
    ASSERT_EQ(40u, c.entries.size());
    int blank = 0;
    for (const EntryRecord& e : c.entries)
        blank += e.Text[0] == std::string(250, ' ') ? 1 : 0;
    // There must be more than one blank entry, so the count box has something to count, and the
    // last entry must be blank since its bytes are gone.
    ASSERT_GT(blank, 1);
    EXPECT_EQ(std::string(250, ' '), c.entries[39].Text[0]);
    // The count leaves out the entry behind the error box, so it is blank minus one.
    EXPECT_EQ(
        std::to_string(blank - 1) + " more records could not be read; their entries hold only what could be read.",
        ui.shown[2].prompt);
}

// ---- files that make no catalogue -------------------------------------------

struct RefusedCase
{
    // bytes is the whole source file.
    const char* name;
    std::string bytes;
    std::string message; // before the path
};

class RefusedFile : public ImportTest, public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(RefusedFile, GivesOneMessageAndNoCatalogue)
{
    write("IN.DBF", GetParam().bytes);
    const std::string path = file("IN.DBF");
    ScriptedUi ui;
    // One box is expected whatever its text; only its start and the path in it are checked.
    ui.expectBox(std::nullopt, AnsOK);
    EXPECT_FALSE(ImportDBase(layer, ts.catalog, path, "NEWCAT", target()));
    ASSERT_EQ(1u, ui.shown.size());
    EXPECT_EQ(0u, ui.shown[0].prompt.find(GetParam().message)) << ui.shown[0].prompt;
    EXPECT_NE(std::string::npos, ui.shown[0].prompt.find(path));
    // No part of the catalogue exists, the busy state is off again and the source is byte for byte
    // as written.
    EXPECT_FALSE(catalogExists());
    EXPECT_FALSE(ui.busy);
    EXPECT_EQ(GetParam().bytes, read("IN.DBF"));
}

std::vector<RefusedCase> refusedFiles()
{
    const std::vector<FieldSpec> f = {{"NAME", 'C', 4}};
    // The header claims 3 records while only 2 follow.
    DbfSpec overCount {f, {dbfRecord(f, {"a"}), dbfRecord(f, {"b"})}};
    overCount.recordCount = 3;
    DbfSpec negative {f, {}};
    negative.recordCount = -1;
    negative.records = {};
    std::string negativeBytes = dbfBytes(negative);
    // Bytes 4 to 7 hold the record count, and -5 is written over them.
    negativeBytes.replace(4, 4, le32(-5));
    // Twenty fields 250 wide make a record of 1 + 20 * 250 = 5001 bytes, more than the import can
    // read.
    std::vector<FieldSpec> wide(20, FieldSpec {"F", 'C', 250});
    for (size_t i = 0; i < wide.size(); ++i)
        wide[i].name = "F" + std::to_string(i);
    // A table whose version byte is 0x30 is refused with the same text as a file that is no table
    // at all.
    return {
        {"NotADbf", "just some text, no table at all", "Error 115\r\nInvalid file type; file is not a DBF"},
        {"WrongVersion", dbfBytes(DbfSpec {{{"A", 'C', 1}}, {}, 0x30}),
            "Error 115\r\nInvalid file type; file is not a DBF"},
        {"MoreRecordsThanTheFileHolds", dbfBytes(overCount), "DBASE III File: "},
        {"NegativeCount", negativeBytes, "DBASE III File: "},
        {"RecordsTooLongToRead", dbfBytes({wide, {}}), "Error 118\r\nInternal error; pool invalid"},
    };
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedFile, ::testing::ValuesIn(refusedFiles()),
    [](const ::testing::TestParamInfo<RefusedCase>& row) { return std::string(row.param.name); });

TEST_F(ImportTest, MissingFileGivesOneMessageAndNoCatalogue)
{
    const std::string path = file("NOFILE.DBF");
    ScriptedUi ui;
    // The engine text runs straight into When Opening.
    ui.expectBox("Error 53\r\nFile not foundWhen Opening DBaseIII File: " + path, AnsOK);
    EXPECT_FALSE(ImportDBase(layer, ts.catalog, path, "NEWCAT", target()));
    EXPECT_FALSE(catalogExists());
}

TEST_F(ImportTest, SourceIsOpenedForReadingOnly)
{
    const std::vector<FieldSpec> fields = {{"NAME", 'C', 4}};
    // Made read-only, the source would refuse any open for writing.
    write("RO.DBF", dbfBytes({fields, {dbfRecord(fields, {"a"})}}));
    ::chmod(file("RO.DBF").c_str(), 0444);
    const std::string before = read("RO.DBF");
    struct stat st;
    ASSERT_EQ(0, ::stat(file("RO.DBF").c_str(), &st));
    std::vector<files::Mode> modes;
    // The hook records the mode of each open of RO.DBF and returns 0 for every path.
    files::setOpenFailureHook([&](const std::string& p, files::Mode m) {
        if (p.find("RO.DBF") != std::string::npos)
            modes.push_back(m);
        return 0;
    });
    ASSERT_TRUE(importCounting(file("RO.DBF"), 1));
    // Exactly one open of the source, and it is for input.
    EXPECT_EQ(std::vector<files::Mode> {files::Input}, modes);
    EXPECT_EQ(before, read("RO.DBF"));
}

TEST_F(ImportTest, ExistingCatalogueIsNeverOverwritten)
{
    // A .SET file alone is enough to block the import.
    TempProgramDir::writeFile(catalogPath(target(), "NEWCAT", ".SET"), "set");
    const std::vector<FieldSpec> fields = {{"NAME", 'C', 4}};
    write("A.DBF", dbfBytes({fields, {dbfRecord(fields, {"a"})}}));
    ScriptedUi ui;
    ui.expectBox("Catalogue NEWCAT already exists in " + target() + ".", AnsOK);
    EXPECT_FALSE(ImportDBase(layer, ts.catalog, file("A.DBF"), "NEWCAT", target()));
    EXPECT_EQ("set", TempProgramDir::readFile(catalogPath(target(), "NEWCAT", ".SET")));
    // No .DAT is written beside it either.
    EXPECT_FALSE(FileExists(catalogPath(target(), "NEWCAT", ".DAT")));
}

TEST_F(ImportTest, MissingTargetDirectoryGivesOneMessage)
{
    const std::vector<FieldSpec> fields = {{"NAME", 'C', 4}};
    write("A.DBF", dbfBytes({fields, {dbfRecord(fields, {"a"})}}));
    const std::string gone = dir.file("gone");
    ScriptedUi ui;
    // The file layer's cause, Path not found, appears in brackets inside the import's own
    // sentence.
    ui.expectBox(
        "Could not write the new catalogue NEWCAT in " + gone + " (Path not found); nothing was imported.", AnsOK);
    EXPECT_FALSE(ImportDBase(layer, ts.catalog, file("A.DBF"), "NEWCAT", gone));
    EXPECT_FALSE(ui.busy);
    EXPECT_EQ(1u, ui.shown.size());
}

TEST_F(ImportTest, ReadOnlyTargetDirectoryGivesOneMessage)
{
    // Root can write to a 0555 directory, so the test is skipped there.
    if (::geteuid() == 0)
        GTEST_SKIP() << "a read-only directory does not stop root";
    const std::vector<FieldSpec> fields = {{"NAME", 'C', 4}};
    write("A.DBF", dbfBytes({fields, {dbfRecord(fields, {"a"})}}));
    ::chmod(target().c_str(), 0555);
    ScriptedUi ui;
    ui.expectBox("Could not write the new catalogue NEWCAT in " + target() + " (you have no permission to change "
            + FileTitle(target()) + "); nothing was imported.",
        AnsOK);
    EXPECT_FALSE(ImportDBase(layer, ts.catalog, file("A.DBF"), "NEWCAT", target()));
    ::chmod(target().c_str(), 0755);
    EXPECT_FALSE(catalogExists());
}

// The disk fills while the entries are written: a child process with a
// file-size limit runs the import and says by its exit code what it saw.
TEST_F(ImportTest, DiskFullWhileWritingEntriesRemovesTheCatalogue)
{
    // 400 records of 60 characters, so the catalogue's data file grows past the child's size limit
    // partway through.
    const std::vector<FieldSpec> fields = {{"NAME", 'C', 60}};
    DbfSpec s {fields, {}};
    for (int i = 0; i < 400; ++i)
        s.records.push_back(dbfRecord(fields, {"entry " + std::to_string(i)}));
    write("BIG.DBF", dbfBytes(s));
    const std::string path = file("BIG.DBF");
    const std::string cats = target();
    const int seen = runInChild(
        [&] {
            ScriptedUi boxes;
            boxes.expectBox(std::nullopt, AnsOK);
            boxes.expectBox(std::nullopt, AnsOK);
            // 10 means the import succeeded, 11 means not exactly the count box and one more, 12
            // means a wrong second box.
            if (ImportDBase(layer, ts.catalog, path, "NEWCAT", cats))
                return 10;
            if (boxes.shown.size() != 2 || boxes.shown[0].prompt != "DBASE contains 400 Records")
                return 11;
            // NEW$$$.DAT is named rather than NEWCAT, because entries go into a working file
            // first; the failed import leaves neither that file nor a NEWCAT catalogue behind.
            if (boxes.shown[1].prompt
                != "Could not write the new catalogue NEWCAT in " + cats
                    + " (NEW$$$.DAT has grown to the largest size allowed); nothing was imported.")
                return 12;
            return 0;
        },
        16384);
    EXPECT_EQ(0, seen) << "10 imported, 11 and 12 wrong boxes";
    EXPECT_FALSE(catalogExists());
}

// A write that fails anywhere in the import (the set-up, the entries, the
// count, putting the files under their name) gives the count box and one
// write-error box, answers false and leaves the target folder empty: no
// catalogue of the new name and nothing of the one being built.
TEST_F(ImportTest, FailedWriteAtAnyStepLeavesNothingBehind)
{
    const std::vector<FieldSpec> fields = {{"NAME", 'C', 8}, {"YEAR", 'N', 4}};
    write("A.DBF", dbfBytes({fields, {dbfRecord(fields, {"one", "1990"}), dbfRecord(fields, {"two", "2001"})}}));
    const std::string path = file("A.DBF");
    const std::string before = read("A.DBF");
    const std::string said = "Could not write the new catalogue NEWCAT in " + target();
    const std::string end = "; nothing was imported.";
    // Every name left in the target folder, whether it belongs to the catalogue or to a working
    // file.
    const auto leftInTarget = [this] {
        std::vector<std::string> left;
        for (const auto& e : std::filesystem::directory_iterator(target()))
            left.push_back(e.path().filename().string());
        return left;
    };
    // The number of writes a whole import makes, taken from a run that succeeds.
    int writes = 0;
    {
        // The writes of an import that goes through, and its catalogue
        // removed again.
        ScriptedUi ui;
        ui.expectBox("DBASE contains 2 Records", AnsOK);
        CountWrites count;
        ASSERT_TRUE(ImportDBase(layer, ts.catalog, path, "NEWCAT", target()));
        writes = count.writes();
        EXPECT_EQ(2, load().header.EntryCount);
        // The target is emptied again, so each failing run below starts as this one did and meets
        // no existing catalogue.
        for (const std::string& name : leftInTarget())
            std::filesystem::remove(target() + "/" + name);
    }
    ASSERT_GT(writes, 0);
    // In its own run, each write from the first to the last fails once with ENOSPC, so every step
    // of the import is hit.
    for (int n = 1; n <= writes; ++n) {
        SCOPED_TRACE("write " + std::to_string(n));
        ScriptedUi ui;
        ui.expectBox("DBASE contains 2 Records", AnsOK);
        ui.expectBox(std::nullopt, AnsOK);
        FailWrite fail(n, ENOSPC);
        EXPECT_FALSE(ImportDBase(layer, ts.catalog, path, "NEWCAT", target()));
        ASSERT_TRUE(fail.hit());
        // Whichever write failed, there are still only two boxes, the count and one write error;
        // failedPath names the failing file in any failure message.
        ASSERT_EQ(2u, ui.shown.size()) << fail.failedPath();
        const std::string& box = ui.shown[1].prompt;
        EXPECT_EQ(0u, box.find(said)) << box;
        EXPECT_TRUE(box.ends_with(end)) << box;
        // Nothing is left in the target, neither a NEWCAT file nor a working file, and the source
        // is unchanged.
        EXPECT_EQ(std::vector<std::string> {}, leftInTarget()) << fail.failedPath();
        EXPECT_EQ(before, read("A.DBF"));
    }
}

} // namespace
} // namespace qiv::test
