// The page engine, read off line transcripts of a recording printer: title
// block, top margin, headings, page breaks and numbers, dashed separators,
// lock top line, label paper, totals, and Print Current Entry.

#include "ReportsFixture.h"

#include "reports/core/Printing.h"
#include "reports/core/ReportRun.h"
#include "reports/core/Totals.h"

#include <initializer_list>

namespace qiv {
namespace {

using test::CatalogFixture;

// Ends every line with a newline, the form of the recording printer's transcript.
std::string lines(std::initializer_list<std::string> l)
{
    std::string out;
    for (const std::string& s : l)
        out += s + "\n";
    return out;
}

std::string blanks(int n)
{
    return std::string(static_cast<size_t>(n), ' ');
}

// The title block's first line: the title padded to 64 columns, then page number 1 from column 65;
// resize would cut a longer title, so longer ones are built by hand.
std::string titleLine(const std::string& title)
{
    std::string l = title;
    l.resize(64, ' ');
    return l + "1";
}

// A page-number line: 64 blanks, then the number from column 65.
std::string pageNumberLine(int n)
{
    return blanks(64) + std::to_string(n);
}

class PageEngine : public test::ReportsTest
{
protected:
    // Title is the key and Price a sum field; printing goes to the printer on continuous paper.
    PageEngine()
        : cat(dir.path(), "BOOKS", {})
    {
        cat.setField(0, "Title", 20, AttrKey);
        cat.setField(1, "Author", 15);
        cat.setField(2, "Price", 10, AttrSum);
        cat.setField(3, "Description", 30);
        s.program.ReportDest = DestPrinter;
        s.program.PaperType = PaperContinuous;
    }

    void openBooks()
    {
        // The prices "12.50 EUR", "n/a" and "3" are read by textValue when totalled.
        open(cat, {book("Dune", "Herbert", "12.50 EUR"), book("Emma", "Austen", "n/a"), book("Ulysses", "Joyce", "3")});
    }

    EntryRecord book(const std::string& title, const std::string& author, const std::string& price) const
    {
        return cat.entry({title, author, price});
    }

    // Three lines per entry: the title on line 1, the author from column 5
    // on line 2, line 3 left empty.
    void threeLineFormat(bool titles = false) { reports.Current = format(3, {{0, 20, 1, 1}, {1, 15, 2, 5}}, titles); }

    // The catalogue settings that shape the page: length, margin, page numbers, headings,
    // separators and lock top line.
    CatalogSettings& options() { return s.catalog.CatSettings; }

    // A printer run over the entries: title asked (nullopt: "No Title").
    void printRun(const std::vector<EntryRecord>& entries, std::optional<std::string> title, int firstNo = 1)
    {
        // start asks for the title given, each entry is numbered upward from firstNo, and the
        // closing box is accepted whatever it says.
        ReportRun run(reports, s.catalog, s.program);
        ui.expectName("Report Title", title);
        ASSERT_TRUE(run.start());
        int32_t n = firstNo;
        for (const EntryRecord& e : entries)
            ASSERT_TRUE(run.addEntry(n++, e));
        ui.expectBox(std::nullopt, AnsOK);
        ASSERT_TRUE(run.finish());
    }

    CatalogFixture cat;
};

TEST_F(PageEngine, TitleBlockEntriesAndAPageBreakWithItsNumber)
{
    openBooks();
    threeLineFormat();
    // Worked count: 2 margin lines, 2 for the title block and 3 for each of two entries fill the
    // 10 lines, so the third entry starts a new page.
    options().PageLength = 10;
    options().TopMargin = 2;
    options().PageNumbers = 2;
    ReportRun run(reports, s.catalog, s.program);
    ui.expectName("Report Title", "My Books");
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.addEntry(1, book("Dune", "Herbert", "")));
    ASSERT_TRUE(run.addEntry(2, book("Emma", "Austen", "")));
    EXPECT_EQ(10, reports.Print.LineCount) << "two blank lines, the title block, two entries";
    ASSERT_TRUE(run.addEntry(3, book("Ulysses", "Joyce", "")));

