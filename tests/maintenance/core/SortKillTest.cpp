// Sort, ReIndex and Backup killed at their changes to the file system: a
// child process runs the command and ends at once (as kill -9 ends it) at
// the entry of its N-th change (a write, rename, removal, folder made or
// removed); the files it leaves are then opened again and checked.

#include "MaintTestSupport.h"
#include "SortSafety.h"

#include "maintenance/core/CatMaintBackup.h"
#include "maintenance/core/ReIndex.h"
#include "platform/Files.h"
#include "store/FolderRecovery.h"
#include "store/SwitchOver.h"
#include "support/KillPoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <filesystem>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace qiv::test {
namespace {

// The command as a child runs it: every prompt answered by a recording
// interface, the parent's index connections closed first.
std::function<int()> inChild(const std::function<void()>& command)
{
    CloseAllIndexes();
    return [command] {
        RecordingUi ui;
        setUi(&ui);
        command();
        setUi(nullptr);
        return 0;
    };
}

// One letter for each kind of change.
char kindLetter(files::Change c)
{
    switch (c) {
    case files::Change::Write: return 'w';
    case files::Change::Truncate: return 't';
    case files::Change::Rename: return 'n';
    case files::Change::Remove: return 'd';
    case files::Change::MakeDir: return 'm';
    case files::Change::RemoveDir: return 'x';
    }
    return '?';
}

// The kinds of the changes a command makes, in order, learnt in a child so
// that nothing changes here.
std::string changeKinds(const std::function<void()>& command)
{
    const auto run = inChild(command);
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string kinds;
        files::setChangeHook([&](files::Change c, const std::string&) { kinds += kindLetter(c); });
        run();
        files::setChangeHook(nullptr);
        detail::writeAll(fds[1], kinds);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string kinds;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        kinds.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    ::waitpid(pid, nullptr, 0);
    return kinds;
}

// Where to kill a command whose changes are kinds: at every change but a
// removal, and at up to 30 points spread over the whole command. The
// removals are many (most of files that are not there: the leftovers of
// earlier runs are looked for) and the spread points take some of them.
std::vector<int> pointsFor(const std::string& kinds)
{
    std::vector<int> points = killPoints(static_cast<int>(kinds.size()), 30);
    for (size_t i = 0; i < kinds.size(); ++i)
        if (kinds[i] != 'd')
            points.push_back(static_cast<int>(i + 1));
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

class KillTest : public SortCatalogTest
{
protected:
    // Opens the catalogue again as the next start of the program does
    // (the open finishes or undoes what was cut short).
    void reopen()
    {
        CloseAllIndexes();
        files::closeAll();
        RecordingUi ui;
        setUi(&ui);
        const bool opened = openAsCurrent(ts, cat);
        setUi(nullptr);
        ASSERT_TRUE(opened);
    }

    // Kills command at each of its changes but removals, and at changes
    // spread over it, from the same files each time, and checks
    // with check what each kill left. A command that makes neither a rename
    // nor a folder fails: the switch to the new files is not seen.
    void killAtEachChange(
        const std::function<void()>& command, const std::function<void(int)>& check, bool reopenFirst = true)
    {
        const auto before = filesNow();
        const std::string kinds = changeKinds(command);
        ASSERT_GT(kinds.size(), 2u);
        ASSERT_NE(kinds.find_first_of("ntmx"), std::string::npos) << kinds;
        for (const int n : pointsFor(kinds)) {
            ASSERT_NO_FATAL_FAILURE(restore(before));
            const ChildRun run = runKilledAt(n, inChild(command));
            SCOPED_TRACE("killed at change " + std::to_string(n) + " of " + std::to_string(kinds.size()) + ": "
                + run.lastChange);
            ASSERT_TRUE(run.killed);
            if (reopenFirst) {
                ASSERT_NO_FATAL_FAILURE(reopen());
            }
            check(n);
        }
    }
};

TEST_F(KillTest, SortKilledAtAnyChangeLeavesTheOldOrNewOrderWholeAndNoLeftovers)
{
    ASSERT_NO_FATAL_FAILURE(makeSorted(30));
    sortOn(levels, {0, 1, 2});
    const std::vector<std::string> indexNames {
        IndexFileName(0, "BOOKS"), IndexFileName(1, "BOOKS"), IndexFileName(2, "BOOKS")};
    const auto indexesIn = [&](const std::map<std::string, std::string>& files) {
        std::vector<std::string> bytes;
        for (const std::string& name : indexNames)
            bytes.push_back(files.count(name) ? files.at(name) : std::string());
        return bytes;
    };
    std::vector<std::string> oldIndexes;
    std::vector<std::string> newIndexes;
    {
        const auto before = filesNow();
        oldIndexes = indexesIn(before);
        ScriptedUi ui;
        ASSERT_EQ(SortCatalog(ts, levels), SortOutcome::Sorted);
        newChain = chainOnDisk();
        newIndexes = indexesIn(filesNow());
        ASSERT_NO_FATAL_FAILURE(restore(before));
    }
    ASSERT_NE(oldIndexes, newIndexes);
    // The open after the kill removes the new files a stopped sort left,
    // and finishes a walk of the links that was cut short: the catalogue
    // is sorted in the old order or the new one, never left unsorted. The
    // key indexes are all the old ones or all the new ones.
    killAtEachChange([this] { SortCatalog(ts, levels); },
        [&](int) {
            EXPECT_EQ(checkSortState(), "");
            EXPECT_FALSE(chainOnDisk().empty()) << "left unsorted";
            const auto now = indexesIn(filesNow());
            EXPECT_TRUE(now == oldIndexes || now == newIndexes) << "some key indexes old, some new";
        });
}

TEST_F(KillTest, ReIndexKilledAtAnyChangeLeavesEveryIndexWholeAndConsistent)
{
    ASSERT_NO_FATAL_FAILURE(makeSorted(30));
    killAtEachChange([this] { ReIndexCatalog(ts); },
        [&](int) {
            // Each index file old or new, both holding every entry's key
            // once; the new files not yet in place are gone.
            EXPECT_EQ(checkSortState(), "");
            ScriptedUi ui;
            ASSERT_EQ(ReIndexCatalog(ts), ReIndexOutcome::Rebuilt);
            EXPECT_EQ(checkSortState(), "");
        });
}

// The folders of BACKUP.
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

// Killed anywhere, a backup leaves no folder that looks complete unless it
// is; what it left unfinished goes at the next listing of the folder (or
// the next start, or open) or at the next backup, which completes.
TEST_F(KillTest, BackupKilledAtAnyChangeLeavesNoFolderThatLooksComplete)
{
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    ASSERT_NO_FATAL_FAILURE(makeSorted(30));
    FlushIndexes();
    auto catalogue = filesNow();
    catalogue.erase("BOOKS.LCK"); // the lock of the session that has it open, no file of the catalogue
    const std::string path = dir.path() + "/BOOKS";
    const auto noneUnfinished = [&] {
        for (const std::string& name : backupFolders(dir.file("BACKUP")))
            EXPECT_FALSE(name.ends_with(".partial")) << name;
    };
    killAtEachChange([&] { static_cast<void>(BackupCatalogFiles(path, 1709384645)); },
        [&](int n) {
            // A folder under its final name holds the whole catalogue (and,
            // stopped just after it got that name, the backup's mark,
            // which the recovery takes out).
            for (const std::string& name : backupFolders(dir.file("BACKUP"))) {
                if (name.ends_with(".partial"))
                    continue;
                auto held = folderBytes(dir.file("BACKUP/" + name));
                held.erase(kBackupMarkFile);
                EXPECT_EQ(held, catalogue) << name;
            }
            if (n % 2 == 1) {
                const bool left = backupFolders(dir.file("BACKUP")).size() == 1
                    && backupFolders(dir.file("BACKUP"))[0].ends_with(".partial");
                const FolderRecovery done = RecoverFolder(dir.path());
                noneUnfinished();
                if (left) {
                    // The BACKUP folder this run made goes with it.
                    EXPECT_EQ(
                        done.removed, (std::vector<std::string> {"BACKUP/BOOKS-20240302-130405.partial", "BACKUP"}));
                    EXPECT_NE(::access(dir.file("BACKUP").c_str(), F_OK), 0);
                }
                for (const std::string& name : backupFolders(dir.file("BACKUP")))
                    EXPECT_EQ(folderBytes(dir.file("BACKUP/" + name)), catalogue) << name;
            }
            const BackupResult again = BackupCatalogFiles(path, 1709384645 + 1);
            ASSERT_EQ(again.status, BackupDone) << again.error;
            noneUnfinished();
            EXPECT_EQ(folderBytes(again.folder), catalogue);
            std::filesystem::remove_all(dir.file("BACKUP"));
        },
        false);
}

} // namespace
} // namespace qiv::test
