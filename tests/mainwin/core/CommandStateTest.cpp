#include "mainwin/core/CommandState.h"

#include <gtest/gtest.h>

namespace qiv {
namespace {

TEST(CommandState, NoCatalogueGreysEditViewAndButtonsOnly)
{
    CommandState c;
    c.DisableCatalogCommands();
    for (const char* off : {"mnuESaveEntry", "mnuVNext", "mnuUReIndex", "mnuUSort", "mnuUEliminateDeleted", "cmdSave",
             "cmdPrevious", "cmdSequential"})
        EXPECT_FALSE(c.isEnabled(off)) << off;
    for (const char* on : {"mnuFCatalogMaintenance", "mnuFExit", "mnuOSetup", "mnuUCopyEntries", "mnuUSetSecurityCode",
             "mnuUSetupMacro", "mnuHAbout"})
        EXPECT_TRUE(c.isEnabled(on)) << on;
    c.EnableCatalogCommands();
    EXPECT_TRUE(c.isEnabled("mnuESaveEntry"));
    EXPECT_TRUE(c.isEnabled("cmdNext"));
}

TEST(CommandState, ReadOnlyHoldsItsListThroughCatalogueChanges)
{
    CommandState c;
    c.lockReadOnly();
    c.DisableCatalogCommands();
    c.EnableCatalogCommands();
    for (const char* off : {"mnuESaveEntry", "mnuEDeleteEntry", "mnuEUndeleteEntry", "mnuECopyPrev", "mnuECopyLast",
             "mnuEMemo", "mnuERemoveMemo", "mnuEPicSound", "mnuVReplace", "mnuVFindDeleted", "mnuUSetSecurityCode",
             "mnuUSetupMacro", "mnuUCopyEntries", "cmdSave", "cmdDelete", "cmdCopyLast", "cmdClear"})
        EXPECT_FALSE(c.isEnabled(off)) << off;
    for (const char* on : {"mnuEEraseScreen", "mnuVSelNumber", "mnuVNext", "mnuVPrevious", "mnuVSearch",
             "mnuVGlobalSearch", "mnuVListRange", "mnuVListAlpha", "mnuOSetup", "mnuFCatalogMaintenance", "cmdNext",
             "cmdAlpha", "cmdSequential"})
        EXPECT_TRUE(c.isEnabled(on)) << on;
    EXPECT_FALSE(c.menuEnabled("mnuUtilities"));
}

TEST(CommandState, UnbuiltCommandsAndTheirButtonsStayGrey)
{
    CommandState c;
    c.setBuilt("mnuVSearch", false);
    EXPECT_FALSE(c.isEnabled("mnuVSearch"));
    EXPECT_FALSE(c.isEnabled("cmdAlpha"));
    EXPECT_FALSE(c.isEnabled("cmdSequential"));
    EXPECT_TRUE(c.isEnabled("cmdSave"));
}

TEST(CommandState, EveryItemHasItsMenuAndEveryButtonACommand)
{
    for (const CommandDef& b : CommandState::buttons())
        EXPECT_FALSE(CommandState::buttonCommand(b.name).empty()) << b.name;
    EXPECT_EQ(6u, CommandState::menus().size());
    EXPECT_EQ(
        "F5", std::find_if(CommandState::menuItems().begin(), CommandState::menuItems().end(), [](const CommandDef& d) {
            return d.name == "mnuESaveEntry";
        })->shortcut);
}

} // namespace
} // namespace qiv
