#pragma once
// What the reports keep for the whole run of the program, beside the
// catalogue session (CurReportName and the report options in CatSettings)
// and the program settings (ReportDest, PaperType): the current report
// format and its edit copy, the print state that lives across print calls,
// the running totals of the sum fields, the chosen printer font, and where
// the reports go out (the printer, the title prompt, the destination
// listener). Whoever runs reports owns one and hands it (or its parts) to
// what uses it: each main window its own, so two never share a printer.

#include "ReportFormat.h"
#include "store/ProgramSettings.h"
#include "store/Records.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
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

// What the printer font dialog last ended with, offered again by the next
// one. It may differ from the font in force: a cancelled dialog keeps the
// face it showed, and only its size goes back to the font in force. An
// empty face: no dialog was shown yet.
struct FontDialogMemory
{
    std::string FaceName; // Windows-1252
    int Weight = 400; // 700 = bold
    bool Italic = false;
    bool Underline = false;
    int32_t PointSize = 0;
};

// Where the reports of one window go out, and whom they ask and tell. The
// window that prints puts its printer and prompts in place at start-up
// (InstallReportWindows); a test puts its own.
struct ReportOutput
{
    // The program's printer, nullptr when none is installed (every print
    // then fails as a printer error). Not owned.
    ReportDevice* Printer = nullptr;
    // Asks for the report title: the title typed, or nullopt for "No
    // Title". Empty: the name prompt of the user interface is asked.
    std::function<std::optional<std::string>()> TitlePrompt;
    // Told the new destination whenever the report set-up changes it (the
    // main window shows it in its status bar). Empty: nobody is told.
    std::function<void(int dest)> DestChanged;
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
    FontDialogMemory FontDialog;
    ReportOutput Output;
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
