#pragma once
// The logic of the report set-up window: where the results of runs go, the
// kind of paper, and the open catalogue's report options. The window shows
// a ReportSetupForm and hands it back on OK; the check order, the messages
// and what is stored are decided here.

#include "store/CatalogSession.h"
#include "store/ProgramSettings.h"

#include <functional>
#include <string>

namespace qiv {

// The text box a failed check puts the focus into.
enum class SetupBox { None, PageLength, TopMargin, QVMaxLines, QVColWidth };

struct ReportSetupForm
{
    int dest = 0; // ReportDest code of the option chosen
    int paper = 0; // PaperType code of the option chosen
    bool dashed = false;
    bool headings = false;
    bool pageNumbers = false;
    bool lockTop = false;
    bool noSpace = false;
    // The texts of the four boxes (digits only when typed).
    std::string pageLength;
    std::string topMargin;
    std::string qvMaxLines;
    std::string qvColWidth;

    // What the window lets the user change.
    bool printerAndFile = true; // a report format is selected
    bool catalogueOptions = true; // a catalogue is open: the options and boxes
    bool editable = true; // not a read-only run: only Cancel otherwise
};

// Opening: the form as the window shows it, from ReportDest, PaperType and
// the catalogue's settings (each put into its range). Without a selected
// report format it first says "No report format selected. Printer and file
// output disabled." (a destination of printer or ASCII file stays chosen).
ReportSetupForm OpenReportSetup(const CatalogSession& catalog, const ProgramSettings& program);

struct SetupResult
{
    bool accepted = false;
    SetupBox focus = SetupBox::None;
};

// OK. The boxes are checked in this order, each failure with its message,
// the focus in its box and the window left open: page length (blank; 4 to
// 500), top margin (blank; 0 to the page length), quick-view lines (blank;
// below 1: the box becomes "1"; above 2000: "2000"), quick-view column width
// (blank; 3 to 64). Text that is not all digits counts as out of range.
// Each value is stored in CatSettings as soon as its checks pass. When all
// pass, the check boxes are stored, the catalogue's settings and the
// destination (QIV.INI) are written, and only then do ReportDest and
// PaperType change and destChanged (when given) hears the new destination
// (the answer is then accepted). A write that fails says so in one message
// and leaves the window open. Without an open catalogue only the destination
// and paper are stored; in a read-only run nothing is.
SetupResult ConfirmReportSetup(ReportSetupForm& form, CatalogSession& catalog, ProgramSettings& program,
    const std::function<void(int dest)>& destChanged);

} // namespace qiv
