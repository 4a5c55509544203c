// The searches, lists and search and replace of the View menu: each
// command's dialog, then its run, with the main window as the run's host
// (disabled during the walk, Erase Screen, the hand-over of a hit, the
// quick-view grid).

#include "FieldScreen.h"
#include "core/MainLogic.h"
#include "frmQIVMain.h"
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

class MainRunHost : public RunHost
{
public:
    explicit MainRunHost(frmQIVMain& window)
        : m_window(window)
    {
    }

    void setMainWindowEnabled(bool enabled) override { m_window.setEnabled(enabled); }
    void eraseScreen() override { m_window.mnuEEraseScreen_Click(); }

    void showHandedOver() override
    {
        const ProgramState& s = state();
        m_window.DisplayEntry(s.CurEntry);
        m_window.setPanel(QStringLiteral("Entry"), QString::fromStdString(entryPanelText(s.CurEntryNo)));
        m_window.setPanel(QStringLiteral("SearchMode"), QString::fromStdString(browseModeText(s.BrowseMode)));
    }

    void showQuickView(QuickView& grid) override { qiv::showQuickView(grid, &m_window); }

private:
    frmQIVMain& m_window;
};

} // namespace

void frmQIVMain::connectRunCommands()
{
    const std::pair<Command, void (frmQIVMain::*)()> commands[] = {
        {Command::VListRange, &frmQIVMain::mnuVListRange_Click},
        {Command::VListAlpha, &frmQIVMain::mnuVListAlpha_Click},
        {Command::VGlobalSearch, &frmQIVMain::mnuVGlobalSearch_Click},
        {Command::VFindDeleted, &frmQIVMain::mnuVFindDeleted_Click},
        {Command::VReplace, &frmQIVMain::mnuVReplace_Click},
    };
    for (const auto& [command, handler] : commands) {
        onCommand(command, handler);
        m_commands.setBuilt(command, true);
    }
    // View > Search, the speed searches and the two search buttons run the
    // real search; tests may put a stand-in in its place.
    setRunSearch([this] { RunSearch(); });
}

void frmQIVMain::RunSearch()
{
    MainRunHost host(*this);
    qiv::RunSearch(host);
}

void frmQIVMain::mnuVListRange_Click()
{
    if (!showListRangeDialog(this) || !confirmLeaveEntry())
        return;
    DoEvents();
    MainRunHost host(*this);
    RunListRange(host);
}

void frmQIVMain::mnuVListAlpha_Click()
{
    if (!showListAlphaDialog(this) || !confirmLeaveEntry())
        return;
    DoEvents();
    MainRunHost host(*this);
    RunListAlpha(host);
}

void frmQIVMain::mnuVGlobalSearch_Click()
{
    if (!showGlobalSearchDialog(this) || !confirmLeaveEntry())
        return;
    DoEvents();
    MainRunHost host(*this);
    RunGlobalSearch(host);
}

void frmQIVMain::mnuVFindDeleted_Click()
{
    if (!confirmLeaveEntry())
        return;
    MainRunHost host(*this);
    RunFindDeleted(host);
}

void frmQIVMain::mnuVReplace_Click()
{
    if (!showSearchReplaceDialog(this) || !confirmLeaveEntry())
        return;
    DoEvents();
    MainRunHost host(*this);
    if (replaceSettings().ReplaceAll)
        GlobalReplace(host);
    else
        FieldReplace(host);
}

} // namespace qiv
