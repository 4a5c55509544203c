// ReIndex: every key index built anew with exactly the keys that Save
// gives, whatever the old file held (nothing, other keys, keys twice,
// bytes that are no index); Cancel; a disk that fills up half way.

#include "MaintFixture.h"
#include "MaintTestSupport.h"

#include "maintenance/core/ReIndex.h"
#include "platform/IndexEngine.h"
#include "store/KeyIndex.h"
#include "support/ScriptedUi.h"
#include "support/WriteFailure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>

namespace qiv {
namespace {

using test::CatalogFixture;
using test::indexEntries;
using test::ScriptedUi;
using test::TempProgramDir;

// The sentence that closes every failure message of the re-index tests below.
constexpr const char* kLeftAsTheyWere = " The index files were left as they were.";

// Texts with ties, case differences, trailing blanks and differences past
// the 24th character.
std::vector<std::vector<std::string>> sampleTexts(int n)
{
    // Ties ("dune" and "Dune"), trailing blanks ("emma  ") and an empty title test how keys
    // compare and pad.
    static const char* const titles[] = {"dune", "Dune", "Emma", "emma  ", "Ulysses", "Beloved", "", "Zazie"};
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < n; ++r) {
        const std::string title = titles[r % 8];
        // Every note shares 24 leading 'L's and differs only after them; row 7, for example, gives
        // the 'L's followed by "2-1". Only 15 different notes occur.
        const std::string longText = std::string(24, 'L') + std::to_string(r % 5) + "-" + std::to_string(r % 3);
        rows.push_back({title, longText, "plain" + std::to_string(r)});
    }
    return rows;
}

class ReIndexTest : public ::testing::Test
{
protected:
    ReIndexTest() { InitIndexes(); }

    // BOOKS with two key fields, the second wider than a key, and a plain
    // one; every third entry deleted.
    void makeCatalog(int n, const std::string& name = "BOOKS")
    {
        CatalogFixture c(dir.path(), name, {});
        // Notes is 30 wide with AttrKeySum, so it is a key field whose text runs past 24
        // characters; Other is plain and gets no index.
        c.setField(0, "Title", 12, AttrKey).setField(1, "Notes", 30, AttrKeySum).setField(2, "Other", 8);
        std::vector<EntryRecord> entries;
        for (const auto& texts : sampleTexts(n))
            entries.push_back(c.entry(texts, entries.size() % 3 == 1 ? StatusDeleted : StatusActive));
        ASSERT_TRUE(c.write(entries, ts.catalog));
        // cat always describes the last catalogue made, so after buildTwinThroughSave it is TWIN
        // until open() makes BOOKS again.
        cat = c;
    }

    // The indexes that Save would have left after saving every entry of
    // BOOKS in turn, built under the name TWIN.
    void buildTwinThroughSave()
    {
        // TWIN gets the same count and texts as BOOKS, so the entry numbers in its indexes are
        // what BOOKS's indexes must hold.
        ASSERT_NO_FATAL_FAILURE(makeCatalog(count, "TWIN"));
        const std::string saved = ts.catalog.CatName;
        // CatName is swapped so that CreateKeyIndexes names its files after TWIN; the saved name
        // is restored at the end.
        ts.catalog.CatName = "TWIN";
        KeyIndexSlots keySlots;
        ASSERT_TRUE(CreateKeyIndexes(ts.catalog, keySlots, cat.fields, cat.header));
        // TWIN's entries file is opened on a file number of its own and closed below, leaving the
        // session's open catalogue untouched.
        const int fileNo = OpenCatalog(ts.catalog, dir.path(), "TWIN");
        EntryRecord e;
        for (int32_t r = 1; r <= count; ++r) {
            ASSERT_TRUE(ReadEntry(e, cat.header, r, fileNo));
            ASSERT_TRUE(AddEntryKeys(ts.catalog, keySlots, e, r));
        }
        EXPECT_TRUE(CloseKeyIndexes(ts.catalog, keySlots));
        files::close(fileNo);
        ts.catalog.CatName = saved;
    }

    void open()
    {
        ASSERT_NO_FATAL_FAILURE(makeCatalog(count));
        ASSERT_TRUE(test::openAsCurrent(ts.catalog, cat));
    }

    std::string index(int field, const std::string& name = "BOOKS") const
    {
        return dir.file(IndexFileName(field, name));
    }

