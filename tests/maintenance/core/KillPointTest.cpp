// The long commands on whole catalogues killed at every change they make:
// after the next start (the folder's recovery, then the catalogue opened)
// the catalogue is the old one or the new one, its entries, count and key
// indexes in step, and no file of a command cut short is left.

#include "MaintFixture.h"
#include "MaintTestSupport.h"

#include "dbase/core/DBaseExchange.h"
#include "dbase/core/DbfFixture.h"
#include "maintenance/core/CatMaint.h"
#include "maintenance/core/CopyEntries.h"
#include "maintenance/core/Purge.h"
#include "platform/Files.h"
#include "platform/IndexEngine.h"
#include "store/CatalogFiles.h"
#include "store/CatalogSession.h"
#include "store/EntryUpdate.h"
#include "store/KeyIndex.h"
#include "store/Records.h"
#include "store/SwitchOver.h"
#include "support/CatalogCheck.h"
#include "support/CatalogFixture.h"
#include "support/KillPoints.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace qiv::test {
namespace {

// Answers every box as RecordingUi does and every name prompt with name.
class AnsweringUi : public RecordingUi
{
public:
    // Installs itself as the program's interface and keeps the one it replaced, which the
    // destructor puts back; an empty name is the default answer.
    explicit AnsweringUi(std::string name = {})
        : m_name(std::move(name))
        , m_old(setUi(this))
    {
    }
    ~AnsweringUi() override { setUi(m_old); }
    AnsweringUi(const AnsweringUi&) = delete;
    AnsweringUi& operator=(const AnsweringUi&) = delete;
    // Every name prompt gets the same answer, however many times a command asks.
    std::optional<std::string> askName(const NamePrompt&) override { return m_name; }

private:
    std::string m_name;
    UserInterface* m_old;
};

// Keeps only the keys of a name-to-bytes picture, so two pictures compare by which files exist,
// not by what they hold.
std::set<std::string> namesIn(const std::map<std::string, std::string>& files)
{
    std::set<std::string> names;
    for (const auto& entry : files)
        names.insert(entry.first);
    return names;
}

// Joins the names with a trailing space each, for failure messages.
std::string listed(const std::set<std::string>& names)
{
    std::string text;
    for (const std::string& n : names)
        text += n + " ";
    return text;
}

// Every file of the folder, the index engine's logs included: a log left
// beside a file is as much a leftover as a temporary.
std::set<std::string> allNames(const std::string& dir)
{
    return namesIn(snapshot(dir));
}

class KillPointTest : public ::testing::Test
{
protected:
    // The index engine must be set up before any fixture writes key indexes; the destructor closes
    // whatever a test left open.
    KillPointTest() { InitIndexes(); }
    ~KillPointTest() override { endSession(); }

    // BOOKS: 24 entries, keys on the title and the author, every fourth
    // deleted, linked in entry order, with a memo file and key indexes.
    void makeBooks()
    {
        // Title and Author are both key fields; Year is a plain 4-character line, the one
        // ChangeFormat widens to 6.
        books.setField(0, "Title", 12, AttrKey).setField(1, "Author", 10, AttrKey).setField(2, "Year", 4);
        entries.clear();
        // For r from 1 to 24 the titles run "Title 99" down to "Title 76", so title order is the
        // reverse of entry order; authors cycle through 7 values, so author keys repeat; r % 4 ==
        // 0 deletes entries 4, 8, ..., 24, six of them, leaving 18.
        for (int32_t r = 1; r <= 24; ++r) {
            EntryRecord e = books.entry(
                {"Title " + std::to_string(100 - r), "Author " + std::to_string(r % 7), std::to_string(1900 + r)},
                r % 4 == 0 ? StatusDeleted : StatusActive);
            // At the ends of the chain an entry links to itself: entry 1's PrevRec is 1 and entry
            // 24's NextRec is 24.
            e.PrevRec = r == 1 ? 1 : r - 1;
            e.NextRec = r == 24 ? 24 : r + 1;
            entries.push_back(e);
        }
        ASSERT_TRUE(books.write(entries, ts.catalog));
        // A memo file the commands must carry along with the catalogue; its content does not
        // matter.
        TempProgramDir::writeFile(dir.file("BOOKS.MEM"), std::string(1420, 'm'));
        CatalogSession& s = ts.catalog;
        // writeKeyIndexes works on the session's catalogue, so DataDir and CatName are set for it
        // and CatName is cleared afterwards, leaving no catalogue open.
        s.DataDir = dir.path();
        s.CatName = "BOOKS";
        ASSERT_TRUE(writeKeyIndexes(ts.catalog, books.fields, books.header, entries, false));
        // Indexes are closed before pristine is taken, so the picture is of the folder with
        // nothing open.
        CloseAllIndexes();
        s.CatName.clear();
        // restore() writes this picture back before every run.
        pristine = folderBytes(dir.path());
    }

