// The switch-over of several files: a kill at any change leaves, after the
// next recovery, the old set or the new one and no temporaries; a record
// that disagrees with the files is set aside, never applied.

#include "store/SwitchOver.h"

#include "platform/Files.h"
#include "support/KillPoints.h"
#include "support/ParamNames.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <set>
#include <sys/stat.h>

namespace qiv {
namespace {

using test::TempProgramDir;

std::set<std::string> filesIn(const std::string& dir)
{
    std::set<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (e->d_name[0] != '.' || e->d_name[1] != '\0')
                if (std::string(e->d_name) != "..")
                    names.insert(e->d_name);
        ::closedir(d);
    }
    return names;
}

bool writeThroughLayer(const std::string& path, const std::string& bytes)
{
    if (files::open(1, path, files::Output) != 0)
        return false;
    const bool ok = files::writeAt(1, 0, bytes.data(), bytes.size());
    return files::close(1) && ok;
}

SwitchRecord sampleRecord(const std::string& dir)
{
    SwitchRecord rec {"Import", "CAT", {}};
    rec.steps.push_back(moveStep(dir, "NEW$$$.SET", "CAT.SET"));
    rec.steps.push_back(moveStep(dir, "NEW$$$.DAT", "CAT.DAT"));
    rec.steps.push_back(removeStep("CAT.MCR"));
    return rec;
}

TEST(SwitchRecordTest, RoundTripsAndRefusesEveryCutAndAnyPathOutOfTheFolder)
{
    SwitchRecord rec {"Rename", "BOOKS", {}};
    rec.steps.push_back({SwitchStep::Move, "BOOKS.DAT", "NOVELS.DAT", 1234567890123});
    rec.steps.push_back({SwitchStep::Remove, "BOOKS.JNL", {}, -1});
    const std::string bytes = encodeSwitchRecord(rec);
    SwitchRecord back;
    ASSERT_TRUE(decodeSwitchRecord(bytes, back));
    EXPECT_EQ(back.command, "Rename");
    EXPECT_EQ(back.catalog, "BOOKS");
    ASSERT_EQ(back.steps.size(), 2u);
    EXPECT_EQ(back.steps[0].to, "NOVELS.DAT");
    EXPECT_EQ(back.steps[0].length, 1234567890123);
    EXPECT_EQ(back.steps[1].kind, SwitchStep::Remove);
    for (size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_FALSE(decodeSwitchRecord(bytes.substr(0, cut), back)) << cut;
    std::string flipped = bytes;
    flipped[12] ^= 1;
    EXPECT_FALSE(decodeSwitchRecord(flipped, back));
    rec.steps[0].to = "../NOVELS.DAT";
    EXPECT_FALSE(decodeSwitchRecord(encodeSwitchRecord(rec), back));
}

struct TempCase
{
    const char* name;
    bool temporary;
};

class ProgramTemporaryTest : public ::testing::TestWithParam<TempCase>
{
};

TEST_P(ProgramTemporaryTest, OnlyNamesTheProgramMakesAreItsTemporaries)
{
    EXPECT_EQ(isProgramTemporary(GetParam().name), GetParam().temporary);
}

INSTANTIATE_TEST_SUITE_P(Names, ProgramTemporaryTest,
    ::testing::Values(TempCase {"TMP$$$.SET", true}, TempCase {"tmp$$$.dat", true}, TempCase {"TMP$$$03.WDX", true},
        TempCase {"NEW$$$.DAT", true}, TempCase {"NEW$$$00.WDX-wal", true}, TempCase {"BOOKS.DAT.tmp", true},
        TempCase {"BOOKSX02.WDX.tmp", true}, TempCase {"BOOKSX02.WDX.tmp-shm", true},
        TempCase {"BOOKSX02.WDX.tmp-build", true}, TempCase {"BOOKSX02.WDX-build", true},
        TempCase {"QIV01234.$$$", true}, TempCase {"BOOKS.SW$", true}, TempCase {".SALES.FMT.part", true},
        TempCase {"QIV.INI.new", true},
        // Near misses: a user's files that merely look alike stay.
        TempCase {"TMP$$$X.DAT", false}, TempCase {"TMP$$$", false}, TempCase {"BOOKS.DAT", false},
        TempCase {"BOOKS.tmp", false}, TempCase {"BOOKSX02.WDX", false}, TempCase {"BOOKSX02.WDX-wal", false},
        TempCase {"QIV1234.$$$", false}, TempCase {"QIV0123A.$$$", false}, TempCase {"MYQIV01234.$$$", false},
        TempCase {".notes.part", false}, TempCase {"BOOKS.SWX", false}, TempCase {"BOOKS.SWX.BAD", false}),
    [](const ::testing::TestParamInfo<TempCase>& row) { return test::rowName(row.index, {row.param.name}); });

class UnfinishedBackupNameTest : public ::testing::TestWithParam<TempCase>
{
};

TEST_P(UnfinishedBackupNameTest, OnlyTheBackupProgramsUnfinishedFolderNamesMatch)
{
    EXPECT_EQ(isUnfinishedBackupFolder(GetParam().name), GetParam().temporary);
}

INSTANTIATE_TEST_SUITE_P(Names, UnfinishedBackupNameTest,
    ::testing::Values(TempCase {"BOOKS-20240302-130405.partial", true},
        TempCase {"BOOKS-20240302-130405-2.partial", true}, TempCase {"BOOKS-20240302-130405-17.partial", true},
        TempCase {"my-cat-20240302-130405.partial", true},
        // A finished backup, and a user's folders that merely look alike.
        TempCase {"BOOKS-20240302-130405", false}, TempCase {"BOOKS-20240302-130405.PARTIAL", false},
        TempCase {"-20240302-130405.partial", false}, TempCase {"BOOKS-2024030-130405.partial", false},
        TempCase {"BOOKS-20240302-13040X.partial", false}, TempCase {"BOOKS-20240302-130405-123.partial", false},
        TempCase {"BOOKS-20240302_130405.partial", false}, TempCase {"BOOKS.partial", false},
        TempCase {"notes.partial", false}, TempCase {".partial", false}),
    [](const ::testing::TestParamInfo<TempCase>& row) { return test::rowName(row.index, {row.param.name}); });

class SwitchOverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TempProgramDir::writeFile(dir.file("CAT.SET"), "old set");
        TempProgramDir::writeFile(dir.file("CAT.DAT"), "old dat");
        TempProgramDir::writeFile(dir.file("CAT.MCR"), "old mcr");
        TempProgramDir::writeFile(dir.file("NOTES.TXT"), "the user's");
    }

