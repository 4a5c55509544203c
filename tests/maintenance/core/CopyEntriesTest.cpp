// Copy Entries: which catalogues are offered, the field map's exchanges,
// the copied slots byte for byte through a map with widths cut and padded,
// deleted entries, the count message, the open catalogue, Cancel and a
// full disk.

#include "MaintFixture.h"

#include "maintenance/core/CopyEntries.h"
#include "support/Bytes.h"
#include "support/ScriptedUi.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>

namespace qiv {
namespace {

using test::CatalogFixture;
using test::mbfWhole;
using test::ScriptedUi;
using test::TempProgramDir;

// The map that takes each field from the same field number in the source.
CopyMapArray identity()
{
    CopyMapArray m {};
    for (int16_t i = 0; i < kFieldCount; ++i)
        m[static_cast<size_t>(i)] = i;
    return m;
}

// ---- the catalogues offered ---------------------------------------------------------

TEST(CopyCatalogList, OnlyRealCataloguesAreOffered)
{
    TempProgramDir dir;
    test::TestState ts = test::stateIn(dir); // the pieces a run owns, its program directory dir
    // Each catalogue made here has fields 10 and 5 wide and the given number of entries. The
    // fixture is returned so its paths can be altered afterwards.
    auto make = [&](const std::string& name, int entries) {
        CatalogFixture c(dir.path(), name, {10, 5});
        std::vector<EntryRecord> e;
        for (int i = 0; i < entries; ++i)
            e.push_back(c.entry({"x"}));
        EXPECT_TRUE(c.write(e, ts.catalog));
        return c;
    };
    make("BOOKS", 2);
    make("EMPTY", 0);
    const CatalogFixture lower = make("LOWER", 1);
    // Lowercase file names still count; the list gives them as MUSIC.
    std::filesystem::rename(lower.datPath(), dir.file("music.dat"));
    std::filesystem::rename(lower.setPath(), dir.file("music.set"));

    std::filesystem::remove(make("ORPHAN", 1).setPath()); // no setup file
    std::filesystem::remove(make("NODAT", 1).datPath()); // setup file alone
    const CatalogFixture shortCat = make("SHORT", 1); // header cut short
    TempProgramDir::writeFile(shortCat.datPath(), TempProgramDir::readFile(shortCat.datPath()).substr(0, 30));
    const CatalogFixture liar = make("LIAR", 2); // counts entries it does not hold
    std::string bytes = TempProgramDir::readFile(liar.datPath());
    // The first four bytes hold the entry count: 50 claimed where the file holds two entries.
    bytes.replace(0, 4, mbfWhole(50));
    TempProgramDir::writeFile(liar.datPath(), bytes);
    const CatalogFixture wide = make("WIDE", 1); // widths that overrun the slot
    bytes = TempProgramDir::readFile(wide.datPath());
    bytes.replace(4, 2, test::le16(60));
    TempProgramDir::writeFile(wide.datPath(), bytes);
    // A name a new catalogue could not have is still a catalogue; one that
    // is no safe file name is not.
    TempProgramDir::writeFile(dir.file("MY-BOOKS.DAT"), TempProgramDir::readFile(dir.file("BOOKS.DAT")));
    TempProgramDir::writeFile(dir.file("MY-BOOKS.SET"), TempProgramDir::readFile(dir.file("BOOKS.SET")));
    // A wildcard makes the name unusable as a file name, so WILD* is left out although its files
    // are complete.
    TempProgramDir::writeFile(dir.file("WILD*.DAT"), TempProgramDir::readFile(dir.file("BOOKS.DAT")));
    TempProgramDir::writeFile(dir.file("WILD*.SET"), TempProgramDir::readFile(dir.file("BOOKS.SET")));
    // A directory with a .DAT name is not a catalogue.
    std::filesystem::create_directory(dir.file("FOLDER.DAT"));

    // Sorted names. EMPTY is offered with no entries; MY-BOOKS is offered despite its hyphen.
    EXPECT_EQ(ListCopyCatalogs(dir.path()), (std::vector<std::string> {"BOOKS", "EMPTY", "MUSIC", "MY-BOOKS"}));
}

// ---- the field map ------------------------------------------------------------------

TEST(CopyFieldMapTest, RowsExchangeTheirSourceFields)
{
    // A new map starts as the identity.
    CopyFieldMap m;
    EXPECT_EQ(m.map(), identity());
    EXPECT_EQ(m.assign(3, 7), 7); // row 7 took field 7: it gets row 3's field 3
    EXPECT_EQ(m.sourceOf(3), 7);
    EXPECT_EQ(m.sourceOf(7), 3);
    EXPECT_EQ(m.rowOf(7), 3);
    EXPECT_EQ(m.rowOf(3), 7);
    EXPECT_EQ(m.assign(3, 7), -1); // the field it already takes
    EXPECT_EQ(m.sourceOf(3), 7);
    // Rows and fields out of range are refused with -1, and the map is left as it was.
    EXPECT_EQ(m.assign(-1, 2), -1);
    EXPECT_EQ(m.assign(2, 21), -1);
    m.reset();
    EXPECT_EQ(m.map(), identity());
}

TEST(CopyFieldMapTest, StaysAPermutationWithItsInverse)
{
    CopyFieldMap m;
    // A fixed seed makes the 2000 random assignments the same on every run.
    std::mt19937 rng(99);
    for (int i = 0; i < 2000; ++i) {
        const int row = static_cast<int>(rng() % kFieldCount);
        const int field = static_cast<int>(rng() % kFieldCount);
        const int before = m.sourceOf(row);
        // When a row takes a field another row held, the two swap: that other row gets this row's
        // old field.
        const int other = m.assign(row, field);
        ASSERT_TRUE(IsCopyMap(m.map()));
        ASSERT_EQ(m.sourceOf(row), field);
        if (other >= 0) {
            ASSERT_EQ(m.sourceOf(other), before);
        }
        for (int r = 0; r < kFieldCount; ++r)
            ASSERT_EQ(m.rowOf(m.sourceOf(r)), r);
    }
}

// ---- the copy -----------------------------------------------------------------------

class CopyEntriesTest : public ::testing::Test
{
protected:
    CopyEntriesTest()
    {
        // BOOKS: Title 30, Author 5, (field 2 unused), Year 4.
        books.setField(0, "Title", 30).setField(1, "Author", 5).setField(3, "Year", 4);
        // MUSIC: 20, 10, 6, (field 3 unused), 4.
        music.setField(0, "Album", 20).setField(1, "Artist", 10).setField(2, "Label", 6).setField(4, "Year", 4);
        map = identity();
        // map is indexed by MUSIC field and holds the BOOKS field copied into it.
        map[3] = 4; // MUSIC's unused field 3 takes BOOKS's field 4, unused too
        map[4] = 3; // MUSIC's Year takes BOOKS's Year
    }

