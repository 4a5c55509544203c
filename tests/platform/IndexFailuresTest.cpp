// How the key index engine fails and what it leaves: explicit commits and
// rollbacks, writes made to fail through the file layer's hook, damaged
// pages met by a walk, files that are only read, write-protected files.

#include "IndexEngineFixture.h"
#include "platform/IndexEngine.h"

#include "support/TempDir.h"
#include "support/WriteFailure.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <vector>

namespace qiv {
namespace {

using test::FailWrite;
using test::TempProgramDir;

class IndexFailures : public test::IndexEngineTest
{
protected:
    // The entry numbers from the first key on; the code that ended the walk
    // in *end.
    static std::vector<int32_t> walk(int16_t h, int32_t* end = nullptr)
    {
        std::vector<int32_t> v;
        int32_t e = 0;
        int32_t rc = GetFirst(h, e);
        for (; rc == kNdxOk; rc = GetNext(h, e))
            v.push_back(e);
        if (end)
            *end = rc;
        return v;
    }
};

TEST_F(IndexFailures, RollbackDropsWhatCommitKeeps)
{
    const std::string path = build("A.WDX", 3);
    int16_t h = open(path);
    ASSERT_EQ(AddKey(h, "ZZZ", 10, 0), kNdxOk);
    ASSERT_EQ(DeleteEntryKeysOf(h, 1), kNdxOk);
    EXPECT_EQ(walk(h).size(), 3u); // the change is seen before it is committed
    EXPECT_EQ(RollbackNDX(h), kNdxOk);
    EXPECT_EQ(walk(h), (std::vector<int32_t> {3, 2, 1}));

    ASSERT_EQ(AddKey(h, "ZZZ", 10, 0), kNdxOk);
    ASSERT_EQ(AddKey(h, "AAA", 1, 0), kNdxOk); // a second key of entry 1
    ASSERT_EQ(CommitNDX(h), kNdxOk);
    EXPECT_EQ(RollbackNDX(h), kNdxOk); // nothing left to drop
    ASSERT_EQ(DeleteEntryKeysOf(h, 1), kNdxOk);
    ASSERT_EQ(CloseNDX(h), kNdxOk);
    CloseAllIndexes();
    h = open(path);
    EXPECT_EQ(walk(h), (std::vector<int32_t> {3, 2, 10}));
}

TEST_F(IndexFailures, WriteHookReachesTheEngineAndAFailedCommitChangesNothing)
{
    const std::string path = build("B.WDX", 200);
    int16_t h = open(path);
    const std::vector<int32_t> before = walk(h);
    for (const int err : {ENOSPC, EIO, EACCES}) {
        SCOPED_TRACE(err);
        {
            FailWrite fail(1, err);
            ASSERT_EQ(AddKey(h, "NEW", 999, 0), kNdxOk);
            EXPECT_EQ(CommitNDX(h), kNdxFailed);
            EXPECT_TRUE(fail.hit());
            EXPECT_EQ(fail.failedPath(), path + "-wal");
        }
        const IoResult why = LastIndexFailure();
        EXPECT_EQ(why.err, err);
        EXPECT_EQ(why.path, path); // the log's index file, not the log
        EXPECT_EQ(walk(h), before);
    }
    ASSERT_EQ(AddKey(h, "NEW", 999, 0), kNdxOk);
    EXPECT_EQ(CommitNDX(h), kNdxOk);
    EXPECT_EQ(walk(h).size(), before.size() + 1);
}

TEST_F(IndexFailures, AFileInTheOlderJournalModeIsNotChangedByReading)
{
    const std::string path = build("OLD.WDX", 300);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    const std::string bytes = TempProgramDir::readFile(path);
    ASSERT_EQ(bytes[18], 1); // the header says: no write-ahead log

    int16_t h = open(path);
    int32_t e = 0;
    EXPECT_EQ(walk(h).size(), 300u);
    EXPECT_EQ(GetKey(h, "KEY5", e), kNdxOk);
    EXPECT_EQ(GetPrev(h, e), kNdxOk);
    EXPECT_EQ(CloseNDX(h), kNdxOk);
    FlushIndexes();
    CloseAllIndexes();
    EXPECT_EQ(TempProgramDir::readFile(path), bytes);
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));

    // Its first change switches it and is kept.
    h = open(path);
    ASSERT_EQ(AddKey(h, "NEW", 301, 0), kNdxOk);
    ASSERT_EQ(CloseNDX(h), kNdxOk);
    CloseAllIndexes();
    h = open(path);
    EXPECT_EQ(walk(h).size(), 301u);
}

TEST_F(IndexFailures, DamagedPagesStopTheWalkAsDamageNotAsTheEnd)
{
    const std::string path = build("BAD.WDX", 4000);
    std::string bytes = TempProgramDir::readFile(path);
    const size_t page = 4096;
    const size_t pages = bytes.size() / page;
    ASSERT_GT(pages, 30u);
    // The keys' pages come first, the entry index's after them: scribble
    // over the middle of the keys' pages, sparing the header and schema.
    for (size_t p = pages / 5; p < 2 * pages / 5; ++p)
        std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(p * page),
            bytes.begin() + static_cast<std::ptrdiff_t>(p * page + 8), '\xEE');
    TempProgramDir::writeFile(path, bytes);

    const int16_t h = open(path);
    int32_t end = kNdxOk;
    const std::vector<int32_t> seen = walk(h, &end);
    EXPECT_EQ(end, kNdxFailed);
    EXPECT_LT(seen.size(), 4000u);
    const IoResult why = LastIndexFailure();
    EXPECT_EQ(why.err, kErrDamaged);
    EXPECT_EQ(why.fileName(), "BAD.WDX");
}

TEST_F(IndexFailures, WriteProtectedIndexIsReadAndRefusesChangesWithTheReason)
{
    const std::string path = build("RO.WDX", 50);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0); // readable, not writable, by others
    const std::string bytes = TempProgramDir::readFile(path);
    const std::string outcome = test::runUnprivileged([&]() -> std::string {
        int16_t h = -1;
        if (OpenNDX(h, path, kNdxModeOpen) != kNdxOk)
            return "did not open: errno " + std::to_string(LastIndexFailure().err);
        if (walk(h).size() != 50)
            return "the walk did not give the 50 keys";
        if (AddKey(h, "X", 1, 0) != kNdxFailed)
            return "a key was added to a write-protected index";
        if (LastIndexFailure().err != EACCES || LastIndexFailure().path != path)
            return "the failure was errno " + std::to_string(LastIndexFailure().err) + " on " + LastIndexFailure().path;
        if (CloseNDX(h) != kNdxOk)
            return "the close failed";
        CloseAllIndexes();
        return {};
    });
    EXPECT_EQ(outcome, "");
    EXPECT_EQ(TempProgramDir::readFile(path), bytes);
}

} // namespace
} // namespace qiv
