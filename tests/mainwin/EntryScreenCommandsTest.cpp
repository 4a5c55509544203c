// The memo, picture/sound and editing commands against a stand-in entry
// screen, with no main window: in a read-only run or without a catalogue they
// must leave the screen alone and open no editor.

#include "mainwin/EditingCommands.h"
#include "mainwin/EntryScreen.h"
#include "mainwin/MemoCommands.h"
#include "mainwin/PicSoundCommands.h"
#include "mainwin/RunCommands.h"
#include "support/ParamNames.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/TestState.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qiv::test {
namespace {

// Notes every use the commands make of the screen. A dialog opened over it is
// a fault: it is closed at once so that the test fails instead of waiting.
class StandInScreen : public EntryScreen
{
public:
    std::vector<std::string> uses;

    QWidget* dialogParent() override
    {
        uses.push_back("dialogParent");
        QTimer::singleShot(0, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        return &m_parent;
    }
    FieldScreen* fieldScreen() const override { return nullptr; }
    void setBoxText(int, const std::string&) override { uses.push_back("setBoxText"); }
    ScreenTexts screenTexts() const override
    {
        ScreenTexts texts;
        texts[0] = "TYPED";
        return texts;
    }
    int focusedField() const override { return 0; }
    void focusFirstShownBox() override { uses.push_back("focusFirstShownBox"); }
    void setWindowEnabled(bool) override { uses.push_back("setWindowEnabled"); }
    void repaintPanels() override { uses.push_back("repaintPanels"); }
    void EnableCatalogCommands() override { uses.push_back("EnableCatalogCommands"); }
    void DisableCatalogCommands() override { uses.push_back("DisableCatalogCommands"); }
    void FieldScreenSetup() override { uses.push_back("FieldScreenSetup"); }
    void setPanel(Panel panel, const QString&) override
    {
        uses.push_back("setPanel " + std::string(objectNameOf(panel)));
    }
    void saveEntry() override { uses.push_back("saveEntry"); }
    void DisplayEntry(const EntryRecord&) override { uses.push_back("DisplayEntry"); }
    void setItemEnabled(Command item, bool) override { uses.push_back("setItemEnabled " + name(item)); }
    bool commandEnabled(Command) const override { return true; }
    QAction* action(Command) const override { return nullptr; }

private:
    static std::string name(Command c) { return std::string(objectNameOf(c)); }
    QWidget m_parent;
};

struct GuardCase
{
    const char* command;
    void (*run)(EntryScreen&, TestState&);
    bool readOnly; // else: no catalogue open
};

void runMemo(EntryScreen& w, TestState& s)
{
    EXPECT_FALSE(mnuEMemo_Click(w, s, s, s));
}

void runRemoveMemo(EntryScreen& w, TestState& s)
{
    mnuERemoveMemo_Click(w, s, s, s);
}

void runPicSound(EntryScreen& w, TestState& s)
{
    EXPECT_FALSE(mnuEPicSound_Click(w, s, s, s));
}

class EntryScreenGuardTest : public ::testing::TestWithParam<GuardCase>
{
protected:
    TempProgramDir dir;
    ScriptedUi ui; // an unexpected message box fails the test
};

TEST_P(EntryScreenGuardTest, LeavesTheScreenAloneAndOpensNothing)
{
    TestState s;
    if (GetParam().readOnly) {
        s.CatName = "BOOKS";
        s.LockData.SecurityCode = kReadOnlyCode;
    }
    StandInScreen screen;
    GetParam().run(screen, s);
    EXPECT_EQ(std::vector<std::string>(), screen.uses);
}

INSTANTIATE_TEST_SUITE_P(Commands, EntryScreenGuardTest,
    ::testing::Values(GuardCase {"Memo", runMemo, true}, GuardCase {"Memo", runMemo, false},
        GuardCase {"RemoveMemo", runRemoveMemo, true}, GuardCase {"RemoveMemo", runRemoveMemo, false},
        GuardCase {"PicSound", runPicSound, true}, GuardCase {"PicSound", runPicSound, false},
        GuardCase {"Save", [](EntryScreen& w, TestState& s) { EditingCommands(w, s, s, s).saveScreen(); }, false},
        GuardCase {"CopyLast", [](EntryScreen& w, TestState& s) { EditingCommands(w, s, s, s).copyLast(); }, false},
        GuardCase {"CopyFieldFromLast",
            [](EntryScreen& w, TestState& s) { EditingCommands(w, s, s, s).copyFieldFromLast(); }, false}),
    [](const auto& row) {
        return rowName(row.index, {row.param.command, row.param.readOnly ? "ReadOnly" : "NoCatalogue"});
    });

// Typing on a screen that cannot be stored is given up without a question:
// the command that leaves the entry goes on and the screen is not touched.
class LeaveEntryTest : public ::testing::TestWithParam<bool>
{
protected:
    TempProgramDir dir;
    ScriptedUi ui; // an unexpected question fails the test
};

TEST_P(LeaveEntryTest, GoesOnWithoutAskingWhenNothingCanBeStored)
{
    TestState s;
    if (GetParam()) {
        s.CatName = "BOOKS";
        s.DatFile = 1;
        s.LockData.SecurityCode = kReadOnlyCode;
    }
    StandInScreen screen;
    EditingCommands editing(screen, s, s, s);
    EXPECT_TRUE(editing.confirmLeaveEntry());
    EXPECT_EQ(std::vector<std::string>(), screen.uses);
}

INSTANTIATE_TEST_SUITE_P(Runs, LeaveEntryTest, ::testing::Bool(),
    [](const auto& row) { return std::string(row.param ? "ReadOnly" : "NoCatalogue"); });

// The Alpha and Sequential buttons set the search mode of the settings the
// runs were given (in memory only), whatever it was before.
class SearchButtonTest : public ::testing::TestWithParam<bool>
{
protected:
    TempProgramDir dir;
    ScriptedUi ui;
};

TEST_P(SearchButtonTest, SetsTheModeOfTheGivenSettings)
{
    const bool alpha = GetParam();
    TestState s;
    s.SearchMode = alpha ? SearchSequential : SearchAlphabetical;
    StandInScreen screen;
    EditingCommands editing(screen, s, s, s);
    ReportState reports;
    RunCommands runs(screen, editing, {s, s, s, s, s, reports});
    if (alpha)
        runs.alphaButton();
    else
        runs.sequentialButton();
    EXPECT_EQ(alpha ? SearchAlphabetical : SearchSequential, s.SearchMode);
    // The stand-in has no View > Search item: nothing is asked or run.
    EXPECT_EQ(std::vector<std::string>(), screen.uses);
}

INSTANTIATE_TEST_SUITE_P(Buttons, SearchButtonTest, ::testing::Bool(),
    [](const auto& row) { return std::string(row.param ? "Alpha" : "Sequential"); });

// The number asked for is held to the entry count of the catalogue the
// command is given (the program-wide one holds no entries).
struct EntryNumberCase
{
    const char* name;
    const char* typed;
    std::optional<int32_t> expected; // nullopt: refused with a box
};

class EntryNumberTest : public ::testing::TestWithParam<EntryNumberCase>
{
protected:
    ScriptedUi ui;
};

TEST_P(EntryNumberTest, IsHeldToTheGivenCatalogsEntryCount)
{
    const EntryNumberCase& c = GetParam();
    TestState s;
    s.CatHeader.EntryCount = 5;
    ui.expectNumber("Select Number", c.typed);
    if (!c.expected)
        ui.expectBox("Entry number is out of range.", AnsOK);
    EXPECT_EQ(c.expected, askEntryNumber(s, "Select Number", "Enter the number of the entry you wish to display."));
}

INSTANTIATE_TEST_SUITE_P(Numbers, EntryNumberTest,
    ::testing::Values(EntryNumberCase {"First", "1", 1}, EntryNumberCase {"Last", "5", 5},
        EntryNumberCase {"PastTheLast", "6", std::nullopt}, EntryNumberCase {"Zero", "0", std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace qiv::test
