// The switch-over of several files: a kill at any change leaves, after the
// next recovery, the old set or the new one and no temporaries; a record
// that disagrees with the files is set aside, never applied.

#include "store/SwitchOver.h"

#include "platform/Checksum.h"
#include "store/FolderRecovery.h"
#include "store/SwitchRules.h"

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

// Names of the entries in a folder. The first test skips only "." and the second only "..", so
// hidden names like ".SALES.FMT.part" are still counted. A folder that cannot be opened gives an
// empty set.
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

// Writes through the program's file layer using handle 1. Close is always attempted after an open
// succeeds, even when the write failed, and both must succeed.
bool writeThroughLayer(const std::string& path, const std::string& bytes)
{
    if (files::open(1, path, files::Output) != 0)
        return false;
    const bool ok = files::writeAt(1, 0, bytes.data(), bytes.size());
    return files::close(1) && ok;
}

// An Import record that moves the two temporaries over CAT.SET and CAT.DAT. moveStep is given the
// folder, and in both uses it is called after the temporaries are written.
SwitchRecord sampleRecord(const std::string& dir)
{
    SwitchRecord rec {SwitchCommand::Import, "CAT", {"NEW$$$.SET", "NEW$$$.DAT"}, {}};
    rec.steps.push_back(moveStep(dir, "NEW$$$.SET", "CAT.SET"));
    rec.steps.push_back(moveStep(dir, "NEW$$$.DAT", "CAT.DAT"));
    return rec;
}

TEST(SwitchRecordTest, RoundTripsAndRefusesEveryCutAndAnyPathOutOfTheFolder)
{
    SwitchRecord rec {SwitchCommand::Rename, "BOOKS", {}, {}};
    // The length is beyond 32 bits, so the round trip shows that a large length survives encoding.
    rec.steps.push_back({SwitchStep::Move, "BOOKS.DAT", "NOVELS.DAT", 1234567890123});
    rec.steps.push_back({SwitchStep::Move, "BOOKS.JNL", "NOVELS.JNL", 5});
    const std::string bytes = encodeSwitchRecord(rec);
    SwitchRecord back;
    ASSERT_TRUE(decodeSwitchRecord(bytes, back));
    EXPECT_EQ(back.command, SwitchCommand::Rename);
    EXPECT_EQ(back.catalog, "BOOKS");
    ASSERT_EQ(back.steps.size(), 2u);
    EXPECT_EQ(back.steps[0].to, "NOVELS.DAT");
    EXPECT_EQ(back.steps[0].length, 1234567890123);
    // Every proper prefix of the bytes is refused, from empty up to one byte short.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_FALSE(decodeSwitchRecord(bytes.substr(0, cut), back)) << cut;
    std::string flipped = bytes;
    // Changing a single bit of the encoded record makes decoding refuse it.
    flipped[12] ^= 1;
    EXPECT_FALSE(decodeSwitchRecord(flipped, back));
    // A step that leaves the folder is refused, and so is a temporary in a subfolder.
    rec.steps[0].to = "../NOVELS.DAT";
    EXPECT_FALSE(decodeSwitchRecord(encodeSwitchRecord(rec), back));
    rec.steps[0].to = "NOVELS.DAT";
    rec.temporaries = {"sub/NEW$$$.DAT"};
    EXPECT_FALSE(decodeSwitchRecord(encodeSwitchRecord(rec), back));
}

// A record of the first form (the command by its name, no temporaries),
// as a switch cut short before an update left it, is still finished.
TEST(SwitchRecordTest, RecordOfTheFirstFormIsStillRead)
{
    std::string bytes("QIVSWX1\0", 8);
    const auto text = [&](const std::string& t) {
        bytes += static_cast<char>(t.size() & 0xFF);
        bytes += static_cast<char>(t.size() >> 8);
        bytes += t;
    };
    text("Change Format");
    text("CAT");
    bytes += std::string("\x01\x00", 2);
    bytes += '\x01';
    text("TMP$$$.SET");
    text("CAT.SET");
    bytes += std::string("\x07\x00\x00\x00\x00\x00\x00\x00", 8);
    SwitchRecord back;
    ASSERT_TRUE(decodeSwitchRecord(sealRecord(bytes), back));
    EXPECT_EQ(back.command, SwitchCommand::ChangeFormat);
    EXPECT_EQ(back.steps.at(0).length, 7);
    // An empty answer from switchRecordForgery means no objection; here it accepts the older
    // form's record too.
    EXPECT_TRUE(switchRecordForgery("CAT", back).empty());
}

