#include "ReportCommands.h"

#include "PaintPrinterDevice.h"
#include "frmRTitle.h"
#include "frmReportDest.h"
#include "frmRptMaintenance.h"

#include "dialogs/Printer.h"
#include "reports/core/Printing.h"
#include "reports/core/ReportSetup.h"
#include "reports/core/Totals.h"
#include "store/State.h"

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

void InstallReportWindows(QWidget* mainWindow, std::function<void(int dest)> destChanged)
{
    // The printer takes the Print Setup choice kept in QIV.INI.
    programPrinter().setSettings(loadPrintSettings(state().IniPath));
    setPrinterDevice(&programReportPrinter());
    QPointer<QWidget> owner(mainWindow);
    setReportTitlePrompt([owner] { return AskReportTitleWindow(owner.data()); });
    setReportDestListener(std::move(destChanged));
}

void mnuVPrintEntry_Click()
{
    PrintCurrentEntry();
}

void mnuVTotals_Click(QWidget* mainWindow)
{
    QPointer<QWidget> window(mainWindow);
    ShowAllTotals([window](bool enabled) {
        if (window)
            window->setEnabled(enabled);
    });
}

void mnuOSetup_Click(QWidget* owner)
{
    ShowReportSetup(owner);
}

void mnuRSelectLayout_Click(QWidget* owner)
{
    ShowReportMaintenance(owner);
}

} // namespace qiv