    // After the break come the page-number line, the 2 margin lines and the entry, without the
    // title block again.
    const std::string entriesPrinted = lines({"<open>", " ", " ", titleLine("My Books"), " ", "Dune", "    Herbert", "",
        "Emma", "    Austen", "", "<page>", pageNumberLine(2), " ", " ", "Ulysses", "    Joyce", ""});
    EXPECT_EQ(entriesPrinted, printer.text());
    // 2 margin lines plus 3 for the entry.
    EXPECT_EQ(5, reports.Print.LineCount) << "the page-number line is not counted";
    ui.expectBox("Printed 3 entries.\r\rTOTALS:\r\rPrice         \t\t:\t0.00\r", AnsOK);
    ASSERT_TRUE(run.finish());
    // The totals block follows the last entry and ends the job; Price sums to 0 as every price was
    // empty.
    EXPECT_EQ(" \n          TOTAL PRINTED: 3\n \n          ENTRY TOTALS:\n \n"
              "               Price         : 0.00\n<end>\n",
        printer.text().substr(entriesPrinted.size()));
}

TEST_F(PageEngine, WithoutPageNumbersThePageBreakPrintsNoNumberLine)
{
    openBooks();
    reports.Current = format(1, {{0, 20, 1, 1}});
    // Margin 1, title block 2 and A fill 4 lines; the new page has its margin line, then B and C.
    options().PageLength = 4;
    options().TopMargin = 1;
    printRun({book("A", "", ""), book("B", "", ""), book("C", "", "")}, "T");
    EXPECT_EQ(
        lines({"<open>", " ", titleLine("T"), " ", "A", "<page>", " ", "B", "C", " ", "          TOTAL PRINTED: 3", " ",
            "          ENTRY TOTALS:", " ", "               Price         : 0.00", "<end>"}),
        printer.text());
}

TEST_F(PageEngine, NoTitlePrintsNoTitleBlockButHeadingsComeFirst)
{
    openBooks();
    threeLineFormat();
    // Without a title the first page starts with the headings and no top margin. Headings and two
    // entries make 9 lines: the break comes only before an entry once the count has reached 8, so
    // Emma still prints on page 1.
    options().PageLength = 8;
    options().TopMargin = 2;
    options().ColHeadings = 1;
    ReportRun run(reports, s.catalog, s.program);
    ui.expectName("Report Title", std::nullopt);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.addEntry(1, book("Dune", "Herbert", "")));
    ASSERT_TRUE(run.addEntry(2, book("Emma", "Austen", "")));
    ASSERT_TRUE(run.addEntry(3, book("Ulysses", "Joyce", "")));
    // The new page repeats the margin and the headings.
    EXPECT_EQ(lines({"<open>", "Title", "    Author", "", "Dune", "    Herbert", "", "Emma", "    Austen", "", "<page>",
                  " ", " ", "Title", "    Author", "", "Ulysses", "    Joyce", ""}),
        printer.text());
    // discard ends the run without printing totals.
    run.discard();
}

TEST_F(PageEngine, LabelPaperNeverAsksNeverTurnsThePageAndPrintsNoTotals)
{
    openBooks();
    reports.Current = format(2, {{0, 20, 1, 1}});
    reports.Font = {"Courier New", 12, false, false, false};
    s.program.PaperType = PaperLabels;
    options().PageLength = 4;
    options().TopMargin = 1;
    options().ColHeadings = 1;
    options().PageNumbers = 2;
    reports.Print.PageNo = 6; // the counters go on from the last job
    ReportRun run(reports, s.catalog, s.program);
    ASSERT_TRUE(run.start()) << "no title is asked";
    ASSERT_TRUE(run.addEntry(1, book("A", "", "")));
    ASSERT_TRUE(run.addEntry(2, book("B", "", "")));
    ASSERT_TRUE(run.addEntry(3, book("C", "", "")));
    // The closing box still lists the totals, though none are printed on the labels.
    ui.expectBox("Printed 3 entries.\r\rTOTALS:\r\rPrice         \t\t:\t0.00\r", AnsOK);
    ASSERT_TRUE(run.finish());
    // The first entry follows what the last job left: LineCount 0 and no
    // page due, so no headings. At 4 lines the count starts again with the
    // page number, the top margin and the headings, on the same sheet.
    EXPECT_EQ(
        lines({"<open>", "A", "", "B", "", pageNumberLine(7), " ", "Title", "", "C", "", "<end>"}), printer.text());
}

