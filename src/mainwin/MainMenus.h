#pragma once
// The menus and the row of command buttons of the main window, built from
// the command table, and the command state applied to them.

#include "core/CommandState.h"
#include "core/Commands.h"

#include <array>

class QAction;
class QMenu;
class QMenuBar;
class QPalette;
class QPushButton;
class QWidget;

namespace qiv {

// The menu, menu item and button of each command; null where it has none.
struct CommandWidgets
{
    std::array<QAction*, kCommandCount> actions {};
    std::array<QMenu*, kMenuCount> menus {};
    std::array<QPushButton*, kCommandCount> buttons {};
};

// Puts the menus and items of the command table on `bar`; each menu takes
// `palette`. View > Thumbnail starts checked, the speed searches hidden.
void buildMenus(QMenuBar* bar, const QPalette& palette, CommandWidgets& widgets);
// The row of command buttons, as designed; its height grows to what the
// font needs.
QWidget* buildButtonRow(QWidget* parent, CommandWidgets& widgets);
// Enables or greys every menu, item and button as `commands` says.
void applyCommandState(const CommandState& commands, const CommandWidgets& widgets);

} // namespace qiv
