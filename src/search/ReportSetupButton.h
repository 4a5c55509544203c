#pragma once
// The "Report Setup" buttons of the run dialogs open the report set-up
// window, which belongs to the reports' windows. The main window, which
// knows both, installs the opener; until it has, the buttons stay grey.

#include <functional>

class QPushButton;
class QWidget;

namespace qiv {

using ReportSetupOpener = std::function<void(QWidget* parent)>;

void setReportSetupOpener(ReportSetupOpener opener);

// Enables the button when an opener is installed and makes it open the
// report set-up window over `parent`.
void wireReportSetupButton(QPushButton* button, QWidget* parent);

} // namespace qiv
