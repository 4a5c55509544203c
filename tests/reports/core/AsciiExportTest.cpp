// ASCII export runs: the exact bytes of the file, the name prompt and the
// overwrite question, and runs whose file cannot be created or written.

#include "ReportsFixture.h"

#include "platform/Files.h"
#include "reports/core/ReportRun.h"
#include "reports/core/Totals.h"
#include "support/ChildProcess.h"
#include "support/WriteFailure.h"

#include <filesystem>
#include <unistd.h>

namespace qiv {
namespace {

using test::CatalogFixture;
using test::ScriptedUi;
using test::TempProgramDir;

// AsciiExport builds a three-field catalogue whose Price field is 10 wide, sets the destination to
// an ASCII file, opens the catalogue and uses a two-line report format.
class AsciiExport : public test::ReportsTest
{
protected:
    AsciiExport()
        : cat(dir.path(), "BOOKS", {})
    {
        cat.setField(0, "Title", 20, AttrKey);
        cat.setField(1, "Author", 15);
        cat.setField(2, "Price", 10, AttrSum);
        s.program.ReportDest = DestAsciiFile;
        open(cat);
        // Title and price on line 1, the author on line 2.
        reports.Current = format(2, {{0, 20, 1, 1}, {2, 8, 1, 25}, {1, 15, 2, 3}});
    }

    // The values go in field order: title, author, price.
    EntryRecord book(const std::string& title, const std::string& author, const std::string& price) const
    {
        return cat.entry({title, author, price});
    }

    // Reads NAME.TXT from the program directory, BOOKS.TXT by default.
    std::string exported(const std::string& name = "BOOKS") const
    {
        return TempProgramDir::readFile(dir.file(name + ".TXT"));
    }

    CatalogFixture cat;
};

// Headings come out once, each entry follows a dashed line with its number, and every line ends in
// CR LF; the page settings below have no effect on a file.
TEST_F(AsciiExport, WritesHeadingsOnceEntriesAndTotalsWithCrLf)
{
    CatalogSettings& o = s.catalog.CatSettings;
    o.ColHeadings = 1;
    o.PageLength = 4; // no page breaks in a file
    o.TopMargin = 2; // and no top margin
    o.PageNumbers = 2; // nor page numbers
    o.DashedLine = 1;
    InitTotals(reports.FieldTotals);
    ReportRun run(reports, s.catalog, s.program);
    // The name answer is queued before start, which asks for the file name.
    ui.expectName("ASCII File", "BOOKS");
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.addEntry(1, book("Dune", "Herbert", "12.50 EUR")));
    ASSERT_TRUE(run.addEntry(2, book("Emma", "Austen", "1234")));
    ASSERT_TRUE(run.addEntry(3, book("Ulysses", "Joyce", "n/a")));
    // 12.50 plus 1234 gives the 1,246.50 total, while "n/a" adds nothing; the closing message
    // separates its lines with a lone CR.
    ui.expectBox(
        "Wrote 3 entries to ASCII file: " + dir.file("BOOKS.TXT") + "\r\rTOTALS:\r\rPrice         \t\t:\t1,246.50\r",
        AnsOK);
    ASSERT_TRUE(run.finish());
    // Each entry starts with 59 dashes and "ENTRY:" padded to 12 characters, followed by the entry
    // number.
    const std::string dash = std::string(59, '-') + "ENTRY:      ";
    // "Title" plus 19 spaces is 24 characters, so Price starts at column 25 as the format places
    // it; Author at column 3 gets two leading spaces, and "12.50 EUR" is cut to the format's 8
    // characters.
    EXPECT_EQ("Title" + std::string(19, ' ')
            + "Price\r\n"
              "  Author\r\n"
            + dash
            + "1\r\n"
              "Dune                    12.50 EU\r\n"
              "  Herbert\r\n"
            + dash
            + "2\r\n"
              "Emma                    1234\r\n"
              "  Austen\r\n"
            + dash
            + "3\r\n"
              "Ulysses                 n/a\r\n"
              "  Joyce\r\n"
              " \r\n"
              "          TOTAL PRINTED: 3\r\n"
              " \r\n"
              "          ENTRY TOTALS:\r\n"
              " \r\n"
              "               Price         : 1,246.50\r\n",
        exported());
    EXPECT_EQ("", printer.text()) << "nothing reaches the printer";
}

TEST_F(AsciiExport, AllBlankLinesAreEmptyLinesAndTheGroupLineIsOneBlank)
{
    reports.Current = format(3, {{1, 15, 1, 1}, {0, 20, 3, 1}});
    s.catalog.CatSettings.LockTopLine = 1;
    ReportRun run(reports, s.catalog, s.program);
    ui.expectName("ASCII File", "OUT");
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.addEntry(1, book("Dune", "Herbert", "")));
    ASSERT_TRUE(run.addEntry(2, book("Emma", "Herbert", "")));
    ui.expectBox(std::nullopt, AnsOK);
    ASSERT_TRUE(run.finish());
    const std::string start = " \r\nHerbert\r\n\r\nDune\r\n\r\nEmma\r\n \r\n";
    // Only the start is compared, because the totals block follows.
    EXPECT_EQ(start, exported("OUT").substr(0, start.size()));
}

