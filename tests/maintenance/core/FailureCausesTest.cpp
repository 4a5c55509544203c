// Every command that writes, on a disk that is full, on one that is
// read-only and in a folder the user may not write: one message, naming
// the cause and the file, and every file of the folder as it was.
//
// The full and the read-only disk are the file layer's write hook answering
// ENOSPC or EROFS from the first write on; the folder the user may not
// write is a real one (the folder and its files made read-only, the
// command run as a user that is not root), in a child process.

#include "MaintFixture.h"
#include "MaintTestSupport.h"

#include "dbase/core/DbEngine.h"
#include "dbase/core/DbfFixture.h"
#include "maintenance/core/CatMaint.h"
#include "maintenance/core/CatMaintBackup.h"
#include "maintenance/core/CatMaintImport.h"
#include "maintenance/core/CatMaintSpace.h"
#include "maintenance/core/CatSetup.h"
#include "maintenance/core/CopyEntries.h"
#include "maintenance/core/Purge.h"
#include "maintenance/core/ReIndex.h"
#include "platform/IndexEngine.h"
#include "platform/IoResult.h"
#include "reports/core/ReportRun.h"
#include "reports/core/ReportState.h"
#include "store/SafeOpen.h"
#include "support/CatalogCheck.h"
#include "support/WriteFailure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <numeric>
#include <string>
#include <vector>

namespace qiv::test {
namespace {

// Answers every question with Yes or OK and every prompt with its text, and
// keeps the boxes shown: a child process reports what it saw as text.
class AnsweringUi : public UserInterface
{
public:
    AnsweringUi() { m_previous = setUi(this); }
    ~AnsweringUi() override { setUi(m_previous); }
    AnsweringUi(const AnsweringUi&) = delete;
    AnsweringUi& operator=(const AnsweringUi&) = delete;

    int msgBox(const std::string& prompt, MsgButtons buttons, MsgIcon, const std::string& title) override
    {
        boxes.push_back({prompt, title, buttons});
        switch (buttons) {
        case MsgButtons::YesNo:
        case MsgButtons::YesNoCancel: return AnsYes;
        default: return AnsOK;
        }
    }
    void beep() override { }
    std::optional<std::string> askName(const NamePrompt&) override { return name; }
    std::optional<std::string> askNumber(const NumberPrompt&) override { return number; }

