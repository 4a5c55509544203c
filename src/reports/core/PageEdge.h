#pragma once
// How far a report's lines reach across the page, measured in columns of
// the printer font: the last column each placed item can fill, and what a
// print would put past the page's right edge. The printer device says how
// many columns fit (ReportDevice::pageColumns); the layout editor draws that
// edge and the print asks before it cuts anything off there.

#include "Printing.h"
#include "ReportFormat.h"

#include <string>
#include <vector>

namespace qiv {

// The last column item's value can fill: its column and width and, with
// titles, the 16 columns of the name before the value. 0 when the item is
// not placed.
int itemLastColumn(const ReportFormat& format, int item);

// A part of a report that reaches past the page's right edge: a field (its
// name without trailing blanks), "Entry #", "the dashed line" or "the page
// number", and by how many columns.
struct PastEdge
{
    std::string what;
    int columnsOver = 0;
};

// What a print with ctx (its current report format, the catalogue's report
// options and entries, the paper type) would put past column pageColumns:
// each placed item on the format's lines (its heading too when column
// headings are on), the dashed separator for the catalogue's highest entry
// number, and the page number in column 65 (not on label paper). Empty when
// everything fits, or when pageColumns is 0 (not known).
std::vector<PastEdge> pastPageEdge(const PrintContext& ctx, int pageColumns);

// The question asked before such a print: names the report, how many
// columns fit, each part that reaches past the edge and by how much, where
// to put it right, and whether to print all the same.
std::string pastEdgeQuestion(const std::string& reportName, const std::vector<PastEdge>& past, int pageColumns);

} // namespace qiv
