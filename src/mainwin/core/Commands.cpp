/*
 * Holds the fixed tables of menus and commands as constant data and answers lookups into them by
 * enum or by object name. The row helpers turn a short call into a full CommandDef, so each table
 * line carries only what differs. A compile-time check proves that every row sits at its enum's
 * index and that every name is unique. That proof lets commandDef and menuDef index the arrays
 * directly and lets the name lookups stop at the first match.
 */
#include "Commands.h"

namespace qiv {

namespace {

// What greys a command besides its own state and its menu's.
enum Rules : unsigned {
    kNoRule = 0,
    kReadOnlyHeld = 1, // for the whole of a read-only run
    kNeedsCatalogue = 2, // while no catalogue is open
};

// Builds a menu item that performs itself, with the rule bits becoming the two flags. For example,
// item(C::ESaveEntry, ..., "F5", kReadOnlyHeld) gives readOnlyHeld true and needsCatalogue false.
constexpr CommandDef item(Command c, std::string_view name, Menu menu, std::string_view caption,
    std::string_view shortcut = {}, unsigned rules = kNoRule)
{
    return {c, CommandKind::Item, name, menu, caption, shortcut, c, (rules & kReadOnlyHeld) != 0,
        (rules & kNeedsCatalogue) != 0};
}

// A separator has the caption "-", no shortcut, performs itself and carries neither rule flag.
constexpr CommandDef separator(Command c, std::string_view name, Menu menu)
{
    return {c, CommandKind::Separator, name, menu, "-", {}, c, false, false};
}

// Every button is greyed while no catalogue is open.
constexpr CommandDef button(
    Command c, std::string_view name, std::string_view caption, Command performs, unsigned rules = kNoRule)
{
    // A button has no menu, and its needsCatalogue is always true. performs names the menu item it
    // stands for, so ButtonSave performs ESaveEntry, while the read-only flag comes from the
    // rules.
    return {c, CommandKind::Button, name, std::nullopt, caption, {}, performs, (rules & kReadOnlyHeld) != 0, true};
}

using C = Command;

// Rows follow Menu's order, and the last two values are readOnlyHeld and needsCatalogue. So
// Utilities is held in a read-only run, while Edit and View need a catalogue.
constexpr std::array<MenuDef, kMenuCount> kMenus {{
    {Menu::File, "mnuFile", "&File", false, false},
    {Menu::Edit, "mnuEdit", "&Edit", false, true},
    {Menu::View, "mnuView", "&View", false, true},
    {Menu::Reports, "mnuReports", "&Reports", false, false},
    {Menu::Utilities, "mnuUtilities", "&Utilities", true, false},
    {Menu::Help, "mnuHelp", "&Help", false, false},
}};

// Rows follow Command's order exactly, separators included, because the array is indexed by the
// enum value.
constexpr std::array<CommandDef, kCommandCount> kCommands {{
    item(C::FCatalogMaintenance, "mnuFCatalogMaintenance", Menu::File, "&Catalog Maintenance"),
    item(C::FPrintSetup, "mnuFPrintSetup", Menu::File, "Print &Setup"),
    item(C::VPrintEntry, "mnuVPrintEntry", Menu::File, "Print &Current Entry"),
    item(C::FEjectPage, "mnuFEjectPage", Menu::File, "&Eject Page"),
    separator(C::FSeparator, "mnuFSeperator", Menu::File),
    item(C::FExit, "mnuFExit", Menu::File, "E&xit"),

    item(C::ESaveEntry, "mnuESaveEntry", Menu::Edit, "&Save Entry", "F5", kReadOnlyHeld),
    item(C::EEraseScreen, "mnuEEraseScreen", Menu::Edit, "&Erase Screen", "F7"),
    item(C::EDeleteEntry, "mnuEDeleteEntry", Menu::Edit, "&Delete Entry", "F4", kReadOnlyHeld),
    item(C::EUndeleteEntry, "mnuEUndeleteEntry", Menu::Edit, "&Undelete Entry", {}, kReadOnlyHeld),
    separator(C::ESeparator1, "mnuESeperator1", Menu::Edit),
    item(C::ECopyPrev, "mnuECopyPrev", Menu::Edit, "Copy &Any Previous", {}, kReadOnlyHeld),
    item(C::ECopyLast, "mnuECopyLast", Menu::Edit, "Copy &Last", "F3", kReadOnlyHeld),
    separator(C::ESeparator2, "mnuESeperator2", Menu::Edit),
    item(C::EMemo, "mnuEMemo", Menu::Edit, "&Memo", {}, kReadOnlyHeld),
    item(C::ERemoveMemo, "mnuERemoveMemo", Menu::Edit, "&Remove Memo", {}, kReadOnlyHeld),
    separator(C::ESeparator3, "mnuESeperator3", Menu::Edit),
    item(C::EPicSound, "mnuEPicSound", Menu::Edit, "Picture/Sound", {}, kReadOnlyHeld),

    item(C::VSelNumber, "mnuVSelNumber", Menu::View, "Select &Number"),
    item(C::VPrevious, "mnuVPrevious", Menu::View, "&Previous", "F1"),
    item(C::VNext, "mnuVNext", Menu::View, "Ne&xt", "F2"),
    separator(C::VSeparator1, "mnuVSeperator1", Menu::View),
    item(C::VListRange, "mnuVListRange", Menu::View, "List &Range"),
    item(C::VListAlpha, "mnuVListAlpha", Menu::View, "List &Alphabetically"),
    separator(C::VSeparator2, "mnuVSeperator2", Menu::View),
    item(C::VSearch, "mnuVSearch", Menu::View, "&Search"),
    item(C::VReplace, "mnuVReplace", Menu::View, "Search && Rep&lace", {}, kReadOnlyHeld),
    item(C::VGlobalSearch, "mnuVGlobalSearch", Menu::View, "&Global Search"),
    item(C::VFindDeleted, "mnuVFindDeleted", Menu::View, "Find &Deleted", {}, kReadOnlyHeld),
    // Captioned with their field's label when the field screen is set up.
    item(C::VSpeed1, "mnuVSpeed1", Menu::View, ""),
    item(C::VSpeed2, "mnuVSpeed2", Menu::View, ""),
    item(C::VSpeed3, "mnuVSpeed3", Menu::View, ""),
    separator(C::VSeparator3, "mnuVSeperator3", Menu::View),
    item(C::VShowBMP, "mnuVShowBMP", Menu::View, "Picture"),
    item(C::VPlayWav, "mnuVPlayWav", Menu::View, "Sound"),
    item(C::VThumbnail, "mnuVThumbnail", Menu::View, "Thumbnail"),
    separator(C::VSeparator4, "mnuVSeperator4", Menu::View),
    item(C::VTotals, "mnuVTotals", Menu::View, "Totals"),

    item(C::OSetup, "mnuOSetup", Menu::Reports, "&Setup"),
    item(C::RSelectLayout, "mnuRSelectLayout", Menu::Reports, "&Report Maintenance"),

    item(C::UReIndex, "mnuUReIndex", Menu::Utilities, "&ReIndex", {}, kNeedsCatalogue),
    item(C::USort, "mnuUSort", Menu::Utilities, "&Sort", {}, kNeedsCatalogue),
    item(C::UCopyEntries, "mnuUCopyEntries", Menu::Utilities, "Copy &Entries"),
    item(C::UEliminateDeleted, "mnuUEliminateDeleted", Menu::Utilities, "Eliminate Deleted", {}, kNeedsCatalogue),
    item(C::USetSecurityCode, "mnuUSetSecurityCode", Menu::Utilities, "Set Security &Code"),
    item(C::USetupMacro, "mnuUSetupMacro", Menu::Utilities, "Setup &Macro", {}, kNeedsCatalogue),

    item(C::HContents, "mnuHContents", Menu::Help, "Contents"),
    separator(C::HSeparator1, "mnuHSeperator1", Menu::Help),
    item(C::HAbout, "mnuHAbout", Menu::Help, "&About"),

    button(C::ButtonPrevious, "cmdPrevious", "Previous", C::VPrevious),
    button(C::ButtonNext, "cmdNext", "Next", C::VNext),
    button(C::ButtonCopyLast, "cmdCopyLast", "Copy Last", C::ECopyLast, kReadOnlyHeld),
    button(C::ButtonDelete, "cmdDelete", "Delete", C::EDeleteEntry, kReadOnlyHeld),
    button(C::ButtonSave, "cmdSave", "Save", C::ESaveEntry, kReadOnlyHeld),
    button(C::ButtonAlpha, "cmdAlpha", "Alpha ", C::VSearch),
    button(C::ButtonClear, "cmdClear", "Clear", C::EEraseScreen, kReadOnlyHeld),
    button(C::ButtonSequential, "cmdSequential", "Sequential", C::VSearch),
}};

// The table is indexed by the enum: a row out of place, a name given twice,
// a menu item that performs another command or a button that performs no
// menu item stops the build.
constexpr bool tableIsConsistent()
{
    // Each menu row must sit at the index of its own enum value.
    for (std::size_t i = 0; i < kMenuCount; ++i)
        if (indexOf(kMenus[i].menu) != i)
            return false;
    for (std::size_t i = 0; i < kCommandCount; ++i) {
        const CommandDef& d = kCommands[i];
        // A command row at the wrong index or with no object name fails the check.
        if (indexOf(d.command) != i || d.objectName.empty())
            return false;
        // Buttons, and only buttons, have no menu.
        if ((d.kind == CommandKind::Button) == d.menu.has_value())
            return false;
        // Items and separators must perform themselves, which is what item() and separator() set.
        if (d.kind != CommandKind::Button && d.performs != d.command)
            return false;
        // A button must stand for an item, not a separator or another button, so CommandState
        // tests the built flag of a real menu command.
        if (d.kind == CommandKind::Button && kCommands[indexOf(d.performs)].kind != CommandKind::Item)
            return false;
        // No two command rows may share a name; comparing each row with those before it covers
        // every pair once.
        for (std::size_t j = 0; j < i; ++j)
            if (kCommands[j].objectName == d.objectName)
                return false;
        // A command may not share a name with a menu either, so a name matches at most one of
        // commandNamed and menuNamed.
        for (const MenuDef& m : kMenus)
            if (m.objectName == d.objectName)
                return false;
    }
    return true;
}
// This is evaluated at compile time, so a broken table stops the build instead of failing at run
// time.
static_assert(tableIsConsistent());

} // namespace

const std::array<CommandDef, kCommandCount>& commandTable()
{
    return kCommands;
}

const std::array<MenuDef, kMenuCount>& menuTable()
{
    return kMenus;
}

const CommandDef& commandDef(Command c)
{
    // Indexing directly holds because the static_assert proves that row i holds command i.
    return kCommands[indexOf(c)];
}

const MenuDef& menuDef(Menu m)
{
    return kMenus[indexOf(m)];
}

std::string_view objectNameOf(Command c)
{
    return commandDef(c).objectName;
}

std::string_view objectNameOf(Menu m)
{
    return menuDef(m).objectName;
}

// Searches every row in turn; names are unique, so the first match is the only one.
std::optional<Command> commandNamed(std::string_view objectName)
{
    for (const CommandDef& d : kCommands)
        if (d.objectName == objectName)
            return d.command;
    return std::nullopt;
}

// Runs the same search over the menu rows, so a command's name gives nullopt here.
std::optional<Menu> menuNamed(std::string_view objectName)
{
    for (const MenuDef& m : kMenus)
        if (m.objectName == objectName)
            return m.menu;
    return std::nullopt;
}

} // namespace qiv