// Label paper leaves out the totals block, so the file holds nothing but the entry's two lines.
TEST_F(AsciiExport, LabelPaperLeavesOutTheTotalsBlockInAFileToo)
{
    s.program.PaperType = PaperLabels;
    ReportRun run(reports, s.catalog, s.program);
    ui.expectName("ASCII File", "LABELS");
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.addEntry(1, book("Dune", "Herbert", "1")));
    ui.expectBox(std::nullopt, AnsOK);
    ASSERT_TRUE(run.finish());
    EXPECT_EQ("Dune                    1\r\n  Herbert\r\n", exported("LABELS"));
}

// The existing file is named in lower case, and the question still finds it; No makes start fail
// with a Yes/No box and leaves the file untouched.
TEST_F(AsciiExport, AnExistingFileIsReplacedOnlyAfterYes)
{
    TempProgramDir::writeFile(dir.file("books.txt"), "old contents");
    ReportRun no(reports, s.catalog, s.program);
    ui.expectName("ASCII File", "BOOKS");
    ui.expectBox("ASCII File: " + dir.file("BOOKS.TXT") + " already exists, OVERWRITE?", AnsNo);
    EXPECT_FALSE(no.start());
    EXPECT_EQ(MsgButtons::YesNo, ui.shown.back().buttons);
    EXPECT_EQ("old contents", TempProgramDir::readFile(dir.file("books.txt")));

    ReportRun yes(reports, s.catalog, s.program);
    ui.expectName("ASCII File", "BOOKS");
    ui.expectBox("ASCII File: " + dir.file("BOOKS.TXT") + " already exists, OVERWRITE?", AnsYes);
    ASSERT_TRUE(yes.start());
    // After Yes, the old contents stay in place until finish, and no .part file is left behind
    // afterwards.
    EXPECT_EQ("old contents", TempProgramDir::readFile(dir.file("books.txt"))) << "kept until the run is done";
    ASSERT_TRUE(yes.addEntry(1, book("Dune", "Herbert", "")));
    ui.expectBox(std::nullopt, AnsOK);
    ASSERT_TRUE(yes.finish());
    // find returning 0 means the new contents begin with the entry.
    EXPECT_EQ(0u, TempProgramDir::readFile(dir.file("books.txt")).find("Dune")) << "replaced under the name it had";
    EXPECT_FALSE(std::filesystem::exists(dir.file(".BOOKS.TXT.part")));
}

