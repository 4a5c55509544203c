// Every command that writes, with each of its writes made to fail in turn:
// the command shows exactly one message, which names the cause and the file,
// and afterwards every file is as it was (or, where the command cannot undo,
// what the message says is true).

#include "mainwin/core/EntryCommands.h"
#include "mainwin/core/FrameWrites.h"
#include "media/core/Macros.h"
#include "media/core/Memos.h"
#include "platform/Files.h"
#include "platform/IndexEngine.h"
#include "platform/Profile.h"
#include "store/CatalogFiles.h"
#include "store/CatalogSettings.h"
#include "store/KeyIndex.h"
#include "store/ProgramSettings.h"
#include "support/TestState.h"

#include "support/CatalogCheck.h"
#include "support/CatalogFixture.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/WriteFailure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <sys/stat.h>

namespace qiv::test {
namespace {

// The file a failed write names to the user: an index's log is its index.
std::string shownFile(const std::string& path)
{
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (name.ends_with("-wal"))
        name.resize(name.size() - 4);
    return name;
}

struct Command
{
    const char* name;
    // Makes the state the command starts from (the catalogue is open).
    std::function<void(TestState&)> prepare;
    // Runs the command on the test's state; true when it reports success.
    std::function<bool(TestState&)> run;
    // The message for a failure of the write to file (its name) with err.
    std::function<std::string(int err, const std::string& file)> message;
    // What must hold after a failure besides the files (state in memory).
    std::function<void(const TestState&)> checkAfterFailure;
    // A file that the command still writes after a failure of the write to
    // file (the command goes on where it cannot undo), none by default.
    std::function<std::string(const std::string& file)> writtenAnyway
        = [](const std::string&) { return std::string(); };
};

void PrintTo(const Command& c, std::ostream* os)
{
    *os << c.name;
}

// BOOKS: Title (key, 12), Author (key, 20), Shelf (4); five entries, entry
// 2 with a memo and entry 4 deleted; a macro file, a security file, QIV.INI.
class WriteCommands : public ::testing::TestWithParam<std::tuple<Command, int>>
{
protected:
    WriteCommands()
        : books(dir.path(), "BOOKS", {})
    {
        InitIndexes();
        books.setField(0, "Title", 12, AttrKey);
        books.setField(1, "Author", 20, AttrKey);
        books.setField(2, "Shelf", 4);
        std::vector<EntryRecord> entries;
        const char* const titles[] = {"Emma", "Dune", "Ulysses", "Walden", "Beloved"};
        for (int i = 0; i < 5; ++i)
            entries.push_back(books.entry({titles[i], "Author " + std::to_string(i), "S" + std::to_string(i)},
                i == 3 ? StatusDeleted : StatusActive));
        entries[1].MemoRec = 1;
        EXPECT_TRUE(books.write(entries, s.catalog));
        TempProgramDir::writeFile(dir.file("BOOKS.MEM"), memoRecordFor("A memo."));
        EXPECT_TRUE(writeDefaultLockFile(dir.file("QIVLOCK.SET")));
        EXPECT_TRUE(WriteProfileString("Search", "SearchMode", "1", dir.file("QIV.INI")));
        open();
        s.macros.MacroText[0] = "{HOME}";
        EXPECT_TRUE(SaveMacros(s.macros, s.catalog));
        EXPECT_TRUE(test::writeKeyIndexes(s.catalog, s.catalog.Fields, s.catalog.CatHeader, entries, false));
        close();
        pristine = folderBytes(dir.path());
        for (const auto& [name, bytes] : pristine)
            if (name.ends_with(".WDX"))
                pristineKeys[name] = indexRows(dir.file(name));
    }
    ~WriteCommands() override { close(); }

    // The program as it stands with BOOKS open: settings, lock, macros.
    void open()
    {
        s = TestState {};
        setProgramDir(s.program, s.catalog, dir.path());
        s.catalog.CatName = "BOOKS";
        s.catalog.DatFile = OpenCatalog(s.catalog, dir.path(), "BOOKS");
        ASSERT_NE(0, s.catalog.DatFile) << s.catalog.OpenRefusal;
        ASSERT_TRUE(ReadCatalogSettings(s.catalog, "BOOKS", s.catalog.CatSettings));
        ASSERT_TRUE(LoadLockFile(s.program));
        LoadMacros(s.macros, s.catalog);
        s.cursor.CurEntryNo = s.catalog.CatHeader.EntryCount + 1;
    }