    struct Box
    {
        std::string prompt;
        std::string title;
        MsgButtons buttons;
    };
    std::vector<Box> boxes;
    std::string name;
    std::string number;

private:
    UserInterface* m_previous = nullptr;
};

enum class Cause { DiskFull, ReadOnlyDisk, ForbiddenFolder };

int errnoOf(Cause c)
{
    switch (c) {
    case Cause::DiskFull: return ENOSPC;
    case Cause::ReadOnlyDisk: return EROFS;
    case Cause::ForbiddenFolder: return EACCES;
    }
    return 0;
}

const char* nameOf(Cause c)
{
    switch (c) {
    case Cause::DiskFull: return "DiskFull";
    case Cause::ReadOnlyDisk: return "ReadOnlyDisk";
    case Cause::ForbiddenFolder: return "ForbiddenFolder";
    }
    return "";
}

void PrintTo(Cause c, std::ostream* os)
{
    *os << nameOf(c);
}

class FailureCausesTest;

// What one command's failure box must say: it starts with what, names the
// cause of the file (for the cause at hand), and ends saying that nothing
// was changed.
struct Expected
{
    std::string what;
    std::string file;
    std::string ending;
};

struct CommandRow
{
    const char* name;
    // Runs the command on the fixture's folder, the catalogue BOOKS and its
    // neighbours, through the session t.ts.
    std::function<void(FailureCausesTest& t, AnsweringUi& ui)> run;
    std::function<Expected(const FailureCausesTest& t, Cause cause)> expected;
    // The start of a box the command shows before it writes, which is no
    // failure ("DBASE contains 2 Records").
    std::string note;
};

void PrintTo(const CommandRow& row, std::ostream* os)
{
    *os << row.name;
}

class FailureCausesTest : public ::testing::TestWithParam<std::tuple<CommandRow, Cause>>
{
public:
    FailureCausesTest()
    {
        InitIndexes();
        DbReset();
        books.setField(0, "Title", 10, AttrKey).setField(1, "Author", 12);
        std::vector<EntryRecord> entries;
        const char* titles[] = {"Dune", "Emma", "Ulysses", "Beloved", "Zazie", "Walden"};
        for (int i = 0; i < 6; ++i)
            entries.push_back(
                books.entry({titles[i], "Author " + std::to_string(i)}, i % 3 == 1 ? StatusDeleted : StatusActive));
        EXPECT_TRUE(books.write(entries, ts.catalog));
        EXPECT_TRUE(openAsCurrent(ts.catalog, books));
        EXPECT_TRUE(writeKeyIndexes(ts.catalog, books.fields, books.header, entries));
        music.setField(0, "Album", 10).setField(1, "Artist", 12);
        EXPECT_TRUE(
            music.write({music.entry({"Abbey Road", "Beatles"}), music.entry({"Kind of Blue", "Davis"})}, ts.catalog));
        const std::vector<FieldSpec> columns = {{"NAME", 'C', 6}, {"YEAR", 'C', 4}};
        TempProgramDir::writeFile(dir.file("COINS.DBF"),
            dbfBytes({columns, {dbfRecord(columns, {"Franc", "1901"}), dbfRecord(columns, {"Mark", "1873"})}}));
        // Nothing of this process stays open into the command's run, and
        // no catalogue is open unless the row opens one.
        closeEverything();
        CatalogSession& s = ts.catalog;
        s.DatFile = 0;
        s.CatName.clear();
    }
    ~FailureCausesTest() override
    {
        closeEverything();
        DbReset();
    }

    // Every file and folder below the catalogue folder, with the bytes of
    // each file.
    std::map<std::string, std::string> everything() const
    {
        std::map<std::string, std::string> found;
        namespace fs = std::filesystem;
        for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
            const std::string name = fs::relative(e.path(), dir.path()).string();
            found[name] = e.is_directory() ? std::string("<folder>") : TempProgramDir::readFile(e.path().string());
        }
        return found;
    }

    // Opens BOOKS as the program's open catalogue, as Select opens it.
    void openBooks() { ASSERT_TRUE(openAsCurrent(ts.catalog, books)); }

    static void closeEverything()
    {
        CloseAllIndexes();
        files::closeAll(); // no header written: the files stay as the command left them
    }

