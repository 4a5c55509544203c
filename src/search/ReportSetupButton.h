#pragma once
// The "Report Setup" buttons of the search and list dialogs open the report
// set-up window over their dialog.

#include "reports/core/ReportState.h"
#include "store/CatalogSession.h"
#include "store/ProgramSettings.h"

#include <functional>

class QPushButton;
class QWidget;

namespace qiv {

// Opens a report set-up over the dialog given.
using ReportSetupOpener = std::function<void(QWidget* parent)>;

// What the report set-up window shows and changes: the open catalogue's
// report options, the program's destination and paper, and the reports'
// printer font (whose output hears a new destination). The dialogs with the
// button are given them by their caller. A test may give an opener of its
// own, which is called in place of the window.
struct ReportSetupPieces
{
    CatalogSession& cat;
    ProgramSettings& program;
    ReportState& reports;
    ReportSetupOpener opener {}; // empty: the report set-up window
};

// Opens the report set-up window on pieces (or their opener) over parent.
void OpenReportSetup(QWidget* parent, const ReportSetupPieces& pieces);

// Makes the button open the report set-up window on pieces over `parent`;
// the pieces must outlive the button.
void wireReportSetupButton(QPushButton* button, QWidget* parent, const ReportSetupPieces& pieces);

} // namespace qiv
