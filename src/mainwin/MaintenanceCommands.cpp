#include "MaintenanceCommands.h"

#include "EditingCommands.h"
#include "EntryScreen.h"
#include "maintenance/UtilityCommands.h"
#include "maintenance/core/CatMaint.h"
#include "maintenance/frmCatMaint.h"
#include "media/core/Macros.h"
#include "platform/UserInterface.h"
#include "reports/core/ReportFormat.h"
#include "store/CatalogFiles.h"

namespace qiv {

void MaintenanceCommands::catalogMaintenance()
{
    // The window starts on an empty screen and may close the catalogue.
    if (!m_editing.confirmLeaveEntry())
        return;
    m_editing.eraseScreen();
    const CatalogSession& s = m_catalog;
    // The window lists the entry count the file holds.
    writeOpenCatalogCount(s);

    // What the window's commands ask of this window when the open catalogue
    // changes.
    CatalogHooks hooks;
    hooks.enableCatalogCommands = [this] { m_screen.EnableCatalogCommands(); };
    hooks.disableCatalogCommands = [this] { m_screen.DisableCatalogCommands(); };
    hooks.showSorted = [this](bool sorted) {
        m_screen.setPanel(Panel::Sorted, sorted ? QStringLiteral("SORTED") : QStringLiteral("UNSORTED"));
    };
    hooks.loadMacros = [this](const CatalogSession& catalog) { LoadMacros(m_macros, catalog); };
    hooks.loadReportFormat = [this](const std::string& name, const CatalogHeader& header) {
        ReportFormat& current = m_reports.Current;
        if (!LoadReportFormat(m_program.ProgDir, name, current))
            return false;
        ClampReportWidths(current, header);
        return true;
    };
    setCatalogHooks(hooks);
    showCatalogMaintenance(CatMaintContext {m_catalog, m_program, m_fonts}, m_screen.dialogParent());
    setCatalogHooks({});
    // A catalogue without a report format has no current report: the
    // format of the catalogue open before must not lay out this one's
    // entries.
    if (m_catalog.CurReportName.empty())
        m_reports.Current = ReportFormat {};

    m_screen.setPanel(Panel::CatName, QString::fromStdString(s.CatName));
    if (s.CatName.empty())
        m_screen.setPanel(Panel::Sorted, QString());
    m_screen.FieldScreenSetup();
    m_editing.eraseScreen();
}

void MaintenanceCommands::utility(void (*run)(const MainWindowLink& main))
{
    if (!m_editing.confirmLeaveEntry())
        return;
    const MainWindowLink link {m_screen.dialogParent(), [this] { m_editing.eraseScreen(); },
        [this](const QString& text) { m_screen.setPanel(Panel::Sorted, text); }, m_catalog, m_sortLevels, m_copy};
    run(link);
}

} // namespace qiv
