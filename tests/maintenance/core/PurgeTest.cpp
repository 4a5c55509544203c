// Eliminate Deleted: the kept entries renumbered in order with their links
// and memo numbers, byte for byte; memos staying with their entries; the
// settings and key indexes it leaves; a refusal and a full disk that
// change nothing.

#include "MaintFixture.h"

#include "maintenance/core/Purge.h"
#include "platform/IndexEngine.h"
#include "store/KeyIndex.h"
#include "support/ScriptedUi.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qiv {
namespace {

using test::CatalogFixture;
using test::indexEntries;
using test::mbfWhole;
using test::ScriptedUi;
using test::TempProgramDir;

// The exact text of the confirmation box that EliminateDeleted shows first; each test scripts its
// answer by matching this text, and the disk-full child expects it as the first recorded prompt.
constexpr const char* kQuestion = "This operation will PERMANENTLY erase all\rrecords marked as deleted. Proceed?";
// The length of each memo record in BOOKS.MEM. make pads every memo to it, and memo number m is
// read back at offset (m - 1) * 1420.
constexpr int kMemoLen = 1420;

class PurgeTest : public ::testing::Test
{
protected:
    // The index engine is set up before any step of a test creates, opens or reads an index file.
    PurgeTest() { InitIndexes(); }

    // Titles and statuses, in entry order; entry r has memo record
    // memoOf(r) (0 for none) and sort links to its neighbours.
    void make(const std::vector<std::pair<std::string, int32_t>>& rows)
    {
        // Title is six wide and a key, so title "C" is stored as "C     ", as the first test reads
        // back; Year is four wide and plain.
        cat.setField(0, "Title", 6, AttrKey).setField(1, "Year", 4);
        std::vector<EntryRecord> entries;
        const auto n = static_cast<int32_t>(rows.size());
        for (int32_t r = 1; r <= n; ++r) {
            // Entry r gets year 1900 + r, so entry 3 is "1903"; the status comes from the row as
            // given.
            EntryRecord e = cat.entry({rows[static_cast<size_t>(r - 1)].first, std::to_string(1900 + r)},
                rows[static_cast<size_t>(r - 1)].second);
            // The first entry's PrevRec names itself and the last entry's NextRec names itself.
            // With n = 5, entry 1 has prev 1 and next 2, and entry 5 has prev 4 and next 5.
            e.PrevRec = r == 1 ? 1 : r - 1;
            e.NextRec = r == n ? n : r + 1;
            // memoOf reads count0, not count, because count is set only at the end of make, so a
            // test must set count0 to the row count before it calls make.
            e.MemoRec = memoOf(r);
            entries.push_back(e);
        }
        ASSERT_TRUE(cat.write(entries, ts.catalog));
        ASSERT_TRUE(test::openAsCurrent(ts.catalog, cat));
        // A sorted catalogue, as the chain above says.
        CatalogSession& s = ts.catalog;
        // FirstRec and LastRec bound the chain built above, and saving them makes the settings
        // file hold Sorted = 1 before the command runs.
        s.CatSettings.Sorted = 1;
        s.CatSettings.FirstRec = 1;
        s.CatSettings.LastRec = n;
        ASSERT_TRUE(SaveCatalogSettings(ts.catalog, "BOOKS", s.CatSettings, dir.path()));
        // Memo records in reverse order of their entries, each naming its
        // entry's title.
        std::string memos;
        // Memo record rec holds the title of entry n - rec + 1, which is what memoOf(r) = count0 -
        // r + 1 names when count0 equals n. Entries with r % 4 == 0 still get a record, but no
        // entry points at it.
        for (int32_t rec = 1; rec <= n; ++rec) {
            std::string text = "memo of " + rows[static_cast<size_t>(n - rec)].first;
            // Short texts are padded with blanks to exactly kMemoLen, so every record starts at a
            // fixed offset.
            text.resize(kMemoLen, ' ');
            memos += text;
        }
        TempProgramDir::writeFile(dir.file("BOOKS.MEM"), memos);
        count = n;
    }
    // With count0 = 5, entries 1, 2, 3 and 5 get memo records 5, 4, 3 and 1, and entry 4 gets 0.
    int32_t memoOf(int32_t r) const { return r % 4 == 0 ? 0 : count0 - r + 1; }

    std::string dat() const { return TempProgramDir::readFile(cat.datPath()); }
    std::string set() const { return TempProgramDir::readFile(cat.setPath()); }
    // The work file that the purge writes beside the entries file. Its name matches the disk-full
    // message below.
    bool workFileLeft() const { return std::filesystem::exists(cat.datPath() + ".tmp"); }

