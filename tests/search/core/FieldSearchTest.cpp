// The walks pass over slots on their bytes, looking for a criterion in its
// own field only (SlotFilter): whatever the text and wherever it lies, they
// find exactly the entries that a plain read and test of every slot finds,
// in the same order, in entry order and along the sort chain.

#include "search/core/Match.h"
#include "search/core/SlotFilter.h"
#include "search/core/Walks.h"

#include "platform/Files.h"
#include "platform/Progress.h"
#include "platform/SupportLib.h"
#include "store/CatalogFiles.h"
#include "support/CatalogFixture.h"
#include "support/ParamNames.h"
#include "support/RecordBuilders.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/TestState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <random>

namespace qiv {
namespace {

using test::crit;

// What a search looks for: the criteria, or Global Search's text.
struct Query
{
    HitTest test = HitTest::SearchMatch;
    std::vector<SearchCriterion> criteria;
    std::string findText;
    bool caseSensitive = false;
};

Query criteria(std::vector<SearchCriterion> list)
{
    return Query {HitTest::SearchMatch, std::move(list), {}, false};
}

Query global(std::string text, bool withCase = false)
{
    return Query {HitTest::GlobalText, {}, std::move(text), withCase};
}

// One entry: the texts of fields 0, 2, 3 and 20 (field 1 has width 0), and
// its status.
struct Row
{
    std::string f0, f2, f3, f20;
    int32_t status = StatusActive;
};

class FieldSearch : public ::testing::Test
{
protected:
    ~FieldSearch() override
    {
        if (st.catalog.DatFile != 0)
            files::close(st.catalog.DatFile);
    }

    // Writes and opens catalogue NEAR (field widths w[0], 0, w[1], w[2],
    // and field 20 w[3]) holding the rows as entries 1, 2, ..., linked in a
    // sort chain in the order given (entry numbers).
    void open(const std::vector<Row>& rows, const std::vector<int32_t>& chain, std::array<int, 4> w = {8, 6, 4, 5})
    {
        std::vector<int32_t> links(rows.size() + 1, 0);
        for (size_t i = 0; i < chain.size(); ++i)
            links[static_cast<size_t>(chain[i])] = chain[i + 1 < chain.size() ? i + 1 : i];
        openLinked(rows, links, chain.empty() ? 0 : chain.front(), chain.empty() ? 0 : chain.back(), w);
    }

    // The same with each entry's NextRec given (links[n] for entry n), and
    // the chain's first and last entry.
    void openLinked(const std::vector<Row>& rows, const std::vector<int32_t>& links, int32_t first, int32_t last,
        std::array<int, 4> w = {8, 6, 4, 5})
    {
        test::CatalogFixture cat(dir.path(), "NEAR", {w[0], 0, w[1], w[2]});
        cat.setField(kPicSoundField, "Pictures", w[3]);
        std::vector<EntryRecord> entries;
        for (const Row& r : rows) {
            std::vector<std::string> texts(kFieldCount);
            texts[0] = r.f0;
            texts[2] = r.f2;
            texts[3] = r.f3;
            texts[kPicSoundField] = r.f20;
            entries.push_back(cat.entry(texts, r.status));
            entries.back().NextRec = links[entries.size()];
        }
        if (st.catalog.DatFile != 0)
            files::close(st.catalog.DatFile);
        ASSERT_TRUE(cat.write(entries, st.catalog));
        st.catalog.DatFile = OpenCatalog(st.catalog, dir.path(), "NEAR");
        ASSERT_NE(0, st.catalog.DatFile);
        st.catalog.CatSettings.Sorted = 0;
        st.catalog.CatSettings.FirstRec = first;
        st.catalog.CatSettings.LastRec = last;
    }

    void use(const Query& q)
    {
        st.search.SearchCriteria = q.criteria;
        st.search.FindText = q.findText;
        st.catalog.CaseSensitive = q.caseSensitive;
        m_test = q.test;
    }

    // The entry as the walks' caller sees it: a fresh record, read alone.
    EntryRecord entry(int32_t n) const
    {
        EntryRecord e;
        EXPECT_TRUE(ReadEntry(e, st.catalog.CatHeader, n, st.catalog.DatFile));
        return e;
    }

    bool plainHit(int32_t n) const
    {
        const EntryRecord e = entry(n);
        if (m_test == HitTest::SearchMatch)
            return IsSeqMatch(st.search, e);
        for (const std::string& text : e.Text)
            if (IsSubstr(st.search.FindText, text, st.catalog.CaseSensitive ? -1 : 0) != 0)
                return true;
        return false;
    }

