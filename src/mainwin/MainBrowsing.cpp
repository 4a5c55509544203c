// View > Search and the two search buttons of the main window, and the
// search run they start. Next, Previous, Select Number and the speed
// searches are BrowsingCommands.

#include "frmQIVMain.h"
#include "store/State.h"

namespace qiv {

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
