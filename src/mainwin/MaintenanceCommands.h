#pragma once
// File > Catalog Maintenance: the maintenance window over the main window,
// which follows the catalogue that is open when it closes; and the
// utilities that rewrite the catalogue (Sort, ReIndex, Eliminate Deleted,
// Copy Entries). The window is reached through EntryScreen.

namespace qiv {

class EditingCommands;
class EntryScreen;
struct MainWindowLink;

class MaintenanceCommands
{
public:
    MaintenanceCommands(EntryScreen& screen, EditingCommands& editing)
        : m_screen(screen)
        , m_editing(editing)
    {
    }

    void catalogMaintenance();
    // Runs a utility that ends on an empty new entry and sets the "Sorted"
    // panel itself, once typing not yet stored has been asked about.
    void utility(void (*run)(const MainWindowLink& main));

private:
    EntryScreen& m_screen;
    EditingCommands& m_editing;
};

} // namespace qiv
