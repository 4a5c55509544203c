// The key index engine's handling of files: persistence, re-creation,
// renamed and replaced files, files that are not index files, damaged files
// and deleted files, and its handle numbers.

#include "IndexEngineFixture.h"

#include "platform/CodePage.h"
#include "platform/IndexEngine.h"
#include "support/CatalogCheck.h"
#include "support/ParamNames.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace qiv {
namespace {

using test::IndexEngineTest;
using test::TempProgramDir;
using test::walkEntries;

// ---- files --------------------------------------------------------------------

TEST_F(IndexEngineTest, ChangesPersistAfterCloseAndReopen)
{
    const std::string path = dir.file("KEEP.WDX");
    int16_t h = open(path, kNdxModeCreate);
    // Key K(1000 - r) sorts backwards to r: r = 1 gives K999, r = 100 gives K900, so the walk must
    // start at entry 100 and end at entry 1.
    for (int32_t r = 1; r <= 100; ++r)
        ASSERT_EQ(AddKey(h, "K" + std::to_string(1000 - r), r, 0), kNdxOk);
    ASSERT_EQ(CloseNDX(h), kNdxOk);
    // CloseNDX leaves the file held open and idle, so the engine is made to let go of every file
    // before the disk is checked.
    CloseAllIndexes();
    EXPECT_FALSE(std::filesystem::exists(path + "-wal")); // all of it in the .WDX
    EXPECT_EQ(rowsOnDisk(path), 100);

    h = open(path);
    const auto v = walkEntries(h);
    ASSERT_EQ(v.size(), 100u);
    EXPECT_EQ(v.front(), 100);
    EXPECT_EQ(v.back(), 1);
}

TEST_F(IndexEngineTest, AfterFlushACopyOfTheFileAloneIsComplete)
{
    const std::string path = dir.file("BACKUP.WDX");
    const int16_t h = open(path, kNdxModeCreate);
    for (int32_t r = 1; r <= 300; ++r)
        ASSERT_EQ(AddKey(h, "K" + std::to_string(r), r, 0), kNdxOk);
    int32_t e = 0;
    ASSERT_EQ(GetFirst(h, e), kNdxOk); // the handle stays open, in use
    // The flush comes while a handle is still in the middle of a walk; it must still put all 300
    // rows in the main file.
    FlushIndexes();
    // Only the main file is copied, without its log, so the count below shows what the flush wrote
    // into it.
    std::filesystem::copy_file(path, dir.file("COPY.WDX"));
    EXPECT_EQ(rowsOnDisk(dir.file("COPY.WDX")), 300);
    // The handle goes on where it was.
    EXPECT_EQ(GetNext(h, e), kNdxOk);
}

TEST_F(IndexEngineTest, RenamedFileIsOpenedUnderItsNewName)
{
    const std::string oldPath = dir.file("OLDNAME.WDX");
    const std::string newPath = dir.file("NEWNAME.WDX");
    int16_t h = open(oldPath, kNdxModeCreate);
    ASSERT_EQ(AddKey(h, "A", 1, 0), kNdxOk);
    ASSERT_EQ(CloseNDX(h), kNdxOk); // the file is kept open, idle
    // The engine still holds the file under its old name while it is renamed underneath it.
    std::filesystem::rename(oldPath, newPath);
    h = open(newPath);
    ASSERT_EQ(AddKey(h, "B", 2, 0), kNdxOk);
    ASSERT_EQ(CloseNDX(h), kNdxOk);
    CloseAllIndexes();
    // Neither the file nor any of its journal files may reappear under the old name once the
    // engine has let go.
    for (const char* suffix : {"", "-wal", "-shm"})
        EXPECT_FALSE(std::filesystem::exists(oldPath + suffix)) << suffix;
    // Both keys are in the renamed file: A from before the rename and B from after it.
    EXPECT_EQ(rowsOnDisk(newPath), 2);
}

// A file deleted and replaced behind the engine's back while it still held
// the old one: the old file's log must not end up in the new one.
TEST_F(IndexEngineTest, FileReplacedBehindTheEngineKeepsItsOwnKeys)
{
    const std::string other = dir.file("OTHER.WDX");
    int16_t h = open(other, kNdxModeCreate);
    for (int32_t r = 1; r <= 3; ++r)
        ASSERT_EQ(AddKey(h, "OTHER", r, 0), kNdxOk);
    ASSERT_EQ(CloseNDX(h), kNdxOk);
    CloseAllIndexes();

    const std::string path = dir.file("REPLACED.WDX");
    const int16_t browse = open(path, kNdxModeCreate);
    // 300 keys, OLD100 to OLD399, none of which may show up in the replacement.
    for (int32_t r = 100; r < 400; ++r)
        ASSERT_EQ(AddKey(browse, "OLD" + std::to_string(r), r, 0), kNdxOk);
    int32_t e = 0;
    // The browse handle keeps a position in the old file across the replacement below.
    ASSERT_EQ(GetFirst(browse, e), kNdxOk);
    ASSERT_EQ(CloseNDX(open(path)), kNdxOk); // commits; the keys sit in the log

    // The old file is deleted and the copy of OTHER.WDX is put under its name while the browse
    // handle and its log still belong to the old one.
    std::filesystem::remove(path);
    std::filesystem::copy_file(other, path);
    h = open(path);
    // Only the copy's three entries are seen, so the old log was not applied to the new file.
    EXPECT_EQ(walkEntries(h), (std::vector<int32_t> {1, 2, 3}));
    EXPECT_EQ(GetNext(browse, e), kNdxFailed); // its file is gone
    EXPECT_EQ(CloseNDX(browse), kNdxOk);
}

TEST_F(IndexEngineTest, CreateModeEmptiesTheFile)
{
    const std::string path = dir.file("EMPTY.WDX");
    int16_t h = open(path, kNdxModeCreate);
    ASSERT_EQ(AddKey(h, "A", 1, 0), kNdxOk);
    ASSERT_EQ(CloseNDX(h), kNdxOk);

    // Not open: the file is made anew.
    h = open(path, kNdxModeCreate);
    // Create mode drops the key A that the first handle wrote.
    EXPECT_TRUE(walkEntries(h).empty());
    ASSERT_EQ(AddKey(h, "B", 2, 0), kNdxOk);

    // Open under another handle: that handle sees it empty at once.
    const int16_t other = open(path, kNdxModeCreate);
    // Creating again through a second handle empties the file for the first handle too.
    EXPECT_TRUE(walkEntries(h).empty());
    ASSERT_EQ(AddKey(other, "C", 3, 0), kNdxOk);
    // Only C from the second handle is seen: B, added through h before the second create, was
    // wiped.
    EXPECT_EQ(walkEntries(h), (std::vector<int32_t> {3}));
    ASSERT_EQ(CloseNDX(other), kNdxOk);
    ASSERT_EQ(CloseNDX(h), kNdxOk);
    CloseAllIndexes();
    EXPECT_EQ(rowsOnDisk(path), 1);
}

TEST_F(IndexEngineTest, CreateModeReplacesAForeignFile)
{
    const std::string path = dir.file("FOREIGN.WDX");
    // 3000 bytes of x, which is not an index file; create mode must overwrite it rather than fail.
    TempProgramDir::writeFile(path, std::string(3000, 'x'));
    const int16_t h = open(path, kNdxModeCreate);
    ASSERT_EQ(AddKey(h, "A", 1, 0), kNdxOk);
    EXPECT_EQ(walkEntries(h), (std::vector<int32_t> {1}));
}

TEST_F(IndexEngineTest, MissingFileInOpenModeIsNotCreated)
{
    // h is preset so the test shows that a failed open sets it to -1.
    int16_t h = 5;
    EXPECT_EQ(OpenNDX(h, dir.file("NONE.WDX"), kNdxModeOpen), kNdxNoFile);
    EXPECT_EQ(h, -1);
    EXPECT_FALSE(std::filesystem::exists(dir.file("NONE.WDX")));
    // The folder nodir does not exist, so even create mode fails, and with kNdxFailed rather than
    // kNdxNoFile.
    EXPECT_EQ(OpenNDX(h, dir.file("nodir/NONE.WDX"), kNdxModeCreate), kNdxFailed);
    EXPECT_EQ(OpenNDX(h, dir.path(), kNdxModeOpen), kNdxFailed); // a directory
}

TEST_F(IndexEngineTest, NewFileKeepsTheSpellingGivenAndIsFoundInAnyCase)
{
    const int16_t h = open(dir.file("MixedCase.wdx"), kNdxModeCreate);
    ASSERT_EQ(AddKey(h, "A", 1, 0), kNdxOk);
    ASSERT_EQ(CloseNDX(h), kNdxOk);
    CloseAllIndexes();
    EXPECT_TRUE(std::filesystem::exists(dir.file("MixedCase.wdx")));
    // The upper-case spelling reaches the file created as MixedCase.wdx, as its one entry shows.
    const int16_t again = open(dir.file("MIXEDCASE.WDX"));
    EXPECT_EQ(walkEntries(again), (std::vector<int32_t> {1}));
}

// Files that are not index files: open mode 0 fails without -3 and without
// changing a byte.
struct ForeignCase
{
    // Label of the case; the instantiation below turns it into the test's name.
    const char* name;
    // Writes the file at path and returns the bytes it must still hold after the failed open or
    // prepare.
    std::string (*make)(const std::string& path);
};

std::string makeText(const std::string& path)
{
    const std::string bytes = "This is a text file, not an index.\r\n" + std::string(2000, 'q');
    TempProgramDir::writeFile(path, bytes);
    return bytes;
}

std::string makeEmpty(const std::string& path)
{
    TempProgramDir::writeFile(path, "");
    return "";
}

// A real SQLite database with a table of that name but one untyped column x; the tests expect the
// engine to refuse it.
std::string makeOtherDatabase(const std::string& path)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE qiv_keys(x); INSERT INTO qiv_keys VALUES(1);", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return TempProgramDir::readFile(path);
}

