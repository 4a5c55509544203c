#pragma once
// The runs of the View menu started from the main window: Search, List
// Range, List Alphabetical, Global Search, Find Deleted and Search and
// Replace. Each shows its dialog, asks about typing not yet stored, then
// runs with the window as its host (shut during the walk, Erase Screen, the
// hand-over of a hit, the quick-view grid), reached through EntryScreen.

namespace qiv {

class EditingCommands;
class EntryScreen;

class RunCommands
{
public:
    RunCommands(EntryScreen& screen, EditingCommands& editing)
        : m_screen(screen)
        , m_editing(editing)
    {
    }

    // The search run, once its criteria are set.
    void runSearch();
    void listRange();
    void listAlpha();
    void globalSearch();
    void findDeleted();
    void replace();

private:
    EntryScreen& m_screen;
    EditingCommands& m_editing;
};

} // namespace qiv
