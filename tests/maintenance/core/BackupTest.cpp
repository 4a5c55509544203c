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

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace qiv::test {
namespace {

class BackupTest : public ::testing::Test
{
protected:
    BackupTest()
    {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        CatalogFixture cat(dir.path(), "BOOKS", {10, 20});
        cat.setField(0, "Title", 10, AttrKey);
        EXPECT_TRUE(cat.write({cat.entry({"Dune", "Herbert"}), cat.entry({"Emma", "Austen"})}, ts));
        for (const char* f : {"BOOKS.MCR", "BOOKS.MEM", "BOOKSX00.WDX", "BOOKSX20.WDX"})
            TempProgramDir::writeFile(dir.file(f), std::string("contents of ") + f);
        makeOther("COINS");
    }

    void makeOther(const std::string& name)
    {
        CatalogFixture other(dir.path(), name, {5});
        EXPECT_TRUE(other.write({}, ts));
    }

    // 2 March 2024, 13:04:05 UTC.
    static constexpr std::time_t kWhen = 1709384645;

    TempProgramDir dir;
    test::TestState ts = test::stateIn(dir); // the pieces a run owns, its program directory dir
};

TEST_F(BackupTest, EveryFileOfTheCatalogueIsCopiedIntoADatedFolder)
{
    const auto before = snapshot(dir.path());
    const BackupResult result = BackupCatalogFiles(dir.path() + "/BOOKS", kWhen);
    ASSERT_EQ(BackupDone, result.status) << result.error;
    EXPECT_EQ(dir.path() + "/BACKUP/BOOKS-20240302-130405", result.folder);
    auto expected = before;
    expected.erase("COINS.DAT");
    expected.erase("COINS.SET");
    EXPECT_EQ(expected, snapshot(result.folder));
    EXPECT_EQ(before, snapshot(dir.path()));

    const BackupResult again = BackupCatalogFiles(dir.path() + "/BOOKS", kWhen);
    ASSERT_EQ(BackupDone, again.status) << again.error;
    EXPECT_EQ(dir.path() + "/BACKUP/BOOKS-20240302-130405-2", again.folder);
}

// Keys a stopped run left in the log beside an index file alone are in the
// copy of the file.
TEST_F(BackupTest, TheCopyOfAnIndexFileHoldsTheKeysALogBesideItHeld)
{
    const std::string index = dir.file("BOOKSX00.WDX");
    ASSERT_EQ(RemoveIndexFile(index), kNdxOk);
    int16_t h = -1;
    ASSERT_EQ(OpenNDX(h, index, kNdxModeCreate), kNdxOk);
    ASSERT_EQ(AddKey(h, "DUNE", 1, 0), kNdxOk);
    ASSERT_EQ(CloseNDX(h), kNdxOk);
    ASSERT_TRUE(addKeyAndStop(index, "EMMA", 2));

    const BackupResult result = BackupCatalogFiles(dir.path() + "/BOOKS", kWhen);
    ASSERT_EQ(BackupDone, result.status) << result.error;
    EXPECT_EQ(indexRows(result.folder + "/BOOKSX00.WDX"), (std::vector<std::string> {"DUNE|1", "EMMA|2"}));
}

TEST_F(BackupTest, AMissingCatalogueOrABadArgumentIsAnError)
{
    EXPECT_EQ(BackupNoCatalog, BackupCatalogFiles(dir.path() + "/STAMPS", kWhen).status);
    ::remove(dir.file("COINS.SET").c_str());
    const BackupResult noSet = BackupCatalogFiles(dir.path() + "/COINS", kWhen);
    EXPECT_EQ(BackupNoCatalog, noSet.status);
    EXPECT_NE(std::string::npos, noSet.error.find("COINS.SET is missing"));
    EXPECT_EQ(BackupUsage, BackupCatalogFiles(dir.path() + "/", kWhen).status);
    EXPECT_EQ(BackupUsage, BackupCatalogFiles(dir.path() + "/..", kWhen).status);
    EXPECT_FALSE(catalogFileExists(dir.file("BACKUP")));
    EXPECT_TRUE(snapshot(dir.path() + "/BACKUP").empty());
}

TEST_F(BackupTest, ACopyCutShortLeavesNoFolderThatLooksLikeABackup)
{
    ::mkdir(dir.file("BACKUP").c_str(), 0755);
    TempProgramDir::writeFile(dir.file("BOOKS.MEM"), std::string(5000, 'm'));
    const int status = runInChild([&] { return BackupCatalogFiles(dir.path() + "/BOOKS", kWhen).status; }, 4096);
    EXPECT_EQ(BackupFailed, status);
    EXPECT_EQ(0, ::access(dir.file("BACKUP").c_str(), F_OK));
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
            return r.error == "BOOKS.MEM has grown to the largest size allowed (copying it into BACKUP)" ? r.status
                                                                                                         : 100;
        },
        4096);
    EXPECT_EQ(BackupFailed, status);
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
        if (std::string(left).find("0102") == std::string::npos)
            TempProgramDir::writeFile(dir.file(left) + "/" + kBackupMarkFile, kBackupMark);
    }
    const BackupResult result = BackupCatalogFiles(dir.path() + "/BOOKS", kWhen);
    ASSERT_EQ(BackupDone, result.status) << result.error;
    EXPECT_NE(0, ::access(dir.file("BACKUP/BOOKS-20240101-000000.partial").c_str(), F_OK));
    EXPECT_EQ(0, ::access(dir.file("BACKUP/COINS-20240101-000000.partial").c_str(), F_OK));
    EXPECT_EQ(0, ::access(dir.file("BACKUP/BOOKS-20240102-000000.partial/BOOKS.DAT").c_str(), F_OK));
    EXPECT_NE(0, ::access((result.folder + ".partial").c_str(), F_OK));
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
    EXPECT_TRUE(snapshot(dir.file("BACKUP/BOOKS-20240302-130405")).empty());
}

