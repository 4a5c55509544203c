// The import of a dBase III file as a new catalogue: files written by other
// programs and by hand, what each field type brings, code pages, and files
// that are damaged or cannot be used.

#include "DbfFixture.h"
#include "Peers.h"
#include "dbase/core/DBaseExchange.h"
#include "platform/Files.h"
#include "store/CatalogFiles.h"
#include "store/SafeOpen.h"
#include "store/State.h"
#include "support/ChildProcess.h"
#include "support/ScriptedUi.h"

#include <sys/stat.h>
#include <unistd.h>

namespace qiv::test {
namespace {

struct Catalog
{
    FieldDefs fields;
    CatalogHeader header;
    std::vector<EntryRecord> entries;
};

class ImportTest : public DbfTest
{
protected:
    ImportTest() { ::mkdir(target().c_str(), 0777); }

    std::string target() const { return dir.file("cats"); }

    // The catalogue NAME in the target directory as the store reads it.
    Catalog load(const std::string& name = "NEWCAT")
    {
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
        return FileExists(catalogPath(target(), name, ".SET")) || FileExists(catalogPath(target(), name, ".DAT"));
    }

    // Imports path as NEWCAT, expecting the record-count box for count.
    bool importCounting(const std::string& path, int count)
    {
        ScriptedUi ui;
        ui.expectBox("DBASE contains " + std::to_string(count) + " Records", AnsOK);
        const bool made = ImportDBase(path, "NEWCAT", target());
        EXPECT_EQ(MsgIcon::None, ui.shown.at(0).icon);
        EXPECT_EQ(1, ui.busySets);
        return made;
    }
};

std::string name14(const std::string& s)
{
    return padded(s, 14);
}

TEST_F(ImportTest, FileWrittenByShapelibBecomesACatalogue)
{
    if (!haveProgram(kDbfCreate) || !haveProgram(kDbfAdd))
        GTEST_SKIP() << kDbfCreate << " or " << kDbfAdd << " is missing (Debian package shapelib)";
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
    EXPECT_EQ(name14("LINE 4"), c.fields[3].Name);
    EXPECT_EQ(name14("LINE 21"), c.fields[20].Name);
    for (const FieldDef& f : c.fields)
        EXPECT_EQ(AttrPlain, f.Attr);
    EXPECT_EQ(12, c.header.FieldLen[0]);
    EXPECT_EQ(8, c.header.FieldLen[1]);
    EXPECT_EQ(70, c.header.FieldLen[2]); // wider than the set-up dialog allows
    EXPECT_EQ(0, c.header.FieldLen[3]);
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
    write("TYPES.DBF", dbfBytes({fields, {" 20231231T   42         7        ", " 19000101F    1          00000000"}}));
    ASSERT_TRUE(importCounting(file("TYPES.DBF"), 2));
    const Catalog c = load();
    EXPECT_EQ("12/31/23", c.entries[0].Text[0]);
    EXPECT_EQ("T", c.entries[0].Text[1]);
    EXPECT_EQ("   42", c.entries[0].Text[2]);
    EXPECT_EQ("         7", c.entries[0].Text[3]); // the memo's block number, not its text
    EXPECT_EQ("        ", c.entries[0].Text[4]);
    EXPECT_EQ("01/01/00", c.entries[1].Text[0]);
    EXPECT_EQ("        ", c.entries[1].Text[4]); // zeros stand for no date
}

TEST_F(ImportTest, ImpossibleDateIsReportedOnceAndItsEntryStillWritten)
{
    const std::vector<FieldSpec> fields = {{"NAME", 'C', 4}, {"WHEN", 'D', 8}, {"NOTE", 'C', 3}};
    write("BAD.DBF", dbfBytes({fields, {" Vase20230230abc", " Bowl20230101xyz"}}));
    const std::string path = file("BAD.DBF");
    ScriptedUi ui;
    ui.expectBox("DBASE contains 2 Records", AnsOK);
    ui.expectBox("Error 146\r\nInvalid date string When Reading DBaseIII File: " + path, AnsOK);
    ASSERT_TRUE(ImportDBase(path, "NEWCAT", target()));
    EXPECT_EQ(MsgIcon::Exclamation, ui.shown[1].icon);
    const Catalog c = load();
    ASSERT_EQ(2u, c.entries.size());
    EXPECT_EQ("Vase", c.entries[0].Text[0]);
    EXPECT_EQ("20230230", c.entries[0].Text[1]);
    EXPECT_EQ("   ", c.entries[0].Text[2]);
    EXPECT_EQ(StatusActive, c.entries[0].Status);
    EXPECT_EQ("xyz", c.entries[1].Text[2]);
}

struct CodePageCase
{
    const char* name;
    unsigned char driver;
    std::string stored;
    std::string imported;
};

class ImportCodePage : public ImportTest, public ::testing::WithParamInterface<CodePageCase>
{
};

TEST_P(ImportCodePage, ConvertsDosPagesOnly)
{
    const std::vector<FieldSpec> fields = {{"NAME", 'C', 4}};
    DbfSpec s {fields, {dbfRecord(fields, {GetParam().stored})}};
    s.languageDriver = GetParam().driver;
    write("CP.DBF", dbfBytes(s));
    ASSERT_TRUE(importCounting(file("CP.DBF"), 1));
    EXPECT_EQ(padded(GetParam().imported, 4), load().entries[0].Text[0]);
}

INSTANTIATE_TEST_SUITE_P(Drivers, ImportCodePage,
    ::testing::Values(CodePageCase {"Dos437", 0x01, "\x82t\x82", "\xE9t\xE9"},
        CodePageCase {"German437", 0x0F, "\x81", "\xFC"}, CodePageCase {"Dos850", 0x02, "\x9D\xD0", "\xD8\xF0"},
        CodePageCase {"Dos850BoxDrawing", 0x02, "\xC9", "?"},
        CodePageCase {"WindowsAnsi", 0x03, "\xE9\x82", "\xE9\x82"},
        CodePageCase {"AnsiOfShapelib", 0x57, "\x82", "\x82"}, CodePageCase {"Unmarked", 0x00, "\x82", "\x82"}),
    [](const ::testing::TestParamInfo<CodePageCase>& row) { return std::string(row.param.name); });

// ---- files that make no catalogue -------------------------------------------

struct RefusedCase
{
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
    ui.expectBox(std::nullopt, AnsOK);
    EXPECT_FALSE(ImportDBase(path, "NEWCAT", target()));
    ASSERT_EQ(1u, ui.shown.size());
    EXPECT_EQ(0u, ui.shown[0].prompt.find(GetParam().message)) << ui.shown[0].prompt;
    EXPECT_NE(std::string::npos, ui.shown[0].prompt.find(path));
    EXPECT_FALSE(catalogExists());
    EXPECT_FALSE(ui.busy);
    EXPECT_EQ(GetParam().bytes, read("IN.DBF"));
}

std::vector<RefusedCase> refusedFiles()
{
    const std::vector<FieldSpec> f = {{"NAME", 'C', 4}};
    DbfSpec overCount {f, {dbfRecord(f, {"a"}), dbfRecord(f, {"b"})}};
    overCount.recordCount = 3;
    DbfSpec negative {f, {}};
    negative.recordCount = -1;
    negative.records = {};
    std::string negativeBytes = dbfBytes(negative);
    negativeBytes.replace(4, 4, le32(-5));
    std::vector<FieldSpec> wide(20, FieldSpec {"F", 'C', 250});
    for (size_t i = 0; i < wide.size(); ++i)
        wide[i].name = "F" + std::to_string(i);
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
    ui.expectBox("Error 53\r\nFile not foundWhen Opening DBaseIII File: " + path, AnsOK);
    EXPECT_FALSE(ImportDBase(path, "NEWCAT", target()));
    EXPECT_FALSE(catalogExists());
}

TEST_F(ImportTest, SourceIsOpenedForReadingOnly)
{
    const std::vector<FieldSpec> fields = {{"NAME", 'C', 4}};
    write("RO.DBF", dbfBytes({fields, {dbfRecord(fields, {"a"})}}));
    ::chmod(file("RO.DBF").c_str(), 0444);
    const std::string before = read("RO.DBF");
    struct stat st;
    ASSERT_EQ(0, ::stat(file("RO.DBF").c_str(), &st));
    std::vector<files::Mode> modes;
    files::setOpenFailureHook([&](const std::string& p, files::Mode m) {
        if (p.find("RO.DBF") != std::string::npos)
            modes.push_back(m);
        return 0;
    });
    ASSERT_TRUE(importCounting(file("RO.DBF"), 1));
    EXPECT_EQ(std::vector<files::Mode> {files::Input}, modes);
    EXPECT_EQ(before, read("RO.DBF"));
}

TEST_F(ImportTest, ExistingCatalogueIsNeverOverwritten)
{
    TempProgramDir::writeFile(catalogPath(target(), "NEWCAT", ".SET"), "set");
    const std::vector<FieldSpec> fields = {{"NAME", 'C', 4}};
    write("A.DBF", dbfBytes({fields, {dbfRecord(fields, {"a"})}}));
    ScriptedUi ui;
    ui.expectBox("Catalogue NEWCAT already exists in " + target() + ".", AnsOK);
    EXPECT_FALSE(ImportDBase(file("A.DBF"), "NEWCAT", target()));
    EXPECT_EQ("set", TempProgramDir::readFile(catalogPath(target(), "NEWCAT", ".SET")));
    EXPECT_FALSE(FileExists(catalogPath(target(), "NEWCAT", ".DAT")));
}

TEST_F(ImportTest, MissingTargetDirectoryGivesOneMessage)
{
    const std::vector<FieldSpec> fields = {{"NAME", 'C', 4}};
    write("A.DBF", dbfBytes({fields, {dbfRecord(fields, {"a"})}}));
    const std::string gone = dir.file("gone");
    ScriptedUi ui;
    ui.expectBox(
        "Could not write the new catalogue NEWCAT in " + gone + " (Path not found); nothing was imported.", AnsOK);
    EXPECT_FALSE(ImportDBase(file("A.DBF"), "NEWCAT", gone));
    EXPECT_FALSE(ui.busy);
    EXPECT_EQ(1u, ui.shown.size());
}

TEST_F(ImportTest, ReadOnlyTargetDirectoryGivesOneMessage)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "a read-only directory does not stop root";
    const std::vector<FieldSpec> fields = {{"NAME", 'C', 4}};
    write("A.DBF", dbfBytes({fields, {dbfRecord(fields, {"a"})}}));
    ::chmod(target().c_str(), 0555);
    ScriptedUi ui;
    ui.expectBox(
        "Could not write the new catalogue NEWCAT in " + target() + " (Path/File access error); nothing was imported.",
        AnsOK);
    EXPECT_FALSE(ImportDBase(file("A.DBF"), "NEWCAT", target()));
    ::chmod(target().c_str(), 0755);
    EXPECT_FALSE(catalogExists());
}

// The disk fills while the entries are written: a child process with a
// file-size limit runs the import and says by its exit code what it saw.
TEST_F(ImportTest, DiskFullWhileWritingEntriesRemovesTheCatalogue)
{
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
            if (ImportDBase(path, "NEWCAT", cats))
                return 10;
            if (boxes.shown.size() != 2 || boxes.shown[0].prompt != "DBASE contains 400 Records")
                return 11;
            if (boxes.shown[1].prompt
                != "Could not write the new catalogue NEWCAT in " + cats + "; nothing was imported.")
                return 12;
            return 0;
        },
        16384);
    EXPECT_EQ(0, seen) << "10 imported, 11 and 12 wrong boxes";
    EXPECT_FALSE(catalogExists());
}

} // namespace
} // namespace qiv::test