TEST_F(PageEngine, SingleSheetsAreAskedForBeforeEachNewPage)
{
    openBooks();
    reports.Current = format(1, {{0, 20, 1, 1}});
    s.program.PaperType = PaperSingleSheet;
    // The title block's 2 lines with A and B fill 4 lines, so a new sheet is asked for before C.
    options().PageLength = 4;
    ReportRun run(reports, s.catalog, s.program);
    ui.expectName("Report Title", "T");
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.addEntry(1, book("A", "", "")));
    ASSERT_TRUE(run.addEntry(2, book("B", "", "")));
    ui.expectBox("Insert a New Sheet of Paper in the Printer", AnsOK);
    ASSERT_TRUE(run.addEntry(3, book("C", "", "")));
    EXPECT_EQ(MsgIcon::Exclamation, ui.shown.back().icon);
    EXPECT_EQ(lines({"<open>", titleLine("T"), " ", "A", "B", "<page>", "C"}), printer.text());
    run.discard();
}

TEST_F(PageEngine, ALongTitlePushesThePageNumberToTheNextLine)
{
    openBooks();
    reports.Current = format(1, {{0, 20, 1, 1}});
    const std::string exact(64, 'x');
    // 65 characters, one more than the room before the page number.
    const std::string longer = std::string(65, 'y');
    ReportRun first(reports, s.catalog, s.program);
    ui.expectName("Report Title", exact);
    ASSERT_TRUE(first.start());
    ReportRun second(reports, s.catalog, s.program);
    ui.expectName("Report Title", longer);
    ASSERT_TRUE(second.start());
    // The second run goes on in the same open document: a 64-character title keeps the number on
    // its line, a 65-character one moves it to a line of 64 blanks.
    EXPECT_EQ(lines({"<open>", exact + "1", " ", longer, blanks(64) + "1", " "}), printer.text());
    EXPECT_EQ(-2, reports.Print.LineCount) << "the title block counts two lines whatever its length";
    first.discard();
    second.discard();
}

TEST_F(PageEngine, LockTopLineLeavesOutTheRepeatedTopLineOfAGroup)
{
    openBooks();
    reports.Current = format(2, {{1, 15, 1, 1}, {0, 20, 2, 3}});
    // Mode 1 prints a blank line before each group and the author only when it changes.
    options().LockTopLine = 1;
    printRun({book("Dune", "Herbert", ""), book("Children", "Herbert", ""), book("Emma", "Austen", "")}, std::nullopt);
    // Both entries of one author share one top line; the blank line after the last entry begins
    // the totals block.
    EXPECT_EQ(lines({"<open>", " ", "Herbert", "  Dune", "  Children", " ", "Austen", "  Emma", " ",
                  "          TOTAL PRINTED: 3", " ", "          ENTRY TOTALS:", " ",
                  "               Price         : 0.00", "<end>"}),
        printer.text());
}

TEST_F(PageEngine, LockTopLineWithoutSpaceHasNoBlankLineBeforeAGroup)
{
    openBooks();
    reports.Current = format(2, {{1, 15, 1, 1}, {0, 20, 2, 3}});
    // Mode 2 drops the blank line before a group.
    options().LockTopLine = 2;
    printRun({book("Dune", "Herbert", ""), book("Children", "Herbert", ""), book("Emma", "Austen", "")}, std::nullopt);
    EXPECT_EQ(0u, printer.text().find(lines({"<open>", "Herbert", "  Dune", "  Children", "Austen", "  Emma", " "})));
}

TEST_F(PageEngine, AGroupGoingOnAcrossAPageBreakDoesNotRepeatItsTopLine)
{
    openBooks();
    reports.Current = format(2, {{1, 15, 1, 1}, {0, 20, 2, 3}});
    options().LockTopLine = 2;
    // The author and three titles fill 4 lines, so the page breaks before the fourth title, which
    // goes on in the same group without its top line.
    options().PageLength = 4;
    ReportRun run(reports, s.catalog, s.program);
    ui.expectName("Report Title", std::nullopt);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.addEntry(1, book("Dune", "Herbert", "")));
    ASSERT_TRUE(run.addEntry(2, book("Children", "Herbert", "")));
    ASSERT_TRUE(run.addEntry(3, book("Messiah", "Herbert", "")));
    ASSERT_TRUE(run.addEntry(4, book("Heretics", "Herbert", "")));
    EXPECT_EQ(
        lines({"<open>", "Herbert", "  Dune", "  Children", "  Messiah", "<page>", "  Heretics"}), printer.text());
    run.discard();
}