struct ForgedCase
{
    const char* name;
    const char* stem; // the record's file is STEM.SWX
    SwitchRecord record;
};

class SwitchRecordForgeryTest : public ::testing::TestWithParam<ForgedCase>
{
};

// Only records the program could have written for their catalogue are
// applied: none that names another catalogue's file, a file of no
// catalogue, or a step its command never makes.
TEST_P(SwitchRecordForgeryTest, RecordNamingWhatItsCommandNeverTouchesIsRefused)
{
    // A non-empty answer means the record is refused.
    EXPECT_FALSE(switchRecordForgery(GetParam().stem, GetParam().record).empty());
}

SwitchStep move(const char* from, const char* to)
{
    return SwitchStep {SwitchStep::Move, from, to, -1};
}

// Each case names the stem of the record's file and a record that breaks one rule for its command.
// RenameOntoItself shows that a target differing only in case is refused.
INSTANTIATE_TEST_SUITE_P(Records, SwitchRecordForgeryTest,
    ::testing::Values(
        ForgedCase {"RemoveOtherCatalog", "CAT", {SwitchCommand::Delete, "CAT", {}, {removeStep("VICTIM.DAT")}}},
        ForgedCase {
            "MoveJunkOverOther", "CAT", {SwitchCommand::ChangeFormat, "CAT", {}, {move("JUNK.TXT", "VICTIM.DAT")}}},
        ForgedCase {"MoveOwnOverOther", "CAT", {SwitchCommand::Rename, "CAT", {}, {move("CAT.DAT", "victim.set")}}},
        ForgedCase {"NamedAfterAnother", "VICTIM", {SwitchCommand::Delete, "CAT", {}, {removeStep("CAT.DAT")}}},
        ForgedCase {"UnknownCommand", "CAT", {static_cast<SwitchCommand>(42), "CAT", {}, {}}},
        ForgedCase {"TemporaryOfAnother", "CAT", {SwitchCommand::Sort, "CAT", {"VICTIMXX01.WDX.tmp"}, {}}},
        ForgedCase {"UserFileAsTemporary", "CAT", {SwitchCommand::New, "CAT", {"NOTES.TXT"}, {}}},
        ForgedCase {"TemporaryOverWrongKind", "CAT", {SwitchCommand::New, "CAT", {}, {move("NEW$$$.DAT", "CAT.SET")}}},
        ForgedCase {"SortRemovingEntries", "CAT", {SwitchCommand::Sort, "CAT", {}, {removeStep("CAT.DAT")}}},
        ForgedCase {"RenameOntoItself", "CAT", {SwitchCommand::Rename, "CAT", {}, {move("CAT.DAT", "cat.dat")}}},
        ForgedCase {"RenameMixingNames", "CAT",
            {SwitchCommand::Rename, "CAT", {}, {move("CAT.DAT", "NEW.DAT"), move("CAT.SET", "OTHER.SET")}}},
        ForgedCase {"CatalogNameWithControls", "CAT", {SwitchCommand::Delete, "CAT\x07", {}, {}}}),
    [](const ::testing::TestParamInfo<ForgedCase>& row) { return std::string(row.param.name); });

// And the records the program does write pass, whatever the case of the
// names.
TEST(SwitchRecordForgeryTest, RecordsTheProgramWritesAreItsOwn)
{
    // The stems and targets here mix upper and lower case and still pass. A Rename record is
    // accepted under the new name's stem (NOVEL) as well as under the old one.
    const std::vector<std::pair<std::string, SwitchRecord>> own {
        {"CAT", {SwitchCommand::New, "CAT", {"NEW$$$.SET", "NEW$$$.DAT"}, {move("NEW$$$.SET", "CAT.SET")}}},
        {"cat", {SwitchCommand::ChangeFormat, "CAT", {"TMP$$$.OST"}, {move("TMP$$$.OST", "cat.set")}}},
        {"CAT",
            {SwitchCommand::Rename, "CAT", {}, {move("CAT.DAT", "NOVEL.DAT"), move("CATXXX03.WDX", "NOVELX03.WDX")}}},
        {"NOVEL", {SwitchCommand::Rename, "CAT", {}, {move("NOVEL.DAT", "CAT.DAT")}}},
        {"CAT",
            {SwitchCommand::EliminateDeleted, "CAT", {"CAT.DAT.tmp", "CATXXX00.WDX.tmp"},
                {move("CAT.DAT.tmp", "CAT.DAT"), move("CATXXX00.WDX.tmp", "CATXXX00.WDX")}}},
        {"CAT", {SwitchCommand::Sort, "CAT", {"CATXXX02.WDX.tmp"}, {move("CATXXX02.WDX.tmp", "CATXXX02.WDX")}}},
        {"CAT", {SwitchCommand::Delete, "CAT", {}, {removeStep("CAT.DAT"), removeStep("CAT.JNL")}}},
    };
    for (const auto& [stem, record] : own)
        EXPECT_EQ(switchRecordForgery(stem, record), "") << commandName(record.command);
}

class SwitchOverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // NOTES.TXT belongs to no catalogue, and every outcome must leave it alone.
        TempProgramDir::writeFile(dir.file("CAT.SET"), "old set");
        TempProgramDir::writeFile(dir.file("CAT.DAT"), "old dat");
        TempProgramDir::writeFile(dir.file("CAT.MCR"), "old mcr");
        TempProgramDir::writeFile(dir.file("NOTES.TXT"), "the user's");
    }

    // Builds the new files under temporary names, then switches over.
    int command()
    {
        // The temporaries are named to begin before they are written. Exit codes 1 and 2 tell a
        // failure before the switch from one during it.
        CommandWork work(dir.path(), SwitchCommand::Import, "CAT");
        if (!work.begin({"NEW$$$.SET", "NEW$$$.DAT"}) || !writeThroughLayer(dir.file("NEW$$$.SET"), "new set")
            || !writeThroughLayer(dir.file("NEW$$$.DAT"), "new dat"))
            return 1;
        return work.switchOver(sampleRecord(dir.path()).steps) ? 0 : 2;
    }

    bool isOld() const
    {
        // The set of names must match exactly, so any leftover temporary or record file fails both
        // isOld and isNew. CAT.MCR is never touched.
        return filesIn(dir.path()) == std::set<std::string> {"CAT.SET", "CAT.DAT", "CAT.MCR", "NOTES.TXT"}
        && TempProgramDir::readFile(dir.file("CAT.DAT")) == "old dat"
            && TempProgramDir::readFile(dir.file("CAT.SET")) == "old set";
    }
    bool isNew() const
    {
        return filesIn(dir.path()) == std::set<std::string> {"CAT.SET", "CAT.DAT", "CAT.MCR", "NOTES.TXT"}
        && TempProgramDir::readFile(dir.file("CAT.DAT")) == "new dat"
            && TempProgramDir::readFile(dir.file("CAT.SET")) == "new set";
    }

    TempProgramDir dir;
};

TEST_F(SwitchOverTest, EveryKillPointEndsInTheOldOrTheNewSetAfterRecovery)
{
    // An unkilled run counts the changes and must leave the new set behind.
    const int count = test::countChanges([this] { return command(); });
    ASSERT_GT(count, 5);
    ASSERT_TRUE(isNew());
    bool sawOld = false;
    bool sawNew = false;
    for (const int n : test::killPoints(count)) {
        // SetUp rewrites the four files. When the last round passed, exactly those names remain,
        // so this brings back the old set.
        SetUp();
        const test::ChildRun run = test::runKilledAt(n, [this] { return command(); });
        ASSERT_TRUE(run.killed) << n;
        const FolderRecovery done = RecoverFolder(dir.path());
        EXPECT_TRUE(done.setAside.empty() && done.failures.empty()) << n << ": " << recoveryMessage(done);
        const bool old = isOld();
        const bool fresh = isNew();
        EXPECT_TRUE(old || fresh) << "killed at " << run.lastChange;
        // The recovery must report that it finished the switch exactly when the new set is what is
        // left.
        EXPECT_EQ(fresh, !done.finished.empty()) << "finished is said exactly when it was done, at " << run.lastChange;
        sawOld = sawOld || old;
        sawNew = sawNew || fresh;
        // Recovery must be repeatable: a second pass has nothing left to remove.
        EXPECT_TRUE(RecoverFolder(dir.path()).removed.empty()) << "a second recovery finds nothing";
    }
    // Both outcomes must occur, so the kill points fall on both sides of the switch.
    EXPECT_TRUE(sawOld && sawNew);
}