    void close()
    {
        CloseAllIndexes();
        files::closeAll();
        s.catalog.DatFile = 0;
    }

    // Every file as the fixture made it: the others byte for byte, the
    // indexes by their keys (an index that committed before another write
    // failed is put back key by key, which SQLite may lay out anew).
    void expectFilesAsBefore(const std::string& except = {})
    {
        close();
        const auto after = folderBytes(dir.path());
        EXPECT_EQ(pristine.size(), after.size()) << "a file was made or removed";
        for (const auto& [name, bytes] : pristine) {
            if (name == except)
                EXPECT_TRUE(after.count(name) && after.at(name) != bytes) << name << " was not written";
            else if (name.ends_with(".WDX"))
                EXPECT_EQ(pristineKeys.at(name), indexRows(dir.file(name))) << name;
            else
                EXPECT_TRUE(after.count(name) && after.at(name) == bytes) << name << " changed";
        }
    }

    TempProgramDir dir;
    CatalogFixture books;
    TestState s; // the program's state with BOOKS open
    std::map<std::string, std::string> pristine;
    std::map<std::string, std::vector<std::string>> pristineKeys;
};

// Entry n as the current entry, as the main window holds it after showing it.
void select(TestState& s, int32_t n)
{
    s.cursor.CurEntryNo = n;
    ASSERT_TRUE(ReadEntry(s.cursor.CurEntry, s.catalog.CatHeader, n, s.catalog.DatFile));
}

ScreenTexts screenOf(const std::vector<std::string>& texts)
{
    ScreenTexts screen;
    for (size_t i = 0; i < texts.size(); ++i)
        screen[i] = texts[i];
    return screen;
}

std::function<std::string(int, const std::string&)> thenNothing(const char* what)
{
    return [what](int err, const std::string& file) {
        return failureMessage(what, IoResult::failed(err, file), "Nothing was changed.");
    };
}

void countUnchanged(const TestState& s)
{
    EXPECT_EQ(5, s.catalog.CatHeader.EntryCount);
}

const Command kCommands[] = {
    {"SaveNew", [](TestState& s) { s.cursor.CurEntryNo = 6; },
        [](TestState& s) {
            return SaveCurrentEntry(s.catalog, s.cursor, screenOf({"Persuasion", "Austen"})) == SaveOutcome::SavedNew;
        },
        thenNothing(kSaveFailed), countUnchanged},
    {"SaveExisting", [](TestState& s) { select(s, 3); },
        [](TestState& s) {
            return SaveCurrentEntry(s.catalog, s.cursor, screenOf({"Odyssey", "Homer"})) == SaveOutcome::SavedExisting;
        },
        thenNothing(kSaveFailed),
        [](const TestState& s) { EXPECT_EQ("Ulysses", s.cursor.CurEntry.Text[0].substr(0, 7)); }},
    {"Delete", [](TestState& s) { select(s, 5); },
        [](TestState& s) { return DeleteCurrentEntry(s.catalog, s.cursor) == DeleteOutcome::Deleted; },
        thenNothing(kDeleteFailed), [](const TestState& s) { EXPECT_EQ(StatusActive, s.cursor.CurEntry.Status); }},
    {"Undelete", [](TestState& s) { select(s, 4); },
        [](TestState& s) { return UndeleteCurrentEntry(s.catalog, s.cursor); }, thenNothing(kUndeleteFailed),
        [](const TestState& s) { EXPECT_EQ(StatusDeleted, s.cursor.CurEntry.Status); }},
    {"MemoSaveNew", [](TestState& s) { select(s, 1); },
        [](TestState& s) { return SaveMemo(s.catalog, s.cursor, "A new memo.") == MemoStatus::Done; },
        thenNothing(kMemoSaveFailed), [](const TestState& s) { EXPECT_EQ(0, s.cursor.CurEntry.MemoRec); }},
    {"MemoSaveAgain", [](TestState& s) { select(s, 2); },
        [](TestState& s) { return SaveMemo(s.catalog, s.cursor, "Another text.") == MemoStatus::Done; },
        thenNothing(kMemoSaveFailed), [](const TestState& s) { EXPECT_EQ(1, s.cursor.CurEntry.MemoRec); }},
    {"MemoRemove", [](TestState& s) { select(s, 2); },
        [](TestState& s) { return RemoveMemo(s.catalog, s.cursor) == MemoStatus::Done; },
        thenNothing(kMemoRemoveFailed), [](const TestState& s) { EXPECT_EQ(1, s.cursor.CurEntry.MemoRec); }},
    {"MacroSave", [](TestState&) {}, [](TestState& s) { return StoreMacro(s.macros, s.catalog, 3, "{END}"); },
        thenNothing("The macro could not be saved"), [](const TestState& s) { EXPECT_EQ("", s.macros.MacroText[3]); }},
    {"SecurityCode", [](TestState&) {}, [](TestState& s) { return StoreSecurityCode(s.program, 123); },
        [](int err, const std::string& file) {
            return failureMessage("The security code could not be saved", IoResult::failed(err, file),
                "The code set before stays in force.");
        },
        [](const TestState& s) { EXPECT_EQ(kNoLockCode, s.program.LockData.SecurityCode); }},
    // The header written at shut-down is the one on disk already; a failed
    // write of it loses nothing, which is what the message says.
    {"ShutDown", [](TestState& s) { s.catalog.CatSettings.PageLength = 66; },
        [](TestState& s) { return CloseCatalogAtShutDown(s.catalog); },
        [](int err, const std::string& file) {
            if (file == "BOOKS.DAT")
                return failureMessage("The catalogue could not be closed", IoResult::failed(err, file),
                    "Every entry saved before is kept.");
            return failureMessage("The catalogue's settings could not be saved", IoResult::failed(err, file),
                "BOOKS.SET keeps the settings saved before.");
        },
        [](const TestState& s) { EXPECT_EQ(0, s.catalog.DatFile); },
        // The settings are saved all the same when the header failed.
        [](const std::string& file) { return file == "BOOKS.DAT" ? std::string("BOOKS.SET") : std::string(); }},
};

TEST_P(WriteCommands, EachFailedWriteGivesOneMessageAndChangesNothing)
{
    const Command& c = std::get<0>(GetParam());
    const int err = std::get<1>(GetParam());

    // The writes of the command when nothing fails.
    int writes = 0;
    {
        open();
        c.prepare(s);
        ScriptedUi ui;
        CountWrites count;
        ASSERT_TRUE(c.run(s));
        writes = count.writes();
        EXPECT_TRUE(ui.shown.empty());
        close();
    }
    ASSERT_GT(writes, 0);

    for (int n = 1; n <= writes; ++n) {
        SCOPED_TRACE("write " + std::to_string(n) + " of " + std::to_string(writes));
        restoreFolder(dir.path(), pristine);
        open();
        c.prepare(s);
        ScriptedUi ui;
        ui.expectBox(std::nullopt, AnsOK);
        std::string failed;
        {
            FailWrite fail(n, err);
            EXPECT_FALSE(c.run(s));
            ASSERT_TRUE(fail.hit());
            failed = fail.failedPath();
        }
        ASSERT_EQ(1u, ui.shown.size());
        EXPECT_EQ(c.message(err, shownFile(failed)), ui.shown[0].prompt);
        c.checkAfterFailure(s);
        expectFilesAsBefore(c.writtenAnyway(shownFile(failed)));
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, WriteCommands,
    ::testing::Combine(::testing::ValuesIn(kCommands), ::testing::Values(ENOSPC, EACCES, EIO)), [](const auto& row) {
        const int e = std::get<1>(row.param);
        return std::string(std::get<0>(row.param).name)
            + (e == ENOSPC        ? "DiskFull"
                    : e == EACCES ? "NoPermission"
                                  : "IoError");
    });

} // namespace
} // namespace qiv::test

namespace qiv::test {
namespace {

// A catalogue the user can read but not write: each command says so once,
// with nothing touched, and shut-down closes it without a word.
TEST(ReadOnlyCatalogue, EachCommandGivesOneMessageAndShutDownNone)
{
    TempProgramDir dir;
    InitIndexes();
    CatalogFixture books(dir.path(), "BOOKS", {});
    books.setField(0, "Title", 12, AttrKey);
    books.setField(1, "Author", 20, AttrKey);
    TestState made;
    ASSERT_TRUE(books.write({books.entry({"Emma", "Austen"}), books.entry({"Dune", "Herbert"})}, made.catalog));
    {
        setProgramDir(made.program, made.catalog, dir.path());
        made.catalog.CatName = "BOOKS";
        made.catalog.DatFile = OpenCatalog(made.catalog, dir.path(), "BOOKS");
        ASSERT_NE(0, made.catalog.DatFile);
        KeyIndexSlots keySlots {};
        ASSERT_TRUE(CreateKeyIndexes(made.catalog, keySlots, made.catalog.Fields, made.catalog.CatHeader));
        ASSERT_TRUE(AddEntryKeys(made.catalog, keySlots, books.entry({"Emma", "Austen"}), 1));
        ASSERT_TRUE(AddEntryKeys(made.catalog, keySlots, books.entry({"Dune", "Herbert"}), 2));
        ASSERT_TRUE(CloseKeyIndexes(made.catalog, keySlots));
        FlushIndexes();
        CloseAllIndexes();
        files::closeAll();
    }
    const auto before = folderBytes(dir.path());
    ASSERT_EQ(0, ::chmod(dir.path().c_str(), 0755)); // others may read, not write

    const std::string outcome = runUnprivileged([&]() -> std::string {
        TestState s;
        setProgramDir(s.program, s.catalog, dir.path());
        s.catalog.CatName = "BOOKS";
        s.catalog.DatFile = OpenCatalog(s.catalog, dir.path(), "BOOKS");
        if (s.catalog.DatFile == 0)
            return "the catalogue did not open for reading: " + s.catalog.OpenRefusal;
        ScriptedUi ui;
        const std::string refused = "you have no permission to change BOOKS.DAT. Nothing was changed.";
        ui.expectBox(std::string(kSaveFailed) + ": " + refused, AnsOK);
        ui.expectBox(std::string(kDeleteFailed) + ": " + refused, AnsOK);
        s.cursor.CurEntryNo = 1;
        ReadEntry(s.cursor.CurEntry, s.catalog.CatHeader, 1, s.catalog.DatFile);
        if (SaveCurrentEntry(s.catalog, s.cursor, screenOf({"Persuasion", "Austen"})) != SaveOutcome::Failed)
            return "Save answered success";
        if (DeleteCurrentEntry(s.catalog, s.cursor) != DeleteOutcome::Failed)
            return "Delete answered success";
        if (!CloseCatalogAtShutDown(s.catalog))
            return "shut-down answered a failure";
        if (ui.shown.size() != 2)
            return std::to_string(ui.shown.size()) + " boxes";
        return {};
    });
    EXPECT_EQ("", outcome);
    CloseAllIndexes();
    EXPECT_TRUE(before == folderBytes(dir.path())) << "a file changed";
}

} // namespace
} // namespace qiv::test

namespace qiv::test {
namespace {

TEST(DamagedIndex, SaveIsRefusedWithOneMessageThatSaysReindexingRebuildsIt)
{
    TempProgramDir dir;
    InitIndexes();
    CatalogFixture books(dir.path(), "BOOKS", {});
    books.setField(0, "Title", 12, AttrKey);
    TestState s;
    ASSERT_TRUE(books.write({books.entry({"Emma"})}, s.catalog));
    TempProgramDir::writeFile(dir.file("BOOKSX00.WDX"), std::string(4096, 'x'));
    const auto before = folderBytes(dir.path());
    setProgramDir(s.program, s.catalog, dir.path());
    s.catalog.CatName = "BOOKS";
    s.catalog.DatFile = OpenCatalog(s.catalog, dir.path(), "BOOKS");
    ASSERT_NE(0, s.catalog.DatFile);
    s.cursor.CurEntryNo = 1;
    ASSERT_TRUE(ReadEntry(s.cursor.CurEntry, s.catalog.CatHeader, 1, s.catalog.DatFile));
    ScriptedUi ui;
    ui.expectBox("The entry could not be saved: BOOKSX00.WDX is damaged. Re-indexing the catalogue rebuilds it. "
                 "Nothing was changed.",
        AnsOK);
    EXPECT_EQ(SaveOutcome::Failed, SaveCurrentEntry(s.catalog, s.cursor, screenOf({"Persuasion"})));
    CloseAllIndexes();
    files::closeAll();
    s.catalog.Lock.release();
    EXPECT_TRUE(before == folderBytes(dir.path())) << "a file changed";
}

} // namespace
} // namespace qiv::test