    // Builds the new files under temporary names, then switches over.
    int command()
    {
        if (!writeThroughLayer(dir.file("NEW$$$.SET"), "new set")
            || !writeThroughLayer(dir.file("NEW$$$.DAT"), "new dat"))
            return 1;
        return SwitchOver(dir.path(), "CAT", sampleRecord(dir.path())) ? 0 : 2;
    }

    bool isOld() const
    {
        return filesIn(dir.path()) == std::set<std::string> {"CAT.SET", "CAT.DAT", "CAT.MCR", "NOTES.TXT"}
        && TempProgramDir::readFile(dir.file("CAT.DAT")) == "old dat"
            && TempProgramDir::readFile(dir.file("CAT.SET")) == "old set";
    }
    bool isNew() const
    {
        return filesIn(dir.path()) == std::set<std::string> {"CAT.SET", "CAT.DAT", "NOTES.TXT"}
        && TempProgramDir::readFile(dir.file("CAT.DAT")) == "new dat"
            && TempProgramDir::readFile(dir.file("CAT.SET")) == "new set";
    }

    TempProgramDir dir;
};

TEST_F(SwitchOverTest, EveryKillPointEndsInTheOldOrTheNewSetAfterRecovery)
{
    const int count = test::countChanges([this] { return command(); });
    ASSERT_GT(count, 5);
    ASSERT_TRUE(isNew());
    bool sawOld = false;
    bool sawNew = false;
    for (const int n : test::killPoints(count)) {
        SetUp();
        const test::ChildRun run = test::runKilledAt(n, [this] { return command(); });
        ASSERT_TRUE(run.killed) << n;
        const FolderRecovery done = RecoverFolder(dir.path());
        EXPECT_TRUE(done.setAside.empty() && done.failures.empty()) << n << ": " << recoveryMessage(done);
        const bool old = isOld();
        const bool fresh = isNew();
        EXPECT_TRUE(old || fresh) << "killed at " << run.lastChange;
        EXPECT_EQ(fresh, !done.finished.empty()) << "finished is said exactly when it was done, at " << run.lastChange;
        sawOld = sawOld || old;
        sawNew = sawNew || fresh;
        EXPECT_TRUE(RecoverFolder(dir.path()).removed.empty()) << "a second recovery finds nothing";
    }
    EXPECT_TRUE(sawOld && sawNew);
}