    // Closes indexes and files, forgets the open catalogue and releases its lock, so the next open
    // or the next start's recovery finds no session holding the folder.
    void endSession()
    {
        CloseAllIndexes();
        files::closeAll();
        CatalogSession& s = ts.catalog;
        s.DatFile = 0;
        s.CatName.clear();
        s.Lock.release();
    }

    // Back to the catalogue as made, with nothing of the last run left.
    void restore()
    {
        endSession();
        // The session is ended first, so no file of the last run is still open while the folder is
        // put back.
        restoreFolder(dir.path(), pristine);
    }

    // The next start: the folder listed (its recovery runs), then the boxes
    // it showed.
    std::vector<std::string> nextStart()
    {
        endSession();
        AnsweringUi ui;
        // The list itself is not needed: listing the folder is what runs its recovery, and the
        // boxes shown are what is returned.
        static_cast<void>(FillCatalogList(dir.path()));
        return ui.prompts;
    }

    // Opens name as the program does and checks its entries and key
    // indexes agree; "" when they do, else what is wrong.
    std::string openAndCheck(const std::string& name, std::vector<EntryRecord>& read, bool withIndexes = true)
    {
        AnsweringUi ui;
        CatalogSession& s = ts.catalog;
        s.DataDir = dir.path();
        s.CatName = name;
        // OpenCatalog gives 0 when it refuses, with the reason left in OpenRefusal.
        s.DatFile = OpenCatalog(ts.catalog, dir.path(), name);
        if (s.DatFile == 0)
            return name + " does not open: " + s.OpenRefusal;
        // Recovery should already have run at nextStart, so any box while opening counts as a
        // fault.
        if (!ui.prompts.empty())
            return "opening " + name + " said: " + ui.prompts.front();
        read.clear();
        // Entries are numbered from 1 up to the header's count.
        for (int32_t r = 1; r <= s.CatHeader.EntryCount; ++r) {
            EntryRecord e;
            if (!ReadEntry(e, s.CatHeader, r, s.DatFile))
                return "entry " + std::to_string(r) + " cannot be read";
            read.push_back(e);
        }
        // Passing withIndexes false skips the key check, for a catalogue that has no index files
        // yet.
        const std::string keys = withIndexes ? checkKeysInStep(ts.catalog) : std::string();
        endSession();
        return keys;
    }

