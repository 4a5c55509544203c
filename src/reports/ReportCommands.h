#pragma once
// What the main window calls for the reports.
//
// At start-up, once the main window is up:
//     InstallReportWindows(mainWindow, [](int dest) { ...show dest in the status bar... });
//   (the printer device over the program's printer with the Print Setup
//   choice kept in QIV.INI, the report title window,
//   and the listener that keeps the status panel "RptDest" in step), then,
//   after the last catalogue is opened, CheckSelectedReportFormat()
//   (reports/core/ReportFormat.h).
// Menu commands:
//     File > Print Current Entry   mnuVPrintEntry_Click()
//     View > Totals                mnuVTotals_Click(mainWindow)
//     Reports > Setup              mnuOSetup_Click(mainWindow)
//     Reports > Report Maintenance mnuRSelectLayout_Click(mainWindow)
// File > Eject Page and the end of the program end the print job
// (EndPrintJob, reports/core/Printing.h, or EndDoc of dialogs/Printer.h:
// the report printer draws on that same job).

#include <functional>

class QWidget;

namespace qiv {

void InstallReportWindows(QWidget* mainWindow, std::function<void(int dest)> destChanged);

void mnuVPrintEntry_Click();
// The main window is disabled while the entries are added up.
void mnuVTotals_Click(QWidget* mainWindow);
void mnuOSetup_Click(QWidget* owner);
void mnuRSelectLayout_Click(QWidget* owner);

} // namespace qiv
