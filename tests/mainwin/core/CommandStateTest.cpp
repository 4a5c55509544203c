#include "mainwin/core/CommandState.h"

#include <gtest/gtest.h>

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

TEST(CommandTable, EveryItemHasItsMenuAndEveryButtonAMenuCommand)
{
    for (const CommandDef& d : commandTable()) {
        if (d.kind == CommandKind::Button) {
            EXPECT_FALSE(d.menu.has_value()) << d.objectName;
            EXPECT_EQ(CommandKind::Item, commandDef(d.performs).kind) << d.objectName;
        } else {
            EXPECT_TRUE(d.menu.has_value()) << d.objectName;
            EXPECT_EQ(d.command, d.performs) << d.objectName;
        }
    }
    EXPECT_EQ("F5", commandDef(C::ESaveEntry).shortcut);
    EXPECT_EQ(C::ESaveEntry, commandDef(C::ButtonSave).performs);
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
