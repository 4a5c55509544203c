// The report format file: its bytes, the files it refuses, and what loading,
// saving, clamping and the default format do to the records.

#include "ReportsFixture.h"

#include "platform/Files.h"
#include "reports/core/ReportFormat.h"
#include "support/Bytes.h"

namespace qiv {
namespace {

using test::le16;
using test::nuls;
using test::raw;
using test::ReportsTest;
using test::TempProgramDir;

// Checks the report format file of 23 records of 12 bytes each: 22 item records and a closing
// options record. The record helper builds one record as two reserved tag bytes, then width, row,
// column and line count as little-endian 16-bit values, then two more reserved bytes. Tests set a
// valid sample format beside its exact bytes and compare what encoding, saving and reloading give
// against them. A table of damaged files checks that ReadReportFormat names the problem and leaves
// the caller's format as it was. Other tests cover places out of range, clamping widths to the
// catalogue header, the default format, report names and the start-up check.
std::string record(int width, int row, int col, int lines, std::string tag1 = nuls(2), std::string tag2 = nuls(2))
{
    return tag1 + le16(width) + le16(row) + le16(col) + le16(lines) + tag2;
}

// A small valid format: field 0 10 wide at line 1 column 1, field 2 5 wide
// at line 2 column 20, the entry number at line 1 column 40; two lines per
// entry, titles on.
ReportFormat sample()
{
    // Each entry is item, width, line and column, with 2 lines per entry and titles on.
    ReportFormat f = test::ReportsTest::format(2, {{0, 10, 1, 1}, {2, 5, 2, 20}, {21, 6, 1, 40}}, true);
    // Field 3 gets a width but no place, so its record is written with row and column zero (the
    // fourth record in sampleBytes).
    f.Fields[3].Width = 7;
    return f;
}

// The exact 276 bytes that encodeReportFormat must give for sample(): record i+1 holds item i,
// every item record carries the format's 2 lines, and the options record comes last.
std::string sampleBytes()
{
    std::string b;
    b += record(10, 1, 1, 2);
    b += record(0, 0, 0, 2);
    b += record(5, 2, 20, 2);
    b += record(7, 0, 0, 2);
    // Items 4 to 20 are unused: zero width and place, but still the format's 2 lines.
    for (int i = 4; i < 21; ++i)
        b += record(0, 0, 0, 2);
    b += record(6, 1, 40, 2);
    b += record(1, 0, 0, 0);
    return b;
}

class FormatFile : public ReportsTest
{
};

TEST_F(FormatFile, EncodesTwentyThreeRecordsOfTwelveBytes)
{
    const std::string bytes = encodeReportFormat(sample());
    // 23 records times 12 bytes is 276.
    ASSERT_EQ(276u, bytes.size());
    EXPECT_EQ(sampleBytes(), bytes);
}

TEST_F(FormatFile, SaveWritesTheLinesOfItemZeroIntoEveryItem)
{
    ReportFormat f = sample();
    // Item 0 says 3 while items 5 and 21 disagree; every item record in the file must show 3 in
    // its lines slot at offset 8.
    f.Fields[0].Lines = 3;
    f.Fields[5].Lines = 7;
    f.Fields[21].Lines = 1;
    ASSERT_TRUE(SaveReportFormat(s.program.ProgDir, "BOOKS", f));
    const std::string bytes = TempProgramDir::readFile(dir.file("BOOKS.FMT"));
    ASSERT_EQ(276u, bytes.size());
    // For r = 21 the slot is bytes 260 and 261, the lines of the entry number record.
    for (int r = 0; r < 22; ++r)
        EXPECT_EQ(le16(3), bytes.substr(static_cast<size_t>(r * 12 + 8), 2)) << "record " << r + 1;
    // The save also writes item 0's lines into the caller's records, so field 5 now reads 3, not
    // the 7 set above.
    EXPECT_EQ(3, f.Fields[5].Lines) << "the caller's records follow";
    // The options record keeps its own Lines.
    EXPECT_EQ(le16(0), bytes.substr(22 * 12 + 8, 2));
}

TEST_F(FormatFile, ReservedBytesAreCarriedUnchanged)
{
    std::string bytes = sampleBytes();
    // Bytes 0-1 are Tag1 of record 1, bytes 10-11 its Tag2, and byte 264 starts Tag1 of the
    // options record; a load followed by a save must give all of them back unchanged.
    bytes.replace(0, 2, "AB");
    bytes.replace(10, 2, raw({0xFF, 0x01}));
    bytes.replace(22 * 12, 2, "zz");
    TempProgramDir::writeFile(dir.file("KEEP.FMT"), bytes);
    ReportFormat f;
    ASSERT_TRUE(LoadReportFormat(s.program.ProgDir, "KEEP", f));
    EXPECT_EQ("AB", f.Fields[0].Tag1);
    EXPECT_EQ(raw({0xFF, 0x01}), f.Fields[0].Tag2);
    ASSERT_TRUE(SaveReportFormat(s.program.ProgDir, "COPY", f));
    EXPECT_EQ(bytes, TempProgramDir::readFile(dir.file("COPY.FMT")));
}

TEST_F(FormatFile, ReadsBackWhatWasSaved)
{
    ReportFormat saved = sample();
    ASSERT_TRUE(SaveReportFormat(s.program.ProgDir, "ROUND", saved));
    ReportFormat read;
    ASSERT_TRUE(LoadReportFormat(s.program.ProgDir, "ROUND", read));
    // The whole format must match, tag bytes and options record included.
    EXPECT_EQ(saved, read);
    EXPECT_TRUE(read.showTitles());
    EXPECT_EQ(2, read.lines());
}

TEST_F(FormatFile, AFileNamedInAnyCaseIsFound)
{
    // A lower-case file name must still be found under the upper-case report name.
    TempProgramDir::writeFile(dir.file("books.fmt"), sampleBytes());
    ReportFormat f;
    EXPECT_TRUE(LoadReportFormat(s.program.ProgDir, "BOOKS", f));
}

TEST_F(FormatFile, SavingReplacesALongerFileWhole)
{
    // 400 bytes of filler, longer than any format: the save must leave a file of exactly 276
    // bytes.
    TempProgramDir::writeFile(dir.file("OLD.FMT"), std::string(400, 'x'));
    ReportFormat f = sample();
    ASSERT_TRUE(SaveReportFormat(s.program.ProgDir, "OLD", f));
    EXPECT_EQ(sampleBytes(), TempProgramDir::readFile(dir.file("OLD.FMT")));
}

TEST_F(FormatFile, AFailedSaveLeavesTheOldFileAndSaysSoOnce)
{
    TempProgramDir::writeFile(dir.file("KEPT.FMT"), sampleBytes());
    // The tests may run with every permission; the file layer's hook
    // stands in for a directory the user may not write to.
    files::setOpenFailureHook(
        [](const std::string&, files::Mode m) { return m == files::Output ? int(files::ErrPermissionDenied) : 0; });
    // A changed width makes any write over the old file show up in the final comparison.
    ReportFormat f = sample();
    f.Fields[0].Width = 3;
    // The one expected message names the full path first and then the bare file name.
    ui.expectBox(
        "The file " + dir.file("KEPT.FMT") + " could not be created: you have no permission to change KEPT.FMT.",
        AnsOK);
    EXPECT_FALSE(SaveReportFormat(s.program.ProgDir, "KEPT", f));
    // The hook is cleared before the read below, which also opens the file.
    files::setOpenFailureHook({});
    EXPECT_EQ(sampleBytes(), TempProgramDir::readFile(dir.file("KEPT.FMT")));
}

// One table of files that are refused, each with the record that fails.
struct BadFile
{
    std::string name;
    std::string bytes;
    // The problem ReadReportFormat must return for these bytes.
    FormatProblem problem;
};

// Prints only the row name, so a failing row is easy to find in the output.
void PrintTo(const BadFile& b, std::ostream* os)
{
    *os << b.name;
}

std::vector<BadFile> badFiles()
{
    std::vector<BadFile> v;
    // An empty file is its own problem; every cut below, short of 22 whole records, is BadLines,
    // while 264 bytes without the options record are accepted in
    // ALongFileOrOneWithoutOptionsIsRead.
    v.push_back({"Empty", "", FormatProblem::Empty});
    // Cut at each record boundary before record 22 and inside records.
    for (const int at : {1, 11, 12, 100, 12 * 21, 12 * 21 + 8})
        v.push_back(
            {"CutAt" + std::to_string(at), sampleBytes().substr(0, static_cast<size_t>(at)), FormatProblem::BadLines});
    // Writes a line count into the lines slot of a 1-based record; for record 5 that is (5 - 1) *
    // 12 + 8 = byte 56.
    auto withLines = [](int record, int lines) {
        std::string b = sampleBytes();
        b.replace(static_cast<size_t>((record - 1) * 12 + 8), 2, le16(lines));
        return b;
    };
    // A line count of zero, one of 22 and a negative one are each refused, in records at the
    // start, middle and end of the file.
    v.push_back({"Record5LinesZero", withLines(5, 0), FormatProblem::BadLines});
    v.push_back({"Record1Lines22", withLines(1, 22), FormatProblem::BadLines});
    v.push_back({"Record22LinesNegative", withLines(22, -1), FormatProblem::BadLines});
    return v;
}

class BadFormatFile : public ReportsTest, public ::testing::WithParamInterface<BadFile>
{
};

TEST_P(BadFormatFile, IsRefusedAndTheRecordsKeepWhatTheyHeld)
{
    TempProgramDir::writeFile(dir.file("BAD.FMT"), GetParam().bytes);
    ReportFormat f = sample();
    // The copy taken before the read shows that a refused file changes no record of the target.
    const ReportFormat before = f;
    EXPECT_EQ(GetParam().problem, ReadReportFormat(s.program.ProgDir, "BAD", f));
    EXPECT_EQ(before, f) << "nothing half-loaded";
}

INSTANTIATE_TEST_SUITE_P(
    Formats, BadFormatFile, ::testing::ValuesIn(badFiles()), [](const auto& row) { return row.param.name; });

TEST_F(FormatFile, MissingFilesAndNamesThatCannotBeFilesAreRefused)
{
    ReportFormat f;
    EXPECT_EQ(FormatProblem::Missing, ReadReportFormat(s.program.ProgDir, "NONE", f));
    // A.FMT exists, so the '*' would match a file if the name reached a wildcard lookup.
    TempProgramDir::writeFile(dir.file("A.FMT"), sampleBytes());
    EXPECT_EQ(FormatProblem::BadName, ReadReportFormat(s.program.ProgDir, "*", f))
        << "no wildcard reaches the file test";
    // A name holding a path is refused as a name before any file is looked up.
    EXPECT_EQ(FormatProblem::BadName, ReadReportFormat(s.program.ProgDir, "../A", f));
    EXPECT_EQ(FormatProblem::BadName, ReadReportFormat(s.program.ProgDir, "", f));
}

TEST_F(FormatFile, ALongFileOrOneWithoutOptionsIsRead)
{
    ReportFormat f;
    // Bytes after the options record are ignored.
    TempProgramDir::writeFile(dir.file("LONG.FMT"), sampleBytes() + "trailing");
    EXPECT_EQ(FormatProblem::None, ReadReportFormat(s.program.ProgDir, "LONG", f));
    // 264 bytes: the 22 item records without options, read with titles off.
    TempProgramDir::writeFile(dir.file("NOOPT.FMT"), sampleBytes().substr(0, 22 * 12));
    ReportFormat g;
    EXPECT_EQ(FormatProblem::None, ReadReportFormat(s.program.ProgDir, "NOOPT", g));
    EXPECT_FALSE(g.showTitles());
}

TEST_F(FormatFile, PlacesOutsideThePrintAreaAreTakenOutOfTheLayout)
{
    ReportFormat hand = sample();
    // Row 22 is the first line past the area; the load unplaces the field but keeps its width.
    hand.Fields[0].Row = 22; // below the last line
    hand.Fields[2].Col = 256; // past the last column
    // Negative width and row with column 4: the width becomes 0 and the field has no place.
    hand.Fields[3] = {nuls(2), -5, -1, 4, 2, nuls(2)};
    // Width 300 is cut to 255, and a row with column 0 is taken out of the layout.
    hand.Fields[4] = {nuls(2), 300, 3, 0, 2, nuls(2)};
    hand.Fields[21].Width = 999;
    // The file is written with encodeReportFormat, not saved, so only the load does the clamping.
    TempProgramDir::writeFile(dir.file("HAND.FMT"), encodeReportFormat(hand));
    ReportFormat f;
    ASSERT_TRUE(LoadReportFormat(s.program.ProgDir, "HAND", f));
    EXPECT_FALSE(f.Fields[0].placed());
    EXPECT_EQ(0, f.Fields[0].Row);
    EXPECT_EQ(10, f.Fields[0].Width) << "the width stays";
    EXPECT_EQ(0, f.Fields[2].Col);
    EXPECT_EQ(0, f.Fields[3].Width);
    EXPECT_EQ(0, f.Fields[3].Row);
    EXPECT_EQ(0, f.Fields[4].Row) << "a line without a column is no place";
    EXPECT_EQ(255, f.Fields[4].Width);
    EXPECT_EQ(255, f.Fields[21].Width);
    EXPECT_TRUE(f.Fields[21].placed());
}

TEST_F(FormatFile, WidthsAreCutToTheCatalogueFieldsButNotTheEntryNumber)
{
    // Only fields 0 and 2 get lengths; field 3 is left as the header gives it, and its width of 7
    // must drop to 0.
    CatalogHeader h;
    h.FieldLen[0] = 4;
    h.FieldLen[2] = 20;
    ReportFormat f = sample();
    f.Fields[21].Width = 11;
    ClampReportWidths(f, h);
    EXPECT_EQ(4, f.Fields[0].Width);
    // The catalogue allows 20, so the format's 5 stays: clamping only lowers widths.
    EXPECT_EQ(5, f.Fields[2].Width);
    EXPECT_EQ(0, f.Fields[3].Width) << "a field the catalogue does not use";
    // The entry number has no catalogue field, so its 11 stays.
    EXPECT_EQ(11, f.Fields[21].Width);
}

TEST_F(FormatFile, TheDefaultFormatTakesTheFieldWidthsAndKeepsReservedBytes)
{
    CatalogHeader h;
    h.FieldLen[0] = 12;
    h.FieldLen[1] = 64;
    ReportFormat f = sample();
    // Reserved bytes and the options record's lines hold unusual values to show that
    // InitReportFormat leaves them alone.
    f.Fields[1].Tag1 = "XY";
    f.Options.Tag2 = "OK";
    f.Options.Lines = 9;
    InitReportFormat(f, h);
    EXPECT_EQ(12, f.Fields[0].Width);
    EXPECT_EQ(64, f.Fields[1].Width);
    // Field 2 has no length in the header and gets width 0.
    EXPECT_EQ(0, f.Fields[2].Width);
    // The entry number gets 6 whatever the header says.
    EXPECT_EQ(6, f.Fields[21].Width);
    // Every item, entry number included, ends up unplaced with one line.
    for (const ReportField& r : f.Fields) {
        EXPECT_FALSE(r.placed());
        EXPECT_EQ(1, r.Lines);
    }
    EXPECT_FALSE(f.showTitles());
    EXPECT_EQ("XY", f.Fields[1].Tag1);
    EXPECT_EQ("OK", f.Options.Tag2);
    EXPECT_EQ(9, f.Options.Lines);
}

TEST(ReportNames, AreOneToEightLettersAndDigits)
{
    EXPECT_TRUE(isValidReportName("A"));
    EXPECT_TRUE(isValidReportName("Books123"));
    EXPECT_FALSE(isValidReportName(""));
    EXPECT_FALSE(isValidReportName("BOOKS1234"));
    EXPECT_FALSE(isValidReportName("MY RPT"));
    EXPECT_FALSE(isValidReportName("A.B"));
    EXPECT_FALSE(isValidReportName("\xc9T\xc9"));
    // isReportFileStem accepts the ten-character stem that isValidReportName would refuse for
    // being longer than eight.
    EXPECT_TRUE(isReportFileStem("LONGNAME12"));
}

TEST_F(FormatFile, StartUpDropsAFormatThatCannotBeLoaded)
{
    s.catalog.CurReportName = "GONE";
    ui.expectBox("Report GONE is missing or invalid. No report selected.", AnsOK);
    // No GONE.FMT exists, so the check fails, shows the message, clears the name and beeps once.
    EXPECT_FALSE(CheckSelectedReportFormat(s.catalog, s.program.ProgDir, reports.Current));
    EXPECT_EQ("", s.catalog.CurReportName);
    EXPECT_EQ(1, ui.beeps);

    ReportFormat f = sample();
    ASSERT_TRUE(SaveReportFormat(s.program.ProgDir, "THERE", f));
    s.catalog.CurReportName = "THERE";
    // A catalogue field of 8 against the saved width of 10 shows that the check also clamps the
    // loaded format.
    s.catalog.CatHeader.FieldLen[0] = 8;
    EXPECT_TRUE(CheckSelectedReportFormat(s.catalog, s.program.ProgDir, reports.Current));
    EXPECT_EQ(8, reports.Current.Fields[0].Width);
}

} // namespace
} // namespace qiv
