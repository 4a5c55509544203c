#pragma once
// What the main window calls for the reports. The main window owns the
// ReportState and hands it, with the pieces of the program state each
// command reads, to the commands.
//
// At start-up, once the main window is up:
//     device = InstallReportWindows(mainWindow, program, printer, reports.Output, [](int dest) { ...status bar... });
//   (puts in the window's reports.Output the printer device over the main
//   window's printer with the Print Setup choice kept in QIV.INI, the report
//   title window, and the listener that keeps the status panel "RptDest" in
//   step), then,
//   after the last catalogue is opened,
//   CheckSelectedReportFormat(catalog, program.ProgDir, reports.Current)
//   (reports/core/ReportFormat.h).
// Menu commands:
//     File > Print Current Entry   mnuVPrintEntry_Click(reports, catalog, program, cursor)
//     View > Totals                mnuVTotals_Click(mainWindow, reports.FieldTotals, catalog)
//     Reports > Setup              mnuOSetup_Click(mainWindow, catalog, program, reports)
//     Reports > Report Maintenance mnuRSelectLayout_Click(mainWindow, reports, catalog, program, fonts)
// File > Eject Page and the end of the program end the print job
// (EndPrintJob(reports), reports/core/Printing.h, or EndDoc(printer) of
// dialogs/Printer.h: the report printer draws on that same job).

#include "dialogs/Printer.h"
#include "reports/core/ReportDevice.h"
#include "reports/core/ReportFormat.h"
#include "reports/core/ReportState.h"
#include "store/BrowseCursor.h"
#include "store/CatalogSession.h"
#include "store/FontMeasures.h"
#include "store/ProgramSettings.h"

#include <functional>
#include <memory>

class QWidget;

namespace qiv {

// Takes an installed printer device out of the output it was put in (unless
// another was put in place since) and deletes it.
struct UninstallPrinterDevice
{
    ReportOutput* output = nullptr;
    void operator()(ReportDevice* device) const;
};
using InstalledPrinterDevice = std::unique_ptr<ReportDevice, UninstallPrinterDevice>;

// Answers the printer device it put in output, drawing on printer: the
// caller keeps it while the reports may print, and printer and output
// outlive it.
InstalledPrinterDevice InstallReportWindows(QWidget* mainWindow, const ProgramSettings& program,
    ProgramPrinter& printer, ReportOutput& output, std::function<void(int dest)> destChanged);

void mnuVPrintEntry_Click(
    ReportState& reports, const CatalogSession& catalog, const ProgramSettings& program, const BrowseCursor& cursor);
// The main window is disabled while the entries are added up.
void mnuVTotals_Click(QWidget* mainWindow, SumTotals& totals, const CatalogSession& catalog);
void mnuOSetup_Click(QWidget* owner, CatalogSession& catalog, ProgramSettings& program, ReportState& reports);
void mnuRSelectLayout_Click(QWidget* owner, ReportState& reports, CatalogSession& catalog,
    const ProgramSettings& program, const FontMeasures& fonts);

} // namespace qiv
