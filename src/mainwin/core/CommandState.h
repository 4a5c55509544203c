#pragma once
// Which of the main window's commands may run. A command runs when its menu
// is enabled, its own item is enabled, it has what it needs to run (View >
// Search and the speed searches need a search run; see setBuilt), and the
// read-only lock does not hold it. The window applies the answer to
// every menu item and button itself, so a shortcut can never start a command
// whose menu is grey.

#include "Commands.h"

#include <array>

namespace qiv {

class CommandState
{
public:
    CommandState();

    void setMenuEnabled(Menu menu, bool on) { m_menuOff[indexOf(menu)] = !on; }
    void setItemEnabled(Command item, bool on) { m_itemOff[indexOf(item)] = !on; }
    void setBuilt(Command item, bool built) { m_notBuilt[indexOf(item)] = !built; }
    // Locks the read-only set for the rest of the run.
    void lockReadOnly() { m_readOnly = true; }
    bool readOnly() const { return m_readOnly; }

    bool menuEnabled(Menu menu) const;
    bool itemEnabled(Command item) const { return !m_itemOff[indexOf(item)]; }
    // The full test: menu, item, built, read-only lock.
    bool isEnabled(Command item) const;

    // No catalogue open: the Edit and View menus, ReIndex, Sort, Eliminate
    // Deleted and all eight buttons go grey.
    void DisableCatalogCommands() { setCatalogCommands(false); }
    void EnableCatalogCommands() { setCatalogCommands(true); }

private:
    void setCatalogCommands(bool on);

    std::array<bool, kMenuCount> m_menuOff {};
    std::array<bool, kCommandCount> m_itemOff {};
    std::array<bool, kCommandCount> m_notBuilt {};
    bool m_readOnly = false;
};

} // namespace qiv
