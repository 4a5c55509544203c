#pragma once
// File > Catalog Maintenance: the maintenance window over the main window,
// which follows the catalogue that is open when it closes; and the
// utilities that rewrite the catalogue (Sort, ReIndex, Eliminate Deleted,
// Copy Entries). The window is reached through EntryScreen.

#include "reports/core/ReportState.h"
#include "store/CatalogSession.h"

namespace qiv {

class EditingCommands;
class EntryScreen;
struct MainWindowLink;

class MaintenanceCommands
{
public:
    // The maintenance window may open another catalogue and load its
    // report format into `reports`.
    MaintenanceCommands(
        EntryScreen& screen, EditingCommands& editing, const CatalogSession& catalog, ReportState& reports)
        : m_screen(screen)
        , m_editing(editing)
        , m_catalog(catalog)
        , m_reports(reports)
    {
    }

    void catalogMaintenance();
    // Runs a utility that ends on an empty new entry and sets the "Sorted"
    // panel itself, once typing not yet stored has been asked about.
    void utility(void (*run)(const MainWindowLink& main));

private:
    EntryScreen& m_screen;
    EditingCommands& m_editing;
    const CatalogSession& m_catalog;
    ReportState& m_reports;
};

} // namespace qiv
