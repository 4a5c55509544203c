#pragma once
// What the reports keep for the whole run of the program, beside the
// catalogue session (CurReportName and the report options in CatSettings)
// and the program settings (ReportDest, PaperType): the current report
// format and its edit copy, the print state that lives across print calls,
// the running totals of the sum fields and the chosen printer font. Whoever
// runs reports owns one and hands it (or its parts) to what uses it.

#include "ReportFormat.h"
#include "store/ProgramSettings.h"
#include "store/Records.h"

#include <array>
#include <cstdint>
#include <string>

namespace qiv {

class ReportDevice;

// Where the results of a run go: ReportDestCode, beside the stored setting
// in store/ProgramSettings.h.

// The kind of paper in the printer (PaperType, never stored).
enum PaperTypeCode : int {
    PaperContinuous = 0,
    PaperSingleSheet = 1,
    PaperLabels = 2,
};

// The font chosen for printing, for this run of the program only. An empty
// name: none chosen, the printer prints in its fixed-pitch default.
struct PrinterFont
{
    std::string Name; // Windows-1252
    int16_t Size = 0; // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
};

struct PrintState
{
    // The lines of the entry (or the headings) being output, each 255
    // characters before it is filled.
    std::array<std::string, kMaxReportLines> PrintLines;
    // The first line of the entry that began the current group (lock top
    // line); emptied at the start of every printer or ASCII run.
    std::string LastTopLine;
    // Lines used on the current page. 0 or below: no entry on this page yet;
    // a negative value also carries the lines of the title block.
    int32_t LineCount = 0;
    // The top margin and the headings are still due on this page.
    bool NewPageFlag = false;
    int32_t PageNo = 0;
    // The open ASCII export of a run (nullptr when none is open) and the
    // path the user knows it by.
    ReportDevice* AsciiFile = nullptr;
    std::string AsciiPath;
};

// The running total of each field, 0 to 20.
using SumTotals = std::array<double, kFieldCount>;

struct ReportState
{
    ReportFormat Current; // ReportFields and ReportOptions: what is printed
    ReportFormat Edit; // the edit copy the maintenance window and editor use
    PrintState Print;
    // Running totals of the sum fields, cleared at the start of every run.
    // Added in double precision; they are never stored.
    SumTotals FieldTotals {};
    PrinterFont Font;
};

// The report options of a catalogue's settings as printing uses them: each
// value read from the setup file put into its range first.
struct PageOptions
{
    int pageLength = 60; // 4 to 500
    int topMargin = 0; // 0 to pageLength
    bool colHeadings = false;
    int dashedLine = 0; // 1 = separator (the printer takes any non-zero)
    int lockTopLine = 0; // 0 off, 1 lock with a blank line, 2 lock without
    bool pageNumbers = false;
};
PageOptions currentPageOptions(const CatalogSettings& settings);

} // namespace qiv
