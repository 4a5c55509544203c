/*
 * Measures how far a report reaches across the page in printer-font columns. itemLastColumn gives
 * each placed item's last column. pastPageEdge compares those columns, any headings, the dashed
 * line and the page number with the page's column count and collects whatever lies beyond it.
 * pastEdgeQuestion turns that list into the yes/no question asked before printing.
 */
#include "PageEdge.h"

#include "platform/CodePage.h"

#include <algorithm>

namespace qiv {

namespace {

constexpr int kPageNumberColumn = 65; // of the title line and the page-number line

std::string itemName(const FieldDefs& fields, int item)
{
    if (item == kEntryNoItem)
        return kEntryNoName;
    return std::string(rtrim(fields[static_cast<size_t>(item)].Name));
}

std::string columns(int n)
{
    // Singular only for exactly 1.
    return std::to_string(n) + (n == 1 ? " column" : " columns");
}

} // namespace

int itemLastColumn(const ReportFormat& format, int item)
{
    const ReportField& f = format.Fields[static_cast<size_t>(item)];
    if (!f.placed())
        return 0;
    const int titles = format.showTitles() ? kTitlePrefixLen : 0;
    // With column 10, width 8 and no titles, the last column is 17. A negative width counts as 0,
    // and the result never passes kPrintLineLen.
    return std::min<int>(f.Col + titles + std::max<int>(f.Width, 0) - 1, kPrintLineLen);
}

std::vector<PastEdge> pastPageEdge(const PrintContext& ctx, int pageColumns)
{
    std::vector<PastEdge> past;
    // An unknown width (0 or less) reports nothing.
    if (pageColumns <= 0)
        return past;
    const ReportFormat& format = ctx.reports.Current;
    const PageOptions o = currentPageOptions(ctx.catalog.CatSettings);
    auto note = [&](std::string what, int last) {
        if (last > pageColumns)
            past.push_back({std::move(what), last - pageColumns});
    };
    for (int i = 0; i < kReportItems; ++i) {
        const ReportField& f = format.Fields[static_cast<size_t>(i)];
        // Items below the format's last line are not printed.
        if (!f.placed() || f.Row > format.lines())
            continue;
        const std::string name = itemName(ctx.catalog.Fields, i);
        int last = itemLastColumn(format, i);
        if (o.colHeadings)
            last = std::max<int>(last, f.Col + static_cast<int>(name.size()) - 1);
        note(name, last);
    }
    if (o.dashedLine != 0)
        note("the dashed line", static_cast<int>(dashedLine(std::max(ctx.catalog.CatHeader.EntryCount, 1)).size()));
    if (ctx.program.PaperType != PaperLabels)
        note("the page number", kPageNumberColumn);
    return past;
}

std::string pastEdgeQuestion(const std::string& reportName, const std::vector<PastEdge>& past, int pageColumns)
{
    std::string parts;
    for (const PastEdge& p : past)
        parts += (parts.empty() ? "" : ", ") + p.what + " by " + columns(p.columnsOver);
    return "Report " + reportName + " is wider than the page: " + columns(pageColumns)
        + " fit across it in the printer's font, and this would reach past its right edge and be cut off: " + parts
        + ". Move or narrow the fields in Reports > Report Maintenance (Edit), or choose wider paper or Landscape in "
          "File > Print Setup. Print all the same?";
}

} // namespace qiv