TEST_F(SwitchOverTest, RecordThatDisagreesWithTheFilesIsSetAsideNotApplied)
{
    // Only the files and a record are made here, with no command, as if a run had stopped after
    // writing its record.
    writeThroughLayer(dir.file("NEW$$$.SET"), "new set");
    writeThroughLayer(dir.file("NEW$$$.DAT"), "new dat");
    SwitchRecord rec = sampleRecord(dir.path());
    rec.steps[1].length += 5; // the new entries file is not as complete as the record says
    // The record's length for CAT.DAT's step no longer matches NEW$$$.DAT.
    TempProgramDir::writeFile(SwitchRecordPath(dir.path(), "CAT"), encodeSwitchRecord(rec));
    const FolderRecovery done = RecoverFolder(dir.path());
    ASSERT_EQ(done.setAside.size(), 1u);
    // The record is renamed with .BAD, its bytes are kept, and no step is applied.
    EXPECT_NE(done.setAside[0].find("CAT.SWX.BAD"), std::string::npos) << done.setAside[0];
    EXPECT_TRUE(done.finished.empty());
    EXPECT_EQ(TempProgramDir::readFile(dir.file("CAT.DAT")), "old dat");
    EXPECT_EQ(TempProgramDir::readFile(dir.file("NEW$$$.DAT")), "new dat") << "the files it names are kept";
    EXPECT_EQ(TempProgramDir::readFile(dir.file("CAT.SWX.BAD")), encodeSwitchRecord(rec));
    EXPECT_FALSE(recoveryMessage(done).empty());
}

TEST_F(SwitchOverTest, RecordThatCannotBeReadIsSetAside)
{
    // The record starts like a real one but is cut short, so it cannot be decoded.
    TempProgramDir::writeFile(SwitchRecordPath(dir.path(), "CAT"), "QIVSWX1 torn");
    const FolderRecovery done = RecoverFolder(dir.path());
    ASSERT_EQ(done.setAside.size(), 1u);
    EXPECT_EQ(filesIn(dir.path()).count("CAT.SWX.BAD"), 1u);
    EXPECT_EQ(TempProgramDir::readFile(dir.file("CAT.DAT")), "old dat");
}

// What a begun record names goes, in one box; every file that merely looks
// like a temporary of the program's, in any case, is the user's and stays:
// a catalogue really named TMP$$$ or NEW$$$ included.
TEST_F(SwitchOverTest, OnlyTheTemporariesARecordNamesGoAndLookAlikesStay)
{
    // A begun record names temporaries but has no steps yet, so recovery only removes those two
    // files.
    const SwitchRecord begun {SwitchCommand::ChangeFormat, "CAT", {"TMP$$$.DAT", "TMP$$$.OST"}, {}};
    TempProgramDir::writeFile(SwitchRecordPath(dir.path(), "CAT"), encodeSwitchRecord(begun));
    for (const char* leftover : {"TMP$$$.DAT", "TMP$$$.OST"})
        TempProgramDir::writeFile(dir.file(leftover), "half made");
    // Each name looks like some command's temporary (CAT.DAT.tmp is one in the EliminateDeleted
    // record above) but is not named by this record, so it must stay.
    const std::vector<std::string> lookAlikes {"NEW$$$.SET", "NEW$$$.DAT", "TMP$$$.DOC", "tmp$$$.txt", "NEW$$$.TXT",
        "MY.DAT.tmp", "CAT.DAT.tmp", "CATXXX00.WDX.tmp", "QIV01234.$$$", "QIV.INI.new", ".SALES.FMT.part", "OTHER.SW$",
        "CAT.WDX-build", "TMP$$$X.DAT"};
    for (const std::string& name : lookAlikes)
        TempProgramDir::writeFile(dir.file(name), "the user's " + name);
    {
        test::ScriptedUi ui;
        // All the removals are reported in a single box, which is answered OK.
        ui.expectBox(std::nullopt, AnsOK);
        RecoverFolderAndSay(dir.path());
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_NE(ui.shown[0].prompt.find("unfinished files were removed (TMP$$$.DAT, TMP$$$.OST)"), std::string::npos)
            << ui.shown[0].prompt;
    }
    for (const std::string& name : lookAlikes)
        EXPECT_EQ(TempProgramDir::readFile(dir.file(name)), "the user's " + name);
    // The four are the three catalogue files and the notes, so the record file and both
    // temporaries are gone.
    EXPECT_EQ(filesIn(dir.path()).size(), 4u + lookAlikes.size()) << "the catalogue, the notes and the look-alikes";
    test::ScriptedUi quiet; // a second recovery finds nothing to say
    RecoverFolderAndSay(dir.path());
}

