// Putting a finished index file in the place of another: the new keys are
// found under the old name, the old file's handles and journal files do not
// reach the new one, and a refused replacement changes nothing. And making a
// file whole by itself before it is moved: a log left beside it goes into it.

#include "platform/IndexEngine.h"
#include "support/CatalogCheck.h"
#include "support/TempDir.h"
#include "support/WriteFailure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <vector>

namespace qiv {
namespace {

using test::TempProgramDir;

class IndexReplaceTest : public ::testing::Test
{
protected:
    IndexReplaceTest() { InitIndexes(); }

    // A closed index file holding the keys, each under entry number i + 1.
    void make(const std::string& path, const std::vector<std::string>& keys)
    {
        int16_t h = -1;
        ASSERT_EQ(OpenNDX(h, path, kNdxModeCreate), kNdxOk);
        for (size_t i = 0; i < keys.size(); ++i)
            ASSERT_EQ(AddKey(h, keys[i], static_cast<int32_t>(i + 1), 0), kNdxOk);
        ASSERT_EQ(CloseNDX(h), kNdxOk);
    }

    // The keys of the file alone, read from a copy of it without its log.
    std::vector<int32_t> entriesOfFileAlone(const std::string& path)
    {
        const std::string copy = dir.file("ALONE.WDX");
        std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
        std::vector<int32_t> entries = test::indexEntries(copy);
        EXPECT_EQ(RemoveIndexFile(copy), kNdxOk);
        return entries;
    }

