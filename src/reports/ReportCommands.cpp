#include "ReportCommands.h"

#include "PaintPrinterDevice.h"
#include "frmRTitle.h"
#include "frmReportDest.h"
#include "frmRptMaintenance.h"

#include "dialogs/Printer.h"
#include "reports/core/Printing.h"
#include "reports/core/ReportSetup.h"
#include "reports/core/Totals.h"

#include <QPainter>
#include <QPointer>
#include <QPrinter>

namespace qiv {

void UninstallPrinterDevice::operator()(ReportDevice* device) const
{
    // Another device put in place since stays; this one goes out of use.
    if (output != nullptr && output->Printer == device)
        output->Printer = nullptr;
    delete device;
}

InstalledPrinterDevice InstallReportWindows(QWidget* mainWindow, const ProgramSettings& program,
    ProgramPrinter& printer, ReportOutput& output, std::function<void(int dest)> destChanged)
{
    // The printer takes the Print Setup choice kept in QIV.INI.
    printer.setSettings(loadPrintSettings(program.IniPath));
    // The report printer draws on the program's one print job, so File >
    // Eject Page (EndDoc) ends what the reports printed. A run that ends the
    // job reports a failure itself, in its one message.
    PaintPrinterDevice::Job job;
    job.active = [&printer] { return printer.activeJob(); };
    job.begin = [&printer] { return printer.beginJob(); };
    job.end = [&printer] { return printer.endJob(); };
    job.failure = [&printer] { return printer.failure(); };
    // The page of the job in progress, else a printer set up as the next
    // job's will be: the paper, orientation and margins chosen.
    job.columns = [&printer](const QFont& font) {
        if (QPainter* p = printer.activeJob())
            return PaintPrinterDevice::columnsAcross(*p->device(), font);
        const std::unique_ptr<QPrinter> next = ProgramPrinter::makePrinter(printer.settings());
        return PaintPrinterDevice::columnsAcross(*next, font);
    };
    job.file = [&printer] { return printer.outputFile(); };
    InstalledPrinterDevice device(new PaintPrinterDevice(std::move(job)), UninstallPrinterDevice {&output});
    output.Printer = device.get();
    QPointer<QWidget> owner(mainWindow);
    output.TitlePrompt = [owner] { return AskReportTitleWindow(owner.data()); };
    output.DestChanged = std::move(destChanged);
    return device;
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

void mnuOSetup_Click(QWidget* owner, CatalogSession& catalog, ProgramSettings& program, ReportState& reports)
{
    ShowReportSetup(owner, catalog, program, reports);
}

void mnuRSelectLayout_Click(QWidget* owner, ReportState& reports, CatalogSession& catalog,
    const ProgramSettings& program, const FontMeasures& fonts)
{
    ShowReportMaintenance(owner, reports, catalog, program, fonts);
}

} // namespace qiv
