// Putting a finished index file in the place of another: the new keys are
// found under the old name, the old file's handles and journal files do not
// reach the new one, and a refused replacement changes nothing.

#include "platform/IndexEngine.h"
#include "support/CatalogCheck.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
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

} // namespace
} // namespace qiv