    TempProgramDir dir;
    test::TestState ts = test::stateIn(dir); // the pieces a run owns, its program directory dir
    CatalogFixture cat {dir.path(), "BOOKS", {}};
    // This must match the number of rows given to make, or memoOf numbers records that hold other
    // titles.
    int32_t count0 = 5; // entries that make() is given, for memoOf
    int32_t count = 0;
};

TEST_F(PurgeTest, KeptEntriesMoveDownInOrderUnchanged)
{
    ASSERT_NO_FATAL_FAILURE(make(
        {{"A", StatusActive}, {"B", StatusDeleted}, {"C", StatusActive}, {"D", StatusDeleted}, {"E", StatusActive}}));
    const std::string before = dat();
    ScriptedUi ui;
    ui.expectBox(kQuestion, AnsYes);
    // Two of the five entries are marked deleted, so three remain.
    EXPECT_EQ(EliminateDeleted(ts.catalog), PurgeOutcome::Purged);

    // Entry 1 stays at 1, entry 3 goes to 2, entry 5 to 3, each slot as it
    // was; slots 4 and 5 keep the old entries 4 and 5 after the last one;
    // the header counts 3.
    const CatalogHeader& h = cat.header;
    // Slot 0 is the header, whose first four bytes are the entry count in MBF. mbfWhole(3) gives
    // 00 00 40 82: the top bit is at place 1, so the exponent is 129 + 1 = 130, and the bit below
    // it lands in 0x40 of byte 2.
    std::string expected = before;
    expected.replace(0, 4, mbfWhole(3));
    // Kept slots are expected to be copied byte for byte, old links and memo numbers included: old
    // slot 3 goes to slot 2 and old slot 5 to slot 3, while slot 1 and the bytes past slot 3 stay
    // as they were.
    expected.replace(2 * static_cast<size_t>(h.RecLen), static_cast<size_t>(h.RecLen), test::slotBytes(before, h, 3));
    expected.replace(3 * static_cast<size_t>(h.RecLen), static_cast<size_t>(h.RecLen), test::slotBytes(before, h, 5));
    EXPECT_EQ(dat(), expected);
    EXPECT_EQ(ts.catalog.CatHeader.EntryCount, 3);
    EXPECT_FALSE(workFileLeft());

    // The open entries file is the new one, under the catalogue's name.
    EntryRecord e;
    // The read goes through the session's file number, to show that the session holds the purged
    // file and not a closed or stale one.
    ASSERT_TRUE(ReadEntry(e, ts.catalog.CatHeader, 2, ts.catalog.DatFile));
    EXPECT_EQ(e.Text[0], "C     ");
    // Both paths go through resolveCase, so the comparison holds whatever letter case the names on
    // disk have.
    EXPECT_EQ(files::resolveCase(files::pathOf(ts.catalog.DatFile)), files::resolveCase(cat.datPath()));
}

TEST_F(PurgeTest, MemosStayWithTheirEntries)
{
    // Seven entries give memo numbers 7, 6, 5, 0, 3, 2, 1, so the kept B, C, D and F carry records
    // 6, 5, 0 and 2.
    count0 = 7;
    ASSERT_NO_FATAL_FAILURE(make({{"A", StatusDeleted}, {"B", StatusActive}, {"C", StatusActive}, {"D", StatusActive},
        {"E", StatusDeleted}, {"F", StatusActive}, {"G", StatusDeleted}}));
    const std::string memosBefore = TempProgramDir::readFile(dir.file("BOOKS.MEM"));
    ScriptedUi ui;
    ui.expectBox(kQuestion, AnsYes);
    ASSERT_EQ(EliminateDeleted(ts.catalog), PurgeOutcome::Purged);

    // The memo file is not rewritten: only the entries move, and their memo numbers must still
    // find the right records.
    EXPECT_EQ(TempProgramDir::readFile(dir.file("BOOKS.MEM")), memosBefore);
    const std::vector<std::string> kept = {"B", "C", "D", "F"};
    ASSERT_EQ(ts.catalog.CatHeader.EntryCount, 4);
    EntryRecord e;
    for (int32_t k = 1; k <= 4; ++k) {
        ASSERT_TRUE(ReadEntry(e, ts.catalog.CatHeader, k, ts.catalog.DatFile));
        const std::string title = kept[static_cast<size_t>(k - 1)];
        EXPECT_EQ(e.Text[0].substr(0, 1), title);
        if (e.MemoRec == 0) {
            EXPECT_EQ(title, "D"); // entry 4 had none
            continue;
        }
        // The nine bytes are "memo of " plus the one-letter title. For B, record 6 starts at 5 *
        // 1420 = 7100.
        const std::string memo = memosBefore.substr(static_cast<size_t>(e.MemoRec - 1) * kMemoLen, 9);
        EXPECT_EQ(memo, "memo of " + title) << "entry " << k;
    }
}

TEST_F(PurgeTest, LeavesTheCatalogueUnsortedAndItsKeyIndexesOnTheNewNumbers)
{
    ASSERT_NO_FATAL_FAILURE(make(
        {{"E", StatusActive}, {"B", StatusDeleted}, {"C", StatusActive}, {"A", StatusDeleted}, {"D", StatusActive}}));
    // Key indexes of the old numbers, as Save left them.
    {
        // The key indexes are built through the Save path for the old numbers 1 to 5, deleted
        // entries included, so the purge has stale numbers to replace.
        KeyIndexSlots keySlots;
        ASSERT_TRUE(CreateKeyIndexes(ts.catalog, keySlots, cat.fields, cat.header));
        EntryRecord e;
        for (int32_t r = 1; r <= 5; ++r) {
            ASSERT_TRUE(ReadEntry(e, ts.catalog.CatHeader, r, ts.catalog.DatFile));
            EXPECT_TRUE(AddEntryKeys(ts.catalog, keySlots, e, r));
        }
        EXPECT_TRUE(CloseKeyIndexes(ts.catalog, keySlots));
    }
    const std::string setBefore = set();
    ScriptedUi ui;
    ui.expectBox(kQuestion, AnsYes);
    ASSERT_EQ(EliminateDeleted(ts.catalog), PurgeOutcome::Purged);

    // Only the flag changed in the settings.
    std::string expected = setBefore;
    // Only the four bytes at offset 400 may change, and they must become MBF zero, matching Sorted
    // = 0 in the session.
    expected.replace(400, 4, mbfWhole(0));
    EXPECT_EQ(set(), expected);
    EXPECT_EQ(ts.catalog.CatSettings.Sorted, 0);
    // E, C, D are now 1, 2, 3: in key order C, D, E.
    EXPECT_EQ(indexEntries(dir.file(IndexFileName(0, "BOOKS"))), (std::vector<int32_t> {2, 3, 1}));
    EXPECT_FALSE(std::filesystem::exists(dir.file(IndexFileName(0, "BOOKS")) + ".tmp"));
}

struct PurgeCase
{
    const char* name;
    std::vector<int32_t> statuses;
    // The answer the scripted UI gives to the confirmation box.
    int answer;
    PurgeOutcome outcome;
    // The entry count expected in the header, both in memory and in the first four bytes of the
    // file.
    int32_t countAfter;
};

// gtest prints the case by its name instead of by its bytes.
void PrintTo(const PurgeCase& c, std::ostream* os)
{
    *os << c.name;
}

class PurgeCaseTest : public PurgeTest, public ::testing::WithParamInterface<PurgeCase>
{
};

TEST_P(PurgeCaseTest, CountAndBytes)
{
    const PurgeCase& c = GetParam();
    std::vector<std::pair<std::string, int32_t>> rows;
    for (const int32_t s : c.statuses)
        rows.push_back({std::string(1, static_cast<char>('A' + rows.size())), s});
    ASSERT_NO_FATAL_FAILURE(make(rows));
    const std::string datBefore = dat();
    const std::string setBefore = set();
    ScriptedUi ui;
    ui.expectBox(kQuestion, c.answer);
    EXPECT_EQ(EliminateDeleted(ts.catalog), c.outcome);
    EXPECT_EQ(ts.catalog.CatHeader.EntryCount, c.countAfter);
    std::string expected = datBefore;
    expected.replace(0, 4, mbfWhole(static_cast<uint32_t>(c.countAfter)));
    // When nothing is removed, each entry must end where it was with the same bytes, so the whole
    // file equals the old one with the count rewritten.
    if (c.countAfter == static_cast<int32_t>(c.statuses.size())) {
        EXPECT_EQ(dat(), expected); // every entry rewritten where it was
    }
    // In every case, including a refusal, the header's count bytes must match countAfter.
    EXPECT_EQ(dat().substr(0, 4), mbfWhole(static_cast<uint32_t>(c.countAfter)));
    // A refusal leaves the settings as they were and never opens a progress gauge.
    if (c.answer == AnsNo) {
        EXPECT_EQ(set(), setBefore);
        EXPECT_TRUE(ui.gauges.empty());
    }
    EXPECT_FALSE(workFileLeft());
}

// The third row shows that a status-0 slot is kept: of four rows, only one goes, leaving 3.
INSTANTIATE_TEST_SUITE_P(Cases, PurgeCaseTest,
    ::testing::Values(PurgeCase {"NoneDeleted", {5, 5, 5}, AnsYes, PurgeOutcome::Purged, 3},
        PurgeCase {"AllDeleted", {9, 9, 9, 9}, AnsYes, PurgeOutcome::Purged, 0},
        PurgeCase {"BlankSlotsAreKept", {5, 0, 9, 5}, AnsYes, PurgeOutcome::Purged, 3},
        PurgeCase {"AnsweredNo", {5, 9, 5}, AnsNo, PurgeOutcome::NotConfirmed, 3}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(PurgeTest, CancelLeavesEntriesMemosAndSettingsAsTheyWere)
{
    std::vector<std::pair<std::string, int32_t>> rows;
    // Every odd row is deleted, so 150 of the 300 go if the purge runs to its end.
    for (int r = 0; r < 300; ++r)
        rows.push_back({"T" + std::to_string(r), r % 2 ? StatusDeleted : StatusActive});
    count0 = 300;
    ASSERT_NO_FATAL_FAILURE(make(rows));
    // Pending index writes are flushed, so the snapshots below compare settled bytes.
    FlushIndexes();
    const std::string datBefore = dat();
    const std::string setBefore = set();
    const std::string memBefore = TempProgramDir::readFile(dir.file("BOOKS.MEM"));
    ScriptedUi ui;
    ui.expectBox(kQuestion, AnsYes);
    // The purge polls DoEvents as it goes, and Cancel is pressed at the 50th call, well before the
    // last entry is copied.
    ui.cancelAtDoEvents(50); // half way
    ui.expectBox("Purging aborted. The catalog was left as it was.", AnsOK);
    EXPECT_EQ(EliminateDeleted(ts.catalog), PurgeOutcome::Cancelled);
    ASSERT_EQ(ui.gauges.size(), 1u);
    EXPECT_EQ(ui.gauges[0].message, "Purging deleted entries....");
    EXPECT_TRUE(ui.gauges[0].cancelEnabled);
    EXPECT_EQ(ui.cancelsPressed, 1);
    // Not only the files but also the session's in-memory header and settings must keep their old
    // values after Cancel.
    EXPECT_EQ(ts.catalog.CatHeader.EntryCount, 300);
    EXPECT_EQ(ts.catalog.CatSettings.Sorted, 1);
    EXPECT_EQ(dat(), datBefore);
    EXPECT_EQ(set(), setBefore);
    EXPECT_EQ(TempProgramDir::readFile(dir.file("BOOKS.MEM")), memBefore);
    EXPECT_FALSE(workFileLeft());
    EXPECT_FALSE(std::filesystem::exists(dir.file(IndexFileName(0, "BOOKS")) + ".tmp"));
}

TEST_F(PurgeTest, DiskFullChangesNothing)
{
    std::vector<std::pair<std::string, int32_t>> rows;
    for (int r = 0; r < 3000; ++r)
        rows.push_back({"T" + std::to_string(r % 97), r % 3 ? StatusActive : StatusDeleted});
    count0 = 3000;
    ASSERT_NO_FATAL_FAILURE(make(rows));
    const std::string datBefore = dat();
    const std::string setBefore = set();
    const std::string memBefore = TempProgramDir::readFile(dir.file("BOOKS.MEM"));
    // The entries file must exceed the 20000-byte limit by far, so the work-file write fails
    // partway and not at its end.
    ASSERT_GT(datBefore.size(), 40000u);

    // A copy of the fixture is taken for the lambda, which runs in the forked child.
    const CatalogFixture c = cat;
    // runWithFileLimit closes every index and file number before it forks, so the child must open
    // the catalogue again.
    const int rc = test::runWithFileLimit(20000, [this, &c] {
        test::RecordingUi ui;
        setUi(&ui);
        if (!test::openAsCurrent(ts.catalog, c))
            return 10;
        if (EliminateDeleted(ts.catalog) != PurgeOutcome::Failed)
            return 11;
        const std::vector<std::string> expected {kQuestion,
            "Deleted entries could not be eliminated: the work file could not be written: BOOKS.DAT.tmp has grown to "
            "the largest size allowed. Nothing was changed."};
        return ui.prompts == expected ? 0 : 12;
    });
    EXPECT_EQ(rc, 0);
    // After the child's failed purge, the parent sees the entries, settings and memo files
    // unchanged and no work files left.
    EXPECT_EQ(dat(), datBefore);
    EXPECT_EQ(set(), setBefore);
    EXPECT_EQ(TempProgramDir::readFile(dir.file("BOOKS.MEM")), memBefore);
    EXPECT_FALSE(workFileLeft());
    EXPECT_FALSE(std::filesystem::exists(dir.file(IndexFileName(0, "BOOKS")) + ".tmp"));
}

} // namespace
} // namespace qiv