    // Compares text, status, both links and the memo record, entry by entry in order.
    static bool sameEntries(const std::vector<EntryRecord>& a, const std::vector<EntryRecord>& b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].Text != b[i].Text || a[i].Status != b[i].Status || a[i].NextRec != b[i].NextRec
                || a[i].PrevRec != b[i].PrevRec || a[i].MemoRec != b[i].MemoRec)
                return false;
        return true;
    }

    // Runs cmd to its end, which must give the new catalogue, then killed
    // at each of its changes, checking each outcome with checkIsNew (given
    // where it was killed); a kill at the first change must leave the old
    // one. The kill points of a command whose intent record is in place
    // end in the new catalogue too.
    void killEverywhere(const std::function<int()>& cmd, const std::function<bool(const std::string&)>& checkIsNew)
    {
        restore();
        // The full run, with no kill, gives the number of changes the command makes, which bounds
        // the kill points tried.
        const ChildRun whole = runCountingChanges(cmd);
        ASSERT_TRUE(whole.started && whole.exitCode == 0) << "the command failed: " << whole.exitCode;
        ASSERT_TRUE(checkIsNew("run to its end")) << "the command did not make the new catalogue";
        const int count = whole.changes;
        // With a single change there is no kill point between the first change and the end.
        ASSERT_GT(count, 1) << "the command changed next to nothing";
        for (const int n : killPoints(count, 60)) {
            // Each kill point starts again from the pristine folder.
            restore();
            const ChildRun run = runKilledAt(n, cmd);
            // killed is false when the child finished before reaching change n.
            ASSERT_TRUE(run.killed) << "change " << n << " of " << count << " was not reached";
            const bool isNew = checkIsNew("killed at change " + std::to_string(n) + ", " + run.lastChange);
            // Killed at change 1, the command has not yet got anywhere, so the old catalogue must
            // remain.
            EXPECT_TRUE(n > 1 || !isNew) << "killed before its first change, the command made the new catalogue";
            // Stops at the first failing point, so one fault is not reported again for every later
            // point.
            if (HasFatalFailure() || HasFailure())
                return;
        }
    }

    TempProgramDir dir;
    test::TestState ts = test::stateIn(dir); // the pieces a run owns, its program directory dir
    CatalogFixture books {dir.path(), "BOOKS", {}};
    std::vector<EntryRecord> entries;
    std::map<std::string, std::string> pristine;
};

// The names of the catalogue's files under another name.
std::set<std::string> renamed(const std::set<std::string>& names, const std::string& from, const std::string& to)
{
    std::set<std::string> out;
    for (std::string n : names) {
        // rfind(x, 0) == 0 tests for a prefix; an index file name is 12 characters with the
        // catalogue name filled to six, so "BOOKSX00.WDX" becomes "NOVELS" + "00.WDX" =
        // "NOVELS00.WDX".
        if (n.rfind(from + "X", 0) == 0 && n.size() == 12) // BOOKSX00.WDX: the name filled to six letters
            n = to + n.substr(6);
        else if (n.rfind(from, 0) == 0)
            n = to + n.substr(from.size());
        out.insert(n);
    }
    return out;
}

TEST_F(KillPointTest, RenameEndsUnderTheOldOrTheNewNameWithItsIndexes)
{
    ASSERT_NO_FATAL_FAILURE(makeBooks());
    const std::set<std::string> oldNames = namesIn(pristine);
    const std::set<std::string> newNames = renamed(oldNames, "BOOKS", "NOVELS");
    killEverywhere(
        [&] {
            AnsweringUi ui("NOVELS");
            // The child exits 0 only when the rename returns the new name.
            return RenameCatalog(ts.catalog, ts.program, dir.path(), "BOOKS") == std::optional<std::string>("NOVELS")
                ? 0
                : 1;
        },
        [&](const std::string& where) {
            nextStart();
            const std::set<std::string> names = allNames(dir.path());
            // After recovery the folder must hold exactly the old names or exactly the new ones,
            // never a mix.
            const bool isNew = names == newNames;
            EXPECT_TRUE(isNew || names == oldNames) << where << ": " << listed(names);
            std::vector<EntryRecord> read;
            // A rename changes only names, so the entries read must be the fixture's either way.
            EXPECT_EQ(openAndCheck(isNew ? "NOVELS" : "BOOKS", read), "") << where;
            EXPECT_TRUE(sameEntries(read, entries)) << where;
            return isNew;
        });
}

