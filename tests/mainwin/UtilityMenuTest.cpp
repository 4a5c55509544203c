// The Utilities menu's catalogue commands from the main window: Eliminate
// Deleted and ReIndex end on an empty new entry with the panels right, and
// Sort sets the "Sorted" panel.

#include "MainWindowFixture.h"

#include "maintenance/core/SortLevels.h"
#include "support/DialogDriver.h"

#include <QComboBox>

#include <filesystem>

namespace qiv {
namespace {

using test::MainWindowTest;

constexpr const char* kPurgeQuestion = "This operation will PERMANENTLY erase all\rrecords marked as deleted. Proceed?";

// The utilities still read the program-wide state in places.
class UtilityMenuTest : public test::MainWindowTest
{
protected:
    // BEGONIA deleted between ORCHID and MAPLE.
    void loadWithADeletedEntry()
    {
        books = std::make_unique<test::CatalogFixture>(dir.path(), "BOOKS", std::initializer_list<int> {});
        books->setField(0, "Title", 10, AttrKey).setField(1, "Author", 8).setField(2, "Price", 6, AttrSum);
        installBooks({books->entry(test::kThree[0]), books->entry(test::kThree[1], StatusDeleted),
            books->entry(test::kThree[2])});
        ASSERT_TRUE(load());
    }
};

TEST_F(UtilityMenuTest, TheCommandsAreThereWithACatalogue)
{
    loadWithADeletedEntry();
    for (Command item : {Command::USort, Command::UReIndex, Command::UEliminateDeleted, Command::UCopyEntries})
        EXPECT_TRUE(window->action(item)->isEnabled()) << objectNameOf(item);
}

TEST_F(UtilityMenuTest, EliminateDeletedEndsOnTheNewEntryAfterTheLastKeptOne)
{
    loadWithADeletedEntry();
    showEntry(3);
    ui.expectBox(kPurgeQuestion, AnsYes);
    ASSERT_TRUE(window->trigger(Command::UEliminateDeleted));
    EXPECT_EQ(countOnDisk(), 2);
    EXPECT_EQ(window->panel(Panel::Entry), "Entry # 3");
    EXPECT_EQ(window->panel(Panel::Sorted), "UNSORTED");
    EXPECT_EQ(boxText(0), "");
    EXPECT_TRUE(window->isEnabled());
    // MAPLE is entry 2 now, in its key index too.
    EXPECT_EQ(readBack(2).Text[0], "MAPLE     ");
    EXPECT_EQ(indexOrder(0), (std::vector<int32_t> {2, 1}));
}

TEST_F(UtilityMenuTest, ReIndexBuildsLostIndexesAndErasesTheScreen)
{
    loadWithADeletedEntry();
    showEntry(1);
    std::filesystem::remove(dir.file("BOOKSX00.WDX"));
    ASSERT_TRUE(window->trigger(Command::UReIndex));
    EXPECT_EQ(window->panel(Panel::Entry), "Entry # 4");
    // BEGONIA (deleted), MAPLE, ORCHID.
    EXPECT_EQ(indexOrder(0), (std::vector<int32_t> {2, 3, 1}));
}

TEST_F(UtilityMenuTest, SortSetsTheSortedPanel)
{
    loadWithADeletedEntry();
    test::ModalScript script("frmSortSetup", [](QWidget* w) {
        test::click(w, "cmdAdd"); // Title, the first line offered
        test::click(w, "cmdOK");
    });
    ASSERT_TRUE(window->trigger(Command::USort));
    EXPECT_EQ(window->panel(Panel::Sorted), "SORTED");
    EXPECT_EQ(st.CatSettings.FirstRec, 2);
    EXPECT_EQ(st.CatSettings.LastRec, 1);
    EXPECT_TRUE(window->isEnabled());
}

} // namespace
} // namespace qiv
