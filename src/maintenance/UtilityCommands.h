#pragma once
// The Utilities menu's catalogue commands: Sort, ReIndex, Eliminate Deleted
// and Copy Entries. Each shows its dialogs, keeps the main window disabled
// while it works on the files (the gauge and its Cancel stay usable) and
// ends with the main window showing an empty new entry.

#include <QString>

#include <functional>

class QWidget;

namespace qiv {

// What the commands need of the main window.
struct MainWindowLink
{
    QWidget* window = nullptr; // parent of the dialogs, disabled while a run works
    std::function<void()> eraseScreen; // Edit > Erase Screen
    std::function<void(const QString&)> setSortedPanel; // the status bar's "Sorted" panel
};

void mnuUSort_Click(const MainWindowLink& main);
void mnuUReIndex_Click(const MainWindowLink& main);
void mnuUEliminateDeleted_Click(const MainWindowLink& main);
void mnuUCopyEntries_Click(const MainWindowLink& main);

} // namespace qiv
