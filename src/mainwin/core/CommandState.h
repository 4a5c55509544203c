#pragma once
// Which of the main window's commands may run. A command runs when its menu
// is enabled, its own item is enabled, it has been built into this program,
// and the read-only lock does not hold it. The window applies the answer to
// every menu item and button itself, so a shortcut can never start a command
// whose menu is grey.

#include <map>
#include <set>
#include <string>
#include <vector>

namespace qiv {

struct CommandDef
{
    std::string name; // item or button name, e.g. "mnuESaveEntry"
    std::string menu; // owning menu, e.g. "mnuEdit"; empty for buttons
    std::string caption; // with "&" marking the access key
    std::string shortcut; // e.g. "F5"; empty for none
};

class CommandState
{
public:
    CommandState();

    // The menu items in menu order, separators as entries named "-".
    static const std::vector<CommandDef>& menuItems();
    static const std::vector<CommandDef>& buttons();
    static const std::vector<std::pair<std::string, std::string>>& menus(); // name, caption
    // The menu command a button performs.
    static std::string buttonCommand(const std::string& button);

    void setMenuEnabled(const std::string& menu, bool on) { m_menuOff[menu] = !on; }
    void setItemEnabled(const std::string& item, bool on) { m_itemOff[item] = !on; }
    void setBuilt(const std::string& item, bool built);
    // Locks the read-only set for the rest of the run.
    void lockReadOnly() { m_readOnly = true; }
    bool readOnly() const { return m_readOnly; }

    bool menuEnabled(const std::string& menu) const;
    bool itemEnabled(const std::string& item) const;
    // The full test: menu, item, built, read-only lock.
    bool isEnabled(const std::string& item) const;

    // No catalogue open: the Edit and View menus, ReIndex, Sort, Eliminate
    // Deleted and all eight buttons go grey.
    void DisableCatalogCommands();
    void EnableCatalogCommands();

    static bool heldByReadOnly(const std::string& item);

private:
    std::string menuOf(const std::string& item) const;

    std::map<std::string, bool> m_menuOff;
    std::map<std::string, bool> m_itemOff;
    std::set<std::string> m_notBuilt;
    bool m_readOnly = false;
};

} // namespace qiv