    // Per key field, the rebuilt index must list the same numbers in the same order as Save's, and
    // each of 1 to count exactly once.
    void expectMatchesTwin()
    {
        for (const int f : {0, 1}) {
            const std::vector<int32_t> got = indexEntries(index(f));
            EXPECT_EQ(got, indexEntries(index(f, "TWIN"))) << "field " << f;
            // Each entry once.
            std::vector<int32_t> sorted = got;
            std::sort(sorted.begin(), sorted.end());
            std::vector<int32_t> all(static_cast<size_t>(count));
            for (int32_t r = 1; r <= count; ++r)
                all[static_cast<size_t>(r - 1)] = r;
            EXPECT_EQ(sorted, all) << "field " << f;
        }
    }

    // Any leftover name containing ".tmp" counts, whichever index or work file it came from.
    bool tempFilesLeft() const
    {
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().filename().string().find(".tmp") != std::string::npos)
                return true;
        return false;
    }

    TempProgramDir dir;
    test::TestState ts = test::stateIn(dir); // the pieces a run owns, its program directory dir
    CatalogFixture cat {dir.path(), "BOOKS", {}};
    // A test that wants another size sets count before it calls open().
    int count = 40;
};

// ---- whatever the old index file held ---------------------------------------------

struct Before
{
    const char* name;
    // Puts the old index file into its starting state at the given path, before the rebuild.
    std::function<void(const std::string& path)> make;
};

// Creates a fresh index at path and lets fill add keys through the handle. The file is closed and
// flushed, so its bytes are on disk before a test reads or changes them.
void indexWith(const std::string& path, const std::function<void(int16_t)>& fill)
{
    int16_t h = -1;
    ASSERT_EQ(OpenNDX(h, path, kNdxModeCreate), kNdxOk);
    fill(h);
    ASSERT_EQ(CloseNDX(h), kNdxOk);
    FlushIndexes();
}

void PrintTo(const Before& b, std::ostream* os)
{
    *os << b.name;
}

class ReIndexOverTest : public ReIndexTest, public ::testing::WithParamInterface<Before>
{
};

TEST_P(ReIndexOverTest, LeavesExactlyTheKeysSaveGives)
{
    // The twin is built first because makeCatalog overwrites cat, and open() must leave cat
    // describing BOOKS.
    ASSERT_NO_FATAL_FAILURE(buildTwinThroughSave());
    ASSERT_NO_FATAL_FAILURE(open());
    for (const int f : {0, 1})
        GetParam().make(index(f));

    ScriptedUi ui;
    // Whatever the old file held, the rebuild succeeds without showing a single box.
    EXPECT_EQ(ReIndexCatalog(ts.catalog), ReIndexOutcome::Rebuilt);
    EXPECT_TRUE(ui.shown.empty());
    expectMatchesTwin();
    EXPECT_FALSE(tempFilesLeft());
    // The plain field 2 must not get an index file.
    EXPECT_FALSE(std::filesystem::exists(dir.file(IndexFileName(2, "BOOKS"))));
}

INSTANTIATE_TEST_SUITE_P(Files, ReIndexOverTest,
    ::testing::Values(Before {"Missing", [](const std::string&) {}},
        Before {"Garbage", [](const std::string& p) { TempProgramDir::writeFile(p, std::string(5000, 'G')); }},
        Before {"EmptyFile", [](const std::string& p) { TempProgramDir::writeFile(p, ""); }},
        Before {"OtherKeys",
            [](const std::string& p) {
                // 99 keys that no entry of BOOKS gives, on numbers up to 99, well past the 40
                // entries.
                indexWith(p, [](int16_t h) {
                    for (int32_t r = 1; r <= 99; ++r)
                        AddKey(h, "OLD" + std::to_string(r), r, 0);
                });
            }},
        Before {"EveryKeyTwice",
            [](const std::string& p) {
                // The key "Dune" is added twice for each of entries 1 to 40, so 80 keys in all.
                indexWith(p, [](int16_t h) {
                    for (int pass = 0; pass < 2; ++pass)
                        for (int32_t r = 1; r <= 40; ++r)
                            AddKey(h, "Dune", r, 0);
                });
            }},
        Before {"CutInHalf",
            [](const std::string& p) {
                indexWith(p, [](int16_t h) {
                    for (int32_t r = 1; r <= 3000; ++r)
                        AddKey(h, "KEY" + std::to_string(r), r, 0);
                });
                const std::string bytes = TempProgramDir::readFile(p);
                // The file keeps only the first half of its bytes, leaving a cut-off index.
                TempProgramDir::writeFile(p, bytes.substr(0, bytes.size() / 2));
            }}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ReIndexTest, ReIndexTwiceStillHoldsEachEntryOnce)
{
    ASSERT_NO_FATAL_FAILURE(buildTwinThroughSave());
    ASSERT_NO_FATAL_FAILURE(open());
    ScriptedUi ui;
    EXPECT_EQ(ReIndexCatalog(ts.catalog), ReIndexOutcome::Rebuilt);
    // An index still open on the old file, as a browse index would be.
    const int16_t browse = OpenFieldIndex(ts.catalog, 0, ts.catalog.CatHeader, "BOOKS", NdxOpenOrCreate);
    ASSERT_GE(browse, 0);
    EXPECT_EQ(ReIndexCatalog(ts.catalog), ReIndexOutcome::Rebuilt);
    CloseNDX(browse);
    expectMatchesTwin();
}

TEST_F(ReIndexTest, CatalogueWithoutKeyLinesIsLeftAlone)
{
    // Two plain fields ten wide, with no key attribute, so the catalogue has nothing to index.
    CatalogFixture plain(dir.path(), "PLAIN", {10, 10});
    ASSERT_TRUE(plain.write({plain.entry({"a", "b"})}, ts.catalog));
    ASSERT_TRUE(test::openAsCurrent(ts.catalog, plain));
    // Counting the folder's entries before and after shows that no file is created or removed.
    const auto before = std::distance(std::filesystem::directory_iterator(dir.path()), {});
    ScriptedUi ui;
    EXPECT_EQ(ReIndexCatalog(ts.catalog), ReIndexOutcome::NoKeyFields);
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_TRUE(ui.gauges.empty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), before);
}

