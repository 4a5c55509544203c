// The runs from the main window's menus: the dialog, the run, and what the
// window shows afterwards (the first hit in the run's browse mode, or an
// empty new entry), with Next going on through the hits.

#include "MainWindowFixture.h"

#include "search/frmQView.h"
#include "support/DialogDriver.h"

#include "platform/CodePage.h"
#include "store/BrowseCursor.h"

#include <QLineEdit>

namespace qiv::test {
namespace {

// Smith is the author of entries 1, 3 and 5. The titles sort as BEGONIA, MAPLE, ORCHID, ROSE,
// TULIP, which is entries 2, 3, 1, 4, 5.
const std::vector<std::vector<std::string>> kFive = {
    {"ORCHID", "Smith", "10"},
    {"BEGONIA", "Jones", "5"},
    {"MAPLE", "Smith", "7"},
    {"ROSE", "Brown", "3"},
    {"TULIP", "Smith", "2"},
};

TEST_F(MainWindowTest, TheRunCommandsAreBuiltAndReadOnlyHoldsReplaceAndFindDeleted)
{
    makeBooks(kFive);
    ASSERT_TRUE(load());
    for (Command item : {Command::VSearch, Command::VListRange, Command::VListAlpha, Command::VGlobalSearch,
             Command::VFindDeleted, Command::VReplace})
        EXPECT_TRUE(window->action(item)->isEnabled()) << objectNameOf(item);
    // The first window is dropped before the catalogue is written again with code 300. The answer
    // "1" is wrong for that code, so the run is read-only: Replace and Find Deleted are disabled,
    // while Global Search stays enabled.
    window.reset();
    makeBooks(kFive, 300);
    ui.expectNumber("Security Check", "1");
    ASSERT_TRUE(load());
    EXPECT_FALSE(window->action(Command::VReplace)->isEnabled());
    EXPECT_FALSE(window->action(Command::VFindDeleted)->isEnabled());
    EXPECT_TRUE(window->action(Command::VGlobalSearch)->isEnabled());
}

TEST_F(MainWindowTest, SearchToTheMainWindowShowsTheFirstHitAndNextGoesOn)
{
    makeBooks(kFive);
    ASSERT_TRUE(load());
    // The search dialog is replaced by a function that fills in the criteria and reports OK. It
    // asks for "smith" in field 1, and the hits on "Smith" show the match ignores case.
    window->setSearchDialog([this] {
        TestState& s = st;
        s.SearchCriteria = {SearchCriterion {1, "smith"}};
        s.SearchMode = SearchSequential;
        return true;
    });
    window->trigger(Command::VSearch);
    EXPECT_EQ(1, st.CurEntryNo);
    EXPECT_EQ(QStringLiteral("ORCHID"), boxText(0));
    EXPECT_EQ(QStringLiteral("Entry # 1"), window->panel(Panel::Entry));
    EXPECT_EQ(QStringLiteral("Seq Search"), window->panel(Panel::SearchMode));
    EXPECT_TRUE(window->isEnabled());
    // Next goes from hit 1 to hit 3, skipping entry 2, whose author is Jones.
    window->mnuVNext_Click();
    EXPECT_EQ(3, st.CurEntryNo);
    EXPECT_EQ(QStringLiteral("MAPLE"), boxText(0));
}

TEST_F(MainWindowTest, ListRangeFromTheMenuHandsTheStartOver)
{
    makeBooks(kFive);
    ASSERT_TRUE(load());
    {
        ModalScript dialog("frmListRange", [](QWidget* w) {
            typeText(w->findChild<QLineEdit*>("txtStartRec"), "2");
            typeText(w->findChild<QLineEdit*>("txtEndRec"), "3");
            click(w, "cmdOK");
        });
        window->trigger(Command::VListRange);
    }
    EXPECT_EQ(2, st.CurEntryNo);
    EXPECT_EQ(QStringLiteral("Seq List"), window->panel(Panel::SearchMode));
    // The range is 2 to 3. Next reaches 3, and a further Next raises "End of Current List" and
    // stays on 3.
    window->mnuVNext_Click();
    EXPECT_EQ(3, st.CurEntryNo);
    ui.expectBox("End of Current List", AnsOK);
    window->mnuVNext_Click();
    EXPECT_EQ(3, st.CurEntryNo);
}

TEST_F(MainWindowTest, GlobalSearchToTheQuickViewWritesEditsAndEndsOnAnEmptyEntry)
{
    makeBooks(kFive);
    ASSERT_TRUE(load());
    st.ReportDest = DestQuickView;
    {
        ModalScript dialog("frmGlobalSearch", [](QWidget* w) {
            typeText(w->findChild<QLineEdit*>("txtGlobalString"), "smith");
            click(w, "cmdOK");
        });
        ModalScript grid("frmQView", [](QWidget* w) {
            auto* view = static_cast<frmQView*>(w);
            // There are three rows, one for each Smith entry. The first row's title is edited to
            // LILY and Escape is sent.
            EXPECT_EQ(3, view->model()->rowCount());
            auto* box = qobject_cast<QLineEdit*>(view->editBox());
            ASSERT_NE(nullptr, box);
            typeText(box, "LILY");
            sendKey(box, Qt::Key_Escape);
        });
        window->trigger(Command::VGlobalSearch);
    }
    // The title is stored padded to its width of 10. In the key index, LILY now falls between
    // BEGONIA and MAPLE, so entry 1 is second.
    EXPECT_EQ("LILY      ", readBack(1).Text[0]);
    EXPECT_EQ((std::vector<int32_t> {2, 1, 3, 4, 5}), indexOrder(0)) << "the key moved with the title";
    // After the run the screen is the new entry, numbered 6, one past the five stored entries.
    EXPECT_EQ(6, st.CurEntryNo);
    EXPECT_EQ(QStringLiteral("Make Entries"), window->panel(Panel::SearchMode));
    EXPECT_TRUE(boxText(0).isEmpty());
}

TEST_F(MainWindowTest, SearchAndReplaceFromTheMenuChangesTheEntriesAndTheirKeys)
{
    makeBooks(kFive);
    ASSERT_TRUE(load());
    {
        ModalScript dialog("frmSearchReplace", [](QWidget* w) {
            typeText(w->findChild<QLineEdit*>("txtSearchString"), "O");
            typeText(w->findChild<QLineEdit*>("txtReplaceString"), "0");
            click(w, "cmdOK");
        });
        window->trigger(Command::VReplace);
    }
    // Every "O" in a title becomes "0", so MAPLE and TULIP are unchanged. The digit sorts ahead of
    // letters, which puts the index order at 1, 2, 3, 4, 5.
    EXPECT_EQ("0RCHID    ", readBack(1).Text[0]);
    EXPECT_EQ("BEG0NIA   ", readBack(2).Text[0]);
    EXPECT_EQ("R0SE      ", readBack(4).Text[0]);
    // Keys in step: 0RCHID now sorts first.
    EXPECT_EQ((std::vector<int32_t> {1, 2, 3, 4, 5}), indexOrder(0));
    EXPECT_EQ(QStringLiteral("Make Entries"), window->panel(Panel::SearchMode));
}

TEST_F(MainWindowTest, FindDeletedWithoutDeletedEntriesSaysSo)
{
    makeBooks(kFive);
    ASSERT_TRUE(load());
    ui.expectBox("No Deleted Records Found", AnsOK);
    window->trigger(Command::VFindDeleted);
    // With no deleted entries there is one beep and the box, and the screen stays on new entry 6.
    EXPECT_EQ(1, ui.beeps);
    EXPECT_EQ(6, st.CurEntryNo);
}

} // namespace
} // namespace qiv::test
