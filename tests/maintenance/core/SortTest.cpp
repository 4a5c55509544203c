// Sorting: the chain of NextRec and PrevRec that a sort writes, byte for
// byte, on one to nine levels with ties; the settings it saves; what Cancel
// and failures leave; the sort levels' own rules.

#include "MaintFixture.h"

#include "maintenance/core/SortLevels.h"
#include "maintenance/core/SortRun.h"
#include "platform/CodePage.h"
#include "platform/IndexEngine.h"
#include "store/KeyIndex.h"
#include "store/SafeOpen.h"
#include "support/Bytes.h"
#include "support/ScriptedUi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <random>

namespace qiv {
namespace {

using test::CatalogFixture;
using test::mbfWhole;
using test::ScriptedUi;
using test::TempProgramDir;

class SortTest : public ::testing::Test
{
protected:
    SortTest() { InitIndexes(); }

    void setLevels(std::initializer_list<int> lines)
    {
        levels = {};
        for (const int f : lines)
            levels.SortKeys[static_cast<size_t>(levels.SortLevels++)] = static_cast<int16_t>(f);
    }

    std::string dat() const { return TempProgramDir::readFile(cat.datPath()); }
    std::string set() const { return TempProgramDir::readFile(cat.setPath()); }

    // Checks the chain in the file against the order given: each entry's
    // links, FirstRec, LastRec and Sorted, all as stored bytes.
    void expectChain(const std::vector<int32_t>& order)
    {
        const std::string d = dat();
        const std::string s = set();
        ASSERT_FALSE(order.empty());
        for (size_t i = 0; i < order.size(); ++i) {
            const int32_t e = order[i];
            const int32_t prev = i == 0 ? e : order[i - 1];
            const int32_t next = i + 1 == order.size() ? e : order[i + 1];
            EXPECT_EQ(test::prevBytes(d, cat.header, e), mbfWhole(static_cast<uint32_t>(prev))) << "entry " << e;
            EXPECT_EQ(test::nextBytes(d, cat.header, e), mbfWhole(static_cast<uint32_t>(next))) << "entry " << e;
        }
        EXPECT_EQ(s.substr(400, 4), mbfWhole(1)) << "Sorted";
        EXPECT_EQ(s.substr(404, 4), mbfWhole(static_cast<uint32_t>(order.back()))) << "LastRec";
        EXPECT_EQ(s.substr(408, 4), mbfWhole(static_cast<uint32_t>(order.front()))) << "FirstRec";
        EXPECT_EQ(ts.catalog.CatSettings.Sorted, 1);
    }

