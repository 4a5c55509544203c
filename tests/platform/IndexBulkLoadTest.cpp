// The fast build of a new index file (its pages laid out from the sorted
// keys) against a file filled key by key: the same rows in both b-trees, a
// sound database, the same answers to walks and look-ups, the same after
// deletes, adds and a reopen. Then the page layout itself at page sizes
// the engine does not use, and what a failed write leaves.

#include "platform/IndexBulkLoad.h"
#include "platform/IndexEngine.h"

#include "support/CatalogCheck.h"
#include "support/ParamNames.h"
#include "support/TempDir.h"
#include "support/WriteFailure.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace qiv {
namespace {

using test::TempProgramDir;

// ---- looking into a file through SQLite itself --------------------------------

// The rows a query gives, each as its columns joined by "|".
std::vector<std::string> rowsOf(const std::string& path, const char* sql)
{
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return {"cannot open"};
    }
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
        rows.push_back(std::string("cannot run: ") + sqlite3_errmsg(db));
    } else {
        while (sqlite3_step(s) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(s); ++i) {
                const auto* text = sqlite3_column_text(s, i);
                row += (i ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "NULL");
            }
            rows.push_back(row);
        }
    }
    sqlite3_finalize(s);
    sqlite3_close_v2(db);
    return rows;
}

std::string integrity(const std::string& path)
{
    const std::vector<std::string> rows = rowsOf(path, "PRAGMA integrity_check");
    return rows.size() == 1 ? rows[0] : "several problems, the first: " + rows.at(0);
}

// Both b-trees as the file holds them, in their own orders.
std::vector<std::string> keyRows(const std::string& path)
{
    return rowsOf(path, "SELECT hex(fold), ord, entry, dup FROM qiv_keys NOT INDEXED ORDER BY fold, ord, entry, dup");
}

std::vector<std::string> entryIndexRows(const std::string& path)
{
    return rowsOf(path,
        "SELECT entry, hex(fold), ord, dup FROM qiv_keys INDEXED BY qiv_keys_entry"
        " WHERE entry > -2147483649 ORDER BY entry, fold, ord, dup");
}

// How many levels a b-tree has: down its left edge from the root.
int depthOf(const std::string& path, const char* name)
{
    const std::vector<std::string> root
        = rowsOf(path, (std::string("SELECT rootpage FROM sqlite_schema WHERE name = '") + name + "'").c_str());
    const std::vector<std::string> size = rowsOf(path, "PRAGMA page_size");
    if (root.size() != 1 || size.size() != 1)
        return -1;
    const std::string bytes = TempProgramDir::readFile(path);
    const auto pageSize = std::stoul(size[0]);
    auto page = std::stoul(root[0]);
    for (int depth = 1; depth < 20; ++depth) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + (page - 1) * pageSize;
        if (p[0] != 0x02)
            return depth;
        const size_t cell = (size_t(p[12]) << 8) | p[13]; // the first cell pointer
        page = (size_t(p[cell]) << 24) | (size_t(p[cell + 1]) << 16) | (size_t(p[cell + 2]) << 8) | p[cell + 3];
    }
    return -1;
}

// ---- the keys of a case --------------------------------------------------------

struct Key
{
    std::string text;
    int32_t entry;
    int32_t order;
};

using KeyMaker = std::function<std::vector<Key>(int n)>;

// Texts of up to 30 characters, in both cases and with accented letters and
// blanks, so that folding, cutting and trimming all count.
std::vector<Key> words(int n)
{
    std::mt19937 rng(static_cast<unsigned>(n) + 7);
    static const char kChars[] = "aAbBzZ \xE9\xC9\xFF\x9F"
                                 "0";
    std::vector<Key> keys;
    for (int r = 1; r <= n; ++r) {
        std::string text;
        for (int i = static_cast<int>(rng() % 31); i > 0; --i)
            text += kChars[rng() % (sizeof kChars - 1)];
        keys.push_back({text, r, 0});
    }
    return keys;
}

