// The key index engine against a plain in-memory model of the same ordered
// list: random operations, builds, ordering rules, cursors and stepping on
// while the index changes. Its handling of files is in IndexFilesTest.cpp.

#include "IndexEngineFixture.h"

#include "platform/CodePage.h"
#include "platform/IndexEngine.h"
#include "support/CatalogCheck.h"
#include "support/TempDir.h"

#include "support/ParamNames.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <filesystem>
#include <random>
#include <set>
#include <tuple>
#include <vector>

namespace qiv {
namespace {

using test::TempProgramDir;
using test::walkEntries;

// ---- the model --------------------------------------------------------------

struct Pos
{
    std::string fold;
    int64_t ord = 0;
    int64_t entry = 0;
    int64_t dup = 0;
    auto tie() const { return std::tie(fold, ord, entry, dup); }
    bool operator<(const Pos& o) const { return tie() < o.tie(); }
};

// The folded form, written out here rather than taken from the engine.
std::string modelFold(std::string key)
{
    if (key.size() > 24)
        key.resize(24);
    while (!key.empty() && key.back() == ' ')
        key.pop_back();
    for (char& c : key)
        c = static_cast<char>(ansiUpper(static_cast<unsigned char>(c)));
    return key;
}

struct ModelCursor
{
    enum { Unset, At, PastEnd } state = Unset;
    Pos pos;
};

class Model
{
public:
    void add(const std::string& key, int32_t entry, int32_t order)
    {
        Pos p {modelFold(key), order, entry, 0};
        if (m_keys.count(p)) {
            int64_t maxDup = 0;
            for (const Pos& q : m_keys)
                if (q.fold == p.fold && q.ord == p.ord && q.entry == p.entry)
                    maxDup = std::max(maxDup, q.dup);
            p.dup = maxDup + 1;
        }
        m_keys.insert(p);
    }

    int32_t remove(const std::string& key, int32_t entry)
    {
        const std::string f = modelFold(key);
        const Pos* best = nullptr;
        for (const Pos& q : m_keys)
            if (q.fold == f && q.entry == entry && (!best || std::tie(q.ord, q.dup) < std::tie(best->ord, best->dup)))
                best = &q;
        if (!best)
            return kNdxNoKey;
        m_keys.erase(*best);
        return kNdxOk;
    }

    int32_t first(ModelCursor& c, int32_t& e) const
    {
        e = 0;
        if (m_keys.empty())
            return kNdxNoKey;
        return land(c, *m_keys.begin(), e);
    }

    int32_t next(ModelCursor& c, int32_t& e) const
    {
        e = 0;
        if (c.state != ModelCursor::At)
            return kNdxNoKey;
        auto it = m_keys.upper_bound(c.pos);
        if (it == m_keys.end())
            return kNdxNoKey;
        return land(c, *it, e);
    }

    int32_t prev(ModelCursor& c, int32_t& e) const
    {
        e = 0;
        if (c.state == ModelCursor::Unset || m_keys.empty())
            return kNdxNoKey;
        if (c.state == ModelCursor::PastEnd)
            return land(c, *m_keys.rbegin(), e);
        auto it = m_keys.lower_bound(c.pos);
        if (it == m_keys.begin())
            return kNdxNoKey;
        return land(c, *std::prev(it), e);
    }

    int32_t seek(ModelCursor& c, const std::string& text, int32_t& e) const
    {
        e = 0;
        auto it = m_keys.lower_bound(Pos {modelFold(text), INT64_MIN, INT64_MIN, INT64_MIN});
        if (it == m_keys.end()) {
            c.state = ModelCursor::PastEnd;
            return kNdxNoKey;
        }
        return land(c, *it, e);
    }

    std::vector<int32_t> entries() const
    {
        std::vector<int32_t> v;
        for (const Pos& p : m_keys)
            v.push_back(static_cast<int32_t>(p.entry));
        return v;
    }

    size_t size() const { return m_keys.size(); }

private:
    static int32_t land(ModelCursor& c, const Pos& p, int32_t& e)
    {
        c.state = ModelCursor::At;
        c.pos = p;
        e = static_cast<int32_t>(p.entry);
        return kNdxOk;
    }