    TempProgramDir dir;
    test::TestState ts = test::stateIn(dir); // the pieces a run owns, its program directory dir
    SortSetupState levels; // the levels of the next sort
    CatalogFixture cat {dir.path(), "BOOKS", {}};
};

// The order that the sort must give: by each level's key as the index
// compares it (first 24 characters, trailing blanks dropped, upper case),
// ties in every level in entry-number order.
std::string modelKey(std::string text)
{
    if (text.size() > 24)
        text.resize(24);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::vector<int32_t> modelOrder(const std::vector<EntryRecord>& entries, const std::vector<int>& lines)
{
    std::vector<int32_t> order(entries.size());
    std::iota(order.begin(), order.end(), 1);
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        for (const int f : lines) {
            const std::string ka = modelKey(entries[static_cast<size_t>(a - 1)].Text[static_cast<size_t>(f)]);
            const std::string kb = modelKey(entries[static_cast<size_t>(b - 1)].Text[static_cast<size_t>(f)]);
            if (ka != kb)
                return ka < kb;
        }
        return false;
    });
    return order;
}

TEST_F(SortTest, OneLevelWithTiesKeepsEntryOrderWithinTies)
{
    cat.setField(0, "Title", 10);
    ASSERT_TRUE(cat.write({cat.entry({"B"}), cat.entry({"A"}), cat.entry({"B"}), cat.entry({"A"})}, ts.catalog));
    ASSERT_TRUE(test::openAsCurrent(ts.catalog, cat));
    setLevels({0});
    ScriptedUi ui;
    EXPECT_EQ(SortCatalog(ts.catalog, levels), SortOutcome::Sorted);
    expectChain({2, 4, 1, 3});
    // Written out: entry 2 is first and names itself before it; entry 3 is
    // last and names itself after it.
    const std::string d = dat();
    EXPECT_EQ(test::prevBytes(d, cat.header, 2), test::raw({0x00, 0x00, 0x00, 0x82}));
    EXPECT_EQ(test::nextBytes(d, cat.header, 3), test::raw({0x00, 0x00, 0x40, 0x82}));
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(SortTest, SecondLevelOrdersTheTiesOfTheFirst)
{
    cat.setField(0, "X", 5).setField(1, "Y", 5);
    ASSERT_TRUE(cat.write({cat.entry({"A", "2"}), cat.entry({"A", "1"}), cat.entry({"B", "1"})}, ts.catalog));
    ASSERT_TRUE(test::openAsCurrent(ts.catalog, cat));
    setLevels({0, 1});
    ScriptedUi ui;
    EXPECT_EQ(SortCatalog(ts.catalog, levels), SortOutcome::Sorted);
    expectChain({2, 1, 3});
}

TEST_F(SortTest, TextsEqualInTheirFirst24CharactersAreTies)
{
    cat.setField(0, "Long", 30);
    const std::string stem(24, 'M');
    ASSERT_TRUE(cat.write({cat.entry({stem + "ZZ"}), cat.entry({stem + "AA"}), cat.entry({"a"})}, ts.catalog));
    ASSERT_TRUE(test::openAsCurrent(ts.catalog, cat));
    setLevels({0});
    ScriptedUi ui;
    EXPECT_EQ(SortCatalog(ts.catalog, levels), SortOutcome::Sorted);
    expectChain({3, 1, 2});
}

TEST_F(SortTest, DeletedEntriesAreLinkedLikeTheOthers)
{
    cat.setField(0, "Title", 8);
    ASSERT_TRUE(cat.write({cat.entry({"C"}), cat.entry({"A"}, StatusDeleted), cat.entry({"B"})}, ts.catalog));
    ASSERT_TRUE(test::openAsCurrent(ts.catalog, cat));
    setLevels({0});
    ScriptedUi ui;
    EXPECT_EQ(SortCatalog(ts.catalog, levels), SortOutcome::Sorted);
    expectChain({2, 3, 1});
}

// ---- one to nine levels against the model ---------------------------------------

class SortLevelsTest : public SortTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(SortLevelsTest, ChainFollowsEveryLevelThenEntryNumber)
{
    const int levelCount = GetParam();
    // Nine lines, two of them wider than a key; few letters, so that every
    // level has many ties; mixed case, which the index does not tell apart.
    const int widths[9] = {3, 30, 2, 5, 1, 26, 4, 2, 3};
    for (int f = 0; f < 9; ++f)
        cat.setField(f, "Line" + std::to_string(f), widths[f]);
    std::mt19937 rng(1234 + static_cast<unsigned>(levelCount));
    const std::string letters = "abAB ";
    std::vector<EntryRecord> entries;
    for (int r = 0; r < 60; ++r) {
        std::vector<std::string> texts;
        for (int f = 0; f < 9; ++f) {
            auto letter = [&] { return letters[rng() % letters.size()]; };
            std::string t;
            if (f == 1 || f == 5) {
                // The first letter counts; the 26th lies past the key.
                t = std::string(1, letter()) + std::string(24, 'x') + letter();
            } else {
                t = letter();
                if (rng() % 2)
                    t += letter();
            }
            texts.push_back(t);
        }
        entries.push_back(cat.entry(texts, r % 7 == 3 ? StatusDeleted : StatusActive));
    }
    ASSERT_TRUE(cat.write(entries, ts.catalog));
    ASSERT_TRUE(test::openAsCurrent(ts.catalog, cat));

    // The levels: a mixed order of the lines, the most significant first.
    std::vector<int> lines = {4, 1, 7, 0, 5, 2, 8, 3, 6};
    lines.resize(static_cast<size_t>(levelCount));
    levels = {};
    for (const int f : lines)
        ASSERT_EQ(AddSortLevel(levels, static_cast<int16_t>(f)), AddLevelResult::Added);

    ScriptedUi ui;
    EXPECT_EQ(SortCatalog(ts.catalog, levels), SortOutcome::Sorted);
    // ReadEntry gives the texts as stored, which the model then keys.
    std::vector<EntryRecord> stored(entries.size());
    for (size_t i = 0; i < stored.size(); ++i)
        ASSERT_TRUE(ReadEntry(stored[i], ts.catalog.CatHeader, static_cast<int32_t>(i + 1), ts.catalog.DatFile));
    const std::vector<int32_t> model = modelOrder(stored, lines);
    expectChain(model);
    // The most significant level's index walks in the chain's order.
    EXPECT_EQ(test::indexEntries(dir.file(IndexFileName(lines[0], "BOOKS"))), model);
}

TEST_F(SortTest, ChainFollowsTheIndexForCharactersAbove127)
{
    cat.setField(0, "Name", 6);
    std::vector<EntryRecord> entries;
    for (const char* t : {"\xE9t\xE9", "ETE", "\xC9T\xC9", "zz", "\xDF", "\xFF", "a", "\x8A", "\x9A", "A"})
        entries.push_back(cat.entry({t}));
    ASSERT_TRUE(cat.write(entries, ts.catalog));
    ASSERT_TRUE(test::openAsCurrent(ts.catalog, cat));
    setLevels({0});
    ScriptedUi ui;
    ASSERT_EQ(SortCatalog(ts.catalog, levels), SortOutcome::Sorted);
    const std::vector<int32_t> walked = test::indexEntries(dir.file(IndexFileName(0, "BOOKS")));
    ASSERT_EQ(walked.size(), entries.size());
    expectChain(walked);
}

INSTANTIATE_TEST_SUITE_P(Levels, SortLevelsTest, ::testing::Range(1, 10),
    [](const auto& row) { return "Levels" + std::to_string(row.param); });

// ---- what a sort leaves besides the chain ------------------------------------------

TEST_F(SortTest, SortingOnAKeyLineLeavesItsKeyIndexComplete)
{
    cat.setField(0, "Title", 10, AttrKey).setField(1, "Year", 4);
    ASSERT_TRUE(
        cat.write({cat.entry({"dune", "1965"}), cat.entry({"Emma", "1815"}), cat.entry({"Dune", "1984"})}, ts.catalog));
    ASSERT_TRUE(test::openAsCurrent(ts.catalog, cat));
    setLevels({0, 1});
    ScriptedUi ui;
    ASSERT_EQ(SortCatalog(ts.catalog, levels), SortOutcome::Sorted);
    // Every entry's key, as Save and Delete work it out, is in the index
    // exactly once.
    KeyIndexSlots keySlots;
    EXPECT_TRUE(OpenKeyIndexes(ts.catalog, keySlots));
    EntryRecord e;
    for (int32_t r = 1; r <= 3; ++r) {
        ASSERT_TRUE(ReadEntry(e, ts.catalog.CatHeader, r, ts.catalog.DatFile));
        EXPECT_EQ(DeleteKey(keySlots[1].Handle, std::string(rtrim(e.Text[0])), r), kNdxOk) << r;
        EXPECT_EQ(DeleteKey(keySlots[1].Handle, std::string(rtrim(e.Text[0])), r), kNdxNoKey) << r;
    }
    int32_t first = 0;
    EXPECT_EQ(GetFirst(keySlots[1].Handle, first), kNdxNoKey);
    EXPECT_TRUE(CloseKeyIndexes(ts.catalog, keySlots));
}

TEST_F(SortTest, EmptyCatalogueBuildsNothingAndStaysUnsorted)
{
    cat.setField(0, "Title", 10);
    ASSERT_TRUE(cat.write({}, ts.catalog));
    ASSERT_TRUE(test::openAsCurrent(ts.catalog, cat));
    ts.catalog.CatSettings.Sorted = 1; // as a catalogue emptied since its last sort
    ASSERT_TRUE(SaveCatalogSettings(ts.catalog, "BOOKS", ts.catalog.CatSettings, dir.path()));
    setLevels({0});
    ScriptedUi ui;
    ui.expectBox("There are no entries to sort.", AnsOK);
    EXPECT_EQ(SortCatalog(ts.catalog, levels), SortOutcome::NothingToSort);
    EXPECT_EQ(ts.catalog.CatSettings.Sorted, 0);
    EXPECT_EQ(set().substr(400, 4), mbfWhole(0));
    EXPECT_FALSE(std::filesystem::exists(dir.file(IndexFileName(0, "BOOKS"))));
    EXPECT_TRUE(ui.gauges.empty());
}

class SortCancelTest : public SortTest
{
protected:
    void SetUp() override
    {
        cat.setField(0, "Title", 6).setField(1, "Author", 6);
        std::vector<EntryRecord> entries;
        for (int r = 1; r <= 1000; ++r)
            entries.push_back(cat.entry({std::to_string(1000 - r), std::to_string(r % 10)}));
        ASSERT_TRUE(cat.write(entries, ts.catalog));
        ASSERT_TRUE(test::openAsCurrent(ts.catalog, cat));
    }
};

TEST_F(SortCancelTest, CancelDuringABuildLeavesFlagChainAndIndexFiles)
{
    // First a complete sort, whose chain, flag and index the cancelled one
    // keeps.
    setLevels({0});
    {
        ScriptedUi ui;
        ASSERT_EQ(SortCatalog(ts.catalog, levels), SortOutcome::Sorted);
    }
    FlushIndexes();
    const std::string datBefore = dat();
    const std::string setBefore = set();
    const std::string indexBefore = TempProgramDir::readFile(dir.file(IndexFileName(0, "BOOKS")));

    setLevels({0, 1});
    ScriptedUi ui;
    ui.cancelAtDoEvents(101 + 3); // early in the second build, of the Title index
    ui.expectBox("Sorting aborted. The index files and the sort order were left as they were.", AnsOK);
    EXPECT_EQ(SortCatalog(ts.catalog, levels), SortOutcome::BuildStopped);
    EXPECT_EQ(dat(), datBefore);
    EXPECT_EQ(set(), setBefore);
    EXPECT_EQ(ts.catalog.CatSettings.Sorted, 1);
    EXPECT_EQ(TempProgramDir::readFile(dir.file(IndexFileName(0, "BOOKS"))), indexBefore);
    EXPECT_FALSE(std::filesystem::exists(dir.file(IndexFileName(1, "BOOKS"))));
    EXPECT_FALSE(std::filesystem::exists(dir.file(IndexFileName(1, "BOOKS") + ".tmp")));
    ASSERT_EQ(ui.gauges.size(), 2u);
    EXPECT_EQ(ui.gauges[0].message, "Building Author Index....");
    EXPECT_EQ(ui.gauges[1].message, "Building Title Index....");
    EXPECT_TRUE(ui.gauges[1].cancelEnabled);
}

TEST_F(SortCancelTest, CancelDuringTheWalkPutsTheOldLinksBack)
{
    // First a complete sort on Author, whose chain, flag and index files
    // the cancelled sort on Title keeps.
    setLevels({1});
    {
        ScriptedUi ui;
        ASSERT_EQ(SortCatalog(ts.catalog, levels), SortOutcome::Sorted);
    }
    FlushIndexes();
    const std::string datBefore = dat();
    const std::string setBefore = set();
    const std::string authorIndex = TempProgramDir::readFile(dir.file(IndexFileName(1, "BOOKS")));
    const int32_t firstBefore = ts.catalog.CatSettings.FirstRec;

    setLevels({0});
    ScriptedUi ui;
    // The build's gauge takes a turn at its start and one per step of 10
    // entries; the walk's gauge then does the same. Cancel half way into
    // the walk, when half the entries have their new links.
    ui.cancelAtDoEvents(101 + 1 + 50);
    ui.expectBox("Sorting aborted. The index files and the sort order were left as they were.", AnsOK);
    EXPECT_EQ(SortCatalog(ts.catalog, levels), SortOutcome::WalkCancelled);
    ASSERT_EQ(ui.gauges.size(), 2u);
    EXPECT_EQ(ui.gauges[1].message, "SORTING....");
    EXPECT_EQ(ts.catalog.CatSettings.Sorted, 1);
    EXPECT_EQ(ts.catalog.CatSettings.FirstRec, firstBefore);
    EXPECT_EQ(dat(), datBefore);
    EXPECT_EQ(set(), setBefore);
    FlushIndexes();
    EXPECT_EQ(TempProgramDir::readFile(dir.file(IndexFileName(1, "BOOKS"))), authorIndex);
    EXPECT_FALSE(std::filesystem::exists(dir.file(IndexFileName(0, "BOOKS"))));
    EXPECT_FALSE(std::filesystem::exists(dir.file(IndexFileName(0, "BOOKS") + ".tmp")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("BOOKS.LWK")));
}

TEST_F(SortTest, WriteFailureDuringTheWalkMarksTheCatalogueUnsortedWithOneMessage)
{
    cat.setField(0, "Title", 10);
    ASSERT_TRUE(cat.write({cat.entry({"B"}), cat.entry({"A"})}, ts.catalog));
    ASSERT_TRUE(test::openAsCurrent(ts.catalog, cat));
    ts.catalog.CatSettings.Sorted = 1;
    ASSERT_TRUE(SaveCatalogSettings(ts.catalog, "BOOKS", ts.catalog.CatSettings, dir.path()));
    // The entries file can be read but not written.
    files::close(ts.catalog.DatFile);
    ts.catalog.DatFile = SafeOpen(cat.datPath(), FileInput);
    ASSERT_NE(ts.catalog.DatFile, 0);
    const std::string datBefore = dat();

    setLevels({0});
    ScriptedUi ui;
    ui.expectBox("Sorting failed: entry 1 could not be written: BOOKS.DAT could not be written (Bad file descriptor). "
                 "Catalog marked as UNSORTED.",
        AnsOK);
    EXPECT_EQ(SortCatalog(ts.catalog, levels), SortOutcome::WalkAborted);
    EXPECT_EQ(ts.catalog.CatSettings.Sorted, 0);
    EXPECT_EQ(set().substr(400, 4), mbfWhole(0));
    EXPECT_EQ(dat(), datBefore);
}

TEST_F(SortTest, SortingAgainWritesOnlyLinksThatChange)
{
    cat.setField(0, "Title", 10);
    ASSERT_TRUE(cat.write({cat.entry({"B"}), cat.entry({"A"}), cat.entry({"C"})}, ts.catalog));
    ASSERT_TRUE(test::openAsCurrent(ts.catalog, cat));
    setLevels({0});
    {
        ScriptedUi ui;
        ASSERT_EQ(SortCatalog(ts.catalog, levels), SortOutcome::Sorted);
    }
    // The same order again through a file that cannot be written: nothing
    // needs writing, so the sort completes.
    files::close(ts.catalog.DatFile);
    ts.catalog.DatFile = SafeOpen(cat.datPath(), FileInput);
    ASSERT_NE(ts.catalog.DatFile, 0);
    ScriptedUi ui;
    EXPECT_EQ(SortCatalog(ts.catalog, levels), SortOutcome::Sorted);
    expectChain({2, 1, 3});
}

// ---- the sort levels ----------------------------------------------------------------

TEST_F(SortTest, LevelsRefuseATenthAndALineTwice)
{
    cat.setField(0, "Title", 10);
    ASSERT_TRUE(cat.write({}, ts.catalog));
    ASSERT_TRUE(test::openAsCurrent(ts.catalog, cat));
    levels = {};
    ScriptedUi ui;
    for (int16_t f = 0; f < 9; ++f)
        ASSERT_EQ(AddSortLevel(levels, f), AddLevelResult::Added);
    ui.expectBox("Only 9 sorting levels allowed.", AnsOK);
    EXPECT_EQ(AddSortLevel(levels, 12), AddLevelResult::TooMany);
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(levels.SortLevels, 9);

    ASSERT_TRUE(RemoveSortLevel(levels, ts.catalog));
    ui.expectBox("Key already in use. Select another.", AnsOK);
    EXPECT_EQ(AddSortLevel(levels, 3), AddLevelResult::InUse);
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(AddSortLevel(levels, 8), AddLevelResult::Added); // the removed one is free again
    EXPECT_EQ(levels.SortKeys[8], 8);
}

struct UnsortCase
{
    const char* name;
    std::function<void(SortSetupState& levels, CatalogSession& catalog)> act;
};

void PrintTo(const UnsortCase& c, std::ostream* os)
{
    *os << c.name;
}

class UnsortTest : public SortTest, public ::testing::WithParamInterface<UnsortCase>
{
};

TEST_P(UnsortTest, MarksOnlyTheFlagAndSavesIt)
{
    cat.setField(0, "Title", 10);
    ASSERT_TRUE(cat.write({cat.entry({"B"}), cat.entry({"A"})}, ts.catalog));
    ASSERT_TRUE(test::openAsCurrent(ts.catalog, cat));
    setLevels({0});
    {
        ScriptedUi ui;
        ASSERT_EQ(SortCatalog(ts.catalog, levels), SortOutcome::Sorted);
    }
    const std::string before = set();
    setLevels({0});
    GetParam().act(levels, ts.catalog);
    EXPECT_EQ(ts.catalog.CatSettings.Sorted, 0);
    // Only the flag changed: FirstRec and LastRec, and the links, stay.
    std::string expected = before;
    expected.replace(400, 4, mbfWhole(0));
    EXPECT_EQ(set(), expected);
    EXPECT_EQ(ts.catalog.CatSettings.FirstRec, 2);
}

INSTANTIATE_TEST_SUITE_P(Ways, UnsortTest,
    ::testing::Values(UnsortCase {"Unsort", [](SortSetupState&, CatalogSession& c) { MarkCatalogUnsorted(c); }},
        UnsortCase {"RemoveLastLevel", [](SortSetupState& l, CatalogSession& c) { RemoveSortLevel(l, c); }},
        UnsortCase {"ClearAll", [](SortSetupState& l, CatalogSession& c) { ClearSortLevels(l, c); }}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(SortTest, RemovingOneOfTwoLevelsKeepsTheCatalogueSorted)
{
    cat.setField(0, "Title", 10).setField(1, "Year", 4);
    ASSERT_TRUE(cat.write({cat.entry({"B"}), cat.entry({"A"})}, ts.catalog));
    ASSERT_TRUE(test::openAsCurrent(ts.catalog, cat));
    setLevels({0});
    {
        ScriptedUi ui;
        ASSERT_EQ(SortCatalog(ts.catalog, levels), SortOutcome::Sorted);
    }
    const std::string before = set();
    setLevels({0, 1});
    EXPECT_TRUE(RemoveSortLevel(levels, ts.catalog));
    EXPECT_EQ(levels.SortLevels, 1);
    EXPECT_EQ(ts.catalog.CatSettings.Sorted, 1);
    EXPECT_EQ(set(), before);
}

} // namespace
} // namespace qiv