// "my list" is refused with one beep and a message, the prompt comes back, and an empty answer
// makes start return false; the first prompt offers the catalogue name with a limit of 8.
TEST_F(AsciiExport, ThePromptOffersTheCatalogueNameAndRefusesPastedNames)
{
    ReportRun run(reports, s.catalog, s.program);
    ui.expectName("ASCII File", "my list");
    ui.expectBox("An ASCII file name is 1 to 8 letters and digits.", AnsOK);
    ui.expectName("ASCII File", std::nullopt);
    EXPECT_FALSE(run.start());
    ASSERT_EQ(2u, ui.names.size());
    EXPECT_EQ("Enter ASCII File Name, Extension will be .TXT", ui.names[0].prompt);
    EXPECT_EQ("BOOKS", ui.names[0].defaultText);
    EXPECT_EQ(8, ui.names[0].maxLength);
    EXPECT_EQ("0", ui.names[0].tag);
    EXPECT_EQ(1, ui.beeps);
}

TEST_F(AsciiExport, AFileThatCannotBeCreatedEndsTheRunWithOneMessage)
{
    // Only opens for Output fail with permission denied; other modes go through.
    files::setOpenFailureHook(
        [](const std::string&, files::Mode m) { return m == files::Output ? int(files::ErrPermissionDenied) : 0; });
    ReportRun run(reports, s.catalog, s.program);
    ui.expectName("ASCII File", "BOOKS");
    ui.expectBox(
        "The file " + dir.file("BOOKS.TXT") + " could not be created: you have no permission to change BOOKS.TXT.",
        AnsOK);
    // finish after a failed start also returns false and adds no second message.
    EXPECT_FALSE(run.start());
    EXPECT_FALSE(run.finish());
    EXPECT_EQ(1u, ui.shown.size());
}

// A size-limited write inside a child process makes an addEntry fail; the parent then sees the old
// file kept and no .part file.
TEST_F(AsciiExport, AFullDiskShowsOneMessageNoClosingTextAndKeepsTheOldFile)
{
    TempProgramDir::writeFile(dir.file("BOOKS.TXT"), "old contents");
    // Enough entries to fill more than one block of output, so that the
    // failure comes while the entries are written.
    std::vector<EntryRecord> many;
    for (int i = 0; i < 10000; ++i)
        many.push_back(book("Title " + std::to_string(i), "Author", "1"));

    // The file-size limit holds only for a child process; it reports what it
    // saw through its exit code.
    const int seen = test::runInChild(
        [&] {
            ScriptedUi child;
            child.expectName("ASCII File", "BOOKS");
            child.expectBox(std::nullopt, AnsYes); // overwrite
            child.expectBox(std::nullopt, AnsOK); // the failure
            ReportRun run(reports, s.catalog, s.program);
            if (!run.start())
                return 10;
            bool stopped = false;
            for (size_t i = 0; i < many.size() && !stopped; ++i)
                stopped = !run.addEntry(static_cast<int32_t>(i + 1), many[i]);
            if (!stopped)
                return 11;
            if (run.finish())
                return 12;
            // The child's ScriptedUi must have shown exactly the overwrite question and the
            // failure message.
            if (child.shown.size() != 2
                || child.shown[1].prompt
                    != "The ASCII file " + dir.file("BOOKS.TXT")
                        + " could not be written: BOOKS.TXT has grown to the largest size allowed.")
                return 13;
            return 0;
        },
        1000);
    EXPECT_EQ(0, seen) << "10 no start, 11 never failed, 12 finished, 13 wrong messages";
    EXPECT_EQ("old contents", exported());
    EXPECT_FALSE(std::filesystem::exists(dir.file(".BOOKS.TXT.part")));
}

