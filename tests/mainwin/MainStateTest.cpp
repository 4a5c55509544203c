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

// Two program directories, BOOKS (three entries, alphabetical search) and
// COINS (one entry, sequential), each with a state of its own.
class TwoStates : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(installCatalogue(booksDir, "BOOKS", {"ORCHID", "BEGONIA", "MAPLE"}, "0"));
        ASSERT_NO_FATAL_FAILURE(installCatalogue(coinsDir, "COINS", {"DENARIUS"}, "1"));
        setProgramDir(books.program, books.catalog, booksDir.path());
        setProgramDir(coins.program, coins.catalog, coinsDir.path());
    }

    // A window on each state, started.
    struct Windows
    {
        explicit Windows(TwoStates& t)
            : books(t.books.pieces())
            , coins(t.coins.pieces())
        {
            books.setStartPictureMs(0);
            coins.setStartPictureMs(0);
        }
        frmQIVMain books;
        frmQIVMain coins;
    };

    TempProgramDir booksDir;
    TempProgramDir coinsDir;
    ScriptedUi ui;
    MainState books;
    MainState coins;
};

TEST_F(TwoStates, TwoWindowsEachStartAndBrowseOnTheirOwnState)
{
    {
        Windows w(*this);
        ASSERT_TRUE(w.books.Form_Load());
        ASSERT_TRUE(w.coins.Form_Load());

        // Each start opened the last catalogue of its own directory and
        // read its own search mode.
        EXPECT_EQ("BOOKS", books.catalog.CatName);
        EXPECT_EQ(3, books.catalog.CatHeader.EntryCount);
        EXPECT_EQ(SearchAlphabetical, books.program.SearchMode);
        EXPECT_EQ("COINS", coins.catalog.CatName);
        EXPECT_EQ(1, coins.catalog.CatHeader.EntryCount);
        EXPECT_EQ(SearchSequential, coins.program.SearchMode);
        EXPECT_EQ(QStringLiteral("BOOKS"), w.books.panel(Panel::CatName));
        EXPECT_EQ(QStringLiteral("COINS"), w.coins.panel(Panel::CatName));

        // Previous moves the cursor of its own window only.
        ASSERT_TRUE(w.books.trigger(Command::VPrevious));
        EXPECT_EQ(3, books.cursor.CurEntryNo);
        EXPECT_EQ("MAPLE", books.cursor.CurEntry.Text[0].substr(0, 5));
        EXPECT_EQ(2, coins.cursor.CurEntryNo);
        ASSERT_TRUE(w.coins.trigger(Command::VPrevious));
        EXPECT_EQ(1, coins.cursor.CurEntryNo);
        EXPECT_EQ("DENARIUS", coins.cursor.CurEntry.Text[0].substr(0, 8));
        EXPECT_EQ(3, books.cursor.CurEntryNo);

        w.books.Form_Unload();
        w.coins.Form_Unload();
    }
    EXPECT_EQ(0, books.catalog.DatFile); // closed at shut-down
    EXPECT_EQ(0, coins.catalog.DatFile);
}

// Each window puts its own printer, title prompt and destination listener in
// its own report state, and takes its printer out again when it goes.
TEST_F(TwoStates, TwoWindowsEachPrintThroughTheirOwnReportOutput)
{
    {
        Windows w(*this);
        ASSERT_TRUE(w.books.Form_Load());
        ASSERT_TRUE(w.coins.Form_Load());

        const ReportOutput& booksOut = books.reports.Output;
        const ReportOutput& coinsOut = coins.reports.Output;
        ASSERT_NE(nullptr, booksOut.Printer);
        ASSERT_NE(nullptr, coinsOut.Printer);
        EXPECT_NE(booksOut.Printer, coinsOut.Printer);
        EXPECT_TRUE(booksOut.TitlePrompt);
        EXPECT_TRUE(coinsOut.TitlePrompt);

        // A new destination shows in the status bar of its own window only.
        ASSERT_TRUE(booksOut.DestChanged);
        booksOut.DestChanged(DestPrinter);
        EXPECT_EQ(QStringLiteral("PRINTER"), w.books.panel(Panel::RptDest));
        EXPECT_EQ(QStringLiteral("MAIN WINDOW"), w.coins.panel(Panel::RptDest));

        w.books.Form_Unload();
        w.coins.Form_Unload();
    }
    EXPECT_EQ(nullptr, books.reports.Output.Printer);
    EXPECT_EQ(nullptr, coins.reports.Output.Printer);
}

} // namespace
} // namespace qiv::test
