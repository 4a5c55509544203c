#include "ReportCommands.h"

#include "PaintPrinterDevice.h"
#include "frmRTitle.h"
#include "frmReportDest.h"
#include "frmRptMaintenance.h"

#include "dialogs/Printer.h"
#include "reports/core/Printing.h"
#include "reports/core/ReportSetup.h"
#include "reports/core/Totals.h"

#include <QPointer>

namespace qiv {

namespace {

// The report printer draws on the program's one print job, so File > Eject
// Page (EndDoc) ends what the reports printed. A run that ends the job
// reports a failure itself, in its one message.
PaintPrinterDevice& programReportPrinter()
{
    static PaintPrinterDevice device(
        PaintPrinterDevice::Job {[] { return activePrintJob(); }, [] { return beginPrintJob(); },
            [] { return programPrinter().endJob(); }, [] { return programPrinter().failure(); }});
    return device;
}

} // namespace

void InstallReportWindows(
    QWidget* mainWindow, const ProgramSettings& program, std::function<void(int dest)> destChanged)
{
    // The printer takes the Print Setup choice kept in QIV.INI.
    programPrinter().setSettings(loadPrintSettings(program.IniPath));
    setPrinterDevice(&programReportPrinter());
    QPointer<QWidget> owner(mainWindow);
    setReportTitlePrompt([owner] { return AskReportTitleWindow(owner.data()); });
    setReportDestListener(std::move(destChanged));
}

void mnuVPrintEntry_Click(
    ReportState& reports, const CatalogSession& catalog, const ProgramSettings& program, const BrowseCursor& cursor)
{
    PrintCurrentEntry(reports, catalog, program, cursor);
}

void mnuVTotals_Click(QWidget* mainWindow, SumTotals& totals, const CatalogSession& catalog)
{
    QPointer<QWidget> window(mainWindow);
    ShowAllTotals(totals, catalog, [window](bool enabled) {
        if (window)
            window->setEnabled(enabled);
    });
}

void mnuOSetup_Click(QWidget* owner, CatalogSession& catalog, ProgramSettings& program, PrinterFont& font)
{
    ShowReportSetup(owner, catalog, program, font);
}

void mnuRSelectLayout_Click(QWidget* owner, ReportState& reports, CatalogSession& catalog,
    const ProgramSettings& program, const FontMeasures& fonts)
{
    ShowReportMaintenance(owner, reports, catalog, program, fonts);
}

} // namespace qiv