    void writeBooks(int n)
    {
        std::vector<EntryRecord> e;
        for (int i = 1; i <= n; ++i) {
            EntryRecord r = books.entry({"A title that is longer than twenty #" + std::to_string(i), "Aut", "ignored",
                                            std::to_string(1950 + i)},
                i % 6 == 2 ? StatusDeleted : StatusActive);
            // Memo and links set to i, so a copy that kept them would not match expectedCopy.
            r.MemoRec = i;
            r.NextRec = r.PrevRec = i;
            e.push_back(r);
        }
        ASSERT_TRUE(books.write(e, ts.catalog));
    }

    void writeMusic(int n)
    {
        std::vector<EntryRecord> e;
        for (int i = 1; i <= n; ++i)
            e.push_back(music.entry({"Album " + std::to_string(i), "Band", "LBL", "", "1999"}));
        ASSERT_TRUE(music.write(e, ts.catalog));
    }

    std::string dat(const CatalogFixture& c) const { return TempProgramDir::readFile(c.datPath()); }

    // The slot that a copy of BOOKS entry i must have in MUSIC.
    std::string expectedCopy(int i) const
    {
        const std::string title = "A title that is longer than twenty #" + std::to_string(i);
        std::string slot = mbfWhole(5);
        slot += title.substr(0, 20); // 30 wide into 20: cut
        slot += test::padded("Aut", 10); // 5 wide into 10: filled
        slot += std::string(6, ' '); // from a field BOOKS does not use
        slot += std::to_string(1950 + i); // Year into Year
        slot += std::string(12, '\0'); // no links, no memo
        slot += std::string(static_cast<size_t>(music.header.RecLen) - slot.size(), '\0');
        return slot;
    }

