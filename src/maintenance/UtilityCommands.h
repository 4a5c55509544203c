#pragma once
// The Utilities menu's catalogue commands: Sort, ReIndex, Eliminate Deleted
// and Copy Entries. Each shows its dialogs, keeps the main window disabled
// while it works on the files (the gauge and its Cancel stay usable) and
// ends with the main window showing an empty new entry.

#include "core/CopyEntries.h"
#include "core/SortLevels.h"
#include "store/CatalogSession.h"

#include <QString>

#include <functional>
#include <utility>

class QWidget;

namespace qiv {

// What the commands need of the main window, the open catalogue they work
// on, and the set-ups of Sort and Copy Entries that the main window keeps
// for them.
struct MainWindowLink
{
    MainWindowLink(QWidget* parent, std::function<void()> erase, std::function<void(const QString&)> sortedPanel,
        CatalogSession& session, SortSetupState& sortSetup, CopyEntriesState& copySetup)
        : window(parent)
        , eraseScreen(std::move(erase))
        , setSortedPanel(std::move(sortedPanel))
        , catalog(session)
        , sortLevels(sortSetup)
        , copy(copySetup)
    {
    }

    QWidget* window = nullptr; // parent of the dialogs, disabled while a run works
    std::function<void()> eraseScreen; // Edit > Erase Screen
    std::function<void(const QString&)> setSortedPanel; // the status bar's "Sorted" panel
    CatalogSession& catalog;
    SortSetupState& sortLevels; // Sort's levels, defined anew each time
    CopyEntriesState& copy; // Copy Entries' source, destination and map
};

void mnuUSort_Click(const MainWindowLink& main);
void mnuUReIndex_Click(const MainWindowLink& main);
void mnuUEliminateDeleted_Click(const MainWindowLink& main);
void mnuUCopyEntries_Click(const MainWindowLink& main);

} // namespace qiv