// A short export is written out only at its end: a write that fails then
// fails the export just the same, with its one message and no closing text.
TEST_F(AsciiExport, AWriteThatFailsAtTheEndShowsOneMessageAndKeepsTheOldFile)
{
    TempProgramDir::writeFile(dir.file("BOOKS.TXT"), "old contents");
    ReportRun run(reports, s.catalog, s.program);
    ui.expectName("ASCII File", "BOOKS");
    ui.expectBox(std::nullopt, AnsYes); // overwrite
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.addEntry(1, book("Emma", "Austen", "3")));
    // Set up after the last entry, so the write that fails is the one finish makes; ENOSPC is
    // reported as a full disk.
    test::FailWrite fail(1, ENOSPC);
    ui.expectBox(
        "The ASCII file " + dir.file("BOOKS.TXT") + " could not be written: the disk holding BOOKS.TXT is full.",
        AnsOK);
    EXPECT_FALSE(run.finish());
    EXPECT_TRUE(fail.hit());
    EXPECT_EQ(2u, ui.shown.size()) << "the overwrite question and the one failure";
    EXPECT_EQ("old contents", exported());
    EXPECT_FALSE(std::filesystem::exists(dir.file(".BOOKS.TXT.part")));
}

// Both a discarded run and a run that is destroyed without finish remove their output and the
// .part file, and leave reports.Print.AsciiFile null.
TEST_F(AsciiExport, ADiscardedRunLeavesNoFileBehind)
{
    ReportRun run(reports, s.catalog, s.program);
    ui.expectName("ASCII File", "EMPTY");
    ASSERT_TRUE(run.start());
    run.discard();
    EXPECT_FALSE(std::filesystem::exists(dir.file("EMPTY.TXT")));
    EXPECT_FALSE(std::filesystem::exists(dir.file(".EMPTY.TXT.part")));
    {
        ReportRun abandoned(reports, s.catalog, s.program);
        ui.expectName("ASCII File", "GONE");
        ASSERT_TRUE(abandoned.start());
        ASSERT_TRUE(abandoned.addEntry(1, book("Dune", "", "")));
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("GONE.TXT")));
    EXPECT_FALSE(std::filesystem::exists(dir.file(".GONE.TXT.part")));
    EXPECT_EQ(nullptr, reports.Print.AsciiFile);
}

TEST_F(AsciiExport, OtherDestinationsDoNotStart)
{
    // The fixture's ReportDest is the ASCII file, so the explicit destination given to each run is
    // what makes start return false.
    for (const int dest : {DestMainWindow, DestQuickView, DestDBase}) {
        ReportRun run(reports, s.catalog, s.program, dest);
        EXPECT_FALSE(run.start()) << dest;
    }
}

// A run given its own destination writes there whatever ReportDest names,
// and leaves ReportDest as it was.
TEST_F(AsciiExport, ARunsOwnDestinationHoldsWhileReportDestNamesThePrinter)
{
    // With an empty price, "Dune" is written with no padding, so trailing blanks are not written,
    // and the total comes to 0.00; no headings appear because ColHeadings is never set.
    s.program.ReportDest = DestPrinter;
    InitTotals(reports.FieldTotals);
    ReportRun run(reports, s.catalog, s.program, DestAsciiFile);
    ui.expectName("ASCII File", "BOOKS");
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.addEntry(1, book("Dune", "Herbert", "")));
    EXPECT_EQ(DestPrinter, s.program.ReportDest) << "while the entries go out";
    ui.expectBox(
        "Wrote 1 entries to ASCII file: " + dir.file("BOOKS.TXT") + "\r\rTOTALS:\r\rPrice         \t\t:\t0.00\r",
        AnsOK);
    ASSERT_TRUE(run.finish());
    EXPECT_EQ("Dune\r\n  Herbert\r\n \r\n          TOTAL PRINTED: 1\r\n \r\n          ENTRY TOTALS:\r\n \r\n"
              "               Price         : 0.00\r\n",
        exported());
    EXPECT_TRUE(printer.transcript.empty()) << printer.text();
    EXPECT_EQ(DestPrinter, s.program.ReportDest);
}

} // namespace
} // namespace qiv
