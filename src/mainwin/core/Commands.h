#pragma once
// The main window's commands as values. Every menu, menu item, separator and
// button has one row in one table: its object name (what tests and the
// accessibility tree find it by), its menu, caption, shortcut, the command a
// button performs, and the rules that grey it. Nothing else names a command
// by a string, so a misspelt command does not compile. What each command does
// is its case in the main window's perform() (MainCommandHandlers.cpp), a
// switch the build checks names every command.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace qiv {

enum class Menu {
    File,
    Edit,
    View,
    Reports,
    Utilities,
    Help,
};
inline constexpr std::size_t kMenuCount = static_cast<std::size_t>(Menu::Help) + 1;

// In menu order, then the row of buttons in screen order.
enum class Command {
    FCatalogMaintenance,
    FPrintSetup,
    VPrintEntry,
    FEjectPage,
    FSeparator,
    FExit,

    ESaveEntry,
    EEraseScreen,
    EDeleteEntry,
    EUndeleteEntry,
    ESeparator1,
    ECopyPrev,
    ECopyLast,
    ESeparator2,
    EMemo,
    ERemoveMemo,
    ESeparator3,
    EPicSound,

    VSelNumber,
    VPrevious,
    VNext,
    VSeparator1,
    VListRange,
    VListAlpha,
    VSeparator2,
    VSearch,
    VReplace,
    VGlobalSearch,
    VFindDeleted,
    VSpeed1,
    VSpeed2,
    VSpeed3,
    VSeparator3,
    VShowBMP,
    VPlayWav,
    VThumbnail,
    VSeparator4,
    VTotals,

    OSetup,
    RSelectLayout,

    UReIndex,
    USort,
    UCopyEntries,
    UEliminateDeleted,
    USetSecurityCode,
    USetupMacro,

    HContents,
    HSeparator1,
    HAbout,

    ButtonPrevious,
    ButtonNext,
    ButtonCopyLast,
    ButtonDelete,
    ButtonSave,
    ButtonAlpha,
    ButtonClear,
    ButtonSequential,
};
inline constexpr std::size_t kCommandCount = static_cast<std::size_t>(Command::ButtonSequential) + 1;

// The three speed-search items of the View menu, shown for the fields marked
// for speed search.
inline constexpr std::array<Command, 3> kSpeedCommands {Command::VSpeed1, Command::VSpeed2, Command::VSpeed3};

enum class CommandKind {
    Item,
    Separator,
    Button,
};

struct CommandDef
{
    Command command;
    CommandKind kind;
    std::string_view objectName; // e.g. "mnuESaveEntry", "cmdSave"
    std::optional<Menu> menu; // owning menu; none for a button
    std::string_view caption; // with "&" marking the access key
    std::string_view shortcut; // e.g. "F5"; empty for none
    Command performs; // a button: the menu command it performs; others: itself
    bool readOnlyHeld; // grey for the whole of a read-only run
    bool needsCatalogue; // grey while no catalogue is open
};

struct MenuDef
{
    Menu menu;
    std::string_view objectName; // e.g. "mnuEdit"
    std::string_view caption;
    bool readOnlyHeld;
    bool needsCatalogue;
};

constexpr std::size_t indexOf(Command c)
{
    return static_cast<std::size_t>(c);
}
constexpr std::size_t indexOf(Menu m)
{
    return static_cast<std::size_t>(m);
}

const std::array<CommandDef, kCommandCount>& commandTable();
const std::array<MenuDef, kMenuCount>& menuTable();
const CommandDef& commandDef(Command c);
const MenuDef& menuDef(Menu m);
std::string_view objectNameOf(Command c);
std::string_view objectNameOf(Menu m);
// The command or menu with this object name; nullopt for any other name.
std::optional<Command> commandNamed(std::string_view objectName);
std::optional<Menu> menuNamed(std::string_view objectName);

} // namespace qiv