// Few texts, entries and order values: many copies of one key, which the
// file tells apart by their number.
std::vector<Key> copies(int n)
{
    std::mt19937 rng(42);
    std::vector<Key> keys;
    for (int r = 1; r <= n; ++r)
        keys.push_back({std::string(1, static_cast<char>('a' + rng() % 3)), static_cast<int32_t>(1 + rng() % 40),
            static_cast<int32_t>(rng() % 3)});
    return keys;
}

// The ends of the ranges: empty texts, texts of 24 characters and longer,
// bytes 0x00 and 0xFF, entry numbers and order values from the smallest to
// the largest, and the sizes each takes in a record.
std::vector<Key> extremes(int n)
{
    const int32_t numbers[] = {INT32_MIN, -8388609, -129, -1, 0, 1, 2, 127, 128, 32768, 8388608, INT32_MAX};
    const std::string texts[] = {"", std::string(24, '\xFF'), std::string(30, 'q'), std::string("a\0b", 3), "A", "a ",
        std::string(23, 'z') + "\xE9"};
    std::vector<Key> keys;
    for (int r = 0; r < n; ++r)
        keys.push_back({texts[static_cast<size_t>(r) % std::size(texts)], numbers[static_cast<size_t>(r) % 12],
            numbers[static_cast<size_t>(r / 12) % 12]});
    return keys;
}

struct BuildCase
{
    const char* name;
    int count;
    KeyMaker make;
    int depth; // of the keys' b-tree
};

void PrintTo(const BuildCase& c, std::ostream* os)
{
    *os << c.name;
}

class FastBuildTest : public ::testing::TestWithParam<BuildCase>
{
protected:
    FastBuildTest()
    {
        InitIndexes();
        CloseAllIndexes();
    }
    ~FastBuildTest() override { CloseAllIndexes(); }

    // A file made anew with the keys, built the fast way (all added before
    // anything else is done with it) or key by key (after a look-up has
    // ended the collecting).
    std::string build(const std::string& name, const std::vector<Key>& keys, bool fast)
    {
        const std::string path = dir.file(name);
        int16_t h = -1;
        EXPECT_EQ(OpenNDX(h, path, kNdxModeCreate), kNdxOk);
        int32_t e = 0;
        if (!fast) {
            EXPECT_EQ(GetFirst(h, e), kNdxNoKey);
        }
        for (const Key& k : keys)
            EXPECT_EQ(AddKey(h, k.text, k.entry, k.order), kNdxOk);
        EXPECT_EQ(CloseNDX(h), kNdxOk);
        CloseAllIndexes();
        return path;
    }

    // What the engine answers on the file: walks both ways and look-ups.
    static std::vector<int32_t> answers(const std::string& path)
    {
        int16_t h = -1;
        EXPECT_EQ(OpenNDX(h, path, kNdxModeOpen), kNdxOk);
        std::vector<int32_t> v;
        int32_t e = 0;
        int32_t rc = GetFirst(h, e);
        for (; rc == kNdxOk; rc = GetNext(h, e))
            v.push_back(e);
        v.push_back(rc);
        for (rc = GetPrev(h, e); rc == kNdxOk; rc = GetPrev(h, e))
            v.push_back(e);
        v.push_back(rc);
        for (const char* text : {"", "A", "AB", "Q", "\xE9", "ZZZZ", "\xFF\xFF"}) {
            v.push_back(GetKey(h, text, e));
            v.push_back(e);
            v.push_back(GetNext(h, e));
            v.push_back(e);
        }
        EXPECT_EQ(CloseNDX(h), kNdxOk);
        return v;
    }

    // Deletes every third key, and every key of one entry, and adds two.
    static void change(const std::string& path, const std::vector<Key>& keys)
    {
        int16_t h = -1;
        ASSERT_EQ(OpenNDX(h, path, kNdxModeOpen), kNdxOk);
        for (size_t i = 0; i < keys.size(); i += 3)
            EXPECT_EQ(DeleteKey(h, keys[i].text, keys[i].entry), kNdxOk) << i;
        if (!keys.empty()) {
            EXPECT_EQ(DeleteEntryKeysOf(h, keys.back().entry), kNdxOk);
        }
        EXPECT_EQ(AddKey(h, "NEW", 7, 0), kNdxOk);
        EXPECT_EQ(AddKey(h, "", 8, 1), kNdxOk);
        EXPECT_EQ(CloseNDX(h), kNdxOk);
        CloseAllIndexes();
    }