    TempProgramDir dir;
    std::string oldPath = dir.file("BOOKSX00.WDX");
    std::string newPath = dir.file("BOOKSX00.WDX.tmp");
};

TEST_F(IndexReplaceTest, NewKeysAreFoundUnderTheOldName)
{
    make(oldPath, {"C", "B", "A"});
    make(newPath, {"X", "Y"});
    EXPECT_EQ(ReplaceIndexFile(newPath, oldPath), kNdxOk);
    EXPECT_FALSE(std::filesystem::exists(newPath));
    EXPECT_EQ(test::indexEntries(oldPath), (std::vector<int32_t> {1, 2}));
}

TEST_F(IndexReplaceTest, HandlesOnTheOldFileFailAfterwards)
{
    make(oldPath, {"C", "B", "A"});
    make(newPath, {"X"});
    int16_t h = -1;
    ASSERT_EQ(OpenNDX(h, oldPath, kNdxModeOpen), kNdxOk);
    EXPECT_EQ(ReplaceIndexFile(newPath, oldPath), kNdxOk);
    int32_t e = 0;
    EXPECT_EQ(GetFirst(h, e), kNdxFailed);
    EXPECT_EQ(AddKey(h, "Z", 9, 0), kNdxFailed);
    CloseNDX(h);
    EXPECT_EQ(test::indexEntries(oldPath), (std::vector<int32_t> {1}));
}

TEST_F(IndexReplaceTest, OldJournalFilesAreNotTakenForTheNewFile)
{
    // A log of the old file, valid and not yet written into it, as a run
    // that ended abruptly leaves it: taken while the old file is open, put
    // back after it is closed.
    make(oldPath, {"A"});
    int16_t h = -1;
    ASSERT_EQ(OpenNDX(h, oldPath, kNdxModeOpen), kNdxOk);
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(AddKey(h, "K" + std::to_string(i), 100 + i, 0), kNdxOk);
    int32_t e = 0;
    ASSERT_EQ(GetFirst(h, e), kNdxOk); // the keys go into the log
    ASSERT_EQ(CloseNDX(h), kNdxOk);
    const std::string wal = TempProgramDir::readFile(oldPath + "-wal");
    ASSERT_GT(wal.size(), 0u);
    FlushIndexes();
    make(newPath, {"X", "Y"});
    TempProgramDir::writeFile(oldPath + "-wal", wal);
    EXPECT_EQ(ReplaceIndexFile(newPath, oldPath), kNdxOk);
    EXPECT_FALSE(std::filesystem::exists(oldPath + "-wal"));
    EXPECT_EQ(test::indexEntries(oldPath), (std::vector<int32_t> {1, 2}));
}

TEST_F(IndexReplaceTest, AFileThatIsNotAnIndexIsReplaced)
{
    TempProgramDir::writeFile(oldPath, "not an index at all");
    make(newPath, {"X"});
    EXPECT_EQ(ReplaceIndexFile(newPath, oldPath), kNdxOk);
    EXPECT_EQ(test::indexEntries(oldPath), (std::vector<int32_t> {1}));
}

TEST_F(IndexReplaceTest, RefusedWhileTheNewFileIsOpenOrMissing)
{
    make(oldPath, {"A", "B"});
    int16_t h = -1;
    ASSERT_EQ(OpenNDX(h, newPath, kNdxModeCreate), kNdxOk);
    ASSERT_EQ(AddKey(h, "X", 1, 0), kNdxOk);
    EXPECT_EQ(ReplaceIndexFile(newPath, oldPath), kNdxBadHandle);
    ASSERT_EQ(CloseNDX(h), kNdxOk);
    EXPECT_EQ(test::indexEntries(oldPath), (std::vector<int32_t> {1, 2}));

    EXPECT_EQ(ReplaceIndexFile(dir.file("NOSUCH.WDX"), oldPath), kNdxFailed);
    EXPECT_EQ(test::indexEntries(oldPath), (std::vector<int32_t> {1, 2}));
}

TEST_F(IndexReplaceTest, SettlingPutsALogLeftBesideTheFileIntoIt)
{
    make(oldPath, {"C", "B"});
    ASSERT_TRUE(test::addKeyAndStop(oldPath, "A", 3));
    ASSERT_GT(std::filesystem::file_size(oldPath + "-wal"), 0u);
    EXPECT_EQ(entriesOfFileAlone(oldPath), (std::vector<int32_t> {2, 1})) << "the new key is in the log alone";

    EXPECT_EQ(SettleIndexFile(oldPath), kNdxOk);
    EXPECT_FALSE(std::filesystem::exists(oldPath + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(oldPath + "-shm"));
    EXPECT_EQ(entriesOfFileAlone(oldPath), (std::vector<int32_t> {3, 2, 1}));
}

TEST_F(IndexReplaceTest, SettlingAFileInUseKeepsItsHandlesWorking)
{
    make(oldPath, {"B"});
    int16_t h = -1;
    ASSERT_EQ(OpenNDX(h, oldPath, kNdxModeOpen), kNdxOk);
    ASSERT_EQ(AddKey(h, "A", 2, 0), kNdxOk);
    EXPECT_EQ(SettleIndexFile(oldPath), kNdxOk);
    EXPECT_EQ(entriesOfFileAlone(oldPath), (std::vector<int32_t> {2, 1}));
    EXPECT_EQ(AddKey(h, "C", 3, 0), kNdxOk);
    EXPECT_EQ(CloseNDX(h), kNdxOk);
    EXPECT_EQ(test::indexEntries(oldPath), (std::vector<int32_t> {2, 1, 3}));
}

TEST_F(IndexReplaceTest, SettlingANameWithoutAFileRemovesTheLogsLeftUnderIt)
{
    make(newPath, {"B", "A"});
    ASSERT_TRUE(test::addKeyAndStop(newPath, "C", 3));
    // The log stays behind under a name whose file is gone.
    std::filesystem::rename(newPath, dir.file("ELSEWHERE.WDX"));
    ASSERT_TRUE(std::filesystem::exists(newPath + "-wal"));
    EXPECT_EQ(SettleIndexFile(newPath), kNdxOk);
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(std::filesystem::exists(newPath + suffix)) << suffix;
}

// A log left under a name without a file, in a folder that may not be
// written: the failure names its cause and the index file.
TEST_F(IndexReplaceTest, ALogThatCannotBeRemovedIsTheFailureOfTheIndexFile)
{
    const std::string locked = dir.file("locked");
    ASSERT_TRUE(std::filesystem::create_directory(locked));
    const std::string path = locked + "/BOOKSX00.WDX";
    TempProgramDir::writeFile(path + "-wal", "left over");
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(locked.c_str(), 0555);
    const std::string said = test::runUnprivileged([&] {
        if (SettleIndexFile(path) == kNdxOk)
            return std::string("settled");
        const IoResult r = LastIndexFailure();
        return r.err == EACCES && r.path == path ? std::string() : "failure " + std::to_string(r.err) + " " + r.path;
    });
    ::chmod(locked.c_str(), 0755);
    EXPECT_EQ(said, "");
    EXPECT_TRUE(std::filesystem::exists(path + "-wal"));
}

TEST_F(IndexReplaceTest, SettlingAFileThatIsNotAnIndexFails)
{
    TempProgramDir::writeFile(oldPath, std::string(4096, 'x'));
    TempProgramDir::writeFile(oldPath + "-wal", std::string(100, 'y'));
    EXPECT_NE(SettleIndexFile(oldPath), kNdxOk);
    EXPECT_EQ(TempProgramDir::readFile(oldPath), std::string(4096, 'x'));
}

} // namespace
} // namespace qiv