TEST_F(PageEngine, TheDashedSeparatorEndsInTheEntryNumber)
{
    openBooks();
    reports.Current = format(1, {{0, 20, 1, 1}});
    options().DashedLine = 1;
    ReportRun run(reports, s.catalog, s.program);
    ui.expectName("Report Title", std::nullopt);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.addEntry(7, book("Dune", "", "")));
    ASSERT_TRUE(run.addEntry(12, book("Emma", "", "")));
    // The number follows the 6 blanks after "ENTRY:" whatever its length: 7 and 12 both start at
    // column 72.
    EXPECT_EQ(lines({"<open>", std::string(59, '-') + "ENTRY:" + blanks(6) + "7", "Dune",
                  std::string(59, '-') + "ENTRY:" + blanks(6) + "12", "Emma"}),
        printer.text());
    // Two separators and two one-line entries.
    EXPECT_EQ(4, reports.Print.LineCount) << "separators count";
    run.discard();
}

TEST_F(PageEngine, ValuesAreCutToTheirWidthAndTitlesPrecedeThem)
{
    openBooks();
    // The title cut to 5, and the entry number, item 21, 6 wide at column 30.
    reports.Current = format(1, {{0, 5, 1, 1}, {21, 6, 1, 30}});
    printRun({book("Collector's item", "", "")}, std::nullopt, 9);
    // Entry 9: 5 characters of the title, 24 blanks, the number from column 30.
    EXPECT_EQ("Colle" + blanks(24) + "9", printer.pages()[0][0]);

    printer.transcript.clear();
    reports.Current = format(1, {{0, 5, 1, 1}, {21, 6, 1, 30}}, true);
    printRun({book("Collector's item", "", "")}, std::nullopt, 9);
    // Titles add 16 columns: the entry number's title overwrites the gap.
    EXPECT_EQ("Title         : Colle" + blanks(8) + "Entry #       : 9", printer.pages()[0][0]);
}

TEST_F(PageEngine, HeadingsAreWrittenInFullWhateverTheWidth)
{
    openBooks();
    // Description 4 wide at column 1, Author 10 wide at column 6, Title 3 wide at column 20.
    reports.Current = format(1, {{3, 4, 1, 1}, {1, 10, 1, 6}, {0, 3, 1, 20}});
    options().ColHeadings = 1;
    ReportRun run(reports, s.catalog, s.program);
    ui.expectName("Report Title", std::nullopt);
    ASSERT_TRUE(run.start());
    // Unlike the headings, values are cut to their widths: "A de" and "Dun".
    ASSERT_TRUE(run.addEntry(1, cat.entry({"Dune", "Herbert", "", "A desert planet"})));
    // Items are written in their order: "Description" (item 3) runs over
    // "Author" (item 1); "Title" is written in full past its width of 3.
    EXPECT_EQ(
        lines({"<open>", "Description" + blanks(8) + "Title", "A de Herbert" + blanks(7) + "Dun"}), printer.text());
    run.discard();
}

TEST_F(PageEngine, NothingOfAnEntryPrintsWithoutAFormatButItsSeparators)
{
    openBooks();
    // With no format in memory only the separator and a blank line are written for the entry.
    options().DashedLine = 1;
    options().LockTopLine = 1;
    ReportRun run(reports, s.catalog, s.program);
    ui.expectName("Report Title", std::nullopt);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.addEntry(1, book("Dune", "Herbert", "")));
    EXPECT_EQ(lines({"<open>", std::string(59, '-') + "ENTRY:" + blanks(6) + "1", " "}), printer.text());
    run.discard();
}

