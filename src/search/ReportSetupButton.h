#pragma once
// The "Report Setup" buttons of the search and list dialogs open the report
// set-up window over their dialog. Tests may put an opener of their own in
// its place.

#include "reports/core/ReportState.h"
#include "store/CatalogSession.h"
#include "store/ProgramSettings.h"

#include <functional>

class QPushButton;
class QWidget;

namespace qiv {

// What the report set-up window shows and changes: the open catalogue's
// report options, the program's destination and paper, and the printer
// font. The dialogs with the button are given them by their caller.
struct ReportSetupPieces
{
    CatalogSession& cat;
    ProgramSettings& program;
    PrinterFont& font;
};

using ReportSetupOpener = std::function<void(QWidget* parent)>;

// An empty opener puts the report set-up window back.
void setReportSetupOpener(ReportSetupOpener opener);

// Opens the report set-up window on pieces (or the test's opener) over
// parent.
void OpenReportSetup(QWidget* parent, const ReportSetupPieces& pieces);

// Makes the button open the report set-up window on pieces over `parent`;
// the pieces must outlive the button.
void wireReportSetupButton(QPushButton* button, QWidget* parent, const ReportSetupPieces& pieces);

} // namespace qiv