TEST_F(BackupTest, ADirectoryThatCannotBeWrittenIsAnError)
{
    const auto before = snapshot(dir.path());
    letOthersThrough(dir.path());
    const int status = runInChild(
        [&] {
            const BackupResult r = BackupCatalogFiles(dir.path() + "/BOOKS", kWhen);
            return r.error == "you have no permission to change BACKUP" ? r.status : 100;
        },
        0, dir.path());
    EXPECT_EQ(BackupFailed, status);
    EXPECT_EQ(before, snapshot(dir.path()));
    EXPECT_NE(0, ::access(dir.file("BACKUP").c_str(), F_OK));
}

// ---- the window's start of the program -----------------------------------------------

TEST_F(BackupTest, TheBackupProgramIsStartedWithTheCataloguePathAndWaitedFor)
{
    ScriptedUi ui;
    CatalogSession& s = ts;
    s.DataDir = dir.path();
    s.CatName = "BOOKS";
    s.DatFile = OpenCatalog(ts, dir.path(), "BOOKS");
    ASSERT_GT(s.DatFile, 0);
    s.CatHeader.EntryCount = 2;

    ui.expectBox(std::nullopt, AnsOK);
    ASSERT_TRUE(RunBackup(ts, QIVBACK_PATH, dir.path(), "BOOKS"));
    const std::string& said = ui.shown[0].prompt;
    const std::string prefix = "Catalog BOOKS was backed up to " + dir.path() + "/BACKUP/BOOKS-";
    ASSERT_EQ(prefix, said.substr(0, prefix.size()));
    const std::string folder = said.substr(std::string("Catalog BOOKS was backed up to ").size());
    EXPECT_EQ(".", folder.substr(folder.size() - 1));
    EXPECT_EQ(6u, snapshot(folder.substr(0, folder.size() - 1)).size());
    EXPECT_GT(s.DatFile, 0); // opened again
    EXPECT_FALSE(ui.busy);
}

TEST_F(BackupTest, AMissingOrFailingProgramIsReported)
{
    ScriptedUi ui;
    ui.expectBox(std::nullopt, AnsOK);
    EXPECT_FALSE(RunBackup(ts, dir.file("no-such-program"), dir.path(), "BOOKS"));
    EXPECT_NE(std::string::npos, ui.shown[0].prompt.find("backup program was not found"));

    ::remove(dir.file("COINS.SET").c_str());
    ui.expectBox(std::nullopt, AnsOK);
    EXPECT_FALSE(RunBackup(ts, QIVBACK_PATH, dir.path(), "COINS"));
    EXPECT_NE(std::string::npos, ui.shown[1].prompt.find("Backup of catalog COINS failed: catalog COINS not found"))
        << ui.shown[1].prompt;
    EXPECT_EQ(MsgIcon::Exclamation, ui.shown[1].icon);
}

} // namespace
} // namespace qiv::test
