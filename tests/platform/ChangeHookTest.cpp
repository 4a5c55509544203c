// Every change to the file system is announced before it is made, whichever
// layer makes it, and a command killed at its N-th change has made exactly
// the N-1 before it.

#include "platform/Files.h"
#include "platform/IndexEngine.h"
#include "support/KillPoints.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utility>
#include <vector>

namespace qiv {
namespace {

using files::Change;
using test::TempProgramDir;

// One announced change: its kind and the path it names.
struct Seen
{
    Change change;
    std::string path;
};

class ChangeHookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Records every announced change in order. TearDown clears the hook so that the lambda,
        // which captures this, is not called once the fixture is gone.
        files::setChangeHook([this](Change c, const std::string& path) { seen.push_back({c, path}); });
    }
    void TearDown() override { files::setChangeHook(nullptr); }

    // True when any recorded change matches both the kind and the path exactly.
    bool saw(Change c, const std::string& path) const
    {
        for (const Seen& s : seen)
            if (s.change == c && s.path == path)
                return true;
        return false;
    }

    TempProgramDir dir;
    std::vector<Seen> seen;
};

TEST_F(ChangeHookTest, FileLayerAnnouncesWritesTruncationsAndTheEmptyingOpen)
{
    const std::string path = dir.file("A.DAT");
    ASSERT_EQ(files::open(1, path, files::Output), 0);
    EXPECT_TRUE(saw(Change::Truncate, path)) << "an output open empties the file";
    files::close(1);
    ASSERT_EQ(files::open(1, path, files::Binary), 0);
    // Cleared so that only the write and the truncation below are counted: exactly two, in that
    // order.
    seen.clear();
    ASSERT_TRUE(files::writeAt(1, 0, "abc", 3));
    ASSERT_TRUE(files::truncate(1, 1));
    files::close(1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].change, Change::Write);
    EXPECT_EQ(seen[1].change, Change::Truncate);
    EXPECT_EQ(seen[1].path, path);
}

TEST_F(ChangeHookTest, WrappersAnnounceAndReportFailures)
{
    const std::string a = dir.file("A");
    const std::string b = dir.file("B");
    TempProgramDir::writeFile(a, "x");
    TempProgramDir::writeFile(b, "y");
    // B exists, so renameNoReplace fails with EEXIST, while the plain rename below replaces B.
    EXPECT_FALSE(files::renameNoReplace(a, b));
    EXPECT_EQ(files::lastError(), EEXIST);
    EXPECT_EQ(TempProgramDir::readFile(b), "y") << "a rename that may not replace left the target alone";
    EXPECT_TRUE(files::renamePath(a, b));
    EXPECT_EQ(TempProgramDir::readFile(b), "x");
    EXPECT_TRUE(files::removePath(b));
    EXPECT_TRUE(files::removePath(b)) << "a file that is not there is not a failure";
    // A was already renamed away, so renaming it again fails with ENOENT.
    EXPECT_FALSE(files::renamePath(a, b));
    EXPECT_EQ(files::lastError(), ENOENT);
    const std::string sub = dir.file("SUB");
    EXPECT_TRUE(files::makeDir(sub));
    EXPECT_FALSE(files::makeDir(sub));
    EXPECT_TRUE(files::removeDir(sub));
    EXPECT_TRUE(saw(Change::Rename, a));
    EXPECT_TRUE(saw(Change::Remove, b));
    EXPECT_TRUE(saw(Change::MakeDir, sub));
    EXPECT_TRUE(saw(Change::RemoveDir, sub));
}

TEST_F(ChangeHookTest, IndexEngineAnnouncesItsOwnFilesWritesAndRemovals)
{
    ASSERT_EQ(InitIndexes(), kNdxOk);
    const std::string path = dir.file("CAT00001.WDX");
    int16_t h = -1;
    ASSERT_EQ(OpenNDX(h, path, kNdxModeCreate), kNdxOk);
    ASSERT_EQ(CommitNDX(h), kNdxOk);
    ASSERT_EQ(AddKey(h, "KEY", 1, 0), kNdxOk);
    ASSERT_EQ(CommitNDX(h), kNdxOk);
    ASSERT_EQ(CloseNDX(h), kNdxOk);
    CloseAllIndexes();
    bool wroteIndex = false;
    for (const Seen& s : seen)
        wroteIndex = wroteIndex || (s.change == Change::Write && s.path.rfind(path, 0) == 0);
    EXPECT_TRUE(wroteIndex);
    seen.clear();
    ASSERT_EQ(RemoveIndexFile(path), kNdxOk);
    EXPECT_TRUE(saw(Change::Remove, path));
}

// Writes "abc" one byte at a time, each at its own offset, which makes three announced changes. It
// returns 1 when the open fails and 2 when a write fails.
int threeWrites(const std::string& path)
{
    if (files::open(1, path, files::Binary) != 0)
        return 1;
    for (int i = 0; i < 3; ++i)
        if (!files::writeAt(1, i, &"abc"[i], 1))
            return 2;
    files::close(1);
    return 0;
}

TEST(KillPointsTest, ChildKilledAtAChangeHasMadeOnlyTheChangesBeforeIt)
{
    TempProgramDir dir;
    const std::string path = dir.file("K.DAT");
    const auto cmd = [&] { return threeWrites(path); };
    ASSERT_EQ(test::countChanges(cmd), 3);
    EXPECT_FALSE(test::TempProgramDir::readFile(path).empty());
    for (int n = 1; n <= 3; ++n) {
        // Each run starts with no file. A child killed at change n reports that write as its last
        // change and has written n-1 bytes: n=1 leaves the file empty, and n=3 leaves "ab".
        files::removePath(path);
        const test::ChildRun run = test::runKilledAt(n, cmd);
        ASSERT_TRUE(run.killed) << n;
        EXPECT_EQ(run.lastChange, "write " + path);
        EXPECT_EQ(TempProgramDir::readFile(path), std::string("abc", static_cast<size_t>(n - 1))) << n;
    }
    // There is no fourth change, so the child runs to the end and exits with 0.
    const test::ChildRun pastTheEnd = test::runKilledAt(4, cmd);
    EXPECT_FALSE(pastTheEnd.killed);
    EXPECT_EQ(pastTheEnd.exitCode, 0);
}

TEST(KillPointsTest, PointsCoverEveryChangeOrASpreadWithBothEnds)
{
    // Three changes give every point. For 1000 changes with 20 points, the spread holds 20 values,
    // and the first and last changes are among them.
    EXPECT_EQ(test::killPoints(3), (std::vector<int> {1, 2, 3}));
    const std::vector<int> spread = test::killPoints(1000, 20);
    ASSERT_EQ(spread.size(), 20u);
    EXPECT_EQ(spread.front(), 1);
    EXPECT_EQ(spread.back(), 1000);
}

} // namespace
} // namespace qiv