    TempProgramDir dir;
    test::TestState ts = test::stateIn(dir); // the pieces a run owns, its program directory dir
    CatalogFixture books {dir.path(), "BOOKS", {}};
    CatalogFixture music {dir.path(), "MUSIC", {}};
    CopyMapArray map;
};

TEST_F(CopyEntriesTest, AppendsEveryEntryThroughTheMapAndSaysHowMany)
{
    ASSERT_NO_FATAL_FAILURE(writeBooks(12));
    ASSERT_NO_FATAL_FAILURE(writeMusic(30));
    const std::string booksBefore = dat(books);
    const std::string musicBefore = dat(music);
    std::vector<std::pair<std::string, files::Mode>> opens;
    // Records every file opened and its mode; returning 0 lets each open go ahead.
    files::setOpenFailureHook([&](const std::string& path, files::Mode mode) {
        opens.push_back({std::filesystem::path(path).filename().string(), mode});
        return 0;
    });

    ScriptedUi ui;
    ui.expectBox("12 entries were copied from BOOKS to MUSIC.", AnsOK);
    EXPECT_EQ(CopyEntries(ts.catalog, "BOOKS", "MUSIC", map), CopyOutcome::Copied);
    files::setOpenFailureHook({});

    const std::string after = dat(music);
    // The count becomes 42, the 30 entries already there plus the 12 copied.
    EXPECT_EQ(after.substr(0, 4), mbfWhole(42));
    // Bytes 4 up to the end of slot 30 (the header slot and MUSIC's own 30 entries) must not
    // change.
    EXPECT_EQ(after.substr(4, static_cast<size_t>(31 * music.header.RecLen) - 4),
        musicBefore.substr(4, static_cast<size_t>(31 * music.header.RecLen) - 4));
    for (int i = 1; i <= 12; ++i) // deleted ones too, as active entries
        EXPECT_EQ(test::slotBytes(after, music.header, 30 + i), expectedCopy(i)) << "copy of " << i;
    // One header slot plus one slot per entry: 43 slots for 42 entries.
    EXPECT_EQ(after.size(), static_cast<size_t>(43 * music.header.RecLen));
    EXPECT_EQ(dat(books), booksBefore);
    // The source is only ever read.
    for (const auto& [name, mode] : opens)
        if (name.rfind("BOOKS", 0) == 0) {
            EXPECT_TRUE(mode == files::Input || mode == files::Random) << name << " mode " << mode;
        }
    // The source's entries file itself must have been opened for Input.
    EXPECT_TRUE(
        std::count(opens.begin(), opens.end(), std::pair<std::string, files::Mode> {"BOOKS.DAT", files::Input}));
    ASSERT_EQ(ui.gauges.size(), 0u); // fewer than 150 entries: no gauge
}

TEST_F(CopyEntriesTest, IntoTheOpenCatalogueThroughItsOwnFile)
{
    ASSERT_NO_FATAL_FAILURE(writeBooks(5));
    ASSERT_NO_FATAL_FAILURE(writeMusic(3));
    ASSERT_TRUE(test::openAsCurrent(ts.catalog, music));
    EntryRecord e;
    ASSERT_TRUE(ReadEntry(e, ts.catalog.CatHeader, 3, ts.catalog.DatFile)); // its read-ahead now holds the file's end
    const int datFile = ts.catalog.DatFile;
    std::vector<files::Mode> musicOpens;
    files::setOpenFailureHook([&](const std::string& path, files::Mode mode) {
        if (std::filesystem::path(path).filename() == "MUSIC.DAT")
            musicOpens.push_back(mode);
        return 0;
    });

    ScriptedUi ui;
    ui.expectBox("5 entries were copied from BOOKS to MUSIC.", AnsOK);
    // Lowercase names are accepted and reported in capitals.
    EXPECT_EQ(CopyEntries(ts.catalog, "books", "music", map), CopyOutcome::Copied);
    files::setOpenFailureHook({});

    // No number but the catalogue's own was opened on it for writing.
    for (const files::Mode m : musicOpens)
        EXPECT_NE(m, files::Binary);
    EXPECT_EQ(ts.catalog.DatFile, datFile);
    // Three entries plus five copies; the session header is kept up to date.
    EXPECT_EQ(ts.catalog.CatHeader.EntryCount, 8);
    ASSERT_TRUE(ReadEntry(e, ts.catalog.CatHeader, 8, ts.catalog.DatFile));
    // Entry 8 is the copy of BOOKS entry 5, its year "1955" in MUSIC's Year field.
    EXPECT_EQ(e.Text[4], "1955");
    EXPECT_EQ(e.Status, StatusActive);
}

TEST_F(CopyEntriesTest, OpenCatalogueOntoItselfDoublesIt)
{
    ASSERT_NO_FATAL_FAILURE(writeBooks(4));
    ASSERT_TRUE(test::openAsCurrent(ts.catalog, books));
    const std::string before = dat(books);
    ScriptedUi ui;
    ui.expectBox("4 entries were copied from BOOKS to BOOKS.", AnsOK);
    EXPECT_EQ(CopyEntries(ts.catalog, "BOOKS", "BOOKS", identity()), CopyOutcome::Copied);
    // Only the four entries present at the start are copied, giving 8 in all.
    EXPECT_EQ(ts.catalog.CatHeader.EntryCount, 8);
    const std::string after = dat(books);
    for (int i = 1; i <= 4; ++i) {
        // The same texts, active, without links or memo.
        std::string copy = test::slotBytes(before, books.header, i);
        // The expected copy is the original slot with the status field replaced and the 12 bytes
        // after the texts zeroed.
        copy.replace(0, 4, mbfWhole(5));
        copy.replace(static_cast<size_t>(4 + test::textBytes(books.header)), 12, std::string(12, '\0'));
        EXPECT_EQ(test::slotBytes(after, books.header, 4 + i), copy) << i;
    }
}

TEST_F(CopyEntriesTest, EmptySourceCopiesNothing)
{
    ASSERT_NO_FATAL_FAILURE(writeBooks(0));
    ASSERT_NO_FATAL_FAILURE(writeMusic(3));
    const std::string before = dat(music);
    ScriptedUi ui;
    // An empty source still reports its count and leaves the destination's bytes unchanged.
    ui.expectBox("0 entries were copied from BOOKS to MUSIC.", AnsOK);
    EXPECT_EQ(CopyEntries(ts.catalog, "BOOKS", "MUSIC", map), CopyOutcome::Copied);
    EXPECT_EQ(dat(music), before);
}

TEST_F(CopyEntriesTest, CancelLeavesTheDestinationAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(writeBooks(400));
    ASSERT_NO_FATAL_FAILURE(writeMusic(30));
    const std::string before = dat(music);
    ScriptedUi ui;
    // 400 entries are more than the 150 that bring up a gauge; Cancel comes at the 50th event
    // pump, part way through.
    ui.cancelAtDoEvents(50); // about half way
    ui.expectBox("Copying aborted. MUSIC was left as it was.", AnsOK);
    EXPECT_EQ(CopyEntries(ts.catalog, "BOOKS", "MUSIC", map), CopyOutcome::Cancelled);
    // Only the abort message was shown, and no count message.
    EXPECT_EQ(ui.shown.size(), 1u);
    ASSERT_EQ(ui.gauges.size(), 1u);
    EXPECT_EQ(ui.gauges[0].message, "Copying Entries....");
    EXPECT_TRUE(ui.gauges[0].cancelEnabled);
    EXPECT_EQ(dat(music), before);
}

TEST_F(CopyEntriesTest, DestinationThatIsNoLongerACatalogueIsNotWritten)
{
    ASSERT_NO_FATAL_FAILURE(writeBooks(2));
    ASSERT_NO_FATAL_FAILURE(writeMusic(1));
    std::filesystem::remove(music.setPath());
    const std::string before = dat(music);
    ScriptedUi ui;
    ui.expectBox("The entries could not be copied: MUSIC is not a catalog that can be written. MUSIC was left as it "
                 "was.",
        AnsOK);
    EXPECT_EQ(CopyEntries(ts.catalog, "BOOKS", "MUSIC", map), CopyOutcome::Failed);
    EXPECT_EQ(dat(music), before);
    // The destination is not turned back into a catalogue: no setup file is made for it.
    EXPECT_FALSE(std::filesystem::exists(music.setPath()));
}

TEST_F(CopyEntriesTest, DiskFullLeavesTheDestinationAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(writeBooks(500));
    ASSERT_NO_FATAL_FAILURE(writeMusic(30));
    const std::string before = dat(music);
    // Room for about 100 more slots, while 500 entries are to be copied.
    const rlim_t limit = before.size() + 100 * static_cast<size_t>(music.header.RecLen) + 10;
    const int rc = test::runWithFileLimit(limit, [this] {
        // The limit runs in a separate process, and the codes 11 and 12 tell that process's two
        // failures apart.
        test::RecordingUi ui;
        setUi(&ui);
        if (CopyEntries(ts.catalog, "BOOKS", "MUSIC", map) != CopyOutcome::Failed)
            return 11;
        const std::vector<std::string> expected {
            "The entries could not be copied: entry 31 of MUSIC could not be written: MUSIC.DAT has grown to the "
            "largest size allowed. MUSIC was left as it was."};
        return ui.prompts == expected ? 0 : 12;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(dat(music), before);
}

TEST(CopyCutsTextsTest, MarksDestinationsNarrowerThanTheirSource)
{
    CatalogHeader src;
    CatalogHeader dst;
    src.FieldLen[0] = 30;
    dst.FieldLen[0] = 20;
    src.FieldLen[1] = 5;
    dst.FieldLen[1] = 10;
    EXPECT_TRUE(CopyCutsTexts(src, dst, 0, 0));
    EXPECT_FALSE(CopyCutsTexts(src, dst, 1, 1));
    // The third argument is the destination field and the fourth the source field: source field 0
    // (30 wide) into destination field 1 (10 wide) cuts.
    EXPECT_TRUE(CopyCutsTexts(src, dst, 1, 0));
    EXPECT_FALSE(CopyCutsTexts(src, dst, 2, 2)); // both unused
}

} // namespace
} // namespace qiv