    std::multiset<Pos> m_keys;
};

// ---- helpers ---------------------------------------------------------------

using test::IndexEngineTest;

// ---- random operations against the model ------------------------------------

std::string randomKey(std::mt19937& rng)
{
    static const char kChars[] = {'a', 'A', 'b', 'B', '\xE9', '\xC9', ' ', 'z'};
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<int> ch(0, sizeof kChars - 1);
    std::string s;
    if (kind(rng) == 0) {
        // Long keys that agree in their first 24 characters.
        s = "ABCDEFGHIJKLMNOPQRSTUVWX";
        for (int i = std::uniform_int_distribution<int>(0, 4)(rng); i > 0; --i)
            s += kChars[ch(rng)];
        return s;
    }
    for (int i = std::uniform_int_distribution<int>(0, 3)(rng); i > 0; --i)
        s += kChars[ch(rng)];
    return s;
}

class IndexEngineModelTest : public IndexEngineTest, public ::testing::WithParamInterface<unsigned>
{
};

TEST_P(IndexEngineModelTest, RandomOperationsOnSeveralHandlesMatchTheModel)
{
    std::mt19937 rng(GetParam());
    const std::string path = dir.file("RANDOM00.WDX");
    constexpr int kHandles = 3;
    std::array<int16_t, kHandles> h {};
    std::array<ModelCursor, kHandles> cur {};
    h[0] = open(path, kNdxModeCreate);
    for (int i = 1; i < kHandles; ++i)
        h[i] = open(path);
    Model model;
    std::vector<std::pair<std::string, int32_t>> added;

    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    for (int step = 0; step < 3000; ++step) {
        const int k = pick(kHandles);
        int32_t e = -7;
        int32_t me = -7;
        SCOPED_TRACE("step " + std::to_string(step));
        switch (pick(12)) {
        case 0:
        case 1:
        case 2: {
            const std::string key = randomKey(rng);
            const int32_t entry = 1 + pick(40);
            const int32_t order = pick(3) == 0 ? pick(3) : 0;
            ASSERT_EQ(AddKey(h[k], key, entry, order), kNdxOk);
            model.add(key, entry, order);
            added.emplace_back(key, entry);
            break;
        }
        case 3: {
            // Delete a key once added, given with other case and trailing
            // blanks, or one that may not be there.
            std::string key;
            int32_t entry;
            if (!added.empty() && pick(4) != 0) {
                const auto& a = added[static_cast<size_t>(pick(static_cast<int>(added.size())))];
                key = a.first + (pick(2) ? "   " : "");
                entry = a.second;
            } else {
                key = randomKey(rng);
                entry = 1 + pick(40);
            }
            ASSERT_EQ(DeleteKey(h[k], key, entry), model.remove(key, entry));
            break;
        }
        case 4:
            ASSERT_EQ(GetFirst(h[k], e), model.first(cur[k], me));
            ASSERT_EQ(e, me);
            break;
        case 5:
        case 6:
            ASSERT_EQ(GetNext(h[k], e), model.next(cur[k], me));
            ASSERT_EQ(e, me);
            break;
        case 7:
        case 8:
            ASSERT_EQ(GetPrev(h[k], e), model.prev(cur[k], me));
            ASSERT_EQ(e, me);
            break;
        case 9: {
            const std::string text = randomKey(rng);
            ASSERT_EQ(GetKey(h[k], text, e), model.seek(cur[k], text, me));
            ASSERT_EQ(e, me);
            break;
        }
        case 10:
            // Close one handle (its close commits) and open it again; the
            // other handles and their cursors go on.
            if (pick(4) == 0) {
                ASSERT_EQ(CloseNDX(h[k]), kNdxOk);
                h[k] = open(path);
                cur[k] = ModelCursor {};
            }
            break;
        case 11:
            if (pick(8) == 0)
                FlushIndexes();
            break;
        }
    }
    EXPECT_EQ(walkEntries(h[0]), model.entries());
    auto back = model.entries();
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(walkBack(h[1]), back);

    // The same list after closing everything and opening the file again.
    for (int16_t x : h)
        ASSERT_EQ(CloseNDX(x), kNdxOk);
    CloseAllIndexes();
    EXPECT_EQ(rowsOnDisk(path), static_cast<int64_t>(model.size()));
    const int16_t again = open(path);
    EXPECT_EQ(walkEntries(again), model.entries());
}

INSTANTIATE_TEST_SUITE_P(Seeds, IndexEngineModelTest, ::testing::Values(1u, 2u, 3u, 20240601u),
    [](const auto& row) { return "Seed" + std::to_string(row.param); });

// A file made anew collects the keys of a build before putting them in; the
// result must be the same whichever operation comes first after the adds.
TEST_F(IndexEngineTest, BuildOfANewFileMatchesTheModelWhateverComesNext)
{
    const std::string path = dir.file("BULK.WDX");
    for (int next = 0; next < 4; ++next) {
        SCOPED_TRACE(next);
        std::mt19937 rng(100 + static_cast<unsigned>(next));
        Model model;
        const int16_t build = open(path, kNdxModeCreate);
        const int16_t reader = open(path);
        for (int i = 0; i < 2000; ++i) {
            const std::string key = randomKey(rng);
            const auto entry = static_cast<int32_t>(1 + rng() % 300);
            const auto order = static_cast<int32_t>(rng() % 3);
            ASSERT_EQ(AddKey(build, key, entry, order), kNdxOk);
            model.add(key, entry, order);
        }
        switch (next) {
        case 0: // another handle reads
            EXPECT_EQ(walkEntries(reader), model.entries());
            break;
        case 1: { // a delete of a key just added
            const std::string key = "ab";
            ASSERT_EQ(AddKey(build, key, 5, 0), kNdxOk);
            model.add(key, 5, 0);
            ASSERT_EQ(DeleteKey(build, "AB", 5), model.remove("AB", 5));
            EXPECT_EQ(walkEntries(build), model.entries());
            break;
        }
        case 2: { // a search
            int32_t e = 0;
            ModelCursor mc;
            int32_t me = 0;
            EXPECT_EQ(GetKey(reader, "B", e), model.seek(mc, "B", me));
            EXPECT_EQ(e, me);
            break;
        }
        case 3: // nothing: the close puts them in
            break;
        }
        ASSERT_EQ(CloseNDX(reader), kNdxOk);
        ASSERT_EQ(CloseNDX(build), kNdxOk);
        CloseAllIndexes();
        EXPECT_EQ(rowsOnDisk(path), static_cast<int64_t>(model.size()));
        const int16_t again = open(path);
        EXPECT_EQ(walkEntries(again), model.entries());
        ASSERT_EQ(CloseNDX(again), kNdxOk);
    }
}

TEST_F(IndexEngineTest, FileWhoseBuildWasCutShortGetsItsEntryIndexBack)
{
    const std::string path = dir.file("CUTSHORT.WDX");
    int16_t h = open(path, kNdxModeCreate);
    for (int32_t r = 1; r <= 50; ++r)
        ASSERT_EQ(AddKey(h, "K" + std::to_string(r % 7), r, r), kNdxOk);
    ASSERT_EQ(CloseNDX(h), kNdxOk);
    CloseAllIndexes();

    // What a build stopped before its close leaves: keys, no entry index.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "DROP INDEX qiv_keys_entry", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    h = open(path);
    EXPECT_EQ(DeleteKey(h, "k3", 10), kNdxOk);
    EXPECT_EQ(walkEntries(h).size(), 49u);
    ASSERT_EQ(CloseNDX(h), kNdxOk);
    CloseAllIndexes();
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema WHERE name = 'qiv_keys_entry'", -1, &s, nullptr),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(s, 0), 1);
    sqlite3_finalize(s);
    sqlite3_close(db);
}

// ---- ordering rules -----------------------------------------------------------

TEST_F(IndexEngineTest, KeysOrderByFoldedKeyThenOrderValueThenEntry)
{
    const int16_t h = open(dir.file("ORDER.WDX"), kNdxModeCreate);
    ASSERT_EQ(AddKey(h, "rose", 5, 2), kNdxOk);
    ASSERT_EQ(AddKey(h, "ROSE    ", 9, 1), kNdxOk); // same key: lower order value first
    ASSERT_EQ(AddKey(h, "Rose", 3, 2), kNdxOk); // same key and order: lower entry first
    ASSERT_EQ(AddKey(h, "\xE9t\xE9", 7, 0), kNdxOk); // "été" folds to "ÉTÉ", above ASCII
    ASSERT_EQ(AddKey(h, "apple", 8, 99), kNdxOk);
    ASSERT_EQ(AddKey(h, "", 4, 0), kNdxOk);
    EXPECT_EQ(walkEntries(h), (std::vector<int32_t> {4, 8, 9, 3, 5, 7}));

    int32_t e = 0;
    EXPECT_EQ(GetKey(h, "ROSE", e), kNdxOk);
    EXPECT_EQ(e, 9);
    EXPECT_EQ(GetKey(h, "\xC9T\xC9  ", e), kNdxOk); // "ÉTÉ" finds "été"
    EXPECT_EQ(e, 7);
    EXPECT_EQ(GetKey(h, "b", e), kNdxOk);
    EXPECT_EQ(e, 9);
}

TEST_F(IndexEngineTest, KeysAreSignificantToTwentyFourCharacters)
{
    const int16_t h = open(dir.file("LONG.WDX"), kNdxModeCreate);
    const std::string first24 = "ABCDEFGHIJKLMNOPQRSTUVWX";
    ASSERT_EQ(AddKey(h, first24 + "Z", 2, 0), kNdxOk);
    ASSERT_EQ(AddKey(h, first24 + "A", 1, 0), kNdxOk);
    // The characters past 24 do not count: entry order decides.
    EXPECT_EQ(walkEntries(h), (std::vector<int32_t> {1, 2}));
    // A search with the whole text finds the key cut from it.
    int32_t e = 0;
    EXPECT_EQ(GetKey(h, first24 + "ZZZ", e), kNdxOk);
    EXPECT_EQ(e, 1);
    // A delete with a different tail past 24 removes it.
    EXPECT_EQ(DeleteKey(h, first24 + "something else", 2), kNdxOk);
    EXPECT_EQ(walkEntries(h), (std::vector<int32_t> {1}));
}

TEST_F(IndexEngineTest, SameKeyAndEntryTwiceNeedsTwoDeletes)
{
    const int16_t h = open(dir.file("TWICE.WDX"), kNdxModeCreate);
    ASSERT_EQ(AddKey(h, "ROSE  ", 4, 0), kNdxOk);
    ASSERT_EQ(AddKey(h, "ROSE", 4, 0), kNdxOk);
    EXPECT_EQ(walkEntries(h), (std::vector<int32_t> {4, 4}));
    EXPECT_EQ(DeleteKey(h, "rose", 4), kNdxOk);
    EXPECT_EQ(walkEntries(h), (std::vector<int32_t> {4}));
    EXPECT_EQ(DeleteKey(h, "ROSE", 4), kNdxOk);
    EXPECT_EQ(DeleteKey(h, "ROSE", 4), kNdxNoKey);
    EXPECT_TRUE(walkEntries(h).empty());
}

TEST_F(IndexEngineTest, DeleteFindsTheKeyWhateverItsOrderValue)
{
    const int16_t h = open(dir.file("SORTED.WDX"), kNdxModeCreate);
    // A sort build: many equal keys with running positions as order values.
    for (int32_t r = 1; r <= 500; ++r)
        ASSERT_EQ(AddKey(h, "SAME", r, 501 - r), kNdxOk);
    EXPECT_EQ(DeleteKey(h, "same", 250), kNdxOk);
    EXPECT_EQ(DeleteKey(h, "same", 250), kNdxNoKey);
    EXPECT_EQ(DeleteKey(h, "other", 251), kNdxNoKey);
    const auto v = walkEntries(h);
    ASSERT_EQ(v.size(), 499u);
    EXPECT_EQ(v.front(), 500);
    EXPECT_EQ(v.back(), 1);
    EXPECT_EQ(std::count(v.begin(), v.end(), 250), 0);
}

// ---- cursors -------------------------------------------------------------

TEST_F(IndexEngineTest, NextAndPreviousAtTheEndsKeepTheCursor)
{
    const int16_t h = open(dir.file("ENDS.WDX"), kNdxModeCreate);
    int32_t e = 0;
    EXPECT_EQ(GetFirst(h, e), kNdxNoKey); // empty
    EXPECT_EQ(e, 0);
    EXPECT_EQ(GetNext(h, e), kNdxNoKey); // not placed yet
    ASSERT_EQ(AddKey(h, "A", 1, 0), kNdxOk);
    ASSERT_EQ(AddKey(h, "B", 2, 0), kNdxOk);
    ASSERT_EQ(GetFirst(h, e), kNdxOk);
    EXPECT_EQ(GetPrev(h, e), kNdxNoKey);
    EXPECT_EQ(e, 0);
    EXPECT_EQ(GetNext(h, e), kNdxOk);
    EXPECT_EQ(e, 2);
    EXPECT_EQ(GetNext(h, e), kNdxNoKey);
    EXPECT_EQ(GetNext(h, e), kNdxNoKey);
    EXPECT_EQ(GetPrev(h, e), kNdxOk); // from B, not from past the end
    EXPECT_EQ(e, 1);

    // A search past every key leaves the cursor past the end.
    EXPECT_EQ(GetKey(h, "C", e), kNdxNoKey);
    EXPECT_EQ(GetNext(h, e), kNdxNoKey);
    EXPECT_EQ(GetPrev(h, e), kNdxOk);
    EXPECT_EQ(e, 2);
}

TEST_F(IndexEngineTest, CursorSurvivesChangesMadeThroughAnotherHandle)
{
    const std::string path = dir.file("BROWSE.WDX");
    const int16_t browse = open(path, kNdxModeCreate);
    for (int32_t r = 1; r <= 5; ++r)
        ASSERT_EQ(AddKey(browse, std::string(1, static_cast<char>('A' + r - 1)), r, 0), kNdxOk);
    int32_t e = 0;
    ASSERT_EQ(GetKey(browse, "C", e), kNdxOk);
    ASSERT_EQ(e, 3);

    // A save through a handle of its own, the way Save works: open, replace
    // the key under the cursor, close (and commit).
    const int16_t save = open(dir.file("browse.wdx")); // found whatever the case
    ASSERT_EQ(DeleteKey(save, "C", 3), kNdxOk);
    ASSERT_EQ(AddKey(save, "E", 3, 0), kNdxOk);
    ASSERT_EQ(DeleteKey(save, "D", 4), kNdxOk);
    ASSERT_EQ(CloseNDX(save), kNdxOk);
    EXPECT_EQ(rowsOnDisk(path), 4); // in the file once the close returns

    EXPECT_EQ(GetNext(browse, e), kNdxOk);
    EXPECT_EQ(e, 3); // the moved key "E" of entry 3 comes before entry 5's "E"
    EXPECT_EQ(GetNext(browse, e), kNdxOk);
    EXPECT_EQ(e, 5);
    EXPECT_EQ(GetPrev(browse, e), kNdxOk);
    EXPECT_EQ(GetPrev(browse, e), kNdxOk);
    EXPECT_EQ(e, 2);
    EXPECT_EQ(OpenIndexHandleCount(), 1);
}

// ---- stepping on while the index changes --------------------------------------

// A change made through a second handle on the same file while a cursor
// walks forwards: GetNext must then answer what a fresh look-up from the
// cursor's key answers (the model), wherever the cursor stands.
struct IndexChange
{
    enum Kind { Add, Delete, Commit, Rollback } kind;
    std::string key;
    int32_t entry = 0;
};

struct SteppingCase
{
    const char* name;
    const char* start; // the text looked up; nullptr: GetFirst
    int changeAfter; // GetNext calls made before the changes
    std::vector<IndexChange> changes;
};

void PrintTo(const SteppingCase& c, std::ostream* os)
{
    *os << c.name;
}

class IndexStepping : public IndexEngineTest, public ::testing::WithParamInterface<SteppingCase>
{
};

TEST_P(IndexStepping, NextAnswersAsAFreshLookUpWouldAfterEveryChange)
{
    const SteppingCase& c = GetParam();
    const std::string path = dir.file("STEP.WDX");
    const int16_t walk = open(path, kNdxModeCreate);
    Model model;
    for (int32_t r = 1; r <= 8; ++r) {
        const std::string key(1, static_cast<char>('A' + r - 1)); // A..H
        ASSERT_EQ(AddKey(walk, key, r, 0), kNdxOk);
        model.add(key, r, 0);
        if (r % 3 == 0) { // equal keys of other entries beside some
            ASSERT_EQ(AddKey(walk, key, r + 10, 0), kNdxOk);
            model.add(key, r + 10, 0);
        }
    }
    ASSERT_EQ(CommitNDX(walk), kNdxOk);
    Model committed = model;
    const int16_t other = open(path);

    ModelCursor mc;
    int32_t e = 0;
    int32_t want = 0;
    if (c.start)
        ASSERT_EQ(GetKey(walk, c.start, e), model.seek(mc, c.start, want));
    else
        ASSERT_EQ(GetFirst(walk, e), model.first(mc, want));
    ASSERT_EQ(e, want);
    for (int i = 0; i < c.changeAfter; ++i) {
        ASSERT_EQ(GetNext(walk, e), model.next(mc, want)) << "step " << i;
        ASSERT_EQ(e, want) << "step " << i;
    }
    for (const IndexChange& ch : c.changes) {
        switch (ch.kind) {
        case IndexChange::Add:
            ASSERT_EQ(AddKey(other, ch.key, ch.entry, 0), kNdxOk);
            model.add(ch.key, ch.entry, 0);
            break;
        case IndexChange::Delete: ASSERT_EQ(DeleteKey(other, ch.key, ch.entry), model.remove(ch.key, ch.entry)); break;
        case IndexChange::Commit:
            ASSERT_EQ(CommitNDX(other), kNdxOk);
            committed = model;
            break;
        case IndexChange::Rollback:
            ASSERT_EQ(RollbackNDX(other), kNdxOk);
            model = committed;
            break;
        }
    }
    // On to the end and past it, where the cursor stays on the last key.
    int ends = 0;
    for (int i = 0; i < 40 && ends < 2; ++i) {
        const int32_t rc = GetNext(walk, e);
        ASSERT_EQ(rc, model.next(mc, want)) << "step " << i << " after the changes";
        ASSERT_EQ(e, want) << "step " << i << " after the changes";
        ends += rc == kNdxNoKey;
    }
    EXPECT_EQ(ends, 2);
    ASSERT_EQ(GetPrev(walk, e), model.prev(mc, want));
    EXPECT_EQ(e, want);
    ASSERT_EQ(GetNext(walk, e), model.next(mc, want));
    EXPECT_EQ(e, want);
}

using K = IndexChange::Kind;

INSTANTIATE_TEST_SUITE_P(Cases, IndexStepping,
    ::testing::Values(SteppingCase {"NothingChanges", "C", 2, {}}, SteppingCase {"FromTheFirstKey", nullptr, 1, {}},
        SteppingCase {"LookUpPastTheLastKey", "Z", 0, {}}, SteppingCase {"LookUpOfTheLastKey", "H", 0, {}},
        SteppingCase {"AddedJustAhead", "C", 1, {{K::Add, "C", 99}}},
        SteppingCase {"AddedBehind", "D", 2, {{K::Add, "B", 50}}},
        SteppingCase {"AddedAtTheEnd", "G", 2, {{K::Add, "ZZ", 7}}},
        SteppingCase {"NextKeyDeleted", "C", 0, {{K::Delete, "C", 13}}},
        SteppingCase {"CurrentKeyDeleted", "E", 0, {{K::Delete, "E", 5}}},
        SteppingCase {"EveryKeyAheadDeleted", "F", 0, {{K::Delete, "F", 16}, {K::Delete, "G", 7}, {K::Delete, "H", 8}}},
        SteppingCase {"DeletedAndAddedBack", "B", 1, {{K::Delete, "C", 3}, {K::Add, "C", 3}}},
        SteppingCase {"ChangedAndCommitted", "B", 1, {{K::Add, "BB", 40}, {K::Commit, "", 0}}},
        SteppingCase {"ChangedAndRolledBack", "B", 1, {{K::Delete, "C", 3}, {K::Add, "BB", 40}, {K::Rollback, "", 0}}},
        SteppingCase {"CommitAlone", nullptr, 3, {{K::Commit, "", 0}}},
        SteppingCase {"AtTheLastKeyAnotherAdded", "H", 0, {{K::Add, "HH", 30}}}),
    [](const ::testing::TestParamInfo<SteppingCase>& row) { return std::string(row.param.name); });

} // namespace
} // namespace qiv
