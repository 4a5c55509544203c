// What a folder may hold that the program did not make: another copy's
// lock and live journal, links and pipes under the program's own names,
// records forged to reach other files, and a catalogue left by a change of
// format cut short elsewhere. The program acts only on what it made, and
// tells the user what it found.

#include "store/CatalogFiles.h"
#include "store/CatalogLock.h"
#include "store/EntryUpdate.h"
#include "store/FolderRecovery.h"
#include "store/SwitchOver.h"

#include "platform/Files.h"
#include "platform/IndexEngine.h"
#include "support/CatalogFixture.h"
#include "support/OtherCopy.h"
#include "support/RecordingUi.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/TestState.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qiv {
namespace {

using test::CatalogFixture;
using test::OtherCopy;
using test::TempProgramDir;

class FolderTrustTest : public ::testing::Test
{
protected:
    FolderTrustTest() { InitIndexes(); }
    ~FolderTrustTest() override
    {
        CloseAllIndexes();
        files::closeAll();
    }

    // BOOKS with three entries (the first field a key), written but not open.
    void makeBooks()
    {
        books.setField(0, "Title", 10, AttrKey);
        ASSERT_TRUE(books.write({books.entry({"Dune"}), books.entry({"Emma"}), books.entry({"Zazie"})}, st.catalog));
    }

    // Opens BOOKS into the test's session as the program does.
    int openBooks(CatalogSession& s)
    {
        s.DataDir = dir.path();
        s.CatName = "BOOKS";
        s.DatFile = OpenCatalog(s, dir.path(), "BOOKS");
        return s.DatFile;
    }

