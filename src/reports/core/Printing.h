#pragma once
// The page engine: lays entries out by the current report format and the
// catalogue's report options, and writes them with titles, headings, dashed
// separators, page numbers and totals to the printer (DestPrinter) or to the
// open ASCII export (any other destination). Everything here works on the
// print state of the ReportState it is given, which lives across calls:
// Print Current Entry adds to the page that is open, and a run starts it
// afresh.
//
// What counts as a line of the page (LineCount): each top-margin line,
// heading line, dashed separator, blank line before a new group and entry
// line, and the title block (top margin + 2); the page-number line and the
// totals block do not. An entry is never split: the page break is tested
// only before an entry, so a page may run past the page length by the lines
// of one entry.
//
// Lines of an entry or of the headings are written without their trailing
// blanks (an all-blank line as an empty line); the top-margin lines, the
// blank line before a new group and the blank lines of the title and totals
// blocks are lines of one blank.
//
// The search and list runs use ReportRun (ReportRun.h) rather than these
// functions directly.

#include "ReportState.h"
#include "store/BrowseCursor.h"
#include "store/CatalogSession.h"
#include "store/ProgramSettings.h"
#include "store/Records.h"

#include <functional>
#include <optional>
#include <string>

namespace qiv {

// What one print run works with: the report state (format, print state,
// totals, font), the catalogue (field names, sum fields, report options),
// the program settings (ProgDir, PaperType) and where the lines go.
struct PrintContext
{
    ReportState& reports;
    const CatalogSession& catalog;
    const ProgramSettings& program;
    int dest; // DestPrinter: the printer; any other: the open ASCII export
};

// The report title prompt: the title typed, or nullopt for "No Title". The
// windows layer installs its title window; without one the name prompt of
// the user interface is asked (caption "Report Title").
using ReportTitlePrompt = std::function<std::optional<std::string>()>;
void setReportTitlePrompt(ReportTitlePrompt prompt);
std::optional<std::string> AskReportTitle();

// Sets the printer's font to the one chosen in the report set-up, when one
// was chosen. False on a printer error (no printer, or the font refused).
bool ApplyPrinterFont(const PrinterFont& font);

// How many columns of font fit across the printer's page (for the paper,
// orientation and margins chosen); 0 when not known or no printer is
// installed.
int PageColumns(const PrinterFont& font);

// Printing and the ASCII export lay entries out by the catalogue's report
// format. True when it has one (CurReportName); else one message says that
// a format is needed and where to choose one, and the answer is false:
// nothing may be printed.
bool CheckReportFormatChosen(const CatalogSession& catalog);

// Before printing by the current format: when a line would reach past the
// page's right edge (PageEdge.h), asks whether to print all the same,
// naming what and by how many columns. True to print.
bool ConfirmReportFitsPage(const PrintContext& ctx);

// Starts a printer job: applies the printer font, resets the page counters,
// asks for the title and prints the title block (top margin, the title with
// the page number 1 from column 65, a blank line). On label paper it does
// nothing at all. On a printer error it shows one message
// (printerFailureMessage of "Printer error. Please try again.") and sets
// error; the caller then abandons the run.
void PrintReportTitle(PrintContext& ctx, bool& error);

// Asks for the ASCII file name (letters and digits, up to 8, the catalogue's
// name offered) and, when ProgDir/NAME.TXT exists, whether to overwrite it.
// Answers the name as typed, or "" when the user cancelled or refused to
// overwrite. Resets the page counters for the file.
std::string PromptAsciiFileName(PrintContext& ctx);

// Lays the entry out and outputs it (with the page break, top margin and
// headings due before it), and adds its sum fields to FieldTotals. Answers
// true when the output failed, after one message: "Printer Error" for the
// printer, "The ASCII file PATH could not be written." for the file.
bool PrintEntry(PrintContext& ctx, int32_t entryNo, const EntryRecord& entry);

// The closing lines: a blank line, "TOTAL PRINTED: " and the count, a blank
// line, then the totals of the sum fields; nothing on label paper. Answers
// false when the output failed (no message).
bool PrintTotals(PrintContext& ctx, int32_t count);

// Ends the printer's document: the pages go out of the printer. False when
// the document could not be finished (no message; the printer device's
// failureText says why): nothing that was printed came out.
[[nodiscard]] bool EndPrintJob();

// File > Print Current Entry: the cursor's entry joins the printer's open
// page (no title, no totals, no end of the job), whatever ReportDest says.
// Nothing on the empty new-entry screen or without a catalogue. Without a
// report format nothing is printed, and one message says where to choose
// one; a format wider than the page is printed only when the user says so
// (ConfirmReportFitsPage).
void PrintCurrentEntry(
    ReportState& reports, const CatalogSession& catalog, const ProgramSettings& program, const BrowseCursor& cursor);

// The message for a printer failure: the printer's own account of it when
// it has one (a job that could not start says why and what to do), else
// usual.
std::string printerFailureMessage(const std::string& usual);

// The dashed separator before an entry: 59 hyphens, "ENTRY:", five blanks
// and the entry number with one leading blank.
std::string dashedLine(int32_t entryNo);

} // namespace qiv