TEST_F(ReIndexTest, CatalogueWithoutEntriesGetsEmptyIndexes)
{
    count = 0;
    ASSERT_NO_FATAL_FAILURE(open());
    // The stale key on entry 7 must be gone, although the catalogue has no entry 7.
    indexWith(index(0), [](int16_t h) { AddKey(h, "STALE", 7, 0); });
    ScriptedUi ui;
    EXPECT_EQ(ReIndexCatalog(ts.catalog), ReIndexOutcome::Rebuilt);
    EXPECT_TRUE(indexEntries(index(0)).empty());
    EXPECT_TRUE(indexEntries(index(1)).empty());
}

TEST_F(ReIndexTest, CancelDeletesTheIndexFiles)
{
    count = 600;
    ASSERT_NO_FATAL_FAILURE(open());
    // Unlike Purge, Cancel here removes both index files rather than keeping the old one.
    indexWith(index(0), [](int16_t h) { AddKey(h, "OLD", 1, 0); });
    ScriptedUi ui;
    // Cancel is pressed at the 30th DoEvents call of 600 entries.
    ui.cancelAtDoEvents(30);
    ui.expectBox("Indexing aborted. Index files have been deleted.", AnsOK);
    EXPECT_EQ(ReIndexCatalog(ts.catalog), ReIndexOutcome::Cancelled);
    ASSERT_EQ(ui.gauges.size(), 1u);
    EXPECT_EQ(ui.gauges[0].message, "Building Indexes....");
    EXPECT_TRUE(ui.gauges[0].cancelEnabled);
    EXPECT_FALSE(std::filesystem::exists(index(0)));
    EXPECT_FALSE(std::filesystem::exists(index(1)));
    EXPECT_FALSE(tempFilesLeft());
}

TEST_F(ReIndexTest, DiskFullLeavesTheOldIndexesAsTheyWere)
{
    count = 4000;
    ASSERT_NO_FATAL_FAILURE(open());
    {
        KeyIndexSlots keySlots;
        ASSERT_TRUE(CreateKeyIndexes(ts.catalog, keySlots, cat.fields, cat.header));
        // Ten copies of the same "old" entry give old files that are small and easy to tell from a
        // rebuild.
        EntryRecord e = cat.entry({"old", "old"});
        for (int32_t r = 1; r <= 10; ++r)
            EXPECT_TRUE(AddEntryKeys(ts.catalog, keySlots, e, r));
        EXPECT_TRUE(CloseKeyIndexes(ts.catalog, keySlots));
        FlushIndexes();
    }
    const std::string old0 = TempProgramDir::readFile(index(0));
    const std::string old1 = TempProgramDir::readFile(index(1));

    const CatalogFixture c = cat;
    // Under a 64 KiB limit the rebuild of 4000 entries fails partway. The expected message names
    // BOOKSX00.WDX, the first index file.
    const int rc = test::runWithFileLimit(64 * 1024, [this, &c] {
        test::RecordingUi ui;
        setUi(&ui);
        if (!test::openAsCurrent(ts.catalog, c))
            return 10;
        if (ReIndexCatalog(ts.catalog) != ReIndexOutcome::Failed)
            return 11;
        const std::vector<std::string> expected {
            "The indexes could not be rebuilt: BOOKSX00.WDX has grown to the largest size allowed."
            + std::string(kLeftAsTheyWere)};
        return ui.prompts == expected ? 0 : 12;
    });
    EXPECT_EQ(rc, 0);
    // The old index bytes must survive the child's failed rebuild.
    EXPECT_EQ(TempProgramDir::readFile(index(0)), old0);
    EXPECT_EQ(TempProgramDir::readFile(index(1)), old1);
    EXPECT_FALSE(tempFilesLeft());
}