TEST_F(KillPointTest, DeleteEndsWithTheWholeCatalogueOrNoneOfIt)
{
    ASSERT_NO_FATAL_FAILURE(makeBooks());
    killEverywhere(
        [&] {
            AnsweringUi ui;
            return DeleteCatalog(ts.catalog, ts.program, dir.path(), "BOOKS") ? 0 : 1;
        },
        [&](const std::string& where) {
            nextStart();
            const std::set<std::string> names = allNames(dir.path());
            // If the folder is down to the files that do not start with BOOKS, the delete has
            // finished.
            std::set<std::string> others; // the program's own files beside the catalogue
            for (const std::string& n : namesIn(pristine))
                if (n.rfind("BOOKS", 0) != 0)
                    others.insert(n);
            if (names == others)
                return true;
            // Otherwise every BOOKS file must still be present, and the catalogue must open whole.
            EXPECT_EQ(names, namesIn(pristine)) << where << ": " << listed(names);
            std::vector<EntryRecord> read;
            EXPECT_EQ(openAndCheck("BOOKS", read), "") << where;
            EXPECT_TRUE(sameEntries(read, entries)) << where;
            return false;
        });
}

TEST_F(KillPointTest, NewLeavesNoFileOfTheNewNameOrAWholeEmptyCatalogue)
{
    ASSERT_NO_FATAL_FAILURE(makeBooks());
    killEverywhere(
        [&] {
            AnsweringUi ui("NEWCAT");
            // Two key lines, as the set-up dialog gives them.
            const EditFormat keep = [](CatalogFormat& format, const std::string&) {
                std::array<SetupLine, kFieldCount> rows;
                for (size_t i = 0; i < rows.size(); ++i)
                    rows[i].Name = format.Fields[i].Name;
                // Only the first two lines get lengths and keys; the rest keep just their names.
                rows[0] = {"Title", 12, AttrKey};
                rows[1] = {"Author", 10, AttrKey};
                return applySetupLines(rows, format);
            };
            return NewCatalog(ts.catalog, dir.path(), "", keep) == std::optional<std::string>("NEWCAT") ? 0 : 1;
        },
        [&](const std::string& where) {
            nextStart();
            const std::set<std::string> names = allNames(dir.path());
            std::set<std::string> withNew = namesIn(pristine);
            // A finished new catalogue adds exactly NEWCAT.DAT and NEWCAT.SET; with no index files
            // yet, it is opened without the key check.
            withNew.insert({"NEWCAT.DAT", "NEWCAT.SET"});
            const bool isNew = names == withNew;
            EXPECT_TRUE(isNew || names == namesIn(pristine)) << where << ": " << listed(names);
            if (isNew) {
                std::vector<EntryRecord> read;
                // A new catalogue gets its index files with its first entry.
                EXPECT_EQ(openAndCheck("NEWCAT", read, false), "") << where;
                EXPECT_TRUE(read.empty()) << where;
            }
            return isNew;
        });
}

TEST_F(KillPointTest, EliminateDeletedEndsWithOldEntriesAndIndexesOrNewOnes)
{
    ASSERT_NO_FATAL_FAILURE(makeBooks());
    std::vector<EntryRecord> kept;
    // kept holds the 18 active entries in entry order, what a finished purge must leave.
    for (const EntryRecord& e : entries)
        if (e.Status == StatusActive)
            kept.push_back(e);
    killEverywhere(
        [&] {
            AnsweringUi ui;
            if (!openAsCurrent(ts.catalog, books))
                return 2;
            return EliminateDeleted(ts.catalog) == PurgeOutcome::Purged ? 0 : 1;
        },
        [&](const std::string& where) {
            nextStart();
            const std::set<std::string> names = allNames(dir.path());
            EXPECT_EQ(names, namesIn(pristine)) << where << ": " << listed(names);
            std::vector<EntryRecord> read;
            EXPECT_EQ(openAndCheck("BOOKS", read), "") << where;
            // The count decides the outcome: 18 entries is the purged catalogue, 24 the old one.
            const bool isNew = read.size() == kept.size();
            if (isNew) {
                for (size_t i = 0; i < kept.size(); ++i)
                    EXPECT_EQ(read[i].Text, kept[i].Text) << where << ", entry " << i + 1;
            } else {
                EXPECT_TRUE(sameEntries(read, entries)) << where;
            }
            return isNew;
        });
}