    TempProgramDir dir;
};

TEST_P(FastBuildTest, HoldsAndAnswersWhatAFileFilledKeyByKeyDoes)
{
    const BuildCase& c = GetParam();
    const std::vector<Key> keys = c.make(c.count);
    const std::string fast = build("FAST.WDX", keys, true);
    const std::string slow = build("SLOW.WDX", keys, false);

    EXPECT_EQ(integrity(fast), "ok");
    EXPECT_EQ(keyRows(fast).size(), keys.size());
    EXPECT_EQ(keyRows(fast), keyRows(slow));
    EXPECT_EQ(entryIndexRows(fast), entryIndexRows(slow));
    EXPECT_EQ(depthOf(fast, "qiv_keys"), c.depth);
    EXPECT_EQ(answers(fast), answers(slow));
    EXPECT_FALSE(std::filesystem::exists(fast + "-build"));

    change(fast, keys);
    change(slow, keys);
    EXPECT_EQ(integrity(fast), "ok");
    EXPECT_EQ(keyRows(fast), keyRows(slow));
    EXPECT_EQ(entryIndexRows(fast), entryIndexRows(slow));
    EXPECT_EQ(answers(fast), answers(slow));
}

INSTANTIATE_TEST_SUITE_P(Sizes, FastBuildTest,
    ::testing::Values(BuildCase {"NoKey", 0, words, 1}, BuildCase {"OneKey", 1, words, 1},
        BuildCase {"OneLeaf", 100, words, 1}, BuildCase {"TwoLevels", 3000, words, 2},
        BuildCase {"ThreeLevels", 40000, words, 3}, BuildCase {"ManyCopies", 6000, copies, 2},
        BuildCase {"Extremes", 2000, extremes, 2}),
    [](const auto& row) { return test::nameWord(row.param.name); });

// ---- the page layout at other page sizes ----------------------------------------

struct Layout
{
    int pageSize;
    int reserved; // bytes at the end of each page that cells may not use
    int depth;
};

void PrintTo(const Layout& l, std::ostream* os)
{
    *os << "page " << l.pageSize << ", reserved " << l.reserved;
}

// An empty index file as the engine makes it, with its pages made over in
// the size asked for.
bulk::EmptyIndexFile emptyFile(const std::string& path, int pageSize, int reserved)
{
    int16_t h = -1;
    EXPECT_EQ(OpenNDX(h, path, kNdxModeCreate), kNdxOk);
    EXPECT_EQ(CloseNDX(h), kNdxOk);
    CloseAllIndexes();
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const std::string size = "PRAGMA page_size=" + std::to_string(pageSize);
    EXPECT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, size.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_file_control(db, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserved), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    bulk::EmptyIndexFile file;
    file.pages = TempProgramDir::readFile(path);
    file.keysRoot = static_cast<uint32_t>(
        std::stoul(rowsOf(path, "SELECT rootpage FROM sqlite_schema WHERE name = 'qiv_keys'").at(0)));
    file.entryRoot = static_cast<uint32_t>(
        std::stoul(rowsOf(path, "SELECT rootpage FROM sqlite_schema WHERE name = 'qiv_keys_entry'").at(0)));
    EXPECT_EQ(rowsOf(path, "PRAGMA page_size").at(0), std::to_string(pageSize));
    return file;
}

class PageLayoutTest : public ::testing::TestWithParam<Layout>
{
protected:
    PageLayoutTest()
    {
        InitIndexes();
        CloseAllIndexes();
    }
    ~PageLayoutTest() override { CloseAllIndexes(); }

    TempProgramDir dir;
};

