#include "RunCommands.h"

#include "EditingCommands.h"
#include "EntryScreen.h"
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
#include "search/frmSearchReplace.h"
#include "store/State.h"

namespace qiv {

namespace {

// The main window as the host of a run.
class MainRunHost : public RunHost
{
public:
    MainRunHost(EntryScreen& screen, EditingCommands& editing)
        : m_screen(screen)
        , m_editing(editing)
    {
    }

    void setMainWindowEnabled(bool enabled) override { m_screen.setWindowEnabled(enabled); }
    void eraseScreen() override { m_editing.eraseScreen(); }

    void showHandedOver() override
    {
        const ProgramState& s = state();
        m_screen.DisplayEntry(s.CurEntry);
        m_screen.setPanel(QStringLiteral("Entry"), QString::fromStdString(entryPanelText(s.CurEntryNo)));
        m_screen.setPanel(QStringLiteral("SearchMode"), QString::fromStdString(browseModeText(s.BrowseMode)));
    }

    void showQuickView(QuickView& grid) override { qiv::showQuickView(grid, m_screen.dialogParent()); }

private:
    EntryScreen& m_screen;
    EditingCommands& m_editing;
};

} // namespace

void RunCommands::runSearch()
{
    MainRunHost host(m_screen, m_editing);
    qiv::RunSearch(host);
}

void RunCommands::listRange()
{
    if (!showListRangeDialog(m_screen.dialogParent()) || !m_editing.confirmLeaveEntry())
        return;
    DoEvents();
    MainRunHost host(m_screen, m_editing);
    RunListRange(host);
}

void RunCommands::listAlpha()
{
    if (!showListAlphaDialog(m_screen.dialogParent()) || !m_editing.confirmLeaveEntry())
        return;
    DoEvents();
    MainRunHost host(m_screen, m_editing);
    RunListAlpha(host);
}

void RunCommands::globalSearch()
{
    if (!showGlobalSearchDialog(m_screen.dialogParent()) || !m_editing.confirmLeaveEntry())
        return;
    DoEvents();
    MainRunHost host(m_screen, m_editing);
    RunGlobalSearch(host);
}

void RunCommands::findDeleted()
{
    if (!m_editing.confirmLeaveEntry())
        return;
    MainRunHost host(m_screen, m_editing);
    RunFindDeleted(host);
}

void RunCommands::replace()
{
    if (!showSearchReplaceDialog(m_screen.dialogParent()) || !m_editing.confirmLeaveEntry())
        return;
    DoEvents();
    MainRunHost host(m_screen, m_editing);
    if (replaceSettings().ReplaceAll)
        GlobalReplace(host);
    else
        FieldReplace(host);
}

} // namespace qiv
