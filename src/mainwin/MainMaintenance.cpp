// File > Catalog Maintenance: the maintenance window over the main window,
// which follows the catalogue that is open when it closes.

#include "frmQIVMain.h"

#include "maintenance/core/CatMaint.h"
#include "maintenance/frmCatMaint.h"
#include "media/core/Macros.h"
#include "platform/UserInterface.h"
#include "reports/core/ReportFormat.h"
#include "reports/core/ReportState.h"
#include "store/CatalogFiles.h"
#include "store/State.h"

namespace qiv {

void frmQIVMain::mnuFCatalogMaintenance_Click()
{
    // The window starts on an empty screen and may close the catalogue.
    if (!confirmLeaveEntry())
        return;
    mnuEEraseScreen_Click();
    ProgramState& s = state();
    // The window lists the entry count the file holds.
    if (!s.CatName.empty() && s.DatFile > 0 && !WriteCatalogHeader(s.DatFile, s.CatHeader))
        MsgBox(
            "The entry count of catalog " + s.CatName + " could not be written.", MsgButtons::OK, MsgIcon::Exclamation);

    // What the window's commands ask of this window when the open catalogue
    // changes.
    CatalogHooks hooks;
    hooks.enableCatalogCommands = [this] { EnableCatalogCommands(); };
    hooks.disableCatalogCommands = [this] { DisableCatalogCommands(); };
    hooks.showSorted = [this](bool sorted) {
        setPanel(QStringLiteral("Sorted"), sorted ? QStringLiteral("SORTED") : QStringLiteral("UNSORTED"));
    };
    hooks.loadMacros = [] { LoadMacros(); };
    hooks.loadReportFormat = [](const std::string& name) {
        ReportFormat& current = reportState().Current;
        if (!LoadReportFormat(name, current))
            return false;
        ClampReportWidths(current, state().CatHeader);
        return true;
    };
    setCatalogHooks(hooks);
    showCatalogMaintenance(this);
    setCatalogHooks({});

    setPanel(QStringLiteral("CatName"), QString::fromStdString(s.CatName));
    if (s.CatName.empty())
        setPanel(QStringLiteral("Sorted"), QString());
    FieldScreenSetup();
    mnuEEraseScreen_Click();
}

} // namespace qiv
