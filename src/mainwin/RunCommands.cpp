/*
 * Starts the View menu's runs from the main window. Each command shows its dialog and asks the
 * editing commands whether unsaved typing may be left; most then let pending events run. Each run
 * goes through a RunContext built from the shared pieces, with a MainRunHost that reaches the
 * window, Erase Screen and the cursor. The search run is an empty function object until
 * setRunSearch, so search does nothing before that call.
 */
#include "RunCommands.h"

#include "EditingCommands.h"
#include "EntryScreen.h"
#include "core/CommandState.h"
#include "core/MainLogic.h"
#include "platform/UserInterface.h"
#include "search/core/QuickView.h"
#include "search/core/Replace.h"
#include "search/core/RunHost.h"
#include "search/core/Runs.h"
#include "search/frmGlobalSearch.h"
#include "search/frmListAlpha.h"
#include "search/frmListRange.h"
#include "search/frmQView.h"
#include "search/frmSearch.h"
#include "search/frmSearchReplace.h"

#include <QAction>

namespace qiv {

namespace {

// The main window as the host of a run.
class MainRunHost : public RunHost
{
public:
    // The host holds references only and is built on the stack for a single run.
    MainRunHost(EntryScreen& screen, EditingCommands& editing, const BrowseCursor& cursor, const FontMeasures& fonts)
        : m_screen(screen)
        , m_editing(editing)
        , m_cursor(cursor)
        , m_fonts(fonts)
    {
    }

    void setMainWindowEnabled(bool enabled) override { m_screen.setWindowEnabled(enabled); }
    void eraseScreen() override { m_editing.eraseScreen(); }

    // Shows the entry the run left in the cursor, then refreshes the entry-number and browse-mode
    // panels from that same cursor.
    void showHandedOver() override
    {
        const BrowseCursor& s = m_cursor;
        m_screen.DisplayEntry(s.CurEntry);
        m_screen.setPanel(Panel::Entry, QString::fromStdString(entryPanelText(s.CurEntryNo)));
        m_screen.setPanel(Panel::SearchMode, QString::fromStdString(browseModeText(s.BrowseMode)));
    }

    void showQuickView(QuickView& grid) override { qiv::showQuickView(grid, m_fonts, m_screen.dialogParent()); }

private:
    EntryScreen& m_screen;
    EditingCommands& m_editing;
    const BrowseCursor& m_cursor;
    const FontMeasures& m_fonts;
};

} // namespace

RunCommands::RunCommands(EntryScreen& screen, EditingCommands& editing, const RunPieces& pieces)
    : m_screen(screen)
    , m_editing(editing)
    , m_pieces(pieces)
    , m_searchDialog([this] {
        return showSearchDialog(m_screen.dialogParent(), {m_pieces.catalog, m_pieces.search, m_pieces.fonts},
            m_pieces.cursor, setupPieces());
    })
{
}

void RunCommands::searchIn(SearchModeCode mode)
{
    // Alpha mode is gated by the Alpha button, every other mode by the Sequential button; a greyed
    // button changes nothing.
    const Command button = mode == SearchAlphabetical ? Command::ButtonAlpha : Command::ButtonSequential;
    if (!m_screen.commandEnabled(button))
        return;
    m_pieces.program.SearchMode = mode; // in memory only
    // The mode is set before View > Search is triggered, so the dialog and run it starts see the
    // new mode. A missing or greyed item leaves only the mode changed.
    QAction* item = m_screen.action(Command::VSearch);
    if (item && m_screen.commandEnabled(Command::VSearch))
        item->trigger();
}

void RunCommands::search()
{
    // Evaluated left to right: a missing run or dialog, a cancelled dialog, or a refusal to leave
    // the entry each stops before the run starts.
    if (m_searchDialog && m_runSearch && m_searchDialog() && m_editing.confirmLeaveEntry())
        m_runSearch();
}

void RunCommands::setRunSearch(std::function<void()> run, CommandState& commands)
{
    m_runSearch = std::move(run);
    // An empty run greys every speed command and View > Search; View > Search also needs a dialog.
    const bool built = static_cast<bool>(m_runSearch);
    for (Command speed : kSpeedCommands)
        commands.setBuilt(speed, built);
    commands.setBuilt(Command::VSearch, built && m_searchDialog);
}

void RunCommands::runSearch()
{
    MainRunHost host(m_screen, m_editing, m_pieces.cursor, m_pieces.fonts);
    qiv::RunSearch(runContext(), host);
}

void RunCommands::listRange()
{
    if (!showListRangeDialog(m_screen.dialogParent(), m_pieces.search, setupPieces()) || !m_editing.confirmLeaveEntry())
        return;
    DoEvents();
    MainRunHost host(m_screen, m_editing, m_pieces.cursor, m_pieces.fonts);
    RunListRange(runContext(), host);
}

void RunCommands::listAlpha()
{
    if (!showListAlphaDialog(m_screen.dialogParent(), {m_pieces.catalog, m_pieces.search, m_pieces.fonts},
            m_pieces.cursor, setupPieces())
        || !m_editing.confirmLeaveEntry())
        return;
    DoEvents();
    MainRunHost host(m_screen, m_editing, m_pieces.cursor, m_pieces.fonts);
    RunListAlpha(runContext(), host);
}

void RunCommands::globalSearch()
{
    if (!showGlobalSearchDialog(m_screen.dialogParent(), m_pieces.search, setupPieces())
        || !m_editing.confirmLeaveEntry())
        return;
    DoEvents();
    MainRunHost host(m_screen, m_editing, m_pieces.cursor, m_pieces.fonts);
    RunGlobalSearch(runContext(), host);
}

void RunCommands::findDeleted()
{
    // Find Deleted has no dialog, so only the leave-entry question can stop it.
    if (!m_editing.confirmLeaveEntry())
        return;
    MainRunHost host(m_screen, m_editing, m_pieces.cursor, m_pieces.fonts);
    RunFindDeleted(runContext(), host);
}

void RunCommands::replace()
{
    // m_replace outlives each command, so whatever one dialog leaves is still there when the next
    // opens.
    if (!showSearchReplaceDialog(m_screen.dialogParent(), m_pieces.catalog, m_pieces.search, m_replace)
        || !m_editing.confirmLeaveEntry())
        return;
    DoEvents();
    MainRunHost host(m_screen, m_editing, m_pieces.cursor, m_pieces.fonts);
    // The dialog's ReplaceAll choice picks GlobalReplace, otherwise FieldReplace; both get the
    // same settings and host.
    if (m_replace.ReplaceAll)
        GlobalReplace(runContext(), m_replace, host);
    else
        FieldReplace(runContext(), m_replace, host);
}

} // namespace qiv
