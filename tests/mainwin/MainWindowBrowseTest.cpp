// The main window's own View commands and keys: Next, Previous, Select
// Number, the speed searches' hand-over and the key handler.

#include "MainWindowFixture.h"

#include "mainwin/core/Browse.h"
#include "store/BrowseCursor.h"
#include "store/CatalogSession.h"

#include <QTest>

namespace qiv::test {
namespace {

// Drives the main window's View commands, buttons and keys on the three-entry BOOKS catalogue.
// After each step it checks the field boxes, status panels, cursor state and what the ScriptedUi
// recorded. Previous, Next and Select Number move the browse cursor and show Edit mode. Speed
// searches and Search replace the criteria and hand over to a run callback that the test installs,
// and Alt keys go to a macro playback callback. Read-only runs start on the last entry and ignore
// shortcuts of grey commands.
TEST_F(MainWindowTest, NextAndPreviousUpdateScreenAndPanels)
{
    makeBooks(kThree);
    ASSERT_TRUE(load());
    // After load the cursor stands past the last entry, so Previous shows entry 3, MAPLE.
    ASSERT_TRUE(window->trigger(Command::VPrevious));
    EXPECT_EQ(QStringLiteral("MAPLE"), boxText(0));
    EXPECT_EQ(QStringLiteral("Entry # 3"), window->panel(Panel::Entry));
    EXPECT_EQ(QStringLiteral("Edit"), window->panel(Panel::SearchMode));
    // Next from the last entry is refused. The queued End of List box is answered, one beep is
    // counted and the panel stays at entry 3.
    ui.expectBox("End of List", AnsOK);
    window->mnuVNext_Click();
    EXPECT_EQ(QStringLiteral("Entry # 3"), window->panel(Panel::Entry)); // unchanged
    EXPECT_EQ(1, ui.beeps);
    window->button(Command::ButtonPrevious)->click();
    EXPECT_EQ(QStringLiteral("BEGONIA"), boxText(0));
    EXPECT_EQ(2, st.CurEntryNo);
}

TEST_F(MainWindowTest, SelectNumberShowsTheEntryInEditMode)
{
    makeBooks(kThree);
    ASSERT_TRUE(load());
    // Starting from the list browse mode shows that picking a number switches the panel back to
    // Edit.
    st.BrowseMode = BrowseSeqList; // as after a list
    ui.expectNumber("Select Number", "2");
    window->mnuVSelNumber_Click();
    EXPECT_EQ(QStringLiteral("BEGONIA"), boxText(0));
    EXPECT_EQ(QStringLiteral("Entry # 2"), window->panel(Panel::Entry));
    EXPECT_EQ(QStringLiteral("Edit"), window->panel(Panel::SearchMode));
    window->mnuVNext_Click();
    EXPECT_EQ(3, st.CurEntryNo); // Next goes on by number
    ui.expectNumber("Select Number", "4");
    ui.expectBox("Entry number is out of range.", AnsOK);
    window->mnuVSelNumber_Click();
    EXPECT_EQ(3, st.CurEntryNo);
    // Ten digits still parse to 1, so leading zeros are not counted against the range.
    ui.expectNumber("Select Number", "0000000001"); // leading zeros
    window->mnuVSelNumber_Click();
    EXPECT_EQ(1, st.CurEntryNo);
}

TEST_F(MainWindowTest, SpeedSearchSetsOneCriterionAndHandsOver)
{
    makeBooks(kThree);
    ASSERT_TRUE(load());
    int runs = 0;
    window->setRunSearch([&runs] { ++runs; });
    TestState& s = st;
    // The old criteria and the alphabetical start and end ranges are set so that the checks
    // afterwards can show they are all replaced by the one typed criterion.
    s.SearchCriteria = {SearchCriterion {1, "old"}, SearchCriterion {2, "old"}};
    s.AlphaStartCriteria = {SearchCriterion {0, "M"}};
    s.AlphaEndCriteria = {SearchCriterion {0, "N"}};
    // Starting in sequential mode shows that the speed search switches to alphabetical order on
    // key field 0.
    s.SearchMode = SearchSequential;
    ASSERT_TRUE(window->action(Command::VSpeed1)->isEnabled());
    ui.expectName("Search for Title         ", "ma");
    window->mnuVSpeed1_Click();
    EXPECT_EQ(1, runs);
    ASSERT_EQ(1u, s.SearchCriteria.size());
    EXPECT_EQ(0, s.SearchCriteria[0].FieldNo);
    EXPECT_EQ("ma", s.SearchCriteria[0].Text);
    EXPECT_TRUE(s.AlphaStartCriteria.empty());
    EXPECT_TRUE(s.AlphaEndCriteria.empty());
    EXPECT_EQ(0, s.KeyField);
    EXPECT_EQ(SearchAlphabetical, s.SearchMode);
    // The prompt for slot one records the tag "1" and a 10-character input limit.
    EXPECT_EQ("1", ui.names.back().tag);
    EXPECT_EQ(10, ui.names.back().maxLength);
    // OK on the empty box says what is wanted rather than "Invalid name".
    EXPECT_EQ("Type the text to look for in Title, or press Cancel.", ui.names.back().emptyMessage);

    // Cancelling the prompt leaves runs at 1, so nothing is handed over.
    ui.expectName("Search for Title         ", ScriptedUi::Cancel);
    window->mnuVSpeed1_Click();
    EXPECT_EQ(1, runs);
    window->mnuVSpeed2_Click(); // slot -1: nothing
    EXPECT_EQ(1, runs);
}

TEST_F(MainWindowTest, AltKeysGoToTheMacroPlaybackOnce)
{
    makeBooks(kThree);
    ASSERT_TRUE(load());
    std::vector<int> played;
    window->setMacroPlayback([&played](int key) { played.push_back(key); });
    activate();
    window->fieldScreen()->box(0)->setFocus();
    // Each Alt key reaches the playback callback once and nothing is typed into the focused box,
    // as the empty text checked below shows.
    QTest::keyClick(window->fieldScreen()->box(0), Qt::Key_5, Qt::AltModifier);
    QTest::keyClick(window->fieldScreen()->box(0), Qt::Key_Q, Qt::AltModifier);
    QTest::keyClick(window->fieldScreen()->box(0), Qt::Key_5, Qt::AltModifier | Qt::KeypadModifier);
    EXPECT_EQ((std::vector<int> {53, 81, 101}), played); // "5", "Q", keypad 5
    EXPECT_TRUE(boxText(0).isEmpty());
}

TEST_F(MainWindowTest, ReadOnlyRunWithoutACatalogueSaysStartOfList)
{
    // No catalogue is made here. The Security Check is answered with 1, the Start of List box with
    // OK, and one beep is counted.
    writeLock(300);
    ui.expectNumber("Security Check", "1");
    ui.expectBox("Start of List", AnsOK);
    ASSERT_TRUE(load());
    EXPECT_TRUE(st.CatName.empty());
    EXPECT_EQ(1, ui.beeps);
}

TEST_F(MainWindowTest, ReadOnlyRunStartsOnTheLastEntry)
{
    makeBooks(kThree, 300);
    ui.expectNumber("Security Check", "1");
    ASSERT_TRUE(load());
    EXPECT_EQ(3, st.CurEntryNo);
    EXPECT_EQ(QStringLiteral("MAPLE"), boxText(0));
    EXPECT_EQ(QStringLiteral("Edit"), window->panel(Panel::SearchMode));
    EXPECT_TRUE(window->action(Command::VNext)->isEnabled());
    EXPECT_FALSE(window->button(Command::ButtonSave)->isEnabled());
    // A shortcut of a grey command does nothing.
    const std::string before = TempProgramDir::readFile(books->datPath());
    // The change typed here must not reach the data file when F5 is pressed on the grey Save
    // command.
    type(0, "CHANGED");
    QTest::keyClick(window.get(), Qt::Key_F5);
    EXPECT_EQ(before, TempProgramDir::readFile(books->datPath()));
}

} // namespace
} // namespace qiv::test