// The message names at most six leftovers, then says how many more.
TEST_F(SwitchOverTest, MessageNamesSixLeftoversAndCountsTheRest)
{
    FolderRecovery done;
    for (int i = 0; i < 9; ++i)
        done.removed.push_back("F" + std::to_string(i));
    // Nine leftovers: the first six are named and 9 - 6 = 3 are counted.
    EXPECT_NE(recoveryMessage(done).find("(F0, F1, F2, F3, F4, F5 and 3 more)"), std::string::npos)
        << recoveryMessage(done);
}

// A backup cut short leaves its folder under the unfinished name in
// BACKUP, holding the backup program's mark: the recovery removes it and
// says so. A folder without the mark (the user's, however it is named), a
// finished backup, one holding something that is not the catalogue's, and
// anything behind a BACKUP that is a link stay.
TEST_F(SwitchOverTest, OnlyMarkedUnfinishedBackupFoldersGo)
{
    // Makes a folder under the test folder holding a CAT.DAT, plus the backup mark when marked is
    // set.
    const auto folder = [&](const std::string& rel, bool marked) {
        ::mkdir(dir.file(rel).c_str(), 0755);
        TempProgramDir::writeFile(dir.file(rel) + "/CAT.DAT", "half");
        if (marked)
            TempProgramDir::writeFile(dir.file(rel) + "/" + kBackupMarkFile, kBackupMark);
    };
    ::mkdir(dir.file("BACKUP").c_str(), 0755);
    for (const char* gone : {"BACKUP/CAT-20240302-130405.partial", "BACKUP/CAT-20240302-130405-2.partial"})
        folder(gone, true);
    for (const char* stays : {"BACKUP/CAT-20240304-130405.partial", "BACKUP/CAT-20240302-130405"})
        folder(stays, false);
    folder("BACKUP/CAT-20240303-000000.partial", true);
    // This marked folder also holds a file that is not the catalogue's, so it stays.
    TempProgramDir::writeFile(dir.file("BACKUP/CAT-20240303-000000.partial/NOTES.TXT"), "mine");
    {
        test::ScriptedUi ui;
        ui.expectBox(std::nullopt, AnsOK);
        RecoverFolderAndSay(dir.path());
        ASSERT_EQ(ui.shown.size(), 1u);
        // The "-2" name comes first because '-' sorts before '.'.
        EXPECT_NE(ui.shown[0].prompt.find("(BACKUP/CAT-20240302-130405-2.partial, "
                                          "BACKUP/CAT-20240302-130405.partial)"),
            std::string::npos)
            << ui.shown[0].prompt;
    }
    EXPECT_EQ(filesIn(dir.file("BACKUP")),
        (std::set<std::string> {"CAT-20240304-130405.partial", "CAT-20240302-130405", "CAT-20240303-000000.partial"}));
    EXPECT_EQ(TempProgramDir::readFile(dir.file("BACKUP/CAT-20240303-000000.partial/NOTES.TXT")), "mine");

    // A BACKUP that is a link to a folder elsewhere is not entered.
    TempProgramDir elsewhere;
    ::mkdir(elsewhere.file("CAT-20240302-130405.partial").c_str(), 0755);
    TempProgramDir::writeFile(elsewhere.file("CAT-20240302-130405.partial") + "/" + kBackupMarkFile, kBackupMark);
    TempProgramDir linked;
    TempProgramDir::writeFile(linked.file("CAT.DAT"), "dat");
    // BACKUP in the second folder is a link to elsewhere. Recovery must not enter it, so the
    // marked unfinished folder there stays.
    ASSERT_EQ(::symlink(elsewhere.path().c_str(), linked.file("BACKUP").c_str()), 0);
    test::ScriptedUi quiet;
    RecoverFolderAndSay(linked.path());
    EXPECT_EQ(filesIn(elsewhere.path()).count("CAT-20240302-130405.partial"), 1u);
}

} // namespace
} // namespace qiv