std::string makeSqliteHeaderOnly(const std::string& path)
{
    // The 16 bytes "SQLite format 3" plus its NUL and 84 bytes of 0x01 make 100 bytes, the size of
    // a SQLite header, with no pages after it.
    std::string bytes = "SQLite format 3";
    bytes.push_back('\0');
    bytes += std::string(84, '\x01');
    TempProgramDir::writeFile(path, bytes);
    return bytes;
}

class ForeignFileTest : public IndexEngineTest, public ::testing::WithParamInterface<ForeignCase>
{
};

TEST_P(ForeignFileTest, OpenFailsAndLeavesTheFileAsItWas)
{
    const std::string path = dir.file("ALIEN.WDX");
    const std::string before = GetParam().make(path);
    // Preset so the test shows that the failed open sets the handle to -1.
    int16_t h = 9;
    EXPECT_EQ(OpenNDX(h, path, kNdxModeOpen), kNdxFailed);
    EXPECT_EQ(h, -1);
    EXPECT_EQ(TempProgramDir::readFile(path), before);
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    // A failed open must not leave a handle counted.
    EXPECT_EQ(OpenIndexHandleCount(), 0);
}

TEST_P(ForeignFileTest, PrepareFailsAndLeavesTheFileAsItWas)
{
    const std::string path = dir.file("ALIEN.WDX");
    const std::string before = GetParam().make(path);
    // Preparing takes no handle, but it must refuse a foreign file the same way an open does.
    EXPECT_EQ(PrepareIndexFile(path), kNdxFailed);
    EXPECT_EQ(TempProgramDir::readFile(path), before);
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    EXPECT_EQ(OpenIndexHandleCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, ForeignFileTest,
    ::testing::Values(ForeignCase {"Text", makeText}, ForeignCase {"Empty", makeEmpty},
        ForeignCase {"OtherDatabase", makeOtherDatabase}, ForeignCase {"HeaderOnly", makeSqliteHeaderOnly}),
    [](const auto& row) { return std::string(row.param.name); });

// A real index file, closed, of a good many pages.
std::string buildBigIndex(const std::string& path)
{
    int16_t h = -1;
    // EXPECT rather than ASSERT, because gtest allows ASSERT only in functions that return void.
    EXPECT_EQ(OpenNDX(h, path, kNdxModeCreate), kNdxOk);
    for (int32_t r = 1; r <= 4000; ++r)
        EXPECT_EQ(AddKey(h, "KEY" + std::to_string(r * 7919 % 4001), r, 0), kNdxOk);
    EXPECT_EQ(CloseNDX(h), kNdxOk);
    CloseAllIndexes();
    return TempProgramDir::readFile(path);
}

// A file opened ahead of its first change stays byte for byte as it was,
// holds no handle, and takes the change after it as a file opened then would.
TEST_F(IndexEngineTest, PreparedFileIsUnchangedAndTakesTheNextChange)
{
    const std::string path = dir.file("READY.WDX");
    const std::string before = buildBigIndex(path);
    ASSERT_EQ(PrepareIndexFile(path), kNdxOk);
    EXPECT_EQ(TempProgramDir::readFile(path), before);
    EXPECT_EQ(OpenIndexHandleCount(), 0);

    int16_t h = open(path);
    // One key is removed and one added, so the file still holds 4000 rows below.
    ASSERT_EQ(DeleteEntryKeysOf(h, 17), kNdxOk);
    // "AAA FIRST NOW" sorts before every KEY... key, so entry 17 must now come first.
    ASSERT_EQ(AddKey(h, "AAA FIRST NOW", 17, 0), kNdxOk);
    ASSERT_EQ(CloseNDX(h), kNdxOk);
    CloseAllIndexes();
    EXPECT_EQ(rowsOnDisk(path), 4000);
    h = open(path);
    int32_t e = 0;
    ASSERT_EQ(GetFirst(h, e), kNdxOk);
    EXPECT_EQ(e, 17);

    const std::string missing = dir.file("NONE.WDX");
    // A missing file is reported as kNdxNoFile and is not created by the prepare.
    EXPECT_EQ(PrepareIndexFile(missing), kNdxNoFile);
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(IndexEngineTest, TruncatedFileFailsCleanly)
{
    const std::string path = dir.file("CUT.WDX");
    const std::string whole = buildBigIndex(path);
    // Over 40000 bytes, so the half cut still ends well inside the file's pages.
    ASSERT_GT(whole.size(), 40000u);
    // Cuts at half the file, at one page, at 100 bytes (just a header's length) and at 50 bytes
    // (half a header).
    for (size_t keep : {whole.size() / 2, size_t {4096}, size_t {100}, size_t {50}}) {
        SCOPED_TRACE(keep);
        const std::string cut = whole.substr(0, keep);
        TempProgramDir::writeFile(path, cut);
        int16_t h = 0;
        EXPECT_EQ(OpenNDX(h, path, kNdxModeOpen), kNdxFailed);
        // The failed open must leave the cut file exactly as written.
        EXPECT_EQ(TempProgramDir::readFile(path), cut);
    }
}

TEST_F(IndexEngineTest, DamagedPagesGiveFailuresNotCrashes)
{
    const std::string path = dir.file("BAD.WDX");
    const std::string good = buildBigIndex(path);
    // Any result outside these three counts as a failure of the test, such as a bad handle or some
    // other code.
    auto allowed = [](int32_t r) { return r == kNdxOk || r == kNdxFailed || r == kNdxNoKey; };
    // Scribble over the last pages only, so that the header and the schema
    // survive and the file still opens: the walks and updates then meet the
    // damage themselves.
    int opened = 0;
    // Damage 1, 2, 4 or 8 of the trailing 4096-byte pages.
    for (size_t pages : {1u, 2u, 4u, 8u}) {
        SCOPED_TRACE(pages);
        std::string bytes = good;
        // Seeded by the page count, so each round scribbles the same bytes on every run.
        std::mt19937 rng(static_cast<unsigned>(pages));
        // The damage starts at the last pages, or at the second page if the file is smaller, so
        // the first page always survives.
        const size_t from = bytes.size() > pages * 4096 ? bytes.size() - pages * 4096 : 4096;
        // Every third byte from there on is overwritten with random data.
        for (size_t i = from; i < bytes.size(); i += 3)
            bytes[i] = static_cast<char>(rng());
        TempProgramDir::writeFile(path, bytes);
        int16_t h = -1;
        const int32_t rc = OpenNDX(h, path, kNdxModeOpen);
        // The open itself may already detect the damage; only the opened files go on to the walk.
        ASSERT_TRUE(rc == kNdxOk || rc == kNdxFailed);
        if (rc != kNdxOk)
            continue;
        ++opened;
        int32_t e = 0;
        EXPECT_TRUE(allowed(GetFirst(h, e)));
        for (int i = 0; i < 3000; ++i)
            EXPECT_TRUE(allowed(GetNext(h, e)));
        EXPECT_TRUE(allowed(GetKey(h, "KEY2", e)));
        EXPECT_TRUE(allowed(AddKey(h, "NEW", 1, 0)));
        // KEY7919 is never a key of this file, so kNdxNoKey is a fair answer here.
        EXPECT_TRUE(allowed(DeleteKey(h, "KEY7919", 1)));
        const int32_t closed = CloseNDX(h);
        EXPECT_TRUE(closed == kNdxOk || closed == kNdxFailed);
        CloseAllIndexes();
    }
    EXPECT_GT(opened, 0) << "no damaged file opened: the cursor operations were never exercised";
}

// ---- handles -------------------------------------------------------------------

TEST_F(IndexEngineTest, UnknownHandlesAreRefused)
{
    const int16_t h = open(dir.file("H.WDX"), kNdxModeCreate);
    // Handle numbers start at 1, so 0 and -1 below are never valid.
    EXPECT_GE(h, 1);
    ASSERT_EQ(CloseNDX(h), kNdxOk);
    int32_t e = 77;
    // Negative, zero, just closed, never given, and the largest int16_t value.
    for (int16_t bad : {int16_t {-1}, int16_t {0}, h, int16_t {999}, int16_t {32767}}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(CloseNDX(bad), kNdxBadHandle);
        EXPECT_EQ(AddKey(bad, "A", 1, 0), kNdxBadHandle);
        EXPECT_EQ(DeleteKey(bad, "A", 1), kNdxBadHandle);
        EXPECT_EQ(GetFirst(bad, e), kNdxBadHandle);
        // A refused GetFirst still sets the entry to 0, replacing the 77 set above.
        EXPECT_EQ(e, 0);
        EXPECT_EQ(GetNext(bad, e), kNdxBadHandle);
        EXPECT_EQ(GetPrev(bad, e), kNdxBadHandle);
        EXPECT_EQ(GetKey(bad, "A", e), kNdxBadHandle);
    }
    int16_t out = 3;
    EXPECT_EQ(OpenNDX(out, dir.file("H.WDX"), 1), kNdxBadHandle); // no mode 1
    EXPECT_EQ(out, -1);
}

TEST_F(IndexEngineTest, HandleNumbersAreSmallAndReused)
{
    const int16_t a = open(dir.file("A.WDX"), kNdxModeCreate);
    const int16_t b = open(dir.file("B.WDX"), kNdxModeCreate);
    // A second handle on the same file gets a number of its own.
    const int16_t c = open(dir.file("A.WDX"));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 3);
    ASSERT_EQ(CloseNDX(b), kNdxOk);
    // The freed number 2 is reused before a new number 4 is given.
    EXPECT_EQ(open(dir.file("B.WDX")), 2);
    EXPECT_EQ(OpenIndexHandleCount(), 3);
}

TEST_F(IndexEngineTest, RemovedFileFailsItsOpenHandlesAndLeavesNoLog)
{
    const std::string path = dir.file("GONE.WDX");
    const int16_t h = open(path, kNdxModeCreate);
    ASSERT_EQ(AddKey(h, "A", 1, 0), kNdxOk);
    int32_t e = 0;
    ASSERT_EQ(GetFirst(h, e), kNdxOk);
    // The added key and the started walk leave a log beside the file.
    ASSERT_TRUE(std::filesystem::exists(path + "-wal"));
    // The lower-case spelling still reaches GONE.WDX, and its log and shared-memory files go with
    // it.
    EXPECT_EQ(RemoveIndexFile(dir.file("gone.wdx")), kNdxOk);
    for (const char* suffix : {"", "-wal", "-shm"})
        EXPECT_FALSE(std::filesystem::exists(path + suffix)) << suffix;
    EXPECT_EQ(GetFirst(h, e), kNdxFailed);
    EXPECT_EQ(AddKey(h, "B", 2, 0), kNdxFailed);
    // Closing a handle whose file is gone still succeeds and frees the handle.
    EXPECT_EQ(CloseNDX(h), kNdxOk);
    EXPECT_EQ(RemoveIndexFile(path), kNdxOk); // missing: no error

    // A new file of that name starts empty.
    int16_t again = -1;
    // The file is really gone, so open mode reports kNdxNoFile instead of finding old keys.
    EXPECT_EQ(OpenNDX(again, path, kNdxModeOpen), kNdxNoFile);
    again = open(path, kNdxModeCreate);
    EXPECT_TRUE(walkEntries(again).empty());
}

TEST_F(IndexEngineTest, FoldIndexKeyCutsTrimsAndFolds)
{
    // Trailing spaces are trimmed and letters are folded to upper case.
    EXPECT_EQ(FoldIndexKey("rose      "), "ROSE");
    // Leading and inner spaces are kept; only the trailing ones go.
    EXPECT_EQ(FoldIndexKey("  a b  "), "  A B");
    // Keys are cut to 24 characters: 26 x become 24 X.
    EXPECT_EQ(FoldIndexKey(std::string(26, 'x')), std::string(24, 'X'));
    // The cut comes before the trim: 23 y plus "  z" is cut to 23 y and one space, and the space
    // is then trimmed.
    EXPECT_EQ(FoldIndexKey(std::string(23, 'y') + "  z"), std::string(23, 'Y'));
    EXPECT_EQ(FoldIndexKey("\xE9\xFF\x9A\xDF"), "\xC9\x9F\x8A\xDF"); // é ÿ š ß
}

} // namespace
} // namespace qiv
