// Backups: the copy qivback makes, and the window's start of it.

#include "MaintFixture.h"
#include "MaintTestSupport.h"
#include "maintenance/core/CatMaint.h"
#include "maintenance/core/CatMaintBackup.h"
#include "maintenance/core/CatMaintFiles.h"
#include "platform/IndexEngine.h"
#include "store/CatalogFiles.h"
#include "store/CatalogSession.h"
#include "support/CatalogCheck.h"
#include "support/CatalogFixture.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/WriteFailure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace qiv::test {
namespace {

// Each test gets a fresh directory holding BOOKS (its data, settings, memo, macro and two index
// files) and COINS, a second catalogue that a BOOKS backup must leave out.
class BackupTest : public ::testing::Test
{
protected:
    BackupTest()
    {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        CatalogFixture cat(dir.path(), "BOOKS", {10, 20});
        cat.setField(0, "Title", 10, AttrKey);
        EXPECT_TRUE(cat.write({cat.entry({"Dune", "Herbert"}), cat.entry({"Emma", "Austen"})}, ts.catalog));
        // Files of other kinds that belong to BOOKS and are copied along with it.
        for (const char* f : {"BOOKS.MCR", "BOOKS.MEM", "BOOKSX00.WDX", "BOOKSX20.WDX"})
            TempProgramDir::writeFile(dir.file(f), std::string("contents of ") + f);
        makeOther("COINS");
    }

    void makeOther(const std::string& name)
    {
        CatalogFixture other(dir.path(), name, {5});
        EXPECT_TRUE(other.write({}, ts.catalog));
    }

    // 2 March 2024, 13:04:05 UTC.
    static constexpr std::time_t kWhen = 1709384645;