TEST_F(SwitchOverTest, RecordThatDisagreesWithTheFilesIsSetAsideNotApplied)
{
    writeThroughLayer(dir.file("NEW$$$.SET"), "new set");
    writeThroughLayer(dir.file("NEW$$$.DAT"), "new dat");
    SwitchRecord rec = sampleRecord(dir.path());
    rec.steps[1].length += 5; // the new entries file is not as complete as the record says
    TempProgramDir::writeFile(SwitchRecordPath(dir.path(), "CAT"), encodeSwitchRecord(rec));
    const FolderRecovery done = RecoverFolder(dir.path());
    ASSERT_EQ(done.setAside.size(), 1u);
    EXPECT_NE(done.setAside[0].find("CAT.SWX.BAD"), std::string::npos) << done.setAside[0];
    EXPECT_TRUE(done.finished.empty());
    EXPECT_EQ(TempProgramDir::readFile(dir.file("CAT.DAT")), "old dat");
    EXPECT_EQ(TempProgramDir::readFile(dir.file("NEW$$$.DAT")), "new dat") << "the files it names are kept";
    EXPECT_EQ(TempProgramDir::readFile(dir.file("CAT.SWX.BAD")), encodeSwitchRecord(rec));
    EXPECT_FALSE(recoveryMessage(done).empty());
}

TEST_F(SwitchOverTest, RecordThatCannotBeReadIsSetAside)
{
    TempProgramDir::writeFile(SwitchRecordPath(dir.path(), "CAT"), "QIVSWX1 torn");
    const FolderRecovery done = RecoverFolder(dir.path());
    ASSERT_EQ(done.setAside.size(), 1u);
    EXPECT_EQ(filesIn(dir.path()).count("CAT.SWX.BAD"), 1u);
    EXPECT_EQ(TempProgramDir::readFile(dir.file("CAT.DAT")), "old dat");
}

TEST_F(SwitchOverTest, LeftoversGoWithOneBoxAndLookAlikesOfTheUserStay)
{
    for (const char* leftover : {"TMP$$$.SET", "TMP$$$.OST", "CAT.DAT.tmp", "CATXXX00.WDX.tmp", "QIV01234.$$$"})
        TempProgramDir::writeFile(dir.file(leftover), "half made");
    TempProgramDir::writeFile(dir.file("TMP$$$X.DAT"), "the user's");
    {
        test::ScriptedUi ui;
        ui.expectBox(std::nullopt, AnsOK);
        RecoverFolderAndSay(dir.path());
        ASSERT_EQ(ui.shown.size(), 1u);
        const std::string& said = ui.shown[0].prompt;
        EXPECT_NE(said.find("undone"), std::string::npos) << said;
        EXPECT_NE(said.find("CAT.DAT.tmp"), std::string::npos) << said;
    }
    EXPECT_EQ(TempProgramDir::readFile(dir.file("TMP$$$X.DAT")), "the user's");
    EXPECT_EQ(filesIn(dir.path()).size(), 5u) << "the catalogue, the user's notes and the look-alike";
    test::ScriptedUi quiet; // a second recovery finds nothing to say
    RecoverFolderAndSay(dir.path());
}

// A backup cut short leaves its folder under the unfinished name in
// BACKUP: the recovery of the catalogue's folder removes it and says so in
// its one message. A finished backup, a look-alike of the user's, one
// holding something that is not an ordinary file, and an unfinished-looking
// folder outside BACKUP stay.
TEST_F(SwitchOverTest, UnfinishedBackupFoldersGoAtRecoveryAndOthersStay)
{
    const auto folder = [&](const std::string& rel, bool withFile) {
        ::mkdir(dir.file(rel).c_str(), 0755);
        if (withFile)
            TempProgramDir::writeFile(dir.file(rel) + "/CAT.DAT", "half");
    };
    folder("BACKUP", false);
    for (const char* gone : {"BACKUP/CAT-20240302-130405.partial", "BACKUP/CAT-20240302-130405-2.partial"})
        folder(gone, true);
    folder("BACKUP/OTHER-20240101-000000.partial", false);
    for (const char* stays : {"BACKUP/CAT-20240302-130405", "BACKUP/old.partial", "CAT-20240302-130405.partial"})
        folder(stays, true);
    folder("BACKUP/CAT-20240303-000000.partial", false);
    folder("BACKUP/CAT-20240303-000000.partial/inner", false);
    {
        test::ScriptedUi ui;
        ui.expectBox(std::nullopt, AnsOK);
        RecoverFolderAndSay(dir.path());
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_NE(ui.shown[0].prompt.find("(BACKUP/CAT-20240302-130405-2.partial, "
                                          "BACKUP/CAT-20240302-130405.partial, "
                                          "BACKUP/OTHER-20240101-000000.partial)"),
            std::string::npos)
            << ui.shown[0].prompt;
    }
    EXPECT_EQ(filesIn(dir.file("BACKUP")),
        (std::set<std::string> {"CAT-20240302-130405", "old.partial", "CAT-20240303-000000.partial"}));
    EXPECT_EQ(TempProgramDir::readFile(dir.file("BACKUP/CAT-20240302-130405/CAT.DAT")), "half");
    EXPECT_EQ(TempProgramDir::readFile(dir.file("CAT-20240302-130405.partial/CAT.DAT")), "half");
}

} // namespace
} // namespace qiv