TEST_F(KillPointTest, ChangeFormatEndsWithTheOldLayoutOrTheRebuiltOne)
{
    ASSERT_NO_FATAL_FAILURE(makeBooks());
    killEverywhere(
        [&] {
            AnsweringUi ui;
            // The year line grows from 4 to 6: every entry is rebuilt.
            const EditFormat wider = [](CatalogFormat& format, const std::string&) {
                std::array<SetupLine, kFieldCount> rows;
                for (size_t i = 0; i < rows.size(); ++i)
                    rows[i] = {format.Fields[i].Name, format.Header.FieldLen[i], format.Fields[i].Attr};
                rows[2].Length = 6;
                return applySetupLines(rows, format);
            };
            return ChangeFormat(ts.catalog, dir.path(), "BOOKS", wider) ? 0 : 1;
        },
        [&](const std::string& where) {
            nextStart();
            const std::set<std::string> names = allNames(dir.path());
            EXPECT_EQ(names, namesIn(pristine)) << where << ": " << listed(names);
            std::vector<EntryRecord> read;
            EXPECT_EQ(openAndCheck("BOOKS", read), "") << where;
            FieldDefs f;
            CatalogHeader h;
            EXPECT_TRUE(ReadCatalogFormat(dir.path(), "BOOKS", f, h)) << where;
            EXPECT_EQ(read.size(), entries.size()) << where;
            for (size_t i = 0; i < read.size() && i < entries.size(); ++i) {
                // Titles are unchanged, and the widened year must start with its old four
                // characters.
                EXPECT_EQ(read[i].Text[0], entries[i].Text[0]) << where << ", entry " << i + 1;
                EXPECT_EQ(read[i].Text[2].substr(0, 4), entries[i].Text[2]) << where << ", entry " << i + 1;
            }
            // The header's year width shows which layout won; any width other than 4 or 6 fails.
            const bool isNew = h.FieldLen[2] == 6;
            EXPECT_TRUE(isNew || h.FieldLen[2] == 4) << where;
            return isNew;
        });
}

TEST_F(KillPointTest, CopyEntriesEndsWithTheOldCountOrEveryEntryCopied)
{
    ASSERT_NO_FATAL_FAILURE(makeBooks());
    // A destination without key lines: the copy adds no keys.
    CatalogFixture music(dir.path(), "MUSIC", {12, 10, 4});
    const std::vector<EntryRecord> own
        = {music.entry({"Song", "Singer", "1960"}), music.entry({"Tune", "Band", "1970"})};
    ASSERT_TRUE(music.write(own, ts.catalog));
    // pristine is taken again so that restore() puts MUSIC back too.
    pristine = folderBytes(dir.path());
    // Identity map: each BOOKS field goes to the MUSIC field of the same number.
    CopyMapArray map {};
    for (int16_t i = 0; i < kFieldCount; ++i)
        map[static_cast<size_t>(i)] = i;
    killEverywhere(
        [&] {
            AnsweringUi ui;
            // CopyEntries is given catalogue names only, so the folder is set in the session
            // first.
            ts.catalog.DataDir = dir.path();
            return CopyEntries(ts.catalog, "BOOKS", "MUSIC", map) == CopyOutcome::Copied ? 0 : 1;
        },
        [&](const std::string& where) {
            nextStart();
            const std::set<std::string> names = allNames(dir.path());
            EXPECT_EQ(names, namesIn(pristine)) << where << ": " << listed(names);
            std::vector<EntryRecord> read;
            EXPECT_EQ(openAndCheck("MUSIC", read), "") << where;
            // The copy is complete at 2 + 24 = 26 entries, the deleted BOOKS entries included;
            // otherwise the only outcome allowed is MUSIC's 2.
            const bool isNew = read.size() == own.size() + entries.size();
            EXPECT_TRUE(isNew || read.size() == own.size()) << where << ": " << read.size() << " entries";
            for (size_t i = 0; i < read.size(); ++i) {
                // MUSIC's own two entries come first, then the BOOKS entries in order.
                const EntryRecord& want = i < own.size() ? own[i] : entries[i - own.size()];
                EXPECT_EQ(read[i].Text[0], want.Text[0]) << where << ", entry " << i + 1;
            }
            return isNew;
        });
}