    // Every slot read and tested in entry order, or along the chain link by
    // link (to its last entry, an entry naming itself, a link out of the
    // entries or back to an entry visited before). gauge gets what a walk
    // along the chain tells the gauge: each entry it visits, and every
    // entry once it has gone on from the last entry that is a hit.
    std::vector<int32_t> plainHits(bool alongChain, int32_t* gauge = nullptr) const
    {
        std::vector<int32_t> inOrder;
        for (int32_t n = 1; n <= st.catalog.CatHeader.EntryCount; ++n)
            if (plainHit(n))
                inOrder.push_back(n);
        if (!alongChain)
            return inOrder;
        std::vector<int32_t> hits;
        std::vector<bool> seen(static_cast<size_t>(st.catalog.CatHeader.EntryCount) + 1);
        int32_t visited = 0;
        for (int32_t n = st.catalog.CatSettings.FirstRec;;) {
            if (hits.size() == inOrder.size()) {
                visited = st.catalog.CatHeader.EntryCount;
                break;
            }
            if (n < 1 || n > st.catalog.CatHeader.EntryCount || seen[static_cast<size_t>(n)])
                break;
            seen[static_cast<size_t>(n)] = true;
            ++visited;
            if (plainHit(n))
                hits.push_back(n);
            const int32_t link = entry(n).NextRec;
            if (n == st.catalog.CatSettings.LastRec || link == n)
                break;
            n = link;
        }
        if (gauge)
            *gauge = visited;
        return hits;
    }

    std::vector<int32_t> walkHits(bool alongChain)
    {
        std::unique_ptr<Walk> walk;
        if (alongChain) {
            st.catalog.CatSettings.Sorted = 1;
            walk = std::make_unique<ChainWalk>(st.catalog, st.search);
        } else {
            walk = std::make_unique<NumberWalk>(st.catalog, st.search, 1, st.catalog.CatHeader.EntryCount, m_test);
        }
        std::vector<int32_t> hits;
        int32_t n = 0;
        EntryRecord e;
        while (walk->next(n, e))
            hits.push_back(n);
        EXPECT_FALSE(walk->failed());
        st.catalog.CatSettings.Sorted = 0;
        return hits;
    }

    // The filter's answer for each slot, read alone.
    std::vector<int32_t> filterHits() const
    {
        const auto filter = SlotFilter::make(st.catalog.CatHeader, st.search, m_test, st.catalog.CaseSensitive);
        std::vector<int32_t> hits;
        std::string slot(static_cast<size_t>(st.catalog.CatHeader.RecLen), '\0');
        for (int32_t n = 1; n <= st.catalog.CatHeader.EntryCount; ++n) {
            const int64_t pos = static_cast<int64_t>(n) * st.catalog.CatHeader.RecLen;
            EXPECT_LE(0, files::readAt(st.catalog.DatFile, pos, slot.data(), slot.size()));
            if (!filter || filter->mayHit(slot.data()))
                hits.push_back(n);
        }
        return hits;
    }

