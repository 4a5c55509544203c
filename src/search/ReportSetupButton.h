#pragma once
// The "Report Setup" buttons of the search and list dialogs open the report
// set-up window over their dialog. Tests may put an opener of their own in
// its place.

#include <functional>

class QPushButton;
class QWidget;

namespace qiv {

using ReportSetupOpener = std::function<void(QWidget* parent)>;

// An empty opener puts the report set-up window back.
void setReportSetupOpener(ReportSetupOpener opener);

// Opens the report set-up window (or the test's opener) over parent.
void OpenReportSetup(QWidget* parent);

// Makes the button open the report set-up window over `parent`.
void wireReportSetupButton(QPushButton* button, QWidget* parent);

} // namespace qiv