TEST_F(KillPointTest, AJournalWhoseLengthBeforeIsTooSmallIsSetAsideAndSaidWithTheLeftovers)
{
    ASSERT_NO_FATAL_FAILURE(makeBooks());
    // A change cut short after its journal was written whole, then the
    // journal's "length before" made too small for the 24 entries it counts.
    const auto change = [&] {
        AnsweringUi ui;
        if (!openAsCurrent(ts.catalog, books))
            return 2;
        EntryRecord e = entries[4];
        e.Text[0] = "Changed";
        return StoreEntry(ts.catalog, e, 5) ? 0 : 1;
    };
    const int count = countChanges(change);
    bool cut = false;
    // Looks for a kill that came after the journal was written, that is, the last change was not
    // to BOOKS.JNL and the journal is still on disk.
    for (int n = 1; n <= count && !cut; ++n) {
        restore();
        const ChildRun run = runKilledAt(n, change);
        cut = run.killed && run.lastChange.find("BOOKS.JNL") == std::string::npos
            && std::filesystem::exists(dir.file("BOOKS.JNL"));
    }
    ASSERT_TRUE(cut) << "no change was cut short with its journal whole";
    const std::string journal = dir.file("BOOKS.JNL");
    std::string bytes = TempProgramDir::readFile(journal);
    // The journal must be long enough to hold the length field and the trailing checksum.
    ASSERT_GT(bytes.size(), 24u);
    // The length before sits after the mark, the entry number and the count.
    const auto recLen = static_cast<uint32_t>(books.header.RecLen);
    // Four record lengths, far fewer than the 24 entries the journal counts.
    const uint32_t tooSmall = 4 * recLen;
    // Writes the 32-bit value low byte first into bytes 16 to 19.
    for (int i = 0; i < 4; ++i)
        bytes[16 + static_cast<size_t>(i)] = static_cast<char>((tooSmall >> (8 * i)) & 0xFF);
    // The checksum still holds: the journal is whole, only wrong.
    uint32_t h = 2166136261u;
    // The hash is computed again over every byte but the last four and written back there, low
    // byte first, so the journal passes its check and only its length is wrong.
    for (size_t i = 0; i + 4 < bytes.size(); ++i) {
        h ^= static_cast<unsigned char>(bytes[i]);
        h *= 16777619u;
    }
    for (int i = 0; i < 4; ++i)
        bytes[bytes.size() - 4 + static_cast<size_t>(i)] = static_cast<char>((h >> (8 * i)) & 0xFF);
    TempProgramDir::writeFile(journal, bytes);
    // The entries file's length before the open; recovery must not cut it down to the bad length.
    const int64_t datLength = static_cast<int64_t>(TempProgramDir::readFile(books.datPath()).size());

    // A work file of another command cut short lies beside it, under that
    // command's record.
    TempProgramDir::writeFile(dir.file("BOOKS.DAT.tmp"), "half made");
    // The record names the work file, so the open's recovery must remove it along with handling
    // the journal.
    ASSERT_TRUE(WriteSwitchRecord(
        dir.path(), "BOOKS", SwitchRecord {SwitchCommand::EliminateDeleted, "BOOKS", {"BOOKS.DAT.tmp"}, {}}));

    endSession();
    AnsweringUi ui;
    CatalogSession& s = ts.catalog;
    s.DataDir = dir.path();
    s.CatName = "BOOKS";
    // Opening the catalogue is what runs the recovery of both the journal and the record.
    s.DatFile = OpenCatalog(ts.catalog, dir.path(), "BOOKS");
    ASSERT_NE(s.DatFile, 0);
    EXPECT_EQ(files::length(s.DatFile), datLength) << "the entries file was cut short";
    EXPECT_EQ(s.CatHeader.EntryCount, 24);
    // Both recoveries are reported together in a single box.
    ASSERT_EQ(ui.prompts.size(), 1u) << "one box says all the open's recovery did";
    EXPECT_NE(ui.prompts[0].find("set aside as BOOKS.JNL.BAD"), std::string::npos) << ui.prompts[0];
    EXPECT_NE(ui.prompts[0].find("BOOKS.DAT.tmp"), std::string::npos) << ui.prompts[0];
    EXPECT_FALSE(allNames(dir.path()).count("BOOKS.DAT.tmp"));
    EXPECT_TRUE(allNames(dir.path()).count("BOOKS.JNL.BAD"));
    EXPECT_FALSE(allNames(dir.path()).count("BOOKS.JNL"));
}

