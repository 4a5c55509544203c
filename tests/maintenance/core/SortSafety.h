#pragma once
// What the tests of a sort that fails or is stopped share: a sorted
// catalogue with two key lines (one wider than a key) and a plain one, some
// entries deleted; the files of its folder to compare; and a check of the
// state a sort may leave: every key index holding each entry's key once,
// and the chain either the one before the sort, the one after it, or
// marked unsorted.

#include "MaintFixture.h"

#include "maintenance/core/SortLevels.h"
#include "maintenance/core/SortRun.h"
#include "platform/IndexEngine.h"
#include "store/KeyIndex.h"
#include "support/CatalogCheck.h"
#include "support/ScriptedUi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace qiv::test {

// The levels of the next sort, the first the most significant.
inline void sortOn(SortSetupState& levels, std::initializer_list<int> lines)
{
    levels = {};
    for (const int f : lines)
        levels.SortKeys[static_cast<size_t>(levels.SortLevels++)] = static_cast<int16_t>(f);
}

class SortCatalogTest : public ::testing::Test
{
protected:
    SortCatalogTest() { InitIndexes(); }
    ~SortCatalogTest() override { CloseAllIndexes(); }

    // BOOKS with n entries, its key indexes built, sorted on Author.
    void makeSorted(int n)
    {
        cat.setField(0, "Title", 10, AttrKey).setField(1, "Year", 4).setField(2, "Author", 30, AttrKey);
        static const char* const titles[] = {"dune", "Emma", "Ulysses", "Beloved", "Zazie", "emma", ""};
        std::vector<EntryRecord> entries;
        for (int r = 0; r < n; ++r) {
            const std::string author = std::string(24, 'A') + std::to_string(r % 7);
            entries.push_back(cat.entry(
                {titles[r % 7], std::to_string(1900 + r % 13), author}, r % 5 == 3 ? StatusDeleted : StatusActive));
        }
        ASSERT_TRUE(cat.write(entries, ts.catalog));
        ASSERT_TRUE(openAsCurrent(ts.catalog, cat));
        ASSERT_TRUE(writeKeyIndexes(ts.catalog, cat.fields, cat.header, entries));
        ScriptedUi ui;
        sortOn(levels, {1});
        ASSERT_EQ(SortCatalog(ts.catalog, levels), SortOutcome::Sorted);
        oldChain = chainOnDisk();
        ASSERT_EQ(oldChain.size(), static_cast<size_t>(n));
    }

    // The bytes of every file of the folder, the index files' logs written
    // into them first.
    std::map<std::string, std::string> filesNow() const
    {
        FlushIndexes();
        return folderBytes(dir.path());
    }

    // Puts the folder back as it was and opens the catalogue again.
    void restore(const std::map<std::string, std::string>& files)
    {
        CloseAllIndexes();
        files::closeAll();
        restoreFolder(dir.path(), files);
        ASSERT_TRUE(openAsCurrent(ts.catalog, cat));
    }

    // The chain that the files hold, from FirstRec; empty when the
    // catalogue is not marked sorted, {-1} when the chain is broken.
    std::vector<int32_t> chainOnDisk() const
    {
        CatalogSettings settings;
        CatalogSession reader = ts.catalog; // the read sets the report name and case flag: not the test's session
        if (!ReadCatalogSettings(reader, cat.name, settings))
            return {-1};
        if (settings.Sorted == 0)
            return {};
        const CatalogHeader& h = ts.catalog.CatHeader;
        std::vector<int32_t> chain;
        std::vector<bool> seen(static_cast<size_t>(h.EntryCount) + 1, false);
        EntryRecord e;
        int32_t prev = settings.FirstRec;
        for (int32_t r = settings.FirstRec;;) {
            if (r < 1 || r > h.EntryCount || seen[static_cast<size_t>(r)] || !ReadEntry(e, h, r, ts.catalog.DatFile))
                return {-1};
            if (e.PrevRec != prev)
                return {-1};
            seen[static_cast<size_t>(r)] = true;
            chain.push_back(r);
            if (e.NextRec == r)
                break;
            prev = r;
            r = e.NextRec;
        }
        if (chain.size() != static_cast<size_t>(h.EntryCount) || chain.back() != settings.LastRec)
            return {-1};
        return chain;
    }

    // "" when the files hold a state that a sort may leave: each key index
    // holds every entry's key exactly once (deleted ones included, as sort
    // and re-index give them) and nothing else; the chain is the one
    // before the sort, the one after it (newChain, when known), or the
    // catalogue is marked unsorted; no new index file is left.
    std::string checkSortState() const
    {
        const CatalogHeader& h = ts.catalog.CatHeader;
        EntryRecord e;
        for (const int f : {0, 2}) {
            std::vector<std::string> expected;
            for (int32_t r = 1; r <= h.EntryCount; ++r) {
                if (!ReadEntry(e, h, r, ts.catalog.DatFile))
                    return "entry " + std::to_string(r) + " unreadable";
                expected.push_back(FoldIndexKey(EntryKey(e, f)) + "|" + std::to_string(r));
            }
            std::vector<std::string> rows = indexRows(dir.file(IndexFileName(f, cat.name)));
            std::sort(expected.begin(), expected.end());
            std::sort(rows.begin(), rows.end());
            if (rows != expected)
                return "the keys of " + IndexFileName(f, cat.name) + " are not every entry's once";
        }
        const std::vector<int32_t> chain = chainOnDisk();
        if (!chain.empty() && chain != oldChain && chain != newChain)
            return chain == std::vector<int32_t> {-1} ? "a broken chain is marked sorted"
                                                      : "the chain is neither the old nor the new one";
        for (const auto& [name, bytes] : folderBytes(dir.path()))
            if (name.find(".tmp") != std::string::npos || name.ends_with("-build"))
                return "left behind: " + name;
        return "";
    }

    TempProgramDir dir;
    test::TestState ts = test::stateIn(dir); // the pieces a run owns, its program directory dir
    SortSetupState levels; // the levels of the next sort
    CatalogFixture cat {dir.path(), "BOOKS", {}};
    std::vector<int32_t> oldChain;
    std::vector<int32_t> newChain;
};

} // namespace qiv::test