    TempProgramDir dir;
    test::TestState st;
    CatalogFixture books {dir.path(), "BOOKS", {}};
};

// ---- the lock ---------------------------------------------------------------

TEST_F(FolderTrustTest, ALockIsSharedWithinACopyAndGoesWithItsLastHolder)
{
    CatalogLock first;
    CatalogLock second;
    ASSERT_TRUE(LockCatalog(dir.path(), "books", first));
    ASSERT_TRUE(LockCatalog(dir.path() + "/.", "BOOKS", second)) << "the same catalogue, spelt otherwise";
    EXPECT_EQ(first.descriptor(), second.descriptor());
    EXPECT_TRUE(TempProgramDir::exists(dir.file("BOOKS.LCK")));
    first.release();
    EXPECT_TRUE(TempProgramDir::exists(dir.file("BOOKS.LCK")));
    second.release();
    EXPECT_FALSE(TempProgramDir::exists(dir.file("BOOKS.LCK"))) << "the lock file goes with the last holder";
}

TEST_F(FolderTrustTest, AnotherCopysLockRefusesUntilThatCopyEnds)
{
    OtherCopy other([&](OtherCopy& self) {
        CatalogLock lock;
        if (!LockCatalog(dir.path(), "BOOKS", lock))
            return 1;
        self.pauseHere();
        return 0;
    });
    ASSERT_TRUE(other.waitForPause());
    CatalogLock lock;
    const IoResult r = LockCatalog(dir.path(), "BOOKS", lock);
    EXPECT_EQ(r.err, kErrInUse);
    EXPECT_FALSE(lock.held());
    EXPECT_EQ(
        lockFailureText("books", r), "BOOKS is open in another copy of the program. Close it there, then try again.");
    other.goOn();
    EXPECT_EQ(other.finish(), 0);
    EXPECT_TRUE(LockCatalog(dir.path(), "BOOKS", lock)) << "the lock of a copy that ended is free";
}

// A copy killed while it held the lock leaves its lock file: the next copy
// takes it over and removes it when it lets go. A file under the lock's
// name that the program did not make is locked all the same and stays; a
// link or a pipe under the name is refused, without a wait.
TEST_F(FolderTrustTest, LockFilesLeftBehindAreTakenOverAndOthersUnderTheNameAreLeft)
{
    {
        OtherCopy killed([&](OtherCopy&) -> int {
            CatalogLock lock;
            static_cast<void>(LockCatalog(dir.path(), "BOOKS", lock));
            ::_exit(9); // no release
        });
        EXPECT_EQ(killed.finish(), 9);
    }
    ASSERT_TRUE(TempProgramDir::exists(dir.file("BOOKS.LCK")));
    {
        CatalogLock lock;
        ASSERT_TRUE(LockCatalog(dir.path(), "BOOKS", lock));
    }
    EXPECT_FALSE(TempProgramDir::exists(dir.file("BOOKS.LCK")));

    TempProgramDir::writeFile(dir.file("NOTES.LCK"), "the user's notes");
    {
        CatalogLock lock;
        ASSERT_TRUE(LockCatalog(dir.path(), "NOTES", lock));
    }
    EXPECT_EQ(TempProgramDir::readFile(dir.file("NOTES.LCK")), "the user's notes");

    TempProgramDir outside;
    ASSERT_EQ(::symlink(outside.file("lock").c_str(), dir.file("LINKED.LCK").c_str()), 0);
    ASSERT_EQ(::mkfifo(dir.file("PIPED.LCK").c_str(), 0644), 0);
    CatalogLock lock;
    EXPECT_EQ(LockCatalog(dir.path(), "LINKED", lock).err, ELOOP);
    EXPECT_EQ(LockCatalog(dir.path(), "PIPED", lock).err, kErrNotOrdinary);
    EXPECT_FALSE(TempProgramDir::exists(outside.file("lock")));
}

// ---- a second copy on one catalogue ------------------------------------------

// One copy saves; the second, opening the catalogue meanwhile, is told it
// is in use and neither undoes the first copy's change (its journal is the
// first copy's, live) nor touches anything. The save the first copy
// finishes stays.
TEST_F(FolderTrustTest, ASecondCopyIsToldAndUndoesNothingOfTheFirstCopysSave)
{
    ASSERT_NO_FATAL_FAILURE(makeBooks());
    OtherCopy first([&](OtherCopy& self) {
        test::RecordingUi ui;
        setUi(&ui);
        test::TestState s;
        if (openBooks(s.catalog) == 0)
            return 1;
        bool paused = false;
        files::setChangeHook([&](files::Change change, const std::string& path) {
            if (!paused && change == files::Change::Write && path.ends_with("BOOKS.DAT")) {
                paused = true; // the journal is written, the entry not yet
                self.pauseHere();
            }
        });
        const IoResult r = StoreEntry(s.catalog, books.entry({"Persuasion"}), 4);
        files::setChangeHook(nullptr);
        return r ? 0 : 2;
    });
    ASSERT_TRUE(first.waitForPause());
    const std::string journal = TempProgramDir::readFile(dir.file("BOOKS.JNL"));
    ASSERT_FALSE(journal.empty());
    {
        test::ScriptedUi ui;
        test::TestState second;
        EXPECT_EQ(openBooks(second.catalog), 0);
        EXPECT_TRUE(second.catalog.OpenHeldElsewhere);
        EXPECT_EQ(second.catalog.OpenRefusal,
            "BOOKS is open in another copy of the program. Close it there, then try again.");
        test::ScriptedUi quiet;
        const FolderRecovery done = RecoverFolder(dir.path());
        EXPECT_TRUE(recoveryMessage(done).empty()) << recoveryMessage(done);
    }
    EXPECT_EQ(TempProgramDir::readFile(dir.file("BOOKS.JNL")), journal) << "the live journal is not touched";
    first.goOn();
    EXPECT_EQ(first.finish(), 0);
    test::ScriptedUi ui;
    test::TestState after;
    ASSERT_NE(openBooks(after.catalog), 0);
    EXPECT_EQ(after.catalog.CatHeader.EntryCount, 4) << "the first copy's save stays";
    EXPECT_FALSE(TempProgramDir::exists(dir.file("BOOKS.JNL")));
}

// ---- links and pipes ----------------------------------------------------------

// A catalogue file that is a link is not followed, and one that is a pipe
// not waited on: the catalogue is refused with the cause, and the file
// outside stays as it was.
TEST_F(FolderTrustTest, ACatalogueWhoseFilesAreLinksOrPipesIsRefusedWithoutAWait)
{
    ASSERT_NO_FATAL_FAILURE(makeBooks());
    TempProgramDir outside;
    const std::string victim = outside.file("VICTIM.DAT");
    ASSERT_EQ(::rename(books.datPath().c_str(), victim.c_str()), 0);
    const std::string before = TempProgramDir::readFile(victim);
    ASSERT_EQ(::symlink(victim.c_str(), books.datPath().c_str()), 0);
    OtherCopy linked([&](OtherCopy&) {
        test::RecordingUi ui;
        setUi(&ui);
        test::TestState s;
        return openBooks(s.catalog) == 0 ? 0 : 1;
    });
    EXPECT_EQ(linked.finish(), 0);
    EXPECT_EQ(TempProgramDir::readFile(victim), before);

    ::unlink(books.datPath().c_str());
    ASSERT_EQ(::mkfifo(books.datPath().c_str(), 0644), 0);
    OtherCopy piped(
        [&](OtherCopy&) {
            test::RecordingUi ui;
            setUi(&ui);
            test::TestState s;
            return openBooks(s.catalog) == 0 ? 0 : 1;
        },
        10);
    EXPECT_EQ(piped.finish(), 0) << "refused at once, not hung";
}

// A journal under the catalogue's name that is a pipe or a link is not
// opened: the catalogue opens for reading, the box says why nothing can be
// saved, and a save says so again; the file outside is not written.
TEST_F(FolderTrustTest, AJournalThatIsAPipeOrALinkIsNotOpenedAndBlocksSaves)
{
    ASSERT_NO_FATAL_FAILURE(makeBooks());
    TempProgramDir outside;
    for (const bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "pipe" : "link");
        ::unlink(dir.file("BOOKS.JNL").c_str());
        if (pipe)
            ASSERT_EQ(::mkfifo(dir.file("BOOKS.JNL").c_str(), 0644), 0);
        else
            ASSERT_EQ(::symlink(outside.file("journal").c_str(), dir.file("BOOKS.JNL").c_str()), 0);
        OtherCopy copy(
            [&](OtherCopy&) {
                test::RecordingUi ui;
                setUi(&ui);
                test::TestState s;
                if (openBooks(s.catalog) == 0)
                    return 1;
                if (ui.prompts.size() != 1 || ui.prompts[0].find("no change to it can be saved") == std::string::npos)
                    return 2;
                const IoResult r = StoreEntry(s.catalog, books.entry({"Persuasion"}), 4);
                return !r && r.err == (pipe ? kErrNotOrdinary : ELOOP) ? 0 : 3;
            },
            10);
        EXPECT_EQ(copy.finish(), 0);
        EXPECT_FALSE(TempProgramDir::exists(outside.file("journal")));
    }
}

