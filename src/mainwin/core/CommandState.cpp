#include "CommandState.h"

#include <algorithm>

namespace qiv {

namespace {

const std::vector<std::pair<std::string, std::string>> kMenus = {
    {"mnuFile", "&File"},
    {"mnuEdit", "&Edit"},
    {"mnuView", "&View"},
    {"mnuReports", "&Reports"},
    {"mnuUtilities", "&Utilities"},
    {"mnuHelp", "&Help"},
};

const std::vector<CommandDef> kItems = {
    {"mnuFCatalogMaintenance", "mnuFile", "&Catalog Maintenance", ""},
    {"mnuFPrintSetup", "mnuFile", "Print &Setup", ""},
    {"mnuVPrintEntry", "mnuFile", "Print &Current Entry", ""},
    {"mnuFEjectPage", "mnuFile", "&Eject Page", ""},
    {"mnuFSeperator", "mnuFile", "-", ""},
    {"mnuFExit", "mnuFile", "E&xit", ""},
    {"mnuESaveEntry", "mnuEdit", "&Save Entry", "F5"},
    {"mnuEEraseScreen", "mnuEdit", "&Erase Screen", "F7"},
    {"mnuEDeleteEntry", "mnuEdit", "&Delete Entry", "F4"},
    {"mnuEUndeleteEntry", "mnuEdit", "&Undelete Entry", ""},
    {"mnuESeperator1", "mnuEdit", "-", ""},
    {"mnuECopyPrev", "mnuEdit", "Copy &Any Previous", ""},
    {"mnuECopyLast", "mnuEdit", "Copy &Last", "F3"},
    {"mnuESeperator2", "mnuEdit", "-", ""},
    {"mnuEMemo", "mnuEdit", "&Memo", ""},
    {"mnuERemoveMemo", "mnuEdit", "&Remove Memo", ""},
    {"mnuESeperator3", "mnuEdit", "-", ""},
    {"mnuEPicSound", "mnuEdit", "Picture/Sound", ""},
    {"mnuVSelNumber", "mnuView", "Select &Number", ""},
    {"mnuVPrevious", "mnuView", "&Previous", "F1"},
    {"mnuVNext", "mnuView", "Ne&xt", "F2"},
    {"mnuVSeperator1", "mnuView", "-", ""},
    {"mnuVListRange", "mnuView", "List &Range", ""},
    {"mnuVListAlpha", "mnuView", "List &Alphabetically", ""},
    {"mnuVSeperator2", "mnuView", "-", ""},
    {"mnuVSearch", "mnuView", "&Search", ""},
    {"mnuVReplace", "mnuView", "Search && Rep&lace", ""},
    {"mnuVGlobalSearch", "mnuView", "&Global Search", ""},
    {"mnuVFindDeleted", "mnuView", "Find &Deleted", ""},
    {"mnuVSpeed1", "mnuView", "", ""},
    {"mnuVSpeed2", "mnuView", "", ""},
    {"mnuVSpeed3", "mnuView", "", ""},
    {"mnuVSeperator3", "mnuView", "-", ""},
    {"mnuVShowBMP", "mnuView", "Picture", ""},
    {"mnuVPlayWav", "mnuView", "Sound", ""},
    {"mnuVThumbnail", "mnuView", "Thumbnail", ""},
    {"mnuVSeperator4", "mnuView", "-", ""},
    {"mnuVTotals", "mnuView", "Totals", ""},
    {"mnuOSetup", "mnuReports", "&Setup", ""},
    {"mnuRSelectLayout", "mnuReports", "&Report Maintenance", ""},
    {"mnuUReIndex", "mnuUtilities", "&ReIndex", ""},
    {"mnuUSort", "mnuUtilities", "&Sort", ""},
    {"mnuUCopyEntries", "mnuUtilities", "Copy &Entries", ""},
    {"mnuUEliminateDeleted", "mnuUtilities", "Eliminate Deleted", ""},
    {"mnuUSetSecurityCode", "mnuUtilities", "Set Security &Code", ""},
    {"mnuUSetupMacro", "mnuUtilities", "Setup &Macro", ""},
    {"mnuHContents", "mnuHelp", "Contents", ""},
    {"mnuHSeperator1", "mnuHelp", "-", ""},
    {"mnuHAbout", "mnuHelp", "&About", ""},
};

const std::vector<CommandDef> kButtons = {
    {"cmdPrevious", "", "Previous", ""},
    {"cmdNext", "", "Next", ""},
    {"cmdCopyLast", "", "Copy Last", ""},
    {"cmdDelete", "", "Delete", ""},
    {"cmdSave", "", "Save", ""},
    {"cmdAlpha", "", "Alpha ", ""},
    {"cmdClear", "", "Clear", ""},
    {"cmdSequential", "", "Sequential", ""},
};

const std::map<std::string, std::string> kButtonCommand = {
    {"cmdPrevious", "mnuVPrevious"},
    {"cmdNext", "mnuVNext"},
    {"cmdCopyLast", "mnuECopyLast"},
    {"cmdDelete", "mnuEDeleteEntry"},
    {"cmdSave", "mnuESaveEntry"},
    {"cmdAlpha", "mnuVSearch"},
    {"cmdClear", "mnuEEraseScreen"},
    {"cmdSequential", "mnuVSearch"},
};

// Held for the whole of a read-only run.
const std::set<std::string> kReadOnlyHeld = {
    "mnuESaveEntry",
    "mnuEDeleteEntry",
    "mnuEUndeleteEntry",
    "mnuECopyPrev",
    "mnuECopyLast",
    "mnuERemoveMemo",
    "mnuUtilities",
    "cmdClear",
    "cmdDelete",
    "cmdCopyLast",
    "cmdSave",
    "mnuEMemo",
    "mnuVReplace",
    "mnuVFindDeleted",
    "mnuEPicSound",
};

} // namespace

CommandState::CommandState() = default;

const std::vector<CommandDef>& CommandState::menuItems()
{
    return kItems;
}

const std::vector<CommandDef>& CommandState::buttons()
{
    return kButtons;
}

const std::vector<std::pair<std::string, std::string>>& CommandState::menus()
{
    return kMenus;
}

std::string CommandState::buttonCommand(const std::string& button)
{
    const auto it = kButtonCommand.find(button);
    return it == kButtonCommand.end() ? std::string() : it->second;
}

bool CommandState::heldByReadOnly(const std::string& item)
{
    return kReadOnlyHeld.count(item) > 0;
}

void CommandState::setBuilt(const std::string& item, bool built)
{
    if (built)
        m_notBuilt.erase(item);
    else
        m_notBuilt.insert(item);
}

std::string CommandState::menuOf(const std::string& item) const
{
    const auto it = std::find_if(kItems.begin(), kItems.end(), [&](const CommandDef& d) { return d.name == item; });
    return it == kItems.end() ? std::string() : it->menu;
}

bool CommandState::menuEnabled(const std::string& menu) const
{
    const auto it = m_menuOff.find(menu);
    if (it != m_menuOff.end() && it->second)
        return false;
    return !(m_readOnly && heldByReadOnly(menu));
}

bool CommandState::itemEnabled(const std::string& item) const
{
    const auto it = m_itemOff.find(item);
    return it == m_itemOff.end() || !it->second;
}

bool CommandState::isEnabled(const std::string& item) const
{
    if (!itemEnabled(item) || m_notBuilt.count(item))
        return false;
    if (m_readOnly && heldByReadOnly(item))
        return false;
    const std::string menu = menuOf(item);
    if (!menu.empty() && !menuEnabled(menu))
        return false;
    // A button stands for a menu command that must itself be built.
    const std::string command = buttonCommand(item);
    return command.empty() || !m_notBuilt.count(command);
}

void CommandState::DisableCatalogCommands()
{
    setMenuEnabled("mnuEdit", false);
    setMenuEnabled("mnuView", false);
    for (const char* item : {"mnuUReIndex", "mnuUSort", "mnuUEliminateDeleted"})
        setItemEnabled(item, false);
    for (const CommandDef& b : kButtons)
        setItemEnabled(b.name, false);
}

void CommandState::EnableCatalogCommands()
{
    setMenuEnabled("mnuEdit", true);
    setMenuEnabled("mnuView", true);
    for (const char* item : {"mnuUReIndex", "mnuUSort", "mnuUEliminateDeleted"})
        setItemEnabled(item, true);
    for (const CommandDef& b : kButtons)
        setItemEnabled(b.name, true);
}

} // namespace qiv