    TempProgramDir dir;
    TestState ts = stateIn(dir);
    CatalogFixture books {dir.path(), "BOOKS", {}};
    CatalogFixture music {dir.path(), "MUSIC", {}};
};

// A format that prints the title on the one line of each entry.
ReportFormat titleFormat()
{
    ReportFormat f;
    for (ReportField& r : f.Fields)
        r.Lines = 1;
    f.Fields[0].Width = 10;
    f.Fields[0].Row = 1;
    f.Fields[0].Col = 1;
    return f;
}

// ---- the commands --------------------------------------------------------------------

std::string folderName(const FailureCausesTest& t)
{
    return FileTitle(t.dir.path());
}

const std::vector<CommandRow> kCommands = {
    {"EliminateDeleted",
        [](FailureCausesTest& t, AnsweringUi&) {
            t.openBooks();
            EliminateDeleted(t.ts.catalog);
        },
        [](const FailureCausesTest&, Cause) {
            // The command's record, naming its work files, is written first.
            return Expected {"Deleted entries could not be eliminated: ", "BOOKS.SW$", "Nothing was changed."};
        },
        {}},
    {"ReIndex",
        [](FailureCausesTest& t, AnsweringUi&) {
            t.openBooks();
            ReIndexCatalog(t.ts.catalog);
        },
        [](const FailureCausesTest&, Cause) {
            // The command's record, naming the new index files, comes first.
            return Expected {
                "The indexes could not be rebuilt: ", "BOOKS.SW$", "The index files were left as they were."};
        },
        {}},
    {"ChangeFormat",
        [](FailureCausesTest& t, AnsweringUi&) {
            ChangeFormat(t.ts.catalog, t.dir.path(), "BOOKS", [](CatalogFormat& f, const std::string&) {
                f.Header.FieldLen[0] = 15;
                f.Header.RecLen = static_cast<int16_t>(recordLengthFor(f.Header.FieldLen));
                return true;
            });
        },
        [](const FailureCausesTest&, Cause) {
            // The command's record, naming the temporary catalogue, comes first.
            return Expected {"Change Format failed: ", "BOOKS.SW$", "Catalog BOOKS was not changed."};
        },
        {}},
    {"CopyEntries",
        [](FailureCausesTest& t, AnsweringUi&) {
            CopyMapArray map;
            std::iota(map.begin(), map.end(), int16_t {0});
            CopyEntries(t.ts.catalog, "MUSIC", "BOOKS", map);
        },
        [](const FailureCausesTest&, Cause) {
            return Expected {"The entries could not be copied: entry 7 of BOOKS could not be written: ", "BOOKS.DAT",
                "BOOKS was left as it was."};
        },
        {}},
    {"ReserveSpace",
        [](FailureCausesTest& t, AnsweringUi& ui) {
            ui.number = "5";
            ReserveSpace(t.dir.path(), "BOOKS");
        },
        [](const FailureCausesTest&, Cause) {
            return Expected {
                "The space could not be reserved in BOOKS.DAT: ", "BOOKS.DAT", "The catalog was not changed."};
        },
        {}},
    {"Rename",
        [](FailureCausesTest& t, AnsweringUi& ui) {
            ui.name = "NOVELS";
            RenameCatalog(t.ts.catalog, t.ts.program, t.dir.path(), "BOOKS");
        },
        [](const FailureCausesTest&, Cause) {
            // The record of the renames is written first, under a name of
            // its own until it is complete.
            return Expected {"Could not rename BOOKS: ", "BOOKS.SW$", "Rename Aborted."};
        },
        {}},
    {"Import",
        [](FailureCausesTest& t, AnsweringUi&) {
            ImportDBaseCatalog(t.ts.catalog, t.dir.file("COINS.DBF"), "NEWIMP", t.dir.path());
        },
        [](const FailureCausesTest& t, Cause c) {
            // A folder that may not be written is seen before anything is
            // read or made.
            return Expected {"Could not write the new catalogue NEWIMP in " + t.dir.path() + " (",
                c == Cause::ForbiddenFolder ? folderName(t) : "NEWIMP.SW$", "); nothing was imported."};
        },
        "DBASE contains 2 Records"},
    {"AsciiExport",
        [](FailureCausesTest& t, AnsweringUi& ui) {
            t.openBooks();
            ui.name = "LIST";
            t.ts.catalog.CurReportName = "TITLE";
            ReportState reports;
            reports.Current = titleFormat();
            ReportRun run(reports, t.ts.catalog, t.ts.program, DestAsciiFile);
            if (!run.start())
                return;
            EntryRecord e;
            for (int32_t n = 1; n <= t.ts.catalog.CatHeader.EntryCount; ++n)
                if (!ReadEntry(e, t.ts.catalog.CatHeader, n, t.ts.catalog.DatFile) || !run.addEntry(n, e))
                    return;
            run.finish();
        },
        [](const FailureCausesTest& t, Cause c) {
            const std::string path = t.dir.file("LIST.TXT");
            // No file of that name is left: the box ends with the cause.
            return c == Cause::ForbiddenFolder
                ? Expected {"The file " + path + " could not be created: ", "LIST.TXT", ""}
                : Expected {"The ASCII file " + path + " could not be written: ", "LIST.TXT", ""};
        },
        {}},
    // The open catalogue is closed before the backup program copies it; its
    // header is written only when the count changed, here.
    {"BackupOfAChangedCatalogue",
        [](FailureCausesTest& t, AnsweringUi&) {
            t.openBooks();
            t.ts.catalog.CatHeader.EntryCount -= 1;
            RunBackup(t.ts.catalog, QIVBACK_PATH, t.dir.path(), "BOOKS");
        },
        [](const FailureCausesTest&, Cause) {
            return Expected {
                "The entry count of catalog BOOKS could not be written: ", "BOOKS.DAT", "No backup was made."};
        },
        {}},
    {"CatalogMaintenanceOfAChangedCatalogue",
        [](FailureCausesTest& t, AnsweringUi&) {
            t.openBooks();
            t.ts.catalog.CatHeader.EntryCount -= 1;
            writeOpenCatalogCount(t.ts.catalog);
        },
        [](const FailureCausesTest&, Cause) {
            return Expected {"The entry count of catalog BOOKS could not be written: ", "BOOKS.DAT", ""};
        },
        {}},
};

// The names of the files and folders that differ between two pictures of
// the folder, "" when none does.
std::string changedNames(
    const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after)
{
    std::string names;
    for (const auto& [name, bytes] : before) {
        const auto it = after.find(name);
        if (it == after.end())
            names += name + " (gone) ";
        else if (it->second != bytes)
            names += name + " (changed) ";
    }
    for (const auto& [name, bytes] : after)
        if (!before.contains(name))
            names += name + " (new) ";
    return names;
}

// "" when the boxes shown are the command's notes and one failure box that
// starts as expected and names the cause of the file; else what is wrong.
std::string checkBoxes(const AnsweringUi& ui, const CommandRow& row, const Expected& expected, int err)
{
    std::vector<std::string> failures;
    for (const AnsweringUi::Box& b : ui.boxes) {
        if (b.buttons != MsgButtons::OK || (!row.note.empty() && b.prompt.starts_with(row.note)))
            continue;
        failures.push_back(b.title.empty() ? b.prompt : "[" + b.title + "] " + b.prompt);
    }
    std::string all;
    for (const std::string& f : failures)
        all += "\n  " + f;
    if (failures.size() != 1)
        return std::to_string(failures.size()) + " failure boxes:" + all;
    const std::string& said = failures[0];
    const std::string cause = writeFailureText(IoResult::failed(err, expected.file));
    if (!said.starts_with(expected.what) || said.find(cause) == std::string::npos || !said.ends_with(expected.ending))
        return "the box does not say \"" + expected.what + "... " + cause + "..." + expected.ending + "\":" + all;
    return "";
}

TEST_P(FailureCausesTest, OneMessageNamesTheCauseAndTheFileAndNothingChanges)
{
    const auto& [row, cause] = GetParam();
    const int err = errnoOf(cause);
    const Expected expected = row.expected(*this, cause);
    const auto before = everything();
    const auto runAndCheck = [&] {
        AnsweringUi ui;
        {
            std::optional<FailWrite> fail;
            if (cause != Cause::ForbiddenFolder)
                fail.emplace(1, err, FailWrite::Persist::Yes);
            row.run(*this, ui);
        }
        closeEverything();
        return checkBoxes(ui, row, expected, err);
    };
    std::string wrong;
    if (cause == Cause::ForbiddenFolder) {
        letOthersThrough(dir.path());
        ReadOnlyFolder readOnly(dir.path());
        wrong = runUnprivileged(runAndCheck);
    } else {
        wrong = runAndCheck();
    }
    EXPECT_EQ(wrong, "");
    EXPECT_EQ(changedNames(before, everything()), "");
}

INSTANTIATE_TEST_SUITE_P(CommandByCause, FailureCausesTest,
    ::testing::Combine(::testing::ValuesIn(kCommands),
        ::testing::Values(Cause::DiskFull, Cause::ReadOnlyDisk, Cause::ForbiddenFolder)),
    [](const auto& row) { return std::string(std::get<0>(row.param).name) + "_" + nameOf(std::get<1>(row.param)); });

} // namespace
} // namespace qiv::test
