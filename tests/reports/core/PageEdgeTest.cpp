// What a print checks before it puts anything on paper: that the catalogue
// has a report format, and that the format's lines fit across the page (the
// columns the printer says fit); and what the closing message names.

#include "ReportsFixture.h"

#include "reports/core/LayoutEditor.h"
#include "reports/core/PageEdge.h"
#include "reports/core/Printing.h"
#include "reports/core/ReportRun.h"
#include "support/ParamNames.h"

namespace qiv {
namespace {

using test::CatalogFixture;

// ---- what reaches past the edge --------------------------------------------

struct EdgeCase
{
    // Name of the row, printed by PrintTo and used as the test name.
    const char* name;
    ReportFormat format;
    // Column headings on, so a heading longer than its field reaches further right than the value.
    bool headings;
    // Nonzero turns on the dashed separator before each entry.
    int dashedLine;
    int paper;
    int columns;
    std::vector<std::pair<std::string, int>> past; // what, columns over
};

void PrintTo(const EdgeCase& c, std::ostream* os)
{
    *os << c.name;
}

class PastPageEdge : public test::ReportsTest, public ::testing::WithParamInterface<EdgeCase>
{
};

TEST_P(PastPageEdge, NamesEachPartAndHowFarItReaches)
{
    const EdgeCase& c = GetParam();
    // A catalogue with Name 14 long and Born 4 long; 120 entries make 120 the highest entry
    // number, which sets the dashed line's length.
    CatalogFixture cat(dir.path(), "PEOPLE", {});
    cat.setField(0, "Name", 14);
    cat.setField(1, "Born", 4);
    s.catalog.Fields = cat.fields;
    s.catalog.CatHeader = cat.header;
    s.catalog.CatHeader.EntryCount = 120;
    s.catalog.CatSettings.ColHeadings = c.headings ? 1 : 0;
    s.catalog.CatSettings.DashedLine = static_cast<int16_t>(c.dashedLine);
    s.program.PaperType = c.paper;
    reports.Current = c.format;
    // The check reads the format, the catalogue settings and the paper type through this context,
    // with the printer as destination.
    const PrintContext ctx {reports, s.catalog, s.program, DestPrinter};
    std::vector<std::pair<std::string, int>> seen;
    // Each part is reduced to its name and columns over, so the list compares directly with the
    // row's.
    for (const PastEdge& p : pastPageEdge(ctx, c.columns))
        seen.emplace_back(p.what, p.columnsOver);
    EXPECT_EQ(c.past, seen);
}

using RT = test::ReportsTest;

// Worked examples against 84 columns: Name, 14 wide, at 90 ends at 103, 19 over; at 72 it ends at
// 85, 1 over; at 71 it ends on 84 and fits. Titles add 16, so from 60 it ends at 89, 5 over. The
// dashed line is 59 dashes, "ENTRY:", 6 blanks and the number: 74 columns for entry 120, 4 past
// 70.
const EdgeCase kEdgeCases[] = {
    {"EverythingFits", RT::format(1, {{0, 14, 1, 1}, {1, 4, 1, 70}}), false, 0, PaperContinuous, 84, {}},
    {"TheLastColumnOnTheEdgeFits", RT::format(1, {{0, 14, 1, 71}}), false, 0, PaperContinuous, 84, {}},
    // The field at column 90 that printed "Franz Joseph" as "Fra".
    {"AFieldPastTheEdge", RT::format(1, {{0, 14, 1, 90}, {1, 4, 1, 1}}), false, 0, PaperContinuous, 84, {{"Name", 19}}},
    {"OneColumnOver", RT::format(1, {{0, 14, 1, 72}}), false, 0, PaperContinuous, 84, {{"Name", 1}}},
    {"TitlesTakeSixteenColumnsMore", RT::format(1, {{0, 14, 1, 60}}, true), false, 0, PaperContinuous, 84,
        {{"Name", 5}}},
    {"TheEntryNumberIsNamedAsItsItem", RT::format(1, {{kEntryNoItem, 11, 1, 80}}), false, 0, PaperContinuous, 84,
        {{"Entry #", 6}}},
    {"AHeadingLongerThanItsFieldCounts", RT::format(1, {{0, 2, 1, 82}}), true, 0, PaperContinuous, 84, {{"Name", 1}}},
    {"WithoutHeadingsOnlyTheValueCounts", RT::format(1, {{0, 2, 1, 82}}), false, 0, PaperContinuous, 84, {}},
    {"AnItemBelowTheLastLineIsNotPrinted", RT::format(1, {{0, 14, 2, 90}}), false, 0, PaperContinuous, 84, {}},
    {"TheDashedLineForTheHighestEntry", RT::format(1, {{0, 14, 1, 1}}), false, 1, PaperContinuous, 70,
        {{"the dashed line", 4}}},
    {"ThePageNumberInColumn65", RT::format(1, {{0, 14, 1, 1}}), false, 0, PaperContinuous, 60,
        {{"the page number", 5}}},
    {"LabelsHaveNoPageNumber", RT::format(1, {{0, 14, 1, 1}}), false, 0, PaperLabels, 60, {}},
    {"AnEdgeNotKnownChecksNothing", RT::format(1, {{0, 14, 1, 200}}), true, 1, PaperContinuous, 0, {}},
};

// Row names are built by test::rowName from the row's index and name.
INSTANTIATE_TEST_SUITE_P(Cases, PastPageEdge, ::testing::ValuesIn(kEdgeCases),
    [](const ::testing::TestParamInfo<EdgeCase>& row) { return test::rowName(row.index, {row.param.name}); });

TEST(PastEdgeQuestion, NamesTheReportTheRoomAndEachPartWithWhereToPutItRight)
{
    // One column is named in the singular and more in the plural, each part in the order given.
    EXPECT_EQ("Report PEOPLE is wider than the page: 84 columns fit across it in the printer's font, and this would "
              "reach past its right edge and be cut off: Name by 19 columns, the dashed line by 1 column. Move or "
              "narrow the fields in Reports > Report Maintenance (Edit), or choose wider paper or Landscape in File > "
              "Print Setup. Print all the same?",
        pastEdgeQuestion("PEOPLE", {{"Name", 19}, {"the dashed line", 1}}, 84));
}

TEST(LayoutEditorEdge, TellsHowFarTheChosenItemRunsPastThePageWithTitlesToo)
{
    ReportFormat f = test::ReportsTest::format(1, {{0, 14, 1, 90}, {1, 4, 1, 1}});
    CatalogHeader header;
    header.FieldLen[0] = 14;
    header.FieldLen[1] = 4;
    FieldDefs fields;
    // The last argument is the page width in columns; without it no edge is known.
    LayoutEditor editor(f, header, fields, 84);
    EXPECT_EQ(84, editor.pageColumns());
    EXPECT_EQ(19, editor.columnsPastEdge(0));
    EXPECT_EQ(0, editor.columnsPastEdge(1));
    EXPECT_EQ(0, editor.columnsPastEdge(2)) << "not placed";
    editor.choose(0);
    ASSERT_TRUE(editor.placeAt(71, 1));
    EXPECT_EQ(0, editor.columnsPastEdge(0)) << "its last column on the edge";
    ASSERT_TRUE(editor.setTitles(true));
    // With titles the same item at 71 ends 16 columns later, at 100.
    EXPECT_EQ(16, editor.columnsPastEdge(0));

    LayoutEditor unknown(f, header, fields);
    EXPECT_EQ(0, unknown.columnsPastEdge(0)) << "no edge known, none crossed";
}

// ---- the checks before a print ----------------------------------------------

class PrintChecks : public test::ReportsTest
{
protected:
    // Born is a sum field, so each printed entry adds its value to the totals; output goes to the
    // printer.
    PrintChecks()
        : cat(dir.path(), "PEOPLE", {})
    {
        cat.setField(0, "Name", 14);
        cat.setField(1, "Born", 4, AttrSum);
        s.program.ReportDest = DestPrinter;
    }

