#pragma once
// File > Catalog Maintenance: the maintenance window over the main window,
// which follows the catalogue that is open when it closes. The window is
// reached through EntryScreen.

namespace qiv {

class EditingCommands;
class EntryScreen;

class MaintenanceCommands
{
public:
    MaintenanceCommands(EntryScreen& screen, EditingCommands& editing)
        : m_screen(screen)
        , m_editing(editing)
    {
    }

    void catalogMaintenance();

private:
    EntryScreen& m_screen;
    EditingCommands& m_editing;
};

} // namespace qiv
