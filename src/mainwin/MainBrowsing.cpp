// Next, Previous, Select Number, the speed searches and the two search
// buttons of the main window.

#include "FieldScreen.h"
#include "core/Browse.h"
#include "core/MainLogic.h"
#include "frmQIVMain.h"
#include "platform/CodePage.h"
#include "platform/UserInterface.h"
#include "store/CatalogFiles.h"
#include "store/Prompts.h"
#include "store/State.h"

#include <QStatusBar>

namespace qiv {

void frmQIVMain::showStepResult(int32_t n, const EntryRecord& entry)
{
    ProgramState& s = state();
    if (n == 0 || n == s.CurEntryNo)
        return;
    s.CurEntry = entry;
    s.CurEntryNo = n;
    DisplayEntry(s.CurEntry);
    setPanel(QStringLiteral("Entry"), QString::fromStdString(entryPanelText(n)));
}

void frmQIVMain::mnuVNext_Click()
{
    if (!confirmLeaveEntry())
        return;
    EntryRecord entry;
    int32_t n;
    if (state().BrowseMode == BrowseFindDeleted) {
        // The scan lets the message loop run; with the window shut no
        // command can start inside it.
        setEnabled(false);
        n = BrowseNext(entry);
        setEnabled(true);
    } else {
        n = BrowseNext(entry);
    }
    showStepResult(n, entry);
    statusBar()->repaint();
}

void frmQIVMain::mnuVPrevious_Click()
{
    if (!confirmLeaveEntry())
        return;
    ProgramState& s = state();
    const int modeBefore = s.BrowseMode;
    EntryRecord entry;
    int32_t n;
    if (modeBefore == BrowseFindDeleted) {
        setEnabled(false);
        n = BrowsePrevious(entry);
        setEnabled(true);
    } else {
        n = BrowsePrevious(entry);
    }
    if (s.BrowseMode != modeBefore)
        setPanel(QStringLiteral("SearchMode"), QString::fromStdString(browseModeText(s.BrowseMode)));
    showStepResult(n, entry);
}

void frmQIVMain::mnuVSelNumber_Click()
{
    const auto n = askEntryNumber("Select Number", "Enter the number of the entry you wish to display.");
    if (!n || !confirmLeaveEntry())
        return;
    ProgramState& s = state();
    s.CurEntryNo = *n;
    ReadEntry(s.CurEntry, s.CatHeader, *n, s.DatFile);
    DisplayEntry(s.CurEntry);
    setPanel(QStringLiteral("Entry"), QString::fromStdString(entryPanelText(*n)));
    s.BrowseMode = BrowseEdit;
    setPanel(QStringLiteral("SearchMode"), QString::fromStdString(browseModeText(BrowseEdit)));
}

void frmQIVMain::speedSearch(int k)
{
    ProgramState& s = state();
    const int f = m_speedSearchField[static_cast<size_t>(k)];
    if (f == -1 || !m_runSearch)
        return;
    NamePrompt prompt;
    prompt.caption = "Search for " + toAnsi(m_screen->label(f)->text());
    prompt.prompt = "Enter search criteria";
    prompt.maxLength = s.CatHeader.FieldLen[static_cast<size_t>(f)];
    prompt.tag = "1";
    const auto text = EnterName(prompt);
    if (!text || !confirmLeaveEntry())
        return;
    s.SearchCriteria = {SearchCriterion {static_cast<int16_t>(f), *text}};
    // Earlier alphabetical bounds would hide the hits of this search.
    s.AlphaStartCriteria.clear();
    s.AlphaEndCriteria.clear();
    s.KeyField = f;
    s.SearchMode = 0;
    m_runSearch();
}

void frmQIVMain::cmdAlpha_Click()
{
    if (!m_commands.isEnabled(Command::ButtonAlpha))
        return;
    state().SearchMode = 0; // in memory only
    trigger(Command::VSearch);
}

void frmQIVMain::cmdSequential_Click()
{
    if (!m_commands.isEnabled(Command::ButtonSequential))
        return;
    state().SearchMode = 1;
    trigger(Command::VSearch);
}

void frmQIVMain::mnuVSearch_Click()
{
    if (m_searchDialog && m_runSearch && m_searchDialog() && confirmLeaveEntry())
        m_runSearch();
}

void frmQIVMain::setRunSearch(std::function<void()> run)
{
    m_runSearch = std::move(run);
    const bool built = static_cast<bool>(m_runSearch);
    for (Command speed : kSpeedCommands)
        m_commands.setBuilt(speed, built);
    m_commands.setBuilt(Command::VSearch, built && m_searchDialog);
    applyCommandState();
}

} // namespace qiv