TEST_F(PageEngine, ARunAfterPrintCurrentEntryGoesOnOnTheSameSheet)
{
    openBooks();
    reports.Current = format(1, {{0, 20, 1, 1}});
    s.cursor.CurEntryNo = 2;
    ASSERT_TRUE(ReadEntry(s.cursor.CurEntry, s.catalog.CatHeader, 2, s.catalog.DatFile));
    // Print Current Entry prints even when the destination is an ASCII file, then puts that
    // destination back.
    s.program.ReportDest = DestAsciiFile;
    PrintCurrentEntry(reports, s.catalog, s.program, s.cursor);
    EXPECT_EQ(DestAsciiFile, s.program.ReportDest) << "restored";
    // One line for the one-line entry, carried into the next run.
    EXPECT_EQ(1, reports.Print.LineCount);
    s.program.ReportDest = DestPrinter;
    ReportRun run(reports, s.catalog, s.program);
    ui.expectName("Report Title", "T");
    ASSERT_TRUE(run.start());
    // The run's title block follows on the same sheet, with no page break and no job end between.
    EXPECT_EQ(lines({"<open>", "Emma", titleLine("T"), " "}), printer.text()) << "no new page, no end of job";
    EXPECT_EQ(-2, reports.Print.LineCount) << "counted from 0 again";
    run.discard();
}

TEST_F(PageEngine, PrintCurrentEntryOnTheEmptyNewEntryScreenDoesNothing)
{
    openBooks();
    reports.Current = format(1, {{0, 20, 1, 1}});
    // Count + 1 is the empty new-entry screen: nothing prints and the left-over price is not
    // totalled.
    s.cursor.CurEntryNo = 4; // entry count + 1
    s.cursor.CurEntry = book("Left over", "", "99");
    PrintCurrentEntry(reports, s.catalog, s.program, s.cursor);
    EXPECT_EQ("", printer.text());
    EXPECT_EQ(0.0, reports.FieldTotals[2]);

    // Without a catalogue name nothing prints either.
    s.catalog.CatName.clear();
    s.cursor.CurEntryNo = 1;
    PrintCurrentEntry(reports, s.catalog, s.program, s.cursor);
    EXPECT_EQ("", printer.text()) << "no catalogue";
}

TEST_F(PageEngine, PrintCurrentEntryAppliesTheChosenFontFirst)
{
    openBooks();
    reports.Current = format(1, {{0, 20, 1, 1}});
    reports.Font = {"Courier New", 11, true, false, false};
    s.cursor.CurEntryNo = 1;
    ASSERT_TRUE(ReadEntry(s.cursor.CurEntry, s.catalog.CatHeader, 1, s.catalog.DatFile));
    PrintCurrentEntry(reports, s.catalog, s.program, s.cursor);
    PrintCurrentEntry(reports, s.catalog, s.program, s.cursor);
    // The font is set before every print, but the document is opened only once.
    EXPECT_EQ(lines({"<font Courier New 11>", "<open>", "Dune", "<font Courier New 11>", "Dune"}), printer.text());
    // 12.50 is read from "12.50 EUR" and added twice.
    EXPECT_DOUBLE_EQ(25.0, reports.FieldTotals[2]) << "the entry is added to the totals each time";
}

TEST_F(PageEngine, AFailingEntryStopsTheRunWithoutTotalsOrEnd)
{
    openBooks();
    reports.Current = format(2, {{0, 20, 1, 1}, {1, 15, 2, 1}});
    ReportRun run(reports, s.catalog, s.program);
    ui.expectName("Report Title", std::nullopt);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.addEntry(1, book("Dune", "Herbert", "")));
    // Counted from here, the first entry line written succeeds and the second fails.
    printer.failFromLine(2);
    ui.expectBox("Printer Error", AnsOK);
    EXPECT_FALSE(run.addEntry(2, book("Emma", "Austen", "")));
    // Only the first entry counts as printed.
    EXPECT_EQ(1, run.count());
    EXPECT_FALSE(run.finish()) << "nothing more after a failure";
    EXPECT_EQ(lines({"<open>", "Dune", "Herbert", "Emma"}), printer.text());
    EXPECT_TRUE(printer.documentOpen) << "the sheet is not ejected";
}

