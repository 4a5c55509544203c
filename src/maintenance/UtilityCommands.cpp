/*
 * Runs the Utilities commands on the catalogue held in MainWindowLink. Sort, ReIndex and Eliminate
 * Deleted return at once when no catalogue is open. Set-up dialogs live in their own scopes, so
 * they are destroyed before the work starts. The work runs inside a MainWindowOff, which disables
 * the main window only for that time, and the status-bar panel and the screen are refreshed
 * afterwards through the link's optional callbacks.
 */
#include "UtilityCommands.h"

#include "core/CopyEntries.h"
#include "core/Purge.h"
#include "core/ReIndex.h"
#include "core/SortRun.h"
#include "frmConfigCpy.h"
#include "frmSortSetup.h"
#include "frmSrcDest.h"

#include "platform/UserInterface.h"

#include <QWidget>

namespace qiv {

namespace {

// The main window is disabled for the life of one of these.
class MainWindowOff
{
public:
    // A null window disables nothing; copying is deleted, so exactly one object re-enables the
    // window.
    explicit MainWindowOff(QWidget* window)
        : m_window(window)
    {
        if (m_window)
            m_window->setEnabled(false);
    }
    ~MainWindowOff()
    {
        if (m_window)
            m_window->setEnabled(true);
    }
    MainWindowOff(const MainWindowOff&) = delete;
    MainWindowOff& operator=(const MainWindowOff&) = delete;

private:
    QWidget* m_window;
};

bool catalogOpen(const CatalogSession& s)
{
    // Open means both a catalogue name and a non-zero entries file number.
    return !s.CatName.empty() && s.DatFile != 0;
}

void showSortedPanel(const MainWindowLink& main)
{
    // Sorted == 1 shows SORTED and any other value UNSORTED; without a panel callback nothing
    // happens.
    if (main.setSortedPanel)
        main.setSortedPanel(
            main.catalog.CatSettings.Sorted == 1 ? QStringLiteral("SORTED") : QStringLiteral("UNSORTED"));
}

void eraseScreen(const MainWindowLink& main)
{
    // Needs both the callback and an open catalogue.
    if (main.eraseScreen && catalogOpen(main.catalog))
        main.eraseScreen();
}

} // namespace

void mnuUSort_Click(const MainWindowLink& main)
{
    if (!catalogOpen(main.catalog))
        return;
    bool confirmed = false;
    {
        frmSortSetup dialog(main.catalog, main.sortLevels, main.window);
        dialog.exec();
        confirmed = dialog.DlgCancelled == 0;
    }
    // The dialog is already destroyed here, and pending events run before the main window is
    // disabled for the sort.
    DoEvents();
    if (!confirmed) {
        // Unsort, Clear All or Remove may have marked it so.
        if (main.catalog.CatSettings.Sorted == 0 && main.setSortedPanel)
            main.setSortedPanel(QStringLiteral("UNSORTED"));
        return;
    }
    eraseScreen(main);
    {
        MainWindowOff off(main.window);
        SortCatalog(main.catalog, main.sortLevels);
    }
    showSortedPanel(main);
}

void mnuUReIndex_Click(const MainWindowLink& main)
{
    if (!catalogOpen(main.catalog))
        return;
    eraseScreen(main);
    // Here the window stays disabled until the function returns.
    MainWindowOff off(main.window);
    ReIndexCatalog(main.catalog);
}

void mnuUEliminateDeleted_Click(const MainWindowLink& main)
{
    if (!catalogOpen(main.catalog))
        return;
    PurgeOutcome outcome = PurgeOutcome::NotConfirmed;
    {
        MainWindowOff off(main.window);
        outcome = EliminateDeleted(main.catalog);
    }
    // NotConfirmed is the only outcome that skips the panel and screen refresh.
    if (outcome == PurgeOutcome::NotConfirmed)
        return;
    showSortedPanel(main);
    eraseScreen(main);
}

void mnuUCopyEntries_Click(const MainWindowLink& main)
{
    {
        frmSrcDest dialog(main.catalog, main.copy, main.window);
        dialog.exec();
        if (dialog.DlgCancelled != 0)
            return;
    }
    {
        frmConfigCpy dialog(main.catalog, main.copy, main.window);
        dialog.exec();
        if (dialog.DlgCancelled != 0)
            return;
    }
    const CopyEntriesState c = main.copy;
    {
        MainWindowOff off(main.window);
        CopyEntries(main.catalog, c.CopySource, c.CopyDest, c.CopyMap);
    }
    eraseScreen(main);
}

} // namespace qiv