// The rows the keys' b-tree must hold, worked out here: sorted, copies
// numbered.
std::vector<std::string> expectedRows(std::vector<IndexKey> keys)
{
    std::sort(keys.begin(), keys.end(), IndexKeyLess);
    std::vector<std::string> rows;
    int dup = 0;
    static const char hex[] = "0123456789ABCDEF";
    for (size_t i = 0; i < keys.size(); ++i) {
        const IndexKey& k = keys[i];
        const bool copy = i > 0 && !IndexKeyLess(keys[i - 1], k);
        dup = copy ? dup + 1 : 0;
        std::string text;
        for (size_t j = 0; j < k.length; ++j) {
            const auto b = static_cast<unsigned char>(k.text[j]);
            text += hex[b >> 4];
            text += hex[b & 15];
        }
        rows.push_back(
            text + "|" + std::to_string(k.order) + "|" + std::to_string(k.entry) + "|" + std::to_string(dup));
    }
    return rows;
}

TEST_P(PageLayoutTest, FilledFileIsSoundAndHoldsEveryKeyInOrder)
{
    const std::string path = dir.file("PAGES.WDX");
    const bulk::EmptyIndexFile file = emptyFile(path, GetParam().pageSize, GetParam().reserved);
    ASSERT_TRUE(bulk::CanFill(file));

    std::vector<IndexKey> keys;
    for (const auto& [n, make] : {std::pair<int, KeyMaker> {15000, words}, {3000, copies}, {1500, extremes}})
        for (const Key& k : make(n)) {
            IndexKey key;
            FoldIndexKeyInto(k.text, key);
            key.entry = k.entry;
            key.order = k.order;
            keys.push_back(key);
        }
    std::shuffle(keys.begin(), keys.end(), std::mt19937(5));
    const std::vector<std::string> expected = expectedRows(keys);

    const std::string filled = dir.file("FILLED.WDX");
    bulk::SortKeys(keys);
    ASSERT_EQ(bulk::WriteFilledFile(filled, path, file, keys), 0);
    EXPECT_EQ(integrity(filled), "ok");
    EXPECT_EQ(keyRows(filled), expected);
    EXPECT_EQ(entryIndexRows(filled).size(), expected.size());
    EXPECT_EQ(depthOf(filled, "qiv_keys"), GetParam().depth);
    EXPECT_EQ(depthOf(filled, "qiv_keys_entry"), GetParam().depth);
}

INSTANTIATE_TEST_SUITE_P(PageSizes, PageLayoutTest,
    ::testing::Values(Layout {512, 0, 4}, Layout {1024, 32, 3}, Layout {65536, 0, 2}), [](const auto& row) {
        return "Page" + std::to_string(row.param.pageSize) + "Reserved" + std::to_string(row.param.reserved);
    });

// Keys that all take 37 bytes fill a leaf of 512 bytes (to its seven
// eighths) with 11 and an interior page with 11, so the last key falls just
// past a full page on every level at 12, 12 * 12 and 12 * 12 * 12 keys: each
// size around those is built and checked whole.
TEST(PageLayout, KeysEndingOnAPageBoundaryAreAllKept)
{
    TempProgramDir dir;
    InitIndexes();
    const std::string path = dir.file("EDGE.WDX");
    const bulk::EmptyIndexFile file = emptyFile(path, 512, 0);
    std::vector<int> sizes;
    for (int n = 1; n <= 170; ++n)
        sizes.push_back(n);
    for (const int n : {1727, 1728, 1729})
        sizes.push_back(n);
    const std::string filled = dir.file("FILLED.WDX");
    for (const int n : sizes) {
        SCOPED_TRACE(n);
        std::vector<IndexKey> keys;
        for (int r = 0; r < n; ++r) {
            IndexKey k;
            FoldIndexKeyInto(std::string(20, 'K') + std::to_string(1000 + r), k); // 24 characters
            k.entry = 8388608 + r; // 4 bytes each
            k.order = 8388608;
            keys.push_back(k);
        }
        const std::vector<std::string> expected = expectedRows(keys);
        ASSERT_EQ(bulk::WriteFilledFile(filled, path, file, keys), 0);
        ASSERT_EQ(integrity(filled), "ok");
        ASSERT_EQ(keyRows(filled), expected);
        ASSERT_EQ(entryIndexRows(filled).size(), expected.size());
    }
    EXPECT_EQ(depthOf(filled, "qiv_keys"), 4);
}