TEST_F(PageEngine, AFailingPageBreakIsReportedAndTheEntryStillPrints)
{
    openBooks();
    reports.Current = format(1, {{0, 20, 1, 1}});
    options().PageLength = 4;
    ReportRun run(reports, s.catalog, s.program);
    ui.expectName("Report Title", "T");
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.addEntry(1, book("A", "", "")));
    ASSERT_TRUE(run.addEntry(2, book("B", "", "")));
    // The page break fails, is reported with a beep, and the run goes on: C prints with no page
    // break.
    printer.failNewPage = true;
    ui.expectBox("Printer Error.", AnsOK);
    EXPECT_TRUE(run.addEntry(3, book("C", "", "")));
    EXPECT_EQ(1, ui.beeps);
    EXPECT_EQ(lines({"<open>", titleLine("T"), " ", "A", "B", "C"}), printer.text());
    run.discard();
}

TEST_F(PageEngine, APrinterThatCannotStartAbandonsTheRun)
{
    openBooks();
    // The first line written, here the title block, fails, so start fails and the run takes no
    // entries.
    printer.failFromLine(1);
    ReportRun run(reports, s.catalog, s.program);
    ui.expectName("Report Title", "T");
    ui.expectBox("Printer error. Please try again.", AnsOK);
    EXPECT_FALSE(run.start());
    EXPECT_FALSE(run.addEntry(1, book("A", "", "")));

    // A chosen font that cannot be set: nothing is asked.
    printer.failSetFont = true;
    reports.Font = {"Courier New", 10, false, false, false};
    ReportRun second(reports, s.catalog, s.program);
    ui.expectBox("Printer error. Please try again.", AnsOK);
    // Setting the font fails before the title would be asked, so only the error box appears.
    EXPECT_FALSE(second.start());
}

TEST_F(PageEngine, APrinterThatSaysWhyItCannotStartIsQuotedOnceInsteadOfTheUsualMessages)
{
    openBooks();
    threeLineFormat();
    options().TopMargin = 2; // the title block has two steps that could fail
    printer.failFromLine(1);
    printer.reason = "No printer is set up. Choose one in File > Print Setup.";
    ReportRun run(reports, s.catalog, s.program);
    ui.expectName("Report Title", "T");
    // The printer's own reason is shown once in place of a message for each failing step.
    ui.expectBox(printer.reason, AnsOK);
    EXPECT_FALSE(run.start());

    // "No Title": the first entry is what fails, with the same account.
    ReportRun untitled(reports, s.catalog, s.program);
    ui.expectName("Report Title", std::nullopt);
    // Without a title nothing is written at start, so start succeeds and the first entry meets the
    // failure.
    ASSERT_TRUE(untitled.start());
    ui.expectBox(printer.reason, AnsOK);
    EXPECT_FALSE(untitled.addEntry(1, book("A", "", "")));
    untitled.discard();

    // Print Current Entry on the same printer.
    s.cursor.CurEntry = book("A", "", "");
    s.cursor.CurEntryNo = 1;
    ui.expectBox(printer.reason, AnsOK);
    PrintCurrentEntry(reports, s.catalog, s.program, s.cursor);
}

TEST_F(PageEngine, NoPrinterAtAllIsAPrinterError)
{
    openBooks();
    // No printer object at all.
    reports.Output.Printer = nullptr;
    ReportRun run(reports, s.catalog, s.program);
    ui.expectName("Report Title", "T");
    ui.expectBox("Printer error. Please try again.", AnsOK);
    EXPECT_FALSE(run.start());
}

TEST_F(PageEngine, ATotalsBlockThatFailsIsReportedInsteadOfTheClosingText)
{
    openBooks();
    reports.Current = format(1, {{0, 20, 1, 1}});
    ReportRun run(reports, s.catalog, s.program);
    ui.expectName("Report Title", std::nullopt);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.addEntry(1, book("A", "", "")));
    // Every line from here fails, so the totals block does and finish reports it, yet the job is
    // ended.
    printer.failFromLine(1);
    ui.expectBox("Printer Error", AnsOK);
    EXPECT_FALSE(run.finish());
    EXPECT_FALSE(printer.documentOpen) << "the job is ended";
}