// ---- failures ------------------------------------------------------------------------

struct RecordFailure
{
    const char* command;
    std::function<bool(const std::string& dir)> run; // true when the command reports success
    const char* said; // the box, with DIR for the folder
};

// A full disk while the intent record is written: one box that names the
// cause and the record's file, and every file as it was.
TEST_F(KillPointTest, ARecordThatCannotBeWrittenChangesNothingAndSaysWhy)
{
    ASSERT_NO_FATAL_FAILURE(makeBooks());
    const std::vector<FieldSpec> columns = {{"NAME", 'C', 8}};
    TempProgramDir::writeFile(dir.file("COINS.DBF"), dbfBytes({columns, {dbfRecord(columns, {"coin"})}}));
    const RecordFailure cases[] = {
        {"Rename",
            [this](const std::string& d) { return RenameCatalog(ts.catalog, ts.program, d, "BOOKS").has_value(); },
            "Could not rename BOOKS: the disk holding BOOKS.SW$ is full. Rename Aborted."},
        {"Delete", [this](const std::string& d) { return DeleteCatalog(ts.catalog, ts.program, d, "BOOKS"); },
            "Could not delete BOOKS: the disk holding BOOKS.SW$ is full. Catalog BOOKS was not deleted."},
        {"New",
            [this](const std::string& d) {
                return NewCatalog(ts.catalog, d, "", [](CatalogFormat&, const std::string&) {
                    return true;
                }).has_value();
            },
            "Catalog NOVELS could not be written in DIR: the disk holding NOVELS.SW$ is full. NEW Aborted."},
        {"Eliminate Deleted",
            [this](const std::string&) {
                return openAsCurrent(ts.catalog, books) && EliminateDeleted(ts.catalog) == PurgeOutcome::Purged;
            },
            "Deleted entries could not be eliminated: the disk holding BOOKS.SW$ is full. Nothing was changed."},
        {"Import",
            [this](const std::string& d) {
                DBaseLayerState layer;
                return ImportDBase(layer, ts.catalog, dir.file("COINS.DBF"), "NOVELS", d);
            },
            "Could not write the new catalogue NOVELS in DIR (the disk holding NOVELS.SW$ is full); nothing was "
            "imported."},
    };
    const auto before = folderBytes(dir.path());
    for (const RecordFailure& c : cases) {
        SCOPED_TRACE(c.command);
        {
            // Only writes to .SW$ files fail, with ENOSPC; every other write goes through.
            files::setWriteFailureHook([](const std::string& path) { return path.ends_with(".SW$") ? ENOSPC : 0; });
            AnsweringUi ui("NOVELS");
            EXPECT_FALSE(c.run(dir.path()));
            // The hook is removed before the checks, so an ASSERT that returns early cannot leave
            // it in place for later cases.
            files::setWriteFailureHook(nullptr);
            ASSERT_FALSE(ui.prompts.empty());
            std::string said = c.said;
            // Puts the folder in place of the DIR placeholder, once.
            if (const size_t at = said.find("DIR"); at != std::string::npos)
                said.replace(at, 3, dir.path());
            // The last box shown must be the failure text.
            EXPECT_EQ(ui.prompts.back(), said);
        }
        endSession();
        // Each case must leave every file's bytes as they were before the first case.
        EXPECT_TRUE(folderBytes(dir.path()) == before) << listed(allNames(dir.path()));
    }
}

