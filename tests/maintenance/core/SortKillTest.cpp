// Sort, ReIndex and Backup killed at each of their writes in turn: a child
// process runs the command and ends at once (as kill -9 ends it) just before
// its N-th write; the files it leaves are then opened again and checked.

#include "MaintTestSupport.h"
#include "SortSafety.h"

#include "maintenance/core/CatMaintBackup.h"
#include "maintenance/core/ReIndex.h"
#include "platform/Files.h"
#include "support/WriteFailure.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <filesystem>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace qiv::test {
namespace {

constexpr int kKilled = 77;

// Runs command in a child that ends just before its write number killAt;
// answers whether the child was ended so (false: it finished first).
bool killedAt(int killAt, const std::function<void()>& command)
{
    CloseAllIndexes();
    const pid_t pid = ::fork();
    if (pid == 0) {
        RecordingUi ui;
        setUi(&ui);
        int writes = 0;
        files::setWriteFailureHook([&](const std::string&) {
            if (++writes == killAt)
                ::_exit(kKilled);
            return 0;
        });
        command();
        ::_exit(0);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == kKilled;
}

// The writes a command makes, counted in a child so that nothing changes.
int writesOf(const std::function<void()>& command)
{
    CloseAllIndexes();
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        RecordingUi ui;
        setUi(&ui);
        int n = 0;
        {
            CountWrites count;
            command();
            n = count.writes();
        }
        const ssize_t w = ::write(fds[1], &n, sizeof n);
        ::_exit(w == sizeof n ? 0 : 1);
    }
    ::close(fds[1]);
    int n = -1;
    if (::read(fds[0], &n, sizeof n) != sizeof n)
        n = -1;
    ::close(fds[0]);
    ::waitpid(pid, nullptr, 0);
    return n;
}

class KillTest : public SortCatalogTest
{
protected:
    // Opens the catalogue again as the next start of the program does.
    void reopen()
    {
        CloseAllIndexes();
        files::closeAll();
        ASSERT_TRUE(openAsCurrent(cat));
    }

    // Kills command at every write from 1 to its count and checks each
    // time what it left with check.
    void killAtEveryWrite(const std::function<void()>& command, const std::function<void(int)>& check)
    {
        const auto before = filesNow();
        const int total = writesOf(command);
        ASSERT_GT(total, 2);
        for (int n = 1; n <= total; ++n) {
            SCOPED_TRACE("killed before write " + std::to_string(n) + " of " + std::to_string(total));
            ASSERT_NO_FATAL_FAILURE(restore(before));
            ASSERT_TRUE(killedAt(n, command));
            ASSERT_NO_FATAL_FAILURE(reopen());
            check(n);
        }
    }
};

TEST_F(KillTest, SortKilledAtAnyWriteLeavesTheOldOrNewOrderAndWholeIndexes)
{
    ASSERT_NO_FATAL_FAILURE(makeSorted(30));
    sortOn({0, 1, 2});
    {
        const auto before = filesNow();
        ScriptedUi ui;
        ASSERT_EQ(SortCatalog(), SortOutcome::Sorted);
        newChain = chainOnDisk();
        ASSERT_NO_FATAL_FAILURE(restore(before));
    }
    killAtEveryWrite([] { SortCatalog(); },
        [&](int) {
            // What a stopped sort left is whole; its new files go at the
            // next sort or re-index.
            RemoveIndexBuildLeftovers(cat.name);
            EXPECT_EQ(checkSortState(), "");
        });
}

TEST_F(KillTest, ReIndexKilledAtAnyWriteLeavesWholeIndexes)
{
    ASSERT_NO_FATAL_FAILURE(makeSorted(30));
    killAtEveryWrite([] { ReIndexCatalog(); },
        [&](int) {
            // Whole at once, new files aside; the next re-index removes them.
            const std::string left = checkSortState();
            EXPECT_TRUE(left.empty() || left.starts_with("left behind: ")) << left;
            ScriptedUi ui;
            ASSERT_EQ(ReIndexCatalog(), ReIndexOutcome::Rebuilt);
            EXPECT_EQ(checkSortState(), "");
        });
}

// The folders of BACKUP: none may look complete unless it is.
std::vector<std::string> backupFolders(const std::string& backupDir)
{
    std::vector<std::string> names;
    if (DIR* d = ::opendir(backupDir.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        ::closedir(d);
    }
    return names;
}

TEST_F(KillTest, BackupKilledAtAnyWriteLeavesNoFolderThatLooksComplete)
{
    ASSERT_NO_FATAL_FAILURE(makeSorted(30));
    FlushIndexes();
    const auto catalogue = filesNow();
    const std::string path = dir.path() + "/BOOKS";
    killAtEveryWrite([&] { static_cast<void>(BackupCatalogFiles(path, 1709384645)); },
        [&](int) {
            for (const std::string& name : backupFolders(dir.file("BACKUP"))) {
                if (name.ends_with(".partial"))
                    continue;
                EXPECT_EQ(folderBytes(dir.file("BACKUP/" + name)), catalogue) << name;
            }
            // The next run removes the unfinished folder and completes.
            const BackupResult again = BackupCatalogFiles(path, 1709384645 + 1);
            ASSERT_EQ(again.status, BackupDone) << again.error;
            for (const std::string& name : backupFolders(dir.file("BACKUP")))
                EXPECT_FALSE(name.ends_with(".partial")) << name;
            EXPECT_EQ(folderBytes(again.folder), catalogue);
            std::filesystem::remove_all(dir.file("BACKUP"));
        });
}

} // namespace
} // namespace qiv::test