// A document that could not be finished (a PDF whose disk filled as it was
// completed) printed nothing: it is reported once, never as printed.
TEST_F(PageEngine, ADocumentThatCannotBeFinishedIsReportedInsteadOfPrinted)
{
    openBooks();
    reports.Current = format(1, {{0, 20, 1, 1}});
    printer.failEnd = true;
    printer.reason = "The PDF file /tmp/out.pdf could not be written: the disk holding out.pdf is full.";
    ReportRun run(reports, s.catalog, s.program);
    ui.expectName("Report Title", std::nullopt);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.addEntry(1, book("A", "", "")));
    // The printer's reason replaces the closing box that would count the printed entries.
    ui.expectBox(printer.reason, AnsOK);
    EXPECT_FALSE(run.finish());
    EXPECT_FALSE(printer.documentOpen);

    // A run that ends with nothing to total still ends the job: the same.
    ReportRun empty(reports, s.catalog, s.program);
    ui.expectName("Report Title", "T");
    ASSERT_TRUE(empty.start());
    ui.expectBox(printer.reason, AnsOK);
    // Discarding a run with nothing to total still ends the job and reports the same failure.
    empty.discard();
    EXPECT_FALSE(printer.documentOpen);
}

TEST_F(PageEngine, SumFieldsAreAddedInDoublePrecision)
{
    openBooks();
    reports.Current = format(1, {{0, 20, 1, 1}});
    // Totals start from zero for this run.
    InitTotals(reports.FieldTotals);
    ReportRun run(reports, s.catalog, s.program);
    ui.expectName("Report Title", std::nullopt);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.addEntry(1, book("A", "", "16777216")));
    ASSERT_TRUE(run.addEntry(2, book("B", "", "1")));
    ASSERT_TRUE(run.addEntry(3, book("C", "", "1")));
    ASSERT_TRUE(run.addEntry(4, book("D", "", "0.10")));
    // A single-precision total would have stayed at 16777216.
    ui.expectBox("Printed 4 entries.\r\rTOTALS:\r\rPrice         \t\t:\t16,777,218.10\r", AnsOK);
    ASSERT_TRUE(run.finish());
}

// A text, the number expected from its start, and a row name.
struct Value
{
    const char* name;
    const char* text;
    double value;
};

class TextValue : public ::testing::TestWithParam<Value>
{
};

TEST_P(TextValue, ReadsTheLeadingNumber)
{
    // textValue reads the number at the start of a text and ignores what follows it.
    EXPECT_DOUBLE_EQ(GetParam().value, textValue(GetParam().text));
}

// Worked examples: blanks inside are skipped ("1 000" is 1000), a comma ends the number ("1,5" is
// 1), an exponent without digits is dropped ("3E" is 3), and no number, a sign alone or an
// exponent too large for a double each give 0.
INSTANTIATE_TEST_SUITE_P(Texts, TextValue,
    ::testing::Values(Value {"WithUnit", "12.50 EUR", 12.5}, Value {"NoNumber", "n/a", 0}, Value {"Empty", "", 0},
        Value {"BlankPadded", "   42      ", 42}, Value {"Negative", "-3.25", -3.25}, Value {"Plus", "+7", 7},
        Value {"BlanksInside", "1 000", 1000}, Value {"Exponent", "1.5E2x", 150},
        Value {"ExponentWithoutDigits", "3E", 3}, Value {"LeadingPoint", ".5", 0.5}, Value {"SignAlone", "-", 0},
        Value {"Comma", "1,5", 1}, Value {"HugeExponent", "1E999", 0}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(StandardFormat, GroupsThousandsWithTwoDecimals)
{
    // Two decimals after rounding, with a comma between each group of three digits.
    EXPECT_EQ("0.00", standardFormat(0));
    EXPECT_EQ("12.50", standardFormat(12.5));
    EXPECT_EQ("999.99", standardFormat(999.994));
    // 999.999 rounds to 1000.00 before grouping, so it gains a comma.
    EXPECT_EQ("1,000.00", standardFormat(999.999));
    EXPECT_EQ("1,234,567.89", standardFormat(1234567.891));
    EXPECT_EQ("-1,234.50", standardFormat(-1234.5));
    // A value that rounds to zero loses its minus sign.
    EXPECT_EQ("0.00", standardFormat(-0.001));
}

} // namespace
} // namespace qiv