// ---- records that are not the program's ---------------------------------------

struct ForgedFile
{
    const char* name;
    const char* leaf;
    SwitchRecord record;
};

class ForgedRecordTest : public FolderTrustTest, public ::testing::WithParamInterface<ForgedFile>
{
};

// A record with a valid checksum that names what its command never touches
// is set aside, whatever it names: the victim catalogue and the user's
// files stay, and the box quotes nothing the record holds.
TEST_P(ForgedRecordTest, IsSetAsideAndTouchesNothing)
{
    ASSERT_NO_FATAL_FAILURE(makeBooks());
    CatalogFixture victim(dir.path(), "VICTIM", {});
    victim.setField(0, "Title", 10);
    ASSERT_TRUE(victim.write({victim.entry({"Mine"})}, st.catalog));
    TempProgramDir::writeFile(dir.file("JUNK.TXT"), "junk");
    const auto victimDat = TempProgramDir::readFile(victim.datPath());
    TempProgramDir::writeFile(dir.file(GetParam().leaf), encodeSwitchRecord(GetParam().record));
    const FolderRecovery done = RecoverFolder(dir.path());
    ASSERT_EQ(done.setAside.size(), 1u) << recoveryMessage(done);
    EXPECT_TRUE(done.finished.empty() && done.removed.empty());
    EXPECT_TRUE(TempProgramDir::exists(dir.file(std::string(GetParam().leaf) + ".BAD")));
    EXPECT_EQ(TempProgramDir::readFile(victim.datPath()), victimDat);
    EXPECT_EQ(TempProgramDir::readFile(dir.file("JUNK.TXT")), "junk");
    EXPECT_TRUE(TempProgramDir::exists(books.datPath()));
    const std::string said = recoveryMessage(done);
    for (const char* quoted : {"VICTIM", "JUNK", "licence", "http", "\x07"})
        EXPECT_EQ(said.find(quoted), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(Records, ForgedRecordTest,
    ::testing::Values(ForgedFile {"RemovesAnotherCatalogue", "BOOKS.SWX",
                          {SwitchCommand::Delete, "BOOKS", {}, {removeStep("BOOKS.JNL"), removeStep("VICTIM.DAT")}}},
        ForgedFile {"MovesJunkOverAnotherCatalogue", "BOOKS.SWX",
            {SwitchCommand::ChangeFormat, "BOOKS", {}, {{SwitchStep::Move, "JUNK.TXT", "VICTIM.DAT", 4}}}},
        ForgedFile {"MovesOverAnotherInOtherCase", "BOOKS.SWX",
            {SwitchCommand::Rename, "BOOKS", {}, {{SwitchStep::Move, "BOOKS.DAT", "victim.dat", -1}}}},
        ForgedFile {
            "NamesAFileOfNoCatalogue", "NOTES.SWX", {SwitchCommand::Delete, "NOTES", {}, {removeStep("JUNK.TXT")}}},
        ForgedFile {"TextsToShowTheUser", "BOOKS.SWX",
            {SwitchCommand::Delete, "Your licence has expired\x07 http://x", {}, {removeStep("BOOKS.DAT")}}},
        ForgedFile {"UnknownCommand", "BOOKS.SWX", {static_cast<SwitchCommand>(77), "BOOKS", {}, {}}}),
    [](const ::testing::TestParamInfo<ForgedFile>& row) { return std::string(row.param.name); });

// A delete or rename whose first step was never made changed nothing: the
// record is dropped and the catalogue stays, so a record planted to delete
// a catalogue deletes nothing.
TEST_F(FolderTrustTest, ADeleteRecordThatChangedNothingYetIsUndoneAndTheCatalogueStays)
{
    ASSERT_NO_FATAL_FAILURE(makeBooks());
    const std::string dat = TempProgramDir::readFile(books.datPath());
    SwitchRecord planted {SwitchCommand::Delete, "BOOKS", {}, {removeStep("BOOKS.DAT"), removeStep("BOOKS.SET")}};
    TempProgramDir::writeFile(SwitchRecordPath(dir.path(), "BOOKS"), encodeSwitchRecord(planted));
    const FolderRecovery done = RecoverFolder(dir.path());
    EXPECT_EQ(done.undone, std::vector<std::string> {"Delete of catalog BOOKS"});
    EXPECT_TRUE(done.finished.empty());
    EXPECT_EQ(TempProgramDir::readFile(books.datPath()), dat);
    EXPECT_TRUE(TempProgramDir::exists(books.setPath()));
    EXPECT_FALSE(TempProgramDir::exists(SwitchRecordPath(dir.path(), "BOOKS")));
}

// ---- a change of format cut short without a record ------------------------------

// A program that switches without a record deletes the catalogue's files,
// then renames TMP$$$ into place: cut short between, the catalogue has no
// entries file and a complete TMP$$$ lies beside it. It is never removed;
// the user is asked whether to put it back, and No leaves everything.
TEST_F(FolderTrustTest, ACompleteRebuildBesideACatalogueWithoutEntriesIsOfferedBackNeverRemoved)
{
    ASSERT_NO_FATAL_FAILURE(makeBooks());
    CatalogFixture rebuilt(dir.path(), "TMP$$$", {});
    rebuilt.setField(0, "Title", 12, AttrKey);
    ASSERT_TRUE(
        rebuilt.write({rebuilt.entry({"Dune"}), rebuilt.entry({"Emma"}), rebuilt.entry({"Zazie"})}, st.catalog));
    const std::string newDat = TempProgramDir::readFile(rebuilt.datPath());
    ASSERT_EQ(::unlink(books.datPath().c_str()), 0);
    // The program's own folder holds its security file beside: no catalogue.
    TempProgramDir::writeFile(dir.file("QIVLOCK.SET"), std::string(82, '\0'));
    const std::string question = "Catalog BOOKS has lost its entries file BOOKS.DAT, and beside it is a complete "
                                 "catalog TMP$$$ with 3 entries, left by a change of format that was cut short. "
                                 "Put TMP$$$ back as catalog BOOKS?";
    {
        test::ScriptedUi ui;
        ui.expectBox(question, AnsNo);
        ui.expectBox(std::nullopt, AnsOK);
        RecoverFolderAndSay(dir.path());
        EXPECT_EQ(TempProgramDir::readFile(rebuilt.datPath()), newDat);
        EXPECT_FALSE(TempProgramDir::exists(books.datPath()));
    }
    test::ScriptedUi ui;
    ui.expectBox(question, AnsYes);
    ui.expectBox("Change Format of catalog BOOKS was cut short; it has now been finished.", AnsOK);
    RecoverFolderAndSay(dir.path());
    EXPECT_EQ(TempProgramDir::readFile(books.datPath()), newDat);
    EXPECT_FALSE(TempProgramDir::exists(rebuilt.datPath()));
    EXPECT_FALSE(TempProgramDir::exists(rebuilt.setPath()));
    test::TestState s;
    EXPECT_NE(openBooks(s.catalog), 0);
    EXPECT_EQ(s.catalog.CatHeader.EntryCount, 3);
}

} // namespace
} // namespace qiv
