#pragma once
// The runs of the View menu started from the main window: Search, List
// Range, List Alphabetical, Global Search, Find Deleted and Search and
// Replace, and the two search buttons. Each shows its dialog, asks about
// typing not yet stored, then runs with the window as its host (shut during
// the walk, Erase Screen, the hand-over of a hit, the quick-view grid),
// reached through EntryScreen.

#include "reports/core/ReportState.h"
#include "search/ReportSetupButton.h"
#include "search/core/Replace.h"
#include "search/core/SearchSettings.h"
#include "store/BrowseCursor.h"
#include "store/CatalogSession.h"
#include "store/FontMeasures.h"
#include "store/ProgramSettings.h"

#include <functional>

namespace qiv {

class CommandState;
class EditingCommands;
class EntryScreen;

// What the runs work on: the open catalogue, the program's settings (the
// search mode is the buttons' to set), the cursor a run hands its hit over
// to, the criteria the dialogs leave, and the font the quick-view grid is
// laid out in.
struct RunPieces
{
    CatalogSession& catalog;
    ProgramSettings& program;
    BrowseCursor& cursor;
    SearchSettings& search;
    const FontMeasures& fonts;
    ReportState& reports;
};

class RunCommands
{
public:
    RunCommands(EntryScreen& screen, EditingCommands& editing, const RunPieces& pieces);

    // The search run, once its criteria are set.
    void runSearch();
    // View > Search: the search dialog, then the search run.
    void search();
    // The Alpha and Sequential buttons: View > Search in that mode.
    void alphaButton() { searchIn(SearchAlphabetical); }
    void sequentialButton() { searchIn(SearchSequential); }
    // The search run View > Search, the speed searches and the buttons
    // start, and the search dialog (true when confirmed); tests put
    // stand-ins of their own in place. Setting the run builds or greys the
    // commands that need it in `commands`.
    void setRunSearch(std::function<void()> run, CommandState& commands);
    const std::function<void()>& searchRun() const { return m_runSearch; }
    void setSearchDialog(std::function<bool()> dialog) { m_searchDialog = std::move(dialog); }
    void listRange();
    void listAlpha();
    void globalSearch();
    void findDeleted();
    void replace();

private:
    void searchIn(SearchModeCode mode);
    RunContext runContext() const
    {
        return {m_pieces.catalog, m_pieces.cursor, m_pieces.search, m_pieces.program, m_pieces.reports};
    }
    ReportSetupPieces setupPieces() const { return {m_pieces.catalog, m_pieces.program, m_pieces.reports.Font}; }

    EntryScreen& m_screen;
    EditingCommands& m_editing;
    RunPieces m_pieces;
    // What the Search and Replace dialog left for the replace run.
    ReplaceSettings m_replace;
    std::function<void()> m_runSearch;
    std::function<bool()> m_searchDialog;
};

} // namespace qiv