    TempProgramDir dir;
    test::TestState ts = test::stateIn(dir); // the pieces a run owns, its program directory dir
};

TEST_F(BackupTest, EveryFileOfTheCatalogueIsCopiedIntoADatedFolder)
{
    const auto before = snapshot(dir.path());
    // The catalogue is named by its path without an extension.
    const BackupResult result = BackupCatalogFiles(dir.path() + "/BOOKS", kWhen);
    ASSERT_EQ(BackupDone, result.status) << result.error;
    EXPECT_EQ(dir.path() + "/BACKUP/BOOKS-20240302-130405", result.folder);
    auto expected = before;
    // COINS's two files are the only ones in the directory that do not belong to BOOKS.
    expected.erase("COINS.DAT");
    expected.erase("COINS.SET");
    EXPECT_EQ(expected, snapshot(result.folder));
    // The backup reads the directory but does not change it.
    EXPECT_EQ(before, snapshot(dir.path()));

    // The same second again: the name is taken, so this run gets the suffix -2.
    const BackupResult again = BackupCatalogFiles(dir.path() + "/BOOKS", kWhen);
    ASSERT_EQ(BackupDone, again.status) << again.error;
    EXPECT_EQ(dir.path() + "/BACKUP/BOOKS-20240302-130405-2", again.folder);
}

// Keys a stopped run left in the log beside an index file alone are in the
// copy of the file.
TEST_F(BackupTest, TheCopyOfAnIndexFileHoldsTheKeysALogBesideItHeld)
{
    const std::string index = dir.file("BOOKSX00.WDX");
    // Cleared so that the new index holds only the keys added below.
    ASSERT_EQ(RemoveIndexFile(index), kNdxOk);
    int16_t h = -1;
    ASSERT_EQ(OpenNDX(h, index, kNdxModeCreate), kNdxOk);
    ASSERT_EQ(AddKey(h, "DUNE", 1, 0), kNdxOk);
    ASSERT_EQ(CloseNDX(h), kNdxOk);
    // EMMA is left in the log beside the index file and not in the file itself.
    ASSERT_TRUE(addKeyAndStop(index, "EMMA", 2));

    const BackupResult result = BackupCatalogFiles(dir.path() + "/BOOKS", kWhen);
    ASSERT_EQ(BackupDone, result.status) << result.error;
    EXPECT_EQ(indexRows(result.folder + "/BOOKSX00.WDX"), (std::vector<std::string> {"DUNE|1", "EMMA|2"}));
}

TEST_F(BackupTest, AMissingCatalogueOrABadArgumentIsAnError)
{
    // No BOOKS-like files exist under the name STAMPS.
    EXPECT_EQ(BackupNoCatalog, BackupCatalogFiles(dir.path() + "/STAMPS", kWhen).status);
    ::remove(dir.file("COINS.SET").c_str());
    const BackupResult noSet = BackupCatalogFiles(dir.path() + "/COINS", kWhen);
    EXPECT_EQ(BackupNoCatalog, noSet.status);
    EXPECT_NE(std::string::npos, noSet.error.find("COINS.SET is missing"));
    // A path that ends in a slash or in .. names no catalogue.
    EXPECT_EQ(BackupUsage, BackupCatalogFiles(dir.path() + "/", kWhen).status);
    EXPECT_EQ(BackupUsage, BackupCatalogFiles(dir.path() + "/..", kWhen).status);
    // None of the failed calls left a BACKUP folder behind.
    EXPECT_FALSE(catalogFileExists(dir.file("BACKUP")));
    EXPECT_TRUE(snapshot(dir.path() + "/BACKUP").empty());
}

TEST_F(BackupTest, ACopyCutShortLeavesNoFolderThatLooksLikeABackup)
{
    ::mkdir(dir.file("BACKUP").c_str(), 0755);
    TempProgramDir::writeFile(dir.file("BOOKS.MEM"), std::string(5000, 'm'));
    // The child runs with a limit of 4096, which is smaller than the 5000-byte memo, so copying
    // the memo fails part way.
    const int status = runInChild([&] { return BackupCatalogFiles(dir.path() + "/BOOKS", kWhen).status; }, 4096);
    EXPECT_EQ(BackupFailed, status);
    EXPECT_EQ(0, ::access(dir.file("BACKUP").c_str(), F_OK));
    // The dated folder of the failed run is gone.
    EXPECT_NE(0, ::access(dir.file("BACKUP/BOOKS-20240302-130405").c_str(), F_OK));
}

// A failed copy removes the BACKUP folder it made (left empty), and says
// why and which file.
TEST_F(BackupTest, AFailedCopyRemovesTheBackupFolderItMadeAndNamesCauseAndFile)
{
    TempProgramDir::writeFile(dir.file("BOOKS.MEM"), std::string(5000, 'm'));
    const int status = runInChild(
        [&] {
            const BackupResult r = BackupCatalogFiles(dir.path() + "/BOOKS", kWhen);
            // Any other message turns into status 100, so the single check below tests both the
            // status and the message.
            return r.error == "BOOKS.MEM has grown to the largest size allowed (copying it into BACKUP)" ? r.status
                                                                                                         : 100;
        },
        4096);
    EXPECT_EQ(BackupFailed, status);
    // This time BACKUP was made by the run itself, so the run removes it.
    EXPECT_NE(0, ::access(dir.file("BACKUP").c_str(), F_OK));
}

// What a run stopped before its end (killed) left is an unfinished folder
// with the backup's mark, which the next run of the same catalogue
// removes; another catalogue's stays, and so does one without the mark
// (the user's, whatever its name).
TEST_F(BackupTest, UnfinishedFoldersOfTheCatalogueAreRemovedByTheNextRun)
{
    ::mkdir(dir.file("BACKUP").c_str(), 0755);
    for (const char* left : {"BACKUP/BOOKS-20240101-000000.partial", "BACKUP/COINS-20240101-000000.partial",
             "BACKUP/BOOKS-20240102-000000.partial"}) {
        ::mkdir(dir.file(left).c_str(), 0755);
        TempProgramDir::writeFile(dir.file(left) + "/BOOKS.DAT", "half");
        // The 0102 folder gets no mark, so it stands for a folder the user made.
        if (std::string(left).find("0102") == std::string::npos)
            TempProgramDir::writeFile(dir.file(left) + "/" + kBackupMarkFile, kBackupMark);
    }
    const BackupResult result = BackupCatalogFiles(dir.path() + "/BOOKS", kWhen);
    ASSERT_EQ(BackupDone, result.status) << result.error;
    EXPECT_NE(0, ::access(dir.file("BACKUP/BOOKS-20240101-000000.partial").c_str(), F_OK));
    EXPECT_EQ(0, ::access(dir.file("BACKUP/COINS-20240101-000000.partial").c_str(), F_OK));
    EXPECT_EQ(0, ::access(dir.file("BACKUP/BOOKS-20240102-000000.partial/BOOKS.DAT").c_str(), F_OK));
    // The finished folder carries the plain dated name. Nothing named .partial is left for this
    // run.
    EXPECT_NE(0, ::access((result.folder + ".partial").c_str(), F_OK));
    // The six files of BOOKS, the same set the first test expects.
    EXPECT_EQ(6u, snapshot(result.folder).size());
}

// A backup whose name a folder already has gets the next name; the folder
// there is left as it was.
TEST_F(BackupTest, AFolderOfTheSameNameIsNeverReplaced)
{
    ::mkdir(dir.file("BACKUP").c_str(), 0755);
    ::mkdir(dir.file("BACKUP/BOOKS-20240302-130405").c_str(), 0755);
    const BackupResult result = BackupCatalogFiles(dir.path() + "/BOOKS", kWhen);
    ASSERT_EQ(BackupDone, result.status) << result.error;
    EXPECT_EQ(dir.path() + "/BACKUP/BOOKS-20240302-130405-2", result.folder);
    // The existing folder is still empty. Nothing was copied into it.
    EXPECT_TRUE(snapshot(dir.file("BACKUP/BOOKS-20240302-130405")).empty());
}

TEST_F(BackupTest, ADirectoryThatCannotBeWrittenIsAnError)
{
    const auto before = snapshot(dir.path());
    letOthersThrough(dir.path());
    const int status = runInChild(
        [&] {
            const BackupResult r = BackupCatalogFiles(dir.path() + "/BOOKS", kWhen);
            // As above, any other message becomes status 100.
            return r.error == "you have no permission to change BACKUP" ? r.status : 100;
        },
        0, dir.path());
    EXPECT_EQ(BackupFailed, status);
    EXPECT_EQ(before, snapshot(dir.path()));
    // The run could not make BACKUP, so none exists.
    EXPECT_NE(0, ::access(dir.file("BACKUP").c_str(), F_OK));
}

// ---- progress and stopping ---------------------------------------------------------

TEST_F(BackupTest, ProgressIsToldAtTheStartAndAfterEachBlockUpToTheWhole)
{
    TempProgramDir::writeFile(dir.file("BOOKS.MEM"), std::string(200000, 'm'));
    int64_t whole = 0;
    // whole is the byte count of every file whose name starts with BOOKS. The COINS files are not
    // counted.
    for (const auto& [name, bytes] : snapshot(dir.path()))
        if (name.starts_with("BOOKS"))
            whole += static_cast<int64_t>(bytes.size());
    std::vector<std::pair<int64_t, int64_t>> told;
    // Returning true from the callback lets the copy go on.
    const BackupResult result = BackupCatalogFiles(dir.path() + "/BOOKS", kWhen, [&](int64_t copied, int64_t total) {
        told.emplace_back(copied, total);
        return true;
    });
    ASSERT_EQ(BackupDone, result.status) << result.error;
    ASSERT_GE(told.size(), 5u); // the memo file alone takes four blocks
    // The first report comes before any byte is copied and already holds the full total.
    EXPECT_EQ(told.front(), std::make_pair(int64_t {0}, whole));
    EXPECT_EQ(told.back(), std::make_pair(whole, whole));
    // Pairs sort by their copied count first, so this checks that progress never goes back.
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    for (const auto& [copied, total] : told)
        EXPECT_EQ(total, whole);
}

// Asked to stop part way (as qivback is by SIGTERM), the copy removes what
// it made: its unfinished folder, and the BACKUP folder it made.
TEST_F(BackupTest, AStopPartWayRemovesWhatWasCopied)
{
    TempProgramDir::writeFile(dir.file("BOOKS.MEM"), std::string(200000, 'm'));
    const auto before = snapshot(dir.path());
    for (const int stopAt : {1, 3, 6}) {
        SCOPED_TRACE("stopped at the step " + std::to_string(stopAt));
        int steps = 0;
        const BackupResult result
            = BackupCatalogFiles(dir.path() + "/BOOKS", kWhen, [&](int64_t, int64_t) { return ++steps < stopAt; });
        EXPECT_EQ(BackupStopped, result.status);
        EXPECT_EQ("the backup was stopped before it was done", result.error);
        // No report comes after the one that asked the copy to stop.
        EXPECT_EQ(steps, stopAt);
        // BACKUP did not exist before, so the stopped run removes it too.
        EXPECT_FALSE(std::filesystem::exists(dir.file("BACKUP")));
        EXPECT_EQ(before, snapshot(dir.path()));
    }
}

TEST(BackupProgressLine, ReadsBackWhatItWrites)
{
    int64_t copied = -1;
    int64_t total = -1;
    EXPECT_EQ("copied 65536 of 3000000000 bytes", BackupProgressLine(65536, 3000000000));
    ASSERT_TRUE(ParseBackupProgressLine(BackupProgressLine(65536, 3000000000), copied, total));
    EXPECT_EQ(65536, copied);
    EXPECT_EQ(3000000000, total);
    // Rejected forms: empty text, a bare path, trailing words, a negative count and a missing
    // number.
    for (const char* other : {"", "/data/BACKUP/BOOKS-20240302-130405", "copied 1 of 2 bytes and more",
             "copied -1 of 2 bytes", "copied 1 of bytes"})
        EXPECT_FALSE(ParseBackupProgressLine(other, copied, total)) << other;
}

// qivback itself, stopped by SIGTERM while its reader holds its output
// back: its output pipe holds 4 KiB, far less than the progress lines of
// the whole copy, so the copy cannot have ended before the signal.
TEST_F(BackupTest, QivbackStopsOnSigtermAndRemovesItsUnfinishedFolder)
{
    // 16 MiB of memo gives far more progress lines than the 4096-byte pipe can hold.
    TempProgramDir::writeFile(dir.file("BOOKS.MEM"), std::string(16 << 20, 'm'));
    const auto before = snapshot(dir.path());
    int out[2];
    ASSERT_EQ(0, ::pipe(out));
    ::fcntl(out[1], F_SETPIPE_SZ, 4096);
    const std::string path = dir.path() + "/BOOKS";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::execl(QIVBACK_PATH, "qivback", path.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(pid, 0);
    ::close(out[1]);
    // The first line comes once the unfinished folder is made.
    std::string first;
    // Reads one byte at a time until the first newline, so nothing beyond the first line is taken
    // from the pipe.
    for (char c; first.find('\n') == std::string::npos && ::read(out[0], &c, 1) == 1;)
        first += c;
    EXPECT_EQ(0u, first.find("copied 0 of "));
    ::kill(pid, SIGTERM);
    char drain[4096];
    // Reads until end of file, so the child is never blocked on a full pipe while it cleans up and
    // exits.
    while (::read(out[0], drain, sizeof drain) > 0) { }
    ::close(out[0]);
    int status = 0;
    ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    // The exit status is the BackupStopped value.
    EXPECT_EQ(BackupStopped, WEXITSTATUS(status));
    EXPECT_FALSE(std::filesystem::exists(dir.file("BACKUP")));
    EXPECT_EQ(before, snapshot(dir.path()));
}

// ---- the window's start of the program -----------------------------------------------

TEST_F(BackupTest, TheBackupProgramIsStartedWithTheCataloguePathAndWaitedFor)
{
    ScriptedUi ui;
    CatalogSession& s = ts.catalog;
    s.DataDir = dir.path();
    s.CatName = "BOOKS";
    s.DatFile = OpenCatalog(ts.catalog, dir.path(), "BOOKS");
    ASSERT_GT(s.DatFile, 0);
    // Set so that closing the catalogue for the copy has a count to write.
    s.CatHeader.EntryCount = 2;

    ui.expectBox(std::nullopt, AnsOK);
    // The box text is read below to recover the folder the backup made.
    ASSERT_TRUE(RunBackup(ts.catalog, QIVBACK_PATH, dir.path(), "BOOKS"));
    const std::string& said = ui.shown[0].prompt;
    const std::string prefix = "Catalog BOOKS was backed up to " + dir.path() + "/BACKUP/BOOKS-";
    ASSERT_EQ(prefix, said.substr(0, prefix.size()));
    // What follows the fixed text is the folder path and a closing full stop.
    const std::string folder = said.substr(std::string("Catalog BOOKS was backed up to ").size());
    EXPECT_EQ(".", folder.substr(folder.size() - 1));
    // The folder named in the box holds the six files of BOOKS.
    EXPECT_EQ(6u, snapshot(folder.substr(0, folder.size() - 1)).size());
    EXPECT_GT(s.DatFile, 0); // opened again
    // The UI is no longer marked busy once the run returns.
    EXPECT_FALSE(ui.busy);
}

// A catalogue in a folder the user may not write: closing it before the
// copy writes nothing (its count did not change), so the one box is the
// backup program's, saying why no backup was made and where.
TEST_F(BackupTest, ACatalogueInAFolderThatMayNotBeWrittenGetsOneBoxNamingTheCause)
{
    const auto before = snapshot(dir.path());
    letOthersThrough(dir.path());
    std::string wrong;
    {
        ReadOnlyFolder readOnly(dir.path());
        // Runs without privileges. An empty string means every check inside passed, and any other
        // string says which check failed.
        wrong = runUnprivileged([&] {
            RecordingUi ui;
            setUi(&ui);
            CatalogSession& s = ts.catalog;
            s.DataDir = dir.path();
            s.CatName = "BOOKS";
            s.DatFile = OpenCatalog(ts.catalog, dir.path(), "BOOKS");
            // Failures come back as text, because an assertion made in the unprivileged run would
            // not reach the test.
            if (s.DatFile == 0)
                return std::string("BOOKS was not opened");
            if (RunBackup(ts.catalog, QIVBACK_PATH, dir.path(), "BOOKS"))
                return std::string("a backup was made");
            if (s.DatFile == 0)
                return std::string("BOOKS was not opened again");
            const std::vector<std::string> expected {
                "Backup of catalog BOOKS failed: you have no permission to change BACKUP."};
            std::string said;
            for (const std::string& p : ui.prompts)
                said += "\n  " + p;
            // Exactly one box, the one naming the permission fault.
            return ui.prompts == expected ? std::string() : "the boxes were:" + said;
        });
    }
    EXPECT_EQ("", wrong);
    EXPECT_EQ(before, snapshot(dir.path()));
    // No BACKUP folder was made in the folder that could not be written.
    EXPECT_NE(0, ::access(dir.file("BACKUP").c_str(), F_OK));
}

TEST_F(BackupTest, AMissingOrFailingProgramIsReported)
{
    ScriptedUi ui;
    ui.expectBox(std::nullopt, AnsOK);
    // A path to a program that does not exist.
    EXPECT_FALSE(RunBackup(ts.catalog, dir.file("no-such-program"), dir.path(), "BOOKS"));
    EXPECT_NE(std::string::npos, ui.shown[0].prompt.find("backup program was not found"));

    ::remove(dir.file("COINS.SET").c_str());
    ui.expectBox(std::nullopt, AnsOK);
    EXPECT_FALSE(RunBackup(ts.catalog, QIVBACK_PATH, dir.path(), "COINS"));
    EXPECT_NE(std::string::npos, ui.shown[1].prompt.find("Backup of catalog COINS failed: catalog COINS not found"))
        << ui.shown[1].prompt;
    // Failures are shown with the exclamation icon.
    EXPECT_EQ(MsgIcon::Exclamation, ui.shown[1].icon);
}

TEST_F(BackupTest, TheProgramsProgressMovesTheGauge)
{
    // 2 MiB of memo, enough progress lines to move the gauge at least ten times.
    TempProgramDir::writeFile(dir.file("BOOKS.MEM"), std::string(2 << 20, 'm'));
    ScriptedUi ui;
    ui.expectBox(std::nullopt, AnsOK);
    ASSERT_TRUE(RunBackup(ts.catalog, QIVBACK_PATH, dir.path(), "BOOKS"));
    EXPECT_EQ(0u, ui.shown[0].prompt.find("Catalog BOOKS was backed up to ")) << ui.shown[0].prompt;
    ASSERT_EQ(1u, ui.gauges.size());
    EXPECT_EQ("Backing Up BOOKS....", ui.gauges[0].message);
    // The backup gauge offers Cancel.
    EXPECT_TRUE(ui.gauges[0].cancelEnabled);
    EXPECT_GE(ui.gaugeValues.size(), 10u);
    EXPECT_TRUE(std::is_sorted(ui.gaugeValues.begin(), ui.gaugeValues.end()));
    // The last value lands within 2 of the gauge's upper bound.
    EXPECT_GE(ui.gaugeValues.back(), ui.gauges[0].upperBound - 2);
}

// A backup program that reports its progress until it is asked to stop,
// and then notes that it was and ends as qivback does.
std::string writeSlowProgram(const TempProgramDir& dir)
{
    // On TERM, the script writes BOOKS.stopped (its argument plus .stopped) and exits with 4. Its
    // count grows by 65536 a line until it passes 9000000, which it does at 9043968 after 138
    // steps, and then holds there. It never reaches its total of 10485760, so it only ever ends
    // when it is stopped.
    const std::string program = dir.file("slowback");
    TempProgramDir::writeFile(program,
        "#!/bin/sh\n"
        "trap 'echo stopped > \"$1.stopped\"; exit 4' TERM\n"
        "i=0\n"
        "while :; do\n"
        "  echo \"copied $i of 10485760 bytes\"\n"
        "  if [ $i -lt 9000000 ]; then i=$((i + 65536)); fi\n"
        "  sleep 0.02\n"
        "done\n");
    ::chmod(program.c_str(), 0755);
    return program;
}

TEST_F(BackupTest, CancelAsksTheProgramToStopAndSaysSo)
{
    const std::string program = writeSlowProgram(dir);
    CatalogSession& s = ts.catalog;
    s.DataDir = dir.path();
    s.CatName = "BOOKS";
    s.DatFile = OpenCatalog(ts.catalog, dir.path(), "BOOKS");
    ASSERT_GT(s.DatFile, 0);
    ScriptedUi ui;
    // Cancel is pressed on the third turn of the backup gauge.
    ui.cancelInGauge("Backing Up BOOKS....", 3);
    ui.expectBox("Backup aborted. The BACKUP folder was left as it was.", AnsOK);
    EXPECT_FALSE(RunBackup(ts.catalog, program, dir.path(), "BOOKS"));
    EXPECT_EQ(1, ui.cancelsPressed);
    // The marker file shows that the program got TERM and was not left running.
    EXPECT_TRUE(std::filesystem::exists(dir.file("BOOKS.stopped"))) << "not asked to stop";
    // The catalogue is open again after the cancelled run.
    EXPECT_GT(s.DatFile, 0); // opened again
    EXPECT_FALSE(ui.busy);
}

} // namespace
} // namespace qiv::test