TEST(PageLayout, OnlyAnEmptyIndexFileIsFilled)
{
    TempProgramDir dir;
    InitIndexes();
    const std::string path = dir.file("ONE.WDX");
    int16_t h = -1;
    ASSERT_EQ(OpenNDX(h, path, kNdxModeCreate), kNdxOk);
    ASSERT_EQ(CloseNDX(h), kNdxOk);
    CloseAllIndexes();
    bulk::EmptyIndexFile empty;
    empty.pages = TempProgramDir::readFile(path);
    empty.keysRoot = 3;
    empty.entryRoot = 4;
    ASSERT_EQ(rowsOf(path, "SELECT name, rootpage FROM sqlite_schema WHERE rootpage > 2"),
        (std::vector<std::string> {"qiv_keys|3", "qiv_keys_entry|4"}));
    EXPECT_TRUE(bulk::CanFill(empty));

    bulk::EmptyIndexFile cut = empty;
    cut.pages.resize(cut.pages.size() - 1);
    EXPECT_FALSE(bulk::CanFill(cut));
    bulk::EmptyIndexFile sameRoot = empty;
    sameRoot.entryRoot = 3;
    EXPECT_FALSE(bulk::CanFill(sameRoot));
    bulk::EmptyIndexFile schemaRoot = empty;
    schemaRoot.keysRoot = 1;
    EXPECT_FALSE(bulk::CanFill(schemaRoot));

    ASSERT_EQ(OpenNDX(h, path, kNdxModeOpen), kNdxOk);
    ASSERT_EQ(AddKey(h, "KEY", 1, 0), kNdxOk);
    ASSERT_EQ(CloseNDX(h), kNdxOk);
    CloseAllIndexes();
    bulk::EmptyIndexFile withKey = empty;
    withKey.pages = TempProgramDir::readFile(path);
    EXPECT_FALSE(bulk::CanFill(withKey));
}

// ---- failures ----------------------------------------------------------------------

class FastBuildFailureTest : public ::testing::TestWithParam<int>
{
protected:
    FastBuildFailureTest()
    {
        InitIndexes();
        CloseAllIndexes();
    }
    ~FastBuildFailureTest() override { CloseAllIndexes(); }

    // Opens the file anew and adds n keys; the close puts them in.
    static int16_t collect(const std::string& path, int n)
    {
        int16_t h = -1;
        EXPECT_EQ(OpenNDX(h, path, kNdxModeCreate), kNdxOk);
        for (int32_t r = 1; r <= n; ++r)
            EXPECT_EQ(AddKey(h, "KEY" + std::to_string(r * 7919 % n), r, 0), kNdxOk);
        return h;
    }

    static std::vector<int32_t> walk(const std::string& path)
    {
        int16_t h = -1;
        EXPECT_EQ(OpenNDX(h, path, kNdxModeOpen), kNdxOk);
        std::vector<int32_t> v = test::walkEntries(h);
        EXPECT_EQ(CloseNDX(h), kNdxOk);
        return v;
    }

    TempProgramDir dir;
};

