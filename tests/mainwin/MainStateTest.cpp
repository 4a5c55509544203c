// Main windows built on states of their own: what each start reads and
// each command changes lands in its window's state, and nowhere else.

#include "mainwin/MainPieces.h"
#include "mainwin/frmQIVMain.h"
#include "platform/Profile.h"
#include "store/BrowseCursor.h"
#include "store/CatalogSession.h"
#include "store/ProgramSettings.h"
#include "store/Records.h"
#include "support/CatalogCheck.h"
#include "support/CatalogFixture.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

namespace qiv::test {
namespace {

// A program directory whose QIV.INI names its one catalogue as the last
// one, with the search mode given, and a security file asking for nothing.
void installCatalogue(const TempProgramDir& dir, const std::string& name, const std::vector<std::string>& titles,
    const std::string& searchMode)
{
    CatalogFixture cat(dir.path(), name, {});
    cat.setField(0, "Title", 10, AttrKey);
    std::vector<EntryRecord> entries;
    for (const std::string& t : titles)
        entries.push_back(cat.entry({t}));
    CatalogSession written;
    ASSERT_TRUE(cat.write(entries, written));
    written.DataDir = dir.path();
    written.CatName = name;
    ASSERT_TRUE(writeKeyIndexes(written, cat.fields, cat.header, entries));
    ASSERT_TRUE(WriteProfileString("Database", "CurrentDB", dir.path() + "/" + name, dir.file("QIV.INI")));
    ASSERT_TRUE(WriteProfileString("Search", "SearchMode", searchMode, dir.file("QIV.INI")));
    ASSERT_TRUE(writeDefaultLockFile(dir.file("QIVLOCK.SET")));
}

TEST(MainState, TwoWindowsEachStartAndBrowseOnTheirOwnState)
{
    TempProgramDir booksDir;
    TempProgramDir coinsDir;
    installCatalogue(booksDir, "BOOKS", {"ORCHID", "BEGONIA", "MAPLE"}, "0");
    installCatalogue(coinsDir, "COINS", {"DENARIUS"}, "1");
    ScriptedUi ui;
    frmQIVMain::setStartPictureMs(0);

    MainState books;
    MainState coins;
    setProgramDir(books.program, books.catalog, booksDir.path());
    setProgramDir(coins.program, coins.catalog, coinsDir.path());
    {
        frmQIVMain booksWindow(books.pieces());
        frmQIVMain coinsWindow(coins.pieces());
        ASSERT_TRUE(booksWindow.Form_Load());
        ASSERT_TRUE(coinsWindow.Form_Load());

        // Each start opened the last catalogue of its own directory and
        // read its own search mode.
        EXPECT_EQ("BOOKS", books.catalog.CatName);
        EXPECT_EQ(3, books.catalog.CatHeader.EntryCount);
        EXPECT_EQ(SearchAlphabetical, books.program.SearchMode);
        EXPECT_EQ("COINS", coins.catalog.CatName);
        EXPECT_EQ(1, coins.catalog.CatHeader.EntryCount);
        EXPECT_EQ(SearchSequential, coins.program.SearchMode);
        EXPECT_EQ(QStringLiteral("BOOKS"), booksWindow.panel(Panel::CatName));
        EXPECT_EQ(QStringLiteral("COINS"), coinsWindow.panel(Panel::CatName));

        // Previous moves the cursor of its own window only.
        ASSERT_TRUE(booksWindow.trigger(Command::VPrevious));
        EXPECT_EQ(3, books.cursor.CurEntryNo);
        EXPECT_EQ("MAPLE", books.cursor.CurEntry.Text[0].substr(0, 5));
        EXPECT_EQ(2, coins.cursor.CurEntryNo);
        ASSERT_TRUE(coinsWindow.trigger(Command::VPrevious));
        EXPECT_EQ(1, coins.cursor.CurEntryNo);
        EXPECT_EQ("DENARIUS", coins.cursor.CurEntry.Text[0].substr(0, 8));
        EXPECT_EQ(3, books.cursor.CurEntryNo);

        booksWindow.Form_Unload();
        coinsWindow.Form_Unload();
    }
    EXPECT_EQ(0, books.catalog.DatFile); // closed at shut-down
    EXPECT_EQ(0, coins.catalog.DatFile);
}

} // namespace
} // namespace qiv::test
