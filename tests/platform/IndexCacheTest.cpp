// What the key index engine's page cache and the writing of its log leave
// behind: a file prepared ahead of its first Save (its cache filled, a Save
// rehearsed and undone) is unchanged, log and all; the log of a file that
// takes many small commits stays short; a checkpoint that fails does not
// undo the commit before it; and a change of thousands of keys made key by
// key, past the point where the cache held for a change may grow again,
// comes out whole.

#include "IndexEngineFixture.h"

#include "platform/Files.h"

#include <filesystem>
#include <set>

namespace qiv {
namespace {

using test::IndexEngineTest;
using test::TempProgramDir;

class IndexCacheTest : public IndexEngineTest
{
protected:
    static off_t logSize(const std::string& path)
    {
        std::error_code ec;
        const auto size = std::filesystem::file_size(path + "-wal", ec);
        return ec ? 0 : static_cast<off_t>(size);
    }

    // Every entry number in key order, through a new handle.
    std::vector<int32_t> entries(const std::string& path)
    {
        const int16_t h = open(path);
        std::vector<int32_t> v;
        int32_t e = 0;
        for (int32_t rc = GetFirst(h, e); rc == kNdxOk; rc = GetNext(h, e))
            v.push_back(e);
        EXPECT_EQ(CloseNDX(h), kNdxOk);
        return v;
    }
};

TEST_F(IndexCacheTest, PreparingLeavesTheFileAndItsLogAsTheyWere)
{
    const std::string path = build("READY.WDX", 4000);
    const std::string before = TempProgramDir::readFile(path);
    const std::vector<int32_t> order = entries(path);
    CloseAllIndexes();

    ASSERT_EQ(PrepareIndexFile(path), kNdxOk);
    EXPECT_EQ(TempProgramDir::readFile(path), before);
    EXPECT_EQ(logSize(path), 0) << "the rehearsed Save reached the log";
    EXPECT_EQ(rowsOnDisk(path), 4000);
    EXPECT_EQ(entries(path), order); // no key of the rehearsal left (it would read as entry 0)
    CloseAllIndexes();
    EXPECT_EQ(TempProgramDir::readFile(path), before);
}

TEST_F(IndexCacheTest, PreparingAFileUnderAWalkLeavesTheWalkWhereItWas)
{
    const std::string path = build("WALK.WDX", 500);
    const std::vector<int32_t> order = entries(path);
    const int16_t h = open(path);
    int32_t e = 0;
    ASSERT_EQ(GetFirst(h, e), kNdxOk);
    for (size_t i = 1; i < 10; ++i) {
        ASSERT_EQ(GetNext(h, e), kNdxOk);
        ASSERT_EQ(e, order[i]);
    }
    ASSERT_EQ(PrepareIndexFile(path), kNdxOk);
    for (size_t i = 10; i < order.size(); ++i) {
        ASSERT_EQ(GetNext(h, e), kNdxOk) << i;
        ASSERT_EQ(e, order[i]) << i;
    }
    EXPECT_EQ(GetNext(h, e), kNdxNoKey);
    EXPECT_EQ(GetPrev(h, e), kNdxOk);
    EXPECT_EQ(e, order[order.size() - 2]);
}

// Saves one after the other, each a commit of a few pages: the log is
// written into the file as it goes rather than growing to a thousand pages
// (four megabytes) before a checkpoint.
TEST_F(IndexCacheTest, TheLogStaysShortAcrossManySmallCommits)
{
    const std::string path = build("SAVES.WDX", 4000);
    constexpr off_t kShortLog = 64 * (4096 + 24);
    const int16_t h = open(path);
    off_t longest = 0;
    for (int32_t i = 0; i < 300; ++i) {
        const int32_t entry = 1 + i * 13 % 4000;
        ASSERT_EQ(DeleteEntryKeysOf(h, entry), kNdxOk);
        ASSERT_EQ(AddKey(h, "SAVED" + std::to_string(i), entry, 0), kNdxOk);
        ASSERT_EQ(CommitNDX(h), kNdxOk);
        longest = std::max(longest, logSize(path));
    }
    EXPECT_LT(longest, kShortLog);
    EXPECT_EQ(rowsOnDisk(path), 4000);
    ASSERT_EQ(CloseNDX(h), kNdxOk);
    CloseAllIndexes();
    int32_t e = 0;
    const int16_t again = open(path);
    ASSERT_EQ(GetKey(again, "SAVED299", e), kNdxOk);
    EXPECT_EQ(e, 1 + 299 * 13 % 4000);
}

// The index file itself cannot be written (its log can): every commit still
// succeeds and is seen, from the log, and once the file can be written again
// the log goes into it.
TEST_F(IndexCacheTest, ACheckpointThatFailsLeavesTheCommitsComplete)
{
    const std::string path = build("STUCK.WDX", 2000);
    int fileWrites = 0;
    files::setWriteFailureHook([&](const std::string& written) {
        if (written != path)
            return 0;
        ++fileWrites;
        return EIO;
    });
    const int16_t h = open(path);
    for (int32_t i = 0; i < 60; ++i) {
        ASSERT_EQ(AddKey(h, "NEW" + std::to_string(i), 3000 + i, 0), kNdxOk);
        ASSERT_EQ(CommitNDX(h), kNdxOk) << i;
    }
    files::setWriteFailureHook(nullptr);
    EXPECT_GT(fileWrites, 0) << "no checkpoint was tried: nothing was tested";
    EXPECT_EQ(rowsOnDisk(path), 2060);
    ASSERT_EQ(CloseNDX(h), kNdxOk);
    CloseAllIndexes();
    EXPECT_EQ(logSize(path), 0);
    EXPECT_EQ(entries(path).size(), 2060u);
}

// A file emptied in place (another handle holds it) and filled again key by
// key: the page cache, held at its size when the change starts, may grow
// again past a few thousand keys.
TEST_F(IndexCacheTest, ThousandsOfKeysAddedOneByOneComeOutWhole)
{
    const std::string path = build("REFILL.WDX", 100);
    const int16_t browse = open(path);
    int32_t e = 0;
    ASSERT_EQ(GetFirst(browse, e), kNdxOk);
    const int16_t fill = open(path, kNdxModeCreate);
    std::set<int32_t> want;
    for (int32_t r = 1; r <= 6000; ++r) {
        ASSERT_EQ(AddKey(fill, "K" + std::to_string(r * 4099 % 6001), r, 0), kNdxOk);
        want.insert(r);
    }
    ASSERT_EQ(CommitNDX(fill), kNdxOk);
    ASSERT_EQ(DeleteEntryKeysOf(fill, 77), kNdxOk);
    ASSERT_EQ(CloseNDX(fill), kNdxOk);
    want.erase(77);

    std::set<int32_t> seen;
    for (int32_t rc = GetFirst(browse, e); rc == kNdxOk; rc = GetNext(browse, e))
        seen.insert(e);
    EXPECT_EQ(seen, want);
    ASSERT_EQ(CloseNDX(browse), kNdxOk);
    CloseAllIndexes();
    EXPECT_EQ(rowsOnDisk(path), 5999);
}

} // namespace
} // namespace qiv