// ---- the cause of a failure, named with the file --------------------------------

struct CauseCase
{
    const char* name;
    // The errno value that the injected write failure reports.
    int err;
    const char* cause; // of BOOKSX00.WDX, as the message tells it (after its first word)
};

void PrintTo(const CauseCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReIndexCauseTest : public ReIndexTest, public ::testing::WithParamInterface<CauseCase>
{
};

// A disk that is full, read-only or forbidden from the first write on: one
// message, naming the cause and the file (the command's record, its first
// write), and the old indexes kept.
TEST_P(ReIndexCauseTest, OneMessageNamesTheCauseAndTheIndexFile)
{
    ASSERT_NO_FATAL_FAILURE(open());
    // Each old index holds one key, so an unchanged file is easy to check.
    indexWith(index(0), [](int16_t h) { AddKey(h, "OLD", 1, 0); });
    indexWith(index(1), [](int16_t h) { AddKey(h, "OLD", 2, 0); });
    const std::string old0 = TempProgramDir::readFile(index(0));
    const std::string old1 = TempProgramDir::readFile(index(1));
    ScriptedUi ui;
    // Any prompt text is accepted here; the text is checked below.
    ui.expectBox(std::nullopt, AnsOK);
    {
        // The failure is held in its own block, so it ends before the flush and the reads below.
        test::FailWrite fail(1, GetParam().err, test::FailWrite::Persist::Yes);
        EXPECT_EQ(ReIndexCatalog(ts.catalog), ReIndexOutcome::Failed);
    }
    ASSERT_EQ(ui.shown.size(), 1u);
    const std::string& said = ui.shown[0].prompt;
    // The cause and the file name must appear in the one message shown.
    EXPECT_NE(said.find(GetParam().cause), std::string::npos) << said;
    FlushIndexes();
    EXPECT_EQ(TempProgramDir::readFile(index(0)), old0);
    EXPECT_EQ(TempProgramDir::readFile(index(1)), old1);
    EXPECT_FALSE(tempFilesLeft());
}

INSTANTIATE_TEST_SUITE_P(Causes, ReIndexCauseTest,
    ::testing::Values(CauseCase {"DiskFull", ENOSPC, "disk holding BOOKS.SW$ is full."},
        CauseCase {"ReadOnlyDisk", EROFS, "BOOKS.SW$ is on a disk that is read-only."},
        CauseCase {"NoPermission", EACCES, "no permission to change BOOKS.SW$."}),
    [](const auto& row) { return std::string(row.param.name); });

// A folder the user may not write, for real: the create of the first new
// file fails, and the box says so rather than nothing.
TEST_F(ReIndexTest, FolderThatMayNotBeWrittenGivesABoxNamingTheCause)
{
    ASSERT_NO_FATAL_FAILURE(open());
    ::chmod(dir.path().c_str(), 0755);
    // In the child, exit code 1 means the outcome was wrong and 2 means the recorded prompts
    // differed from the single expected message.
    const int rc = test::runInChild(
        [this] {
            test::RecordingUi ui;
            setUi(&ui);
            if (ReIndexCatalog(ts.catalog) != ReIndexOutcome::Failed)
                return 1;
            // The command's record is its first write.
            const std::string expected = "The indexes could not be rebuilt: you have no permission to change BOOKS.SW$."
                + std::string(kLeftAsTheyWere);
            return ui.prompts == std::vector<std::string> {expected} ? 0 : 2;
        },
        0, dir.path());
    EXPECT_EQ(rc, 0);
    // The failed rebuild leaves no ".tmp" file behind in the folder.
    EXPECT_FALSE(tempFilesLeft());
}

} // namespace
} // namespace qiv
