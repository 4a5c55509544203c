#include "mainwin/core/CommandState.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string_view>
#include <utility>

namespace qiv {
namespace {

using C = Command;

// Setup Macro goes grey too: the macros are kept in the catalogue's file,
// so without a catalogue the item could only do nothing.
TEST(CommandState, NoCatalogueGreysEditViewCatalogueUtilitiesAndButtonsOnly)
{
    CommandState c;
    c.DisableCatalogCommands();
    for (Command off : {C::ESaveEntry, C::VNext, C::UReIndex, C::USort, C::UEliminateDeleted, C::USetupMacro,
             C::ButtonSave, C::ButtonPrevious, C::ButtonSequential})
        EXPECT_FALSE(c.isEnabled(off)) << objectNameOf(off);
    for (Command on : {C::FCatalogMaintenance, C::FExit, C::OSetup, C::UCopyEntries, C::USetSecurityCode, C::HAbout})
        EXPECT_TRUE(c.isEnabled(on)) << objectNameOf(on);
    c.EnableCatalogCommands();
    EXPECT_TRUE(c.isEnabled(C::ESaveEntry));
    EXPECT_TRUE(c.isEnabled(C::USetupMacro));
    EXPECT_TRUE(c.isEnabled(C::ButtonNext));
}

TEST(CommandState, ReadOnlyHoldsItsListThroughCatalogueChanges)
{
    CommandState c;
    c.lockReadOnly();
    c.DisableCatalogCommands();
    c.EnableCatalogCommands();
    for (Command off : {C::ESaveEntry, C::EDeleteEntry, C::EUndeleteEntry, C::ECopyPrev, C::ECopyLast, C::EMemo,
             C::ERemoveMemo, C::EPicSound, C::VReplace, C::VFindDeleted, C::USetSecurityCode, C::USetupMacro,
             C::UCopyEntries, C::ButtonSave, C::ButtonDelete, C::ButtonCopyLast, C::ButtonClear})
        EXPECT_FALSE(c.isEnabled(off)) << objectNameOf(off);
    for (Command on :
        {C::EEraseScreen, C::VSelNumber, C::VNext, C::VPrevious, C::VSearch, C::VGlobalSearch, C::VListRange,
            C::VListAlpha, C::OSetup, C::FCatalogMaintenance, C::ButtonNext, C::ButtonAlpha, C::ButtonSequential})
        EXPECT_TRUE(c.isEnabled(on)) << objectNameOf(on);
    EXPECT_FALSE(c.menuEnabled(Menu::Utilities));
}

TEST(CommandState, UnbuiltCommandsAndTheirButtonsStayGrey)
{
    CommandState c;
    c.setBuilt(C::VSearch, false);
    EXPECT_FALSE(c.isEnabled(C::VSearch));
    EXPECT_FALSE(c.isEnabled(C::ButtonAlpha));
    EXPECT_FALSE(c.isEnabled(C::ButtonSequential));
    EXPECT_TRUE(c.isEnabled(C::ButtonSave));
}

// A grey item stays grey when its menu comes back, and a grey menu greys an
// item that is itself enabled.
TEST(CommandState, AnItemNeedsItsOwnStateAndItsMenus)
{
    CommandState c;
    c.setItemEnabled(C::VShowBMP, false);
    c.setMenuEnabled(Menu::View, false);
    c.setMenuEnabled(Menu::View, true);
    EXPECT_FALSE(c.isEnabled(C::VShowBMP));
    EXPECT_TRUE(c.isEnabled(C::VPlayWav));
    c.setMenuEnabled(Menu::View, false);
    EXPECT_TRUE(c.itemEnabled(C::VPlayWav));
    EXPECT_FALSE(c.isEnabled(C::VPlayWav));
    // A button belongs to no menu: only its own state and its command count.
    EXPECT_TRUE(c.isEnabled(C::ButtonNext));
}

// The table's own shape (rows in enum order, buttons performing menu items)
// is checked when it is built; this checks what a row says. Each shortcut
// reaches its command and no other command has one; each button performs
// its command, and a button added without a row here fails.
TEST(CommandTable, ShortcutsAndButtonsReachTheirCommands)
{
    const std::pair<Command, std::string_view> shortcuts[] = {
        {C::VPrevious, "F1"},
        {C::VNext, "F2"},
        {C::ECopyLast, "F3"},
        {C::EDeleteEntry, "F4"},
        {C::ESaveEntry, "F5"},
        {C::EEraseScreen, "F7"},
    };
    std::size_t withShortcut = 0;
    for (const CommandDef& d : commandTable())
        withShortcut += d.shortcut.empty() ? 0 : 1;
    EXPECT_EQ(std::size(shortcuts), withShortcut);
    for (const auto& [command, key] : shortcuts)
        EXPECT_EQ(key, commandDef(command).shortcut) << objectNameOf(command);

    const std::pair<Command, Command> buttons[] = {
        {C::ButtonPrevious, C::VPrevious},
        {C::ButtonNext, C::VNext},
        {C::ButtonCopyLast, C::ECopyLast},
        {C::ButtonDelete, C::EDeleteEntry},
        {C::ButtonSave, C::ESaveEntry},
        {C::ButtonAlpha, C::VSearch},
        {C::ButtonClear, C::EEraseScreen},
        {C::ButtonSequential, C::VSearch},
    };
    std::size_t buttonRows = 0;
    for (const CommandDef& d : commandTable())
        buttonRows += d.kind == CommandKind::Button ? 1 : 0;
    EXPECT_EQ(std::size(buttons), buttonRows);
    for (const auto& [button, performs] : buttons)
        EXPECT_EQ(performs, commandDef(button).performs) << objectNameOf(button);
}

// The object names are what tests, scripts and the accessibility tree find
// the commands by: each leads back to its own command, and a misspelt name
// to none.
TEST(CommandTable, ObjectNamesLeadBackToTheirCommand)
{
    for (const CommandDef& d : commandTable())
        EXPECT_EQ(d.command, commandNamed(d.objectName)) << d.objectName;
    for (const MenuDef& m : menuTable())
        EXPECT_EQ(m.menu, menuNamed(m.objectName)) << m.objectName;
    EXPECT_EQ("mnuESaveEntry", objectNameOf(C::ESaveEntry));
    EXPECT_EQ("cmdSave", objectNameOf(C::ButtonSave));
    EXPECT_EQ("mnuUtilities", objectNameOf(Menu::Utilities));
    for (const char* unknown : {"mnuESaveEntyr", "mnuEdit", "", "cmdOK"})
        EXPECT_EQ(std::nullopt, commandNamed(unknown)) << unknown;
    EXPECT_EQ(std::nullopt, menuNamed("mnuESaveEntry"));
}

} // namespace
} // namespace qiv