TEST_P(FastBuildFailureTest, EachFailedWriteLeavesTheFileEmptyAndSound)
{
    const int err = GetParam();
    const std::string path = dir.file("FAIL.WDX");
    constexpr int kKeys = 30000; // pages enough for more than one write
    int writes = 0;
    {
        const int16_t h = collect(path, kKeys);
        test::CountWrites count;
        ASSERT_EQ(CloseNDX(h), kNdxOk);
        writes = count.writes();
    }
    CloseAllIndexes();
    ASSERT_GT(writes, 2); // the keys' pages in more than one piece, then the first pages
    const std::vector<int32_t> whole = walk(path);
    ASSERT_EQ(whole.size(), static_cast<size_t>(kKeys));

    for (int n = 1; n <= writes; ++n) {
        SCOPED_TRACE("write " + std::to_string(n) + " of " + std::to_string(writes));
        const int16_t h = collect(path, kKeys);
        {
            test::FailWrite fail(n, err);
            EXPECT_EQ(CloseNDX(h), kNdxFailed);
            ASSERT_TRUE(fail.hit());
            EXPECT_EQ(fail.failedPath(), path);
        }
        EXPECT_EQ(LastIndexFailure().err, err);
        EXPECT_EQ(LastIndexFailure().path, path);
        CloseAllIndexes();
        EXPECT_EQ(integrity(path), "ok");
        EXPECT_TRUE(walk(path).empty());
        EXPECT_FALSE(std::filesystem::exists(path + "-build"));
    }
    // And the next build goes through.
    const int16_t h = collect(path, kKeys);
    ASSERT_EQ(CloseNDX(h), kNdxOk);
    CloseAllIndexes();
    EXPECT_EQ(walk(path), whole);
}

INSTANTIATE_TEST_SUITE_P(Errors, FastBuildFailureTest, ::testing::Values(ENOSPC, EIO),
    [](const auto& row) { return std::string(row.param == ENOSPC ? "DiskFull" : "IoError"); });

// A file replaced behind the engine while its keys are collected: the keys
// go where they went before there was a fast way, into the file the engine
// has open, and are not laid over the file now under that name, whatever it
// is (here an empty index file of its own).
TEST(FastBuild, AFileReplacedBeforeItsKeysGoInIsNotWrittenOver)
{
    TempProgramDir dir;
    InitIndexes();
    const std::string path = dir.file("REPLACED.WDX");
    const std::string other = dir.file("OTHER.WDX");
    int16_t h = -1;
    ASSERT_EQ(OpenNDX(h, other, kNdxModeCreate), kNdxOk);
    ASSERT_EQ(CloseNDX(h), kNdxOk);
    CloseAllIndexes();
    const std::string otherBytes = TempProgramDir::readFile(other);

    ASSERT_EQ(OpenNDX(h, path, kNdxModeCreate), kNdxOk);
    for (int32_t r = 1; r <= 500; ++r)
        ASSERT_EQ(AddKey(h, std::to_string(r), r, 0), kNdxOk);
    std::filesystem::remove(path);
    std::filesystem::copy_file(other, path);
    CloseNDX(h);
    CloseAllIndexes();
    EXPECT_EQ(TempProgramDir::readFile(path), otherBytes);
    EXPECT_FALSE(std::filesystem::exists(path + "-build"));
}

TEST(FastBuild, ABuildFileLeftBehindIsNeitherTakenNorKept)
{
    TempProgramDir dir;
    InitIndexes();
    const std::string path = dir.file("LEFT.WDX");
    TempProgramDir::writeFile(path + "-build", std::string(10000, 'x')); // a run killed half way
    int16_t h = -1;
    ASSERT_EQ(OpenNDX(h, path, kNdxModeCreate), kNdxOk);
    EXPECT_FALSE(std::filesystem::exists(path + "-build"));
    TempProgramDir::writeFile(path + "-build", std::string(10000, 'x'));
    for (int32_t r = 1; r <= 500; ++r)
        ASSERT_EQ(AddKey(h, std::to_string(r), r, 0), kNdxOk);
    ASSERT_EQ(CloseNDX(h), kNdxOk);
    CloseAllIndexes();
    EXPECT_EQ(integrity(path), "ok");
    EXPECT_EQ(keyRows(path).size(), 500u);
    EXPECT_FALSE(std::filesystem::exists(path + "-build"));

    TempProgramDir::writeFile(path + "-build", "x");
    EXPECT_EQ(RemoveIndexFile(path), kNdxOk);
    EXPECT_FALSE(std::filesystem::exists(path + "-build"));
}

} // namespace
} // namespace qiv