    void openPeople()
    {
        // Two entries are written and entry 1 is read into the cursor for Print Current Entry.
        open(cat, {cat.entry({"Franz Joseph", "1830"}), cat.entry({"Steel", "1901"})});
        s.cursor.CurEntryNo = 1;
        ASSERT_TRUE(ReadEntry(s.cursor.CurEntry, s.catalog.CatHeader, 1, s.catalog.DatFile));
    }

    CatalogFixture cat;
};

TEST_F(PrintChecks, WithoutAReportFormatNothingIsPrintedAndOneMessageSaysWhereToChooseOne)
{
    openPeople();
    // No report name is selected, though a format is still in memory: the check goes by the name.
    s.catalog.CurReportName.clear();
    reports.Current = format(1, {{0, 14, 1, 1}}); // left over from another catalogue
    const std::string message = "Catalog PEOPLE has no report format selected, and printing lays entries out by one. "
                                "Select one in Reports > Report Maintenance, then print again.";
    ui.expectBox(message, AnsOK);
    PrintCurrentEntry(reports, s.catalog, s.program, s.cursor);
    EXPECT_EQ("", printer.text()) << "not even the dashed line";
    // Born is a sum field, so 0 shows the entry was not even totalled.
    EXPECT_EQ(0.0, reports.FieldTotals[1]);

    // A full run refuses to start for the printer and for an ASCII file alike, each with the same
    // single message.
    for (const int dest : {DestPrinter, DestAsciiFile}) {
        ReportRun run(reports, s.catalog, s.program, dest);
        ui.expectBox(message, AnsOK);
        EXPECT_FALSE(run.start()) << dest;
    }
    EXPECT_EQ("", printer.text());
    EXPECT_TRUE(ui.names.empty()) << "no title or file name asked";
}

TEST_F(PrintChecks, AFormatWiderThanThePageIsPrintedOnlyWhenTheUserSaysSo)
{
    openPeople();
    reports.Current = format(1, {{0, 14, 1, 90}, {1, 4, 1, 1}});
    printer.columns = 84;
    const std::string question
        = "Report LIST is wider than the page: 84 columns fit across it in the printer's font, and this would reach "
          "past its right edge and be cut off: Name by 19 columns. Move or narrow the fields in Reports > Report "
          "Maintenance (Edit), or choose wider paper or Landscape in File > Print Setup. Print all the same?";
    // Answering No prints nothing; the box offers Yes and No.
    ui.expectBox(question, AnsNo);
    PrintCurrentEntry(reports, s.catalog, s.program, s.cursor);
    EXPECT_EQ("", printer.text());
    EXPECT_EQ(MsgButtons::YesNo, ui.shown.back().buttons);

    ui.expectBox(question, AnsYes);
    PrintCurrentEntry(reports, s.catalog, s.program, s.cursor);
    // Yes prints the line: Born's 4 characters at column 1, 85 blanks, then Name from column 90.
    EXPECT_EQ("<open>\n1830" + std::string(85, ' ') + "Franz Joseph\n", printer.text());

    ReportRun refused(reports, s.catalog, s.program);
    ui.expectBox(question, AnsNo);
    EXPECT_FALSE(refused.start());
    EXPECT_TRUE(ui.names.empty()) << "no title asked";

    // At 200 columns the format fits, so only the title is asked.
    printer.columns = 200; // landscape on wide paper
    ReportRun fits(reports, s.catalog, s.program);
    ui.expectName("Report Title", std::nullopt);
    EXPECT_TRUE(fits.start()) << "no question";
    fits.discard();
}

TEST_F(PrintChecks, TheClosingMessageNamesThePdfFileThePrinterWrote)
{
    openPeople();
    reports.Current = format(1, {{0, 14, 1, 1}});
    // The printer reports the file it wrote, and the closing box names it.
    printer.file = "/home/anna/Reports/people.pdf";
    ReportRun run(reports, s.catalog, s.program);
    ui.expectName("Report Title", std::nullopt);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.addEntry(1, cat.entry({"Franz Joseph", "1830"})));
    // Born's sum of 1830 shows as 1,830.00.
    ui.expectBox("Printed 1 entries to the PDF file /home/anna/Reports/people.pdf.\r\rTOTALS:\r\rBorn          "
                 "\t\t:\t1,830.00\r",
        AnsOK);
    ASSERT_TRUE(run.finish());
}

} // namespace
} // namespace qiv
