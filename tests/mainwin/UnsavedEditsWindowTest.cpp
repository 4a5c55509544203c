// Typing that is not stored is not lost without a word: a command that
// shows another entry, or ends the program, first asks whether to save it.

#include "MainWindowFixture.h"

#include "store/BrowseCursor.h"
#include "store/ProgramSettings.h"
#include "support/ParamNames.h"
#include "support/WriteFailure.h"

#include <QApplication>

#include <cerrno>

namespace qiv::test {
namespace {

enum class Move { Next, Previous, SelectNumber, Search, FindDeleted, ReIndex, Exit };

struct LeaveCase
{
    const char* name;
    Move move;
    int answer; // AnsYes, AnsNo or AnsCancel
};

void PrintTo(const LeaveCase& c, std::ostream* os)
{
    *os << c.name;
}

class LeaveEditedEntry : public MainWindowTest, public ::testing::WithParamInterface<LeaveCase>
{
protected:
    // Performs the move from entry 2; answers whether it went on (another
    // entry shown, the run started, the window closed).
    bool perform(Move move)
    {
        bool ran = false;
        switch (move) {
        case Move::Next: window->trigger(Command::VNext); return st.cursor.CurEntryNo == 3;
        case Move::Previous: window->trigger(Command::VPrevious); return st.cursor.CurEntryNo == 1;
        case Move::SelectNumber: window->trigger(Command::VSelNumber); return st.cursor.CurEntryNo == 3;
        case Move::Search:
            window->setSearchDialog([] { return true; });
            window->setRunSearch([&ran] { ran = true; });
            window->trigger(Command::VSearch);
            return ran;
        case Move::FindDeleted:
            // No entry is deleted: the run says so and ends on a new entry.
            window->trigger(Command::VFindDeleted);
            return st.cursor.CurEntryNo == 4;
        case Move::ReIndex:
            // Rebuilds the indexes from the entries as stored, on an empty
            // new entry.
            window->trigger(Command::UReIndex);
            return st.cursor.CurEntryNo == 4;
        case Move::Exit: window->trigger(Command::FExit); return !window->isVisible();
        }
        return false;
    }
};

TEST_P(LeaveEditedEntry, AsksAndDoesWhatTheAnswerSays)
{
    const LeaveCase c = GetParam();
    makeBooks(kThree);
    ASSERT_TRUE(load());
    showEntry(2);
    type(1, QStringLiteral("Green"));

    // Select Number asks for the number first: a number out of range
    // would show no other entry.
    if (c.move == Move::SelectNumber)
        ui.expectNumber("Select Number", "3");
    ui.expectBox("Save the changes to entry 2?", c.answer);
    if (c.move == Move::FindDeleted && c.answer != AnsCancel)
        ui.expectBox(std::nullopt, AnsOK); // nothing deleted to find
    const bool wentOn = perform(c.move);
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_EQ("", ui.shown[0].title);
    EXPECT_EQ(MsgButtons::YesNoCancel, ui.shown[0].buttons);
    EXPECT_EQ(MsgIcon::Question, ui.shown[0].icon);

    switch (c.answer) {
    case AnsYes:
        EXPECT_TRUE(wentOn);
        EXPECT_EQ("Green   ", readBack(2).Text[1]) << "Yes saves before moving";
        break;
    case AnsNo:
        EXPECT_TRUE(wentOn);
        EXPECT_EQ("Jones   ", readBack(2).Text[1]) << "No stores nothing";
        break;
    default:
        EXPECT_FALSE(wentOn) << "Cancel stays";
        EXPECT_EQ(2, st.cursor.CurEntryNo);
        EXPECT_EQ("Green", boxText(1).toStdString()) << "the typing stays on the screen";
        EXPECT_EQ("Jones   ", readBack(2).Text[1]);
        EXPECT_TRUE(window->isVisible());
        break;
    }
}

const LeaveCase kLeaveCases[] = {
    {"Next Yes", Move::Next, AnsYes},
    {"Next No", Move::Next, AnsNo},
    {"Next Cancel", Move::Next, AnsCancel},
    {"Previous Yes", Move::Previous, AnsYes},
    {"Previous No", Move::Previous, AnsNo},
    {"Previous Cancel", Move::Previous, AnsCancel},
    {"Select Number Yes", Move::SelectNumber, AnsYes},
    {"Select Number No", Move::SelectNumber, AnsNo},
    {"Select Number Cancel", Move::SelectNumber, AnsCancel},
    {"Search Yes", Move::Search, AnsYes},
    {"Search No", Move::Search, AnsNo},
    {"Search Cancel", Move::Search, AnsCancel},
    {"Find Deleted Yes", Move::FindDeleted, AnsYes},
    {"Find Deleted Cancel", Move::FindDeleted, AnsCancel},
    {"ReIndex Yes", Move::ReIndex, AnsYes},
    {"ReIndex Cancel", Move::ReIndex, AnsCancel},
    {"Exit Yes", Move::Exit, AnsYes},
    {"Exit No", Move::Exit, AnsNo},
    {"Exit Cancel", Move::Exit, AnsCancel},
};

INSTANTIATE_TEST_SUITE_P(Moves, LeaveEditedEntry, ::testing::ValuesIn(kLeaveCases),
    [](const ::testing::TestParamInfo<LeaveCase>& row) { return rowName(row.index, {row.param.name}); });

TEST_F(MainWindowTest, TypingOnTheNewEntryScreenIsOfferedUnderTheNumberItWouldGet)
{
    makeBooks(kThree);
    ASSERT_TRUE(load());
    ASSERT_EQ(4, st.cursor.CurEntryNo);
    type(0, QStringLiteral("TULIP"));
    ui.expectBox("Save the new entry 4?", AnsYes);
    window->trigger(Command::VPrevious);
    EXPECT_EQ(4, countOnDisk());
    EXPECT_EQ("TULIP     ", readBack(4).Text[0]);
    // Saved as Save does: the screen went on to the next new entry, from
    // which Previous shows the entry just stored.
    EXPECT_EQ(4, st.cursor.CurEntryNo);
    EXPECT_EQ("TULIP", boxText(0).toStdString());
}

TEST_F(MainWindowTest, TypingLeftAfterDeleteIsOfferedAsUndeletingTheEntry)
{
    makeBooks(kThree);
    ASSERT_TRUE(load());
    showEntry(2);
    type(1, QStringLiteral("Green"));
    // Delete stores the entry with its earlier texts; the typing stays.
    window->trigger(Command::EDeleteEntry);
    ASSERT_EQ(StatusDeleted, readBack(2).Status);
    ui.expectBox("Save the changes to entry 2? Saving it undeletes it.", AnsNo);
    window->trigger(Command::VNext);
    EXPECT_EQ(3, st.cursor.CurEntryNo);
    EXPECT_EQ(StatusDeleted, readBack(2).Status);
    EXPECT_EQ("Jones   ", readBack(2).Text[1]);
}

TEST_F(MainWindowTest, AFailedSaveFromThePromptStaysWithTheTyping)
{
    makeBooks(kThree);
    ASSERT_TRUE(load());
    showEntry(2);
    type(1, QStringLiteral("Green"));
    ui.expectBox("Save the changes to entry 2?", AnsYes);
    ui.expectBox(std::nullopt, AnsOK); // the one message naming the cause
    {
        FailWrite full(1, ENOSPC, FailWrite::Persist::Yes);
        window->trigger(Command::VNext);
    }
    EXPECT_EQ(2, st.cursor.CurEntryNo);
    EXPECT_EQ("Green", boxText(1).toStdString());
    EXPECT_EQ("Jones   ", readBack(2).Text[1]);
    EXPECT_NE(std::string::npos, ui.shown.back().prompt.find("could not be saved"));
}

TEST_F(MainWindowTest, NothingIsAskedWhenNothingTypedWouldBeLost)
{
    makeBooks(kThree);
    ASSERT_TRUE(load());
    showEntry(2);
    // Blanks after the text are what Save pads with anyway.
    type(1, QStringLiteral("Jones  "));
    window->trigger(Command::VNext);
    EXPECT_EQ(3, st.cursor.CurEntryNo);

    // Erase Screen and Save clear the screen on purpose.
    type(1, QStringLiteral("Draft"));
    window->trigger(Command::EEraseScreen);
    EXPECT_EQ(4, st.cursor.CurEntryNo);
    type(0, QStringLiteral("TULIP"));
    window->trigger(Command::ESaveEntry);
    EXPECT_EQ(4, countOnDisk());
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(MainWindowTest, AReadOnlyRunNeverAsks)
{
    makeBooks(kThree, 300);
    ui.expectNumber(std::nullopt, std::nullopt); // the password, cancelled: read-only
    ASSERT_TRUE(load());
    ASSERT_TRUE(isReadOnlyRun(st.program));
    const int32_t shown = st.cursor.CurEntryNo;
    // The boxes take no typing in such a run; text put there by other means
    // cannot be saved, so it is not asked about.
    type(1, QStringLiteral("Green"));
    window->trigger(Command::VPrevious);
    EXPECT_EQ(shown - 1, st.cursor.CurEntryNo);
    EXPECT_TRUE(ui.shown.empty());
}

} // namespace
} // namespace qiv::test
