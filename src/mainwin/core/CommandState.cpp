/*
 * Decides whether a command may run by combining flags set from outside with the rows of the
 * command and menu tables. isEnabled checks the item, then its built state, then the read-only
 * lock, then its menu.
 */
#include "CommandState.h"

namespace qiv {

CommandState::CommandState() = default;

bool CommandState::menuEnabled(Menu menu) const
{
    if (m_menuOff[indexOf(menu)])
        return false;
    return !(m_readOnly && menuDef(menu).readOnlyHeld);
}

bool CommandState::isEnabled(Command item) const
{
    const CommandDef& d = commandDef(item);
    if (!itemEnabled(item) || m_notBuilt[indexOf(item)])
        return false;
    if (m_readOnly && d.readOnlyHeld)
        return false;
    // Buttons have no menu, so only menu items face this test.
    if (d.menu && !menuEnabled(*d.menu))
        return false;
    // A button stands for a menu command that must itself be built.
    return d.kind != CommandKind::Button || !m_notBuilt[indexOf(d.performs)];
}

void CommandState::setCatalogCommands(bool on)
{
    // Only rows marked needsCatalogue change. Built flags and the read-only lock stay as they are.
    for (const MenuDef& m : menuTable())
        if (m.needsCatalogue)
            setMenuEnabled(m.menu, on);
    for (const CommandDef& d : commandTable())
        if (d.needsCatalogue)
            setItemEnabled(d.command, on);
}

} // namespace qiv