    test::TempProgramDir dir;
    test::TestState st;
    test::ScriptedUi ui;

private:
    HitTest m_test = HitTest::SearchMatch;
};

// Ten entries whose field 3 holds a year and whose other fields hold
// letters; each case puts its own entry in the middle or at the end.
std::vector<Row> withFillers(const Row& middle, const Row& last)
{
    std::vector<Row> rows;
    for (int i = 0; i < 10; ++i)
        rows.push_back(Row {"ABCDEFGH", "KLMNOP", "1984", "QRSTU"});
    rows.insert(rows.begin() + 5, middle);
    rows.push_back(last);
    return rows;
}

const Row kPlain {"ABCDEFGH", "KLMNOP", "1984", "QRSTU"};

struct NearCase
{
    const char* name;
    Row middle; // entry 6
    Row last; // entry 12, the last slot of the file
    Query query;
    std::vector<int32_t> hits; // in entry order
};

const NearCase kNearCases[] = {
    {"text_in_another_field_only", kPlain, {"ABC19FGH", "KLMNOP", "1984", "QRSTU"}, criteria({crit(0, "19")}), {12}},
    {"text_spanning_two_fields", {"ABCDEFXY", "ZKLMNO", "1984", "QRSTU"}, kPlain, criteria({crit(0, "XYZ")}), {}},
    {"text_spanning_two_fields_global", {"ABCDEFXY", "ZKLMNO", "1984", "QRSTU"}, kPlain, global("XYZ"), {}},
    {"text_over_the_last_field_into_the_links", kPlain, {"ABCDEFGH", "KLMNOP", "1984", "QRSTU"},
        global(std::string("STU\0", 4), true), {}},
    {"text_in_the_status_bytes", kPlain, kPlain, global(std::string("\x20\x83", 2), true), {}},
    {"text_at_the_very_start_of_the_field", {"XYCDEFGH", "KLMNOP", "1984", "QRSTU"}, kPlain, criteria({crit(0, "xy")}),
        {6}},
    {"text_at_the_very_end_of_the_field", {"ABCDEFXY", "KLMNOP", "1984", "QRSTU"}, kPlain, criteria({crit(0, "FXY")}),
        {6}},
    {"whole_field", kPlain, {"ABCDEFGH", "KLMNOP", "1984", "XYZZY"}, criteria({crit(20, "xyzzy")}), {12}},
    {"text_longer_than_its_field", kPlain, kPlain, criteria({crit(3, "19841")}), {}},
    {"letters_that_fold", {"\xe9t\xe9", "\x9a\xff", "1984", "QRSTU"}, kPlain,
        criteria({crit(0, "\xc9T\xc9"), crit(2, "\x8a\x9f")}), {6}},
    {"letters_that_fold_global_with_case", {"\xe9t\xe9", "KLMNOP", "1984", "QRSTU"},
        {"\xc9T\xc9", "KLMNOP", "1984", "QRSTU"}, global("\xc9T\xc9", true), {12}},
    {"letters_that_fold_global_without_case", {"\xe9t\xe9", "KLMNOP", "1984", "QRSTU"},
        {"\xc9T\xc9", "KLMNOP", "1984", "QRSTU"}, global("\xe9T\xe9"), {6, 12}},
    {"sign_that_does_not_fold", {"\xf7", "KLMNOP", "1984", "QRSTU"}, kPlain, criteria({crit(0, "\xd7")}), {}},
    {"deleted_entry_holds_it", {"XYZ", "KLMNOP", "1984", "QRSTU", StatusDeleted}, {"XYZ", "", "", ""},
        criteria({crit(0, "XYZ")}), {12}},
    {"deleted_entry_global", {"XYZ", "KLMNOP", "1984", "QRSTU", StatusDeleted}, kPlain, global("xyz"), {6}},
    {"every_criterion_in_its_field", {"SMITH", "ROSE", "1984", "QRSTU"}, {"ROSE", "SMITH", "1984", "QRSTU"},
        criteria({crit(0, "smi"), crit(2, "rose")}), {6}},
    {"criterion_on_a_field_of_width_0", kPlain, kPlain, criteria({crit(1, "A")}), {}},
    {"criterion_on_a_field_that_is_not_there", kPlain, kPlain, criteria({crit(25, "A")}), {}},
    {"empty_text_takes_every_active_entry", {"", "", "", "", StatusDeleted}, kPlain, criteria({crit(0, "")}),
        {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12}},
    {"year_in_every_entry", kPlain, kPlain, criteria({crit(3, "19")}), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    {"blanks_padding_the_field", {"AB", "KLMNOP", "1984", "QRSTU"}, kPlain, criteria({crit(0, "B  ")}), {6}},
};

void PrintTo(const NearCase& c, std::ostream* os)
{
    *os << c.name;
}

class NearHits : public FieldSearch, public ::testing::WithParamInterface<NearCase>
{
};

TEST_P(NearHits, FindExactlyWhatAPlainTestOfEverySlotFinds)
{
    const NearCase& c = GetParam();
    const std::vector<Row> rows = withFillers(c.middle, c.last);
    std::vector<int32_t> chain(rows.size());
    std::iota(chain.rbegin(), chain.rend(), 1); // the last entry first
    open(rows, chain);
    use(c.query);
    const std::vector<int32_t> plain = plainHits(false);
    EXPECT_EQ(c.hits, plain) << "the case is not what it means to be";
    EXPECT_EQ(plain, walkHits(false));
    if (c.query.test == HitTest::SearchMatch) {
        EXPECT_EQ(plainHits(true), walkHits(true));
        if (c.query.criteria.front().FieldNo != 1) {
            EXPECT_EQ(plain, filterHits()) << "the filter takes exactly the hits";
        }
    } else {
        EXPECT_EQ(plain, filterHits()) << "the filter takes exactly the hits";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NearHits, ::testing::ValuesIn(kNearCases),
    [](const ::testing::TestParamInfo<NearCase>& row) { return test::rowName(row.index, {row.param.name}); });

// Random catalogues over a few letters (near misses everywhere, folding
// letters among them) large enough for two batches of slots, searched for
// random texts in random fields: the walks and the plain test agree.
TEST_F(FieldSearch, AgreesWithAPlainTestOnRandomCatalogues)
{
    const std::string alphabet = "aAbB \xe9\xc9\x9a\x8a";
    std::mt19937 rng(2718);
    const auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    const auto text = [&](size_t len) {
        std::string t(len, ' ');
        for (char& ch : t)
            ch = alphabet[pick(alphabet.size())];
        return t;
    };
    for (int round = 0; round < 6; ++round) {
        const int count = round < 2 ? 2600 : 1 + static_cast<int>(pick(300));
        std::vector<Row> rows;
        for (int i = 0; i < count; ++i)
            rows.push_back(Row {text(pick(41)), text(pick(31)), text(pick(21)), text(pick(11)),
                pick(5) == 0 ? StatusDeleted : StatusActive});
        std::vector<int32_t> chain(static_cast<size_t>(count));
        std::iota(chain.begin(), chain.end(), 1);
        std::shuffle(chain.begin(), chain.end(), rng);
        open(rows, chain, {40, 30, 20, 10});
        for (int q = 0; q < 12; ++q) {
            const int fields[] = {0, 1, 2, 3, kPicSoundField};
            std::vector<SearchCriterion> list;
            for (size_t k = 1 + pick(2); k > 0; --k)
                list.push_back(crit(fields[pick(std::size(fields))], text(1 + pick(3))));
            for (const Query& query : {criteria(list), global(text(1 + pick(3)), pick(2) == 0)}) {
                use(query);
                SCOPED_TRACE("round " + std::to_string(round) + " query " + std::to_string(q));
                ASSERT_EQ(plainHits(false), walkHits(false));
                if (query.test == HitTest::SearchMatch) {
                    ASSERT_EQ(plainHits(true), walkHits(true));
                }
            }
        }
    }
}

// Chains with damage of every kind (links that merge, circles, links to no
// entry or out of the entries, entries that name themselves, a last entry
// off the chain), with few and with many hits: the walk along the chain
// finds what following it link by link finds, and the gauge hears of every
// entry visited (of all entries once the last entry that may be a hit is
// behind).
TEST_F(FieldSearch, FollowsDamagedChainsAsLinkByLink)
{
    std::mt19937 rng(31337);
    const auto pick = [&](size_t n) { return static_cast<int32_t>(rng() % n); };
    for (int round = 0; round < 40; ++round) {
        const int32_t count = 150 + pick(round < 4 ? 3000 : 400);
        std::vector<Row> rows;
        for (int32_t i = 0; i < count; ++i)
            rows.push_back(Row {pick(round % 3 == 0 ? 3 : 40) == 0 ? "NEEDLE" : "HAY", "", "", ""});
        std::vector<int32_t> order(static_cast<size_t>(count));
        std::iota(order.begin(), order.end(), 1);
        std::shuffle(order.begin(), order.end(), rng);
        std::vector<int32_t> links(static_cast<size_t>(count) + 1, 0);
        for (size_t i = 0; i < order.size(); ++i)
            links[static_cast<size_t>(order[i])] = i + 1 < order.size() ? order[i + 1] : order[i];
        for (int32_t d = pick(4); d > 0; --d) {
            const int32_t kinds[] = {pick(static_cast<size_t>(count)) + 1, 0, count + 1 + pick(5), -3};
            const int32_t at = pick(static_cast<size_t>(count)) + 1;
            links[static_cast<size_t>(at)] = d == 1 && round % 2 ? at : kinds[pick(std::size(kinds))];
        }
        const int32_t last = round % 5 == 0 ? pick(static_cast<size_t>(count)) + 1 : order.back();
        openLinked(rows, links, order.front(), last);
        use(criteria({crit(0, "needle")}));
        int32_t gauge = 0;
        const std::vector<int32_t> expected = plainHits(true, &gauge);
        SCOPED_TRACE("round " + std::to_string(round));
        ShowProgress(static_cast<float>(count), "Searching....", true);
        EXPECT_EQ(expected, walkHits(true));
        EXPECT_EQ(gauge, progress().ProgressCount);
        HideProgress();
    }
}

} // namespace
} // namespace qiv
