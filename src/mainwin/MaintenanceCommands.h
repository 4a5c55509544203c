#pragma once
// File > Catalog Maintenance: the maintenance window over the main window,
// which follows the catalogue that is open when it closes; and the
// utilities that rewrite the catalogue (Sort, ReIndex, Eliminate Deleted,
// Copy Entries). The window is reached through EntryScreen.

#include "maintenance/core/CopyEntries.h"
#include "maintenance/core/SortLevels.h"
#include "media/core/MacroTable.h"
#include "reports/core/ReportState.h"
#include "store/CatalogSession.h"
#include "store/FontMeasures.h"
#include "store/ProgramSettings.h"

namespace qiv {

class EditingCommands;
class EntryScreen;
struct MainWindowLink;

// What the maintenance commands work on: the catalogue open now (which the
// maintenance window and the utilities close, open and change), the program
// settings with the directory that holds the report formats, the main font's
// measures the maintenance window is laid out by, and where the macros and
// the report format of a catalogue opened from the window are loaded.
struct MaintenancePieces
{
    CatalogSession& catalog;
    const ProgramSettings& program;
    const FontMeasures& fonts;
    ReportState& reports;
    MacroTable& macros;
};

class MaintenanceCommands
{
public:
    // The maintenance window may open another catalogue and load its
    // report format into the pieces' `reports` and its macros into `macros`.
    MaintenanceCommands(EntryScreen& screen, EditingCommands& editing, const MaintenancePieces& pieces)
        : m_screen(screen)
        , m_editing(editing)
        , m_catalog(pieces.catalog)
        , m_program(pieces.program)
        , m_fonts(pieces.fonts)
        , m_reports(pieces.reports)
        , m_macros(pieces.macros)
    {
    }

    void catalogMaintenance();
    // Runs a utility that ends on an empty new entry and sets the "Sorted"
    // panel itself, once typing not yet stored has been asked about.
    void utility(void (*run)(const MainWindowLink& main));

private:
    EntryScreen& m_screen;
    EditingCommands& m_editing;
    CatalogSession& m_catalog;
    const ProgramSettings& m_program;
    const FontMeasures& m_fonts;
    ReportState& m_reports;
    MacroTable& m_macros;
    // What the Sort and Copy Entries dialogs were given last.
    SortSetupState m_sortLevels;
    CopyEntriesState m_copy;
};

} // namespace qiv