// ---- Import ------------------------------------------------------------------------

class ImportKillPointTest : public DbfTest
{
protected:
    TestState ts = stateIn(dir); // the pieces a run owns, its program directory dir
};

TEST_F(ImportKillPointTest, ImportLeavesTheNameFreeOrAWholeCatalogue)
{
    const std::vector<FieldSpec> fields = {{"NAME", 'C', 8}, {"YEAR", 'C', 4}};
    DbfSpec spec {fields, {}};
    for (int i = 0; i < 12; ++i)
        spec.records.push_back(dbfRecord(fields, {"coin " + std::to_string(i), std::to_string(1900 + i)}));
    // The catalogue is made in its own subfolder, so an empty folder means the import left nothing
    // and the source file stays out of the picture.
    const std::string cats = dir.path() + "/cats";
    ASSERT_EQ(::mkdir(cats.c_str(), 0755), 0);
    write("COINS.DBF", dbfBytes(spec));
    const std::string dbf = file("COINS.DBF");
    const auto cmd = [&] {
        AnsweringUi ui;
        DBaseLayerState layer;
        return ImportDBase(layer, ts.catalog, dbf, "NEWCAT", cats) ? 0 : 1;
    };
    const int count = countChanges(cmd);
    // Needs enough changes for kill points to land both before and after the catalogue is whole.
    ASSERT_GT(count, 3);
    bool sawOld = false;
    bool sawNew = false;
    for (const int n : killPoints(count, 30)) {
        // Empties the subfolder before every run.
        restoreFolder(cats, {});
        const ChildRun run = runKilledAt(n, cmd);
        ASSERT_TRUE(run.killed) << n;
        const std::string where = "killed at change " + std::to_string(n) + ", " + run.lastChange;
        {
            // Listing runs the folder's recovery; the scoped interface drops any boxes it shows.
            AnsweringUi ui;
            static_cast<void>(FillCatalogList(cats));
        }
        const std::set<std::string> names = allNames(cats);
        if (names.empty()) {
            sawOld = true;
            continue;
        }
        sawNew = true;
        // Anything left must be exactly the two files of a finished catalogue.
        ASSERT_EQ(names, (std::set<std::string> {"NEWCAT.DAT", "NEWCAT.SET"})) << where << ": " << listed(names);
        FieldDefs f;
        CatalogHeader h;
        ASSERT_TRUE(ReadCatalogFormat(cats, "NEWCAT", f, h)) << where;
        EXPECT_EQ(h.EntryCount, 12) << where;
        const int no = OpenCatalog(ts.catalog, cats, "NEWCAT");
        ASSERT_NE(no, 0) << where;
        EntryRecord last;
        EXPECT_TRUE(ReadEntry(last, h, 12, no)) << where;
        // NAME is 8 wide, so "coin 11" (7 characters) reads back with one space of padding.
        EXPECT_EQ(last.Text[0], "coin 11 ") << where;
        // The handle is closed so the next run's restore finds nothing open.
        files::close(no);
    }
    // The kill points must show both outcomes, the name left free and the whole catalogue.
    EXPECT_TRUE(sawOld && sawNew);
}

} // namespace
} // namespace qiv::test