namespace qiv::test {
namespace {

// The search dialog is replaced by a callback that counts its calls and returns answer. With
// answer false the dialog opens, but no run follows.
TEST_F(MainWindowTest, SearchOpensTheDialogAndRunsOnlyWhenConfirmed)
{
    makeBooks(kThree);
    ASSERT_TRUE(load());
    bool answer = false;
    int dialogs = 0;
    int runs = 0;
    window->setSearchDialog([&] {
        ++dialogs;
        return answer;
    });
    EXPECT_TRUE(window->action(Command::VSearch)->isEnabled()) << "the real run is built in";
    window->setRunSearch([&runs] { ++runs; });
    ASSERT_TRUE(window->action(Command::VSearch)->isEnabled());
    window->trigger(Command::VSearch);
    EXPECT_EQ(1, dialogs);
    EXPECT_EQ(0, runs);
    answer = true;
    // "Alpha " sets the alphabetical order before the dialog opens, in
    // memory only.
    st.SearchMode = SearchSequential;
    // The INI text is taken before the Alpha click so that it can be compared with the file
    // afterwards.
    const std::string ini = TempProgramDir::readFile(dir.file("QIV.INI"));
    window->button(Command::ButtonAlpha)->click();
    EXPECT_EQ(SearchAlphabetical, st.SearchMode);
    EXPECT_EQ(1, runs);
    EXPECT_EQ(ini, TempProgramDir::readFile(dir.file("QIV.INI")));
    // Sequential also runs the confirmed search: the run count reaches 2 and the mode goes back to
    // sequential.
    window->button(Command::ButtonSequential)->click();
    EXPECT_EQ(SearchSequential, st.SearchMode);
    EXPECT_EQ(2, runs);
}

} // namespace
} // namespace qiv::test
