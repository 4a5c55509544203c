// The maintenance window's commands on whole catalogues: the list, Select,
// New, Rename and Delete, by their effects on the files and the program
// state.

#include "maintenance/core/CatMaint.h"
#include "MaintFixture.h"
#include "MaintTestSupport.h"
#include "maintenance/core/CatMaintFiles.h"
#include "platform/Files.h"
#include "platform/IndexEngine.h"
#include "platform/Profile.h"
#include "store/CatalogFiles.h"
#include "store/CatalogSession.h"
#include "store/CatalogSettings.h"
#include "store/KeyIndex.h"
#include "store/ProgramSettings.h"
#include "store/Records.h"
#include "support/Bytes.h"
#include "support/CatalogCheck.h"
#include "support/CatalogFixture.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/WriteFailure.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

namespace qiv::test {
namespace {

std::string currentDb(const ProgramSettings& program)
{
    return GetProfileString("Database", "CurrentDB", "<none>", program.IniPath);
}

// The hooks record what the main window was asked to do.
struct HookLog
{
    // Counts of enable and disable calls; Select enables only when no catalogue was open, and
    // Delete of the open catalogue disables.
    int enabled = 0;
    int disabled = 0;
    int macros = 0;
    std::vector<std::string> macroCatalogs; // the catalogue each macro load was given
    // Report names in call order, one for each loadReportFormat call.
    std::vector<std::string> reports;
    std::vector<int> reportRecLens; // the header each report load was given
    // One value per showSorted call, taken from the opened catalogue's Sorted setting.
    std::vector<bool> sorted;
    // What loadReportFormat answers; false makes Select treat the saved report as missing.
    bool reportLoads = true;

    // The lambdas capture this, so a HookLog must stay where it was built while the commands run;
    // each test declares it as a local for that reason.
    HookLog()
    {
        CatalogHooks h;
        h.enableCatalogCommands = [this] { ++enabled; };
        h.disableCatalogCommands = [this] { ++disabled; };
        h.loadMacros = [this](const CatalogSession& catalog) {
            ++macros;
            macroCatalogs.push_back(catalog.CatName);
        };
        h.loadReportFormat = [this](const std::string& r, const CatalogHeader& header) {
            reports.push_back(r);
            reportRecLens.push_back(header.RecLen);
            return reportLoads;
        };
        h.showSorted = [this](bool s) { sorted.push_back(s); };
        setCatalogHooks(h);
    }
    // Clears the hooks so no later call reaches a destroyed HookLog.
    ~HookLog() { setCatalogHooks({}); }
};

// Each test gets its own TempProgramDir and a TestState built on it, so no files or session state
// carry over between tests.
class CatMaintTest : public ::testing::Test
{
protected:
    // A catalogue of two fields with a few entries; key files made by hand
    // where a test needs them.
    CatalogFixture makeCatalog(const std::string& in, const std::string& name, int entries = 2)
    {
        // Field 0 has length 10 and field 1 has length 20; field 0 is named Title and marked as a
        // key, so the index code makes exactly one index file, the one numbered 00.
        CatalogFixture cat(in, name, {10, 20});
        cat.setField(0, "Title", 10, AttrKey);
        std::vector<EntryRecord> list;
        // Zero entries is allowed, as the catalogue B in the list test shows; titles run "Title
        // 0", "Title 1" and so on.
        for (int i = 0; i < entries; ++i)
            list.push_back(cat.entry({"Title " + std::to_string(i), "Author"}));
        // EXPECT rather than ASSERT, so the fixture is still returned when the write fails.
        EXPECT_TRUE(cat.write(list, ts.catalog));
        return cat;
    }

    std::string sub(const std::string& name)
    {
        // Makes the directory inside the program directory; the mkdir result is not checked.
        const std::string path = dir.file(name);
        ::mkdir(path.c_str(), 0755);
        letOthersThrough(dir.path());
        return path;
    }

    // Opens a catalogue straight into ts.catalog without SelectCatalog, so no hook runs and
    // CurrentDB is not written. The ASSERTs return only from this helper, not from the calling
    // test.
    void openAsCurrent(const std::string& in, const std::string& name)
    {
        CatalogSession& s = ts.catalog;
        s.DataDir = in;
        s.CatName = name;
        s.DatFile = OpenCatalog(ts.catalog, in, name);
        ASSERT_GT(s.DatFile, 0);
        ASSERT_TRUE(ReadCatalogSettings(ts.catalog, name, s.CatSettings));
    }

    // Declared before ts because members are initialised in declaration order, and ts is built
    // from dir.
    TempProgramDir dir;
    test::TestState ts = test::stateIn(dir); // the pieces a run owns, its program directory dir
};

// ---- the list ------------------------------------------------------------------------

TEST_F(CatMaintTest, ListShowsEveryCatalogueInNameOrderWithItsCount)
{
    ScriptedUi ui;
    // The names mix case, one is longer than eight characters, and B has no entries.
    makeCatalog(dir.path(), "coins", 3);
    makeCatalog(dir.path(), "BOOKS", 2);
    makeCatalog(dir.path(), "MY_BOOKS_2024", 1);
    makeCatalog(dir.path(), "B", 0);
    // A .DAT file without a setup file is not a catalogue; it raises the error box expected below
    // and stays out of the list.
    TempProgramDir::writeFile(dir.file("ORPHAN.DAT"), nuls(54));
    // Other extensions are skipped without a box, and so are names starting with a dot, since no
    // box is scripted for them.
    TempProgramDir::writeFile(dir.file("NOTES.TXT"), "x");
    TempProgramDir::writeFile(dir.file(".HIDDEN.DAT"), nuls(54));
    ui.expectBox("Error loading catalog ORPHAN", AnsOK);

    const std::vector<CatalogListItem> items = FillCatalogList(dir.path());
    std::vector<std::string> lines;
    for (const CatalogListItem& item : items)
        lines.push_back(catalogListLine(item));
    // The order ignores case. Names shorter than eight characters are padded with spaces to eight
    // before the tab, while MY_BOOKS_2024 is neither cut nor padded.
    EXPECT_EQ((std::vector<std::string> {"B       \t0", "BOOKS   \t2", "coins   \t3", "MY_BOOKS_2024\t1"}), lines);
    // The error box has an empty title.
    EXPECT_EQ("", ui.shown[0].title);
}

TEST_F(CatMaintTest, ADirectoryOfDatFilesWithoutSetupFilesListsNothing)
{
    ScriptedUi ui;
    // Both ".DAT" and ".dat" are found, and each one gets its own error box.
    TempProgramDir::writeFile(dir.file("A.DAT"), nuls(54));
    TempProgramDir::writeFile(dir.file("B.dat"), nuls(54));
    ui.expectBox("Error loading catalog A", AnsOK);
    ui.expectBox("Error loading catalog B", AnsOK);
    EXPECT_TRUE(FillCatalogList(dir.path()).empty());
}

TEST_F(CatMaintTest, TheOpenCatalogueIsKnownByItsDirectoryAndName)
{
    ScriptedUi ui;
    const std::string other = sub("other");
    makeCatalog(dir.path(), "BOOKS");
    makeCatalog(other, "BOOKS");
    openAsCurrent(dir.path(), "BOOKS");
    EXPECT_TRUE(isOpenCatalog(ts.catalog, dir.path(), "BOOKS"));
    // A trailing "/." on the directory and a lower-case name still match, so the directory is
    // compared after resolving and the name without regard to case.
    EXPECT_TRUE(isOpenCatalog(ts.catalog, dir.path() + "/.", "books"));
    // The same name in another directory is not the open catalogue.
    EXPECT_FALSE(isOpenCatalog(ts.catalog, other, "BOOKS"));
    EXPECT_FALSE(isOpenCatalog(ts.catalog, dir.path(), "COINS"));
}

// ---- Select ------------------------------------------------------------------------------

TEST_F(CatMaintTest, SelectOpensTheCatalogueWithItsSettingsAndRemembersIt)
{
    ScriptedUi ui;
    HookLog hooks;
    const std::string other = sub("other");
    // COINS sits in a subdirectory, so Select has to use the directory it is given.
    CatalogFixture cat = makeCatalog(other, "COINS", 3);
    CatalogSettings settings;
    settings.Sorted = 1;
    settings.ReportSelected = 2;
    // CurReportName is set only so the save writes it into COINS.SET. Clearing it afterwards means
    // any later value can only come from the file.
    ts.catalog.CurReportName = "LABELS";
    ASSERT_TRUE(SaveCatalogSettings(ts.catalog, "COINS", settings, other));
    ts.catalog.CurReportName.clear();
    // An empty macro file is enough to make Select call loadMacros.
    TempProgramDir::writeFile(other + "/COINS.MCR", "");

    ASSERT_TRUE(SelectCatalog(ts.catalog, ts.program, other, "COINS"));
    const CatalogSession& s = ts.catalog;
    EXPECT_EQ("COINS", s.CatName);
    EXPECT_EQ(other, s.DataDir);
    EXPECT_GT(s.DatFile, 0);
    EXPECT_EQ(3, s.CatHeader.EntryCount);
    // ReportSelected 2 together with the saved name makes Select load LABELS through the hook.
    // Sorted 1 reaches showSorted as true.
    EXPECT_EQ("LABELS", s.CurReportName);
    EXPECT_EQ(1, hooks.enabled); // none was open before
    EXPECT_EQ(std::vector<std::string> {"LABELS"}, hooks.reports);
    EXPECT_EQ(std::vector<bool> {true}, hooks.sorted);
    EXPECT_EQ(1, hooks.macros);
    // The hooks are given the catalogue just opened, not the one before.
    EXPECT_EQ(std::vector<std::string> {"COINS"}, hooks.macroCatalogs);
    EXPECT_EQ(std::vector<int> {s.CatHeader.RecLen}, hooks.reportRecLens);
    // CurrentDB holds the directory and the name joined by "/", with no extension.
    EXPECT_EQ(other + "/COINS", currentDb(ts.program));

    // A second Select leaves the commands alone; without a macro file the
    // macros are not read.
    makeCatalog(other, "STAMPS");
    // STAMPS has no .MCR file, so the macro count stays at 1.
    ASSERT_TRUE(SelectCatalog(ts.catalog, ts.program, other, "STAMPS"));
    EXPECT_EQ(1, hooks.enabled);
    EXPECT_EQ(1, hooks.macros);
}

TEST_F(CatMaintTest, SelectDropsAReportThatCannotBeLoaded)
{
    ScriptedUi ui;
    HookLog hooks;
    hooks.reportLoads = false;
    makeCatalog(dir.path(), "COINS");
    CatalogSettings settings;
    settings.ReportSelected = 2;
    ts.catalog.CurReportName = "GONE";
    ASSERT_TRUE(SaveCatalogSettings(ts.catalog, "COINS", settings, dir.path()));
    ts.catalog.CurReportName.clear();
    // The report cannot be loaded, so Select beeps, shows an exclamation box and clears the report
    // name, yet still opens COINS.
    ui.expectBox("Report GONE is missing or invalid. No report selected.", AnsOK);
    ASSERT_TRUE(SelectCatalog(ts.catalog, ts.program, dir.path(), "COINS"));
    EXPECT_EQ("", ts.catalog.CurReportName);
    EXPECT_EQ(1, ui.beeps);
    EXPECT_EQ(MsgIcon::Exclamation, ui.shown[0].icon);
}

TEST_F(CatMaintTest, SelectOfABadCatalogueKeepsTheOpenOneOpen)
{
    ScriptedUi ui;
    HookLog hooks;
    makeCatalog(dir.path(), "BOOKS", 2);
    // BAD has one field and one entry written with blank status; Select refuses it.
    CatalogFixture bad(dir.path(), "BAD", {10});
    ASSERT_TRUE(bad.write({bad.entry({"x"}, StatusBlank)}, ts.catalog));
    openAsCurrent(dir.path(), "BOOKS");

    // The box speaks of the default catalogue even though the user picked BAD.
    ui.expectBox("The default catalog is invalid or missing. No catalog selected.", AnsOK);
    EXPECT_FALSE(SelectCatalog(ts.catalog, ts.program, dir.path(), "BAD"));
    const CatalogSession& s = ts.catalog;
    EXPECT_EQ("BOOKS", s.CatName);
    EXPECT_GT(s.DatFile, 0);
    // The session still holds BOOKS, and EntryCount 2 is the count BOOKS was made with.
    EXPECT_EQ(2, s.CatHeader.EntryCount);
    EXPECT_EQ(10, s.CatHeader.FieldLen[0]);
    // A failed Select leaves the main window's commands as they were.
    EXPECT_EQ(0, hooks.enabled);
}

// Catalogues in a folder the user may not write can be opened, listed,
// selected one after the other and closed: what did not change is not
// written, so no box comes, and no file changes.
TEST_F(CatMaintTest, CataloguesInAFolderThatMayNotBeWrittenAreBrowsedWithoutABox)
{
    const std::string locked = sub("locked");
    makeCatalog(locked, "BOOKS", 3);
    makeCatalog(locked, "COINS", 2);
    const auto before = snapshot(locked);
    ::chmod(dir.path().c_str(), 0777); // QIV.INI remembers the catalogue selected
    std::string wrong;
    {
        ReadOnlyFolder readOnly(locked);
        // The lambda returns an empty string only when every step succeeds and no prompt was
        // recorded. Otherwise it returns the failing step or the prompts that were shown.
        wrong = runUnprivileged([&] {
            RecordingUi ui;
            // RecordingUi records every prompt instead of answering from a script, so any box
            // appears in the returned text.
            setUi(&ui);
            CatalogSession& s = ts.catalog;
            // The count is unchanged since the catalogue was opened, so writing it must succeed
            // without touching the read-only file.
            if (!SelectCatalog(ts.catalog, ts.program, locked, "BOOKS") || !writeOpenCatalogCount(s))
                return std::string("BOOKS was not selected");
            // Both catalogues are listed from the locked folder, and Select moves on to COINS.
            if (FillCatalogList(locked).size() != 2 || !SelectCatalog(ts.catalog, ts.program, locked, "COINS"))
                return std::string("COINS was not selected");
            if (s.CatHeader.EntryCount != 2 || !closeOpenCatalog(s))
                return std::string("COINS was not closed");
            std::string said;
            // Each prompt goes on its own indented line, so a failure message shows them all.
            for (const std::string& p : ui.prompts)
                said += "\n  " + p;
            return said;
        });
    }
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_EQ("", wrong);
    // An equal snapshot means no file was added, removed or changed, lock files included.
    EXPECT_EQ(before, snapshot(locked));
}

TEST_F(CatMaintTest, SelectWritesTheOldCatalogueIntoItsOwnFilesOnly)
{
    // Two catalogues named BOOKS in two directories: the count and settings
    // of the open one go into its own files, never into the other's.
    ScriptedUi ui;
    HookLog hooks;
    const std::string other = sub("other");
    makeCatalog(dir.path(), "BOOKS", 2);
    makeCatalog(other, "BOOKS", 1);
    openAsCurrent(dir.path(), "BOOKS");
    // These changes exist only in memory; Select has to write them to this copy's files before it
    // opens the other BOOKS.
    ts.catalog.CatHeader.EntryCount = 3; // an entry saved since it was opened
    ts.catalog.CatSettings.PageLength = 44;
    const auto otherBefore = snapshot(other);

    ASSERT_TRUE(SelectCatalog(ts.catalog, ts.program, other, "BOOKS"));
    EXPECT_EQ(1, ts.catalog.CatHeader.EntryCount);
    auto otherNow = snapshot(other);
    // Select leaves BOOKS.LCK beside the copy it opened. erase returns 1 only if that file is
    // there, and removing it leaves the rest to compare with the earlier snapshot.
    EXPECT_EQ(1u, otherNow.erase("BOOKS.LCK")) << "the open catalogue is this copy's";
    EXPECT_EQ(otherBefore, otherNow);
    FieldDefs f;
    CatalogHeader h;
    ASSERT_TRUE(ReadCatalogFormat(dir.path(), "BOOKS", f, h));
    // The count of 3 reached the first directory's BOOKS.DAT.
    EXPECT_EQ(3, h.EntryCount);
    const std::string set = TempProgramDir::readFile(dir.file("BOOKS.SET"));
    // PageLength 44 is stored as two little-endian bytes, which the test reads at offset 382 of
    // this copy's BOOKS.SET.
    EXPECT_EQ(le16(44), set.substr(382, 2));
}

// ---- New -----------------------------------------------------------------------------------

// A set-up dialog that gives fields 0 and 1 the lengths and names given.
EditFormat dialogSetting(std::vector<std::pair<std::string, int>> lines, std::string* caption = nullptr)
{
    // Lines and the caption pointer are copied into the lambda, so the string the pointer targets
    // must outlive every dialog call.
    return [lines, caption](CatalogFormat& format, const std::string& shownCaption) {
        if (caption)
            *caption = shownCaption;
        // Rows start as a copy of the format, so fields not covered by lines keep their names,
        // attributes and lengths; attributes are never changed here.
        std::array<SetupLine, kFieldCount> rows;
        for (size_t i = 0; i < rows.size(); ++i) {
            rows[i].Name = format.Fields[i].Name;
            rows[i].Attr = format.Fields[i].Attr;
            rows[i].Length = format.Header.FieldLen[i];
        }
        // Lines fill rows from field 0 in order.
        for (size_t i = 0; i < lines.size(); ++i) {
            rows[i].Name = lines[i].first;
            rows[i].Length = lines[i].second;
        }
        // The dialog's answer is whatever applySetupLines reports.
        return applySetupLines(rows, format);
    };
}

// A dialog that changes nothing and returns false, as when the user cancels.
const EditFormat kCancelledDialog = [](CatalogFormat&, const std::string&) { return false; };

TEST_F(CatMaintTest, NewWritesTheSetupAndEntriesFilesOfTheFormat)
{
    ScriptedUi ui;
    std::string caption;
    // The name is typed in lower case; NewCatalog returns it upper-cased, and that is the name its
    // files get.
    ui.expectName("New Catalog", "stamps");
    const auto made = NewCatalog(ts.catalog, dir.path(), "", dialogSetting({{"Country", 20}, {"Year", 4}}, &caption));
    ASSERT_EQ("STAMPS", made);
    EXPECT_EQ("Catalog Setup  (STAMPS)", caption);
    EXPECT_EQ("Enter New Catalog Name", ui.names[0].prompt);
    EXPECT_EQ("0", ui.names[0].tag);
    // The name prompt accepts at most eight characters.
    EXPECT_EQ(8, ui.names[0].maxLength);

    // Entries file: count 0 (MBF), the 21 lengths, RecLen 54, 6 NULs.
    std::string dat = raw({0, 0, 0, 0}) + le16(20) + le16(4);
    // Indices 2 to 20 have zero length. Worked out: 4 + 21 × 2 + 2 + 6 = 54 bytes in the file.
    for (int i = 2; i < kFieldCount; ++i)
        dat += le16(0);
    dat += le16(54) + nuls(6);
    EXPECT_EQ(dat, TempProgramDir::readFile(dir.file("STAMPS.DAT")));

    // Setup file: the definitions, the default settings, the marker.
    std::string defs = padded("Country", 14) + le16(AttrPlain) + padded("Year", 14) + le16(AttrPlain);
    for (int i = 3; i <= kFieldCount; ++i)
        defs += padded("Line " + std::to_string(i), 14) + le16(AttrPlain);
    const std::string set = TempProgramDir::readFile(dir.file("STAMPS.SET"));
    ASSERT_EQ(1076u, set.size());
    EXPECT_EQ(defs, set.substr(0, 336));
    EXPECT_EQ(raw({2, 0, 0, 0}), set.substr(1072));
    // A setup file saved with default settings supplies the reference bytes; the 400 bytes from
    // offset 336 of both files must match.
    ASSERT_TRUE(SaveCatalogSettings(ts.catalog, "REF", CatalogSettings {}, dir.path()));
    EXPECT_EQ(TempProgramDir::readFile(dir.file("REF.SET")).substr(336, 400), set.substr(336, 400));
    // A successful New shows no box.
    EXPECT_TRUE(ui.shown.empty());
}

// One row per refused name: the test-name suffix, the text typed, and the box expected.
struct RefusedNameCase
{
    const char* name;
    const char* typed;
    const char* message;
};

class NewNameTest : public CatMaintTest, public ::testing::WithParamInterface<RefusedNameCase>
{
};

TEST_P(NewNameTest, RefusedNamesWriteNothing)
{
    ScriptedUi ui;
    makeCatalog(dir.path(), "BOOKS");
    // KEYS padded with X to six characters, plus 03, is the name of field 3's index. A file with
    // that name blocks the new catalogue even though no KEYS catalogue exists.
    TempProgramDir::writeFile(dir.file("KEYSXX03.WDX"), "index");
    const auto before = snapshot(dir.path());
    ui.expectName("New Catalog", GetParam().typed);
    ui.expectBox(GetParam().message, AnsOK);
    EXPECT_EQ(std::nullopt, NewCatalog(ts.catalog, dir.path(), "", dialogSetting({{"A", 5}})));
    // Nothing is written, and the stray index file is left untouched.
    EXPECT_EQ(before, snapshot(dir.path()));
    // Each refusal beeps once.
    EXPECT_EQ(1, ui.beeps);
}

INSTANTIATE_TEST_SUITE_P(Table, NewNameTest,
    ::testing::Values(RefusedNameCase {"Taken", "BOOKS", "Catalog already exists. NEW Aborted."},
        RefusedNameCase {"TakenInOtherCase", "books", "Catalog already exists. NEW Aborted."},
        RefusedNameCase {"PastedUnderscore", "MY_BOOKS", "A catalog name is 1 to 8 letters and digits. NEW Aborted."},
        RefusedNameCase {"PastedDash", "A-B", "A catalog name is 1 to 8 letters and digits. NEW Aborted."},
        RefusedNameCase {"PastedPath", "../X", "A catalog name is 1 to 8 letters and digits. NEW Aborted."},
        RefusedNameCase {"IndexFileThere", "KEYS", "A file named KEYSXX03.WDX already exists. NEW Aborted."}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(CatMaintTest, NewCancelledInTheDialogLeavesNoFile)
{
    ScriptedUi ui;
    ui.expectName("New Catalog", "STAMPS");
    EXPECT_EQ(std::nullopt, NewCatalog(ts.catalog, dir.path(), "", kCancelledDialog));
    EXPECT_FALSE(catalogFileExists(dir.file("STAMPS.SET")));
    EXPECT_FALSE(catalogFileExists(dir.file("STAMPS.DAT")));
}

// The highlighted name is passed in lower case; the question box shows it upper-cased.
TEST_F(CatMaintTest, NewCanStartFromTheHighlightedCataloguesFormat)
{
    ScriptedUi ui;
    makeCatalog(dir.path(), "books", 5);
    CatalogFormat seen;
    ui.expectName("New Catalog", "COPY");
    ui.expectBox("Copy format from highlighted catalog BOOKS?", AnsYes);
    // The dialog keeps a copy of the format it is given and accepts it unchanged.
    const auto made = NewCatalog(ts.catalog, dir.path(), "books", [&](CatalogFormat& format, const std::string&) {
        seen = format;
        return true;
    });
    ASSERT_EQ("COPY", made);
    EXPECT_EQ(MsgIcon::Question, ui.shown[0].icon);
    // Copying brings the padded names, the key attribute and the lengths, but the new catalogue
    // starts with a count of 0.
    EXPECT_EQ(padded("Title", 14), seen.Fields[0].Name);
    EXPECT_EQ(AttrKey, seen.Fields[0].Attr);
    EXPECT_EQ(0, seen.Header.EntryCount);
    FieldDefs f;
    CatalogHeader h;
    ASSERT_TRUE(ReadCatalogFormat(dir.path(), "COPY", f, h));
    EXPECT_EQ(0, h.EntryCount);
    EXPECT_EQ(20, h.FieldLen[1]);
    EXPECT_EQ(AttrKey, f[0].Attr);
}

TEST_F(CatMaintTest, NewInADirectoryThatCannotBeWrittenLeavesNothing)
{
    ScriptedUi ui;
    const std::string target = sub("locked");
    // The child returns two flags: 1 if a catalogue was made, 2 if the last box mentions "could
    // not be written". The expected 2 means refused with that message.
    const int result = runInChild(
        [&] {
            ui.expectName("New Catalog", "STAMPS");
            // std::nullopt accepts any box text; the text is checked through the result.
            ui.expectBox(std::nullopt, AnsOK);
            const bool made = NewCatalog(ts.catalog, target, "", dialogSetting({{"A", 5}})).has_value();
            return (made ? 1 : 0) + (ui.shown.back().prompt.find("could not be written") != std::string::npos ? 2 : 0);
        },
        0, target);
    EXPECT_EQ(2, result);
    // The directory stays empty, with no partial file left behind.
    EXPECT_TRUE(snapshot(target).empty());
}

TEST_F(CatMaintTest, NewCutShortByAFullDiskRemovesWhatItWrote)
{
    ScriptedUi ui;
    const int result = runInChild(
        [&] {
            ui.expectName("New Catalog", "STAMPS");
            ui.expectBox(std::nullopt, AnsOK);
            return NewCatalog(ts.catalog, dir.path(), "", dialogSetting({{"A", 5}})).has_value() ? 1 : 0;
        },
        1000); // the setup file needs 1076 bytes
    EXPECT_EQ(0, result);
    // No name containing STAMPS is left, neither the partial setup file nor the entries file; on
    // failure namesOf lists what remains.
    EXPECT_EQ(std::string::npos, namesOf(snapshot(dir.path())).find("STAMPS")) << namesOf(snapshot(dir.path()));
}

// ---- Rename ----------------------------------------------------------------------------------

TEST_F(CatMaintTest, RenameGivesEveryFileOfTheCatalogueTheNewName)
{
    ScriptedUi ui;
    makeCatalog(dir.path(), "BOOKS");
    // BOOKSHOP has no files named after BOOKS, so none of its files may move.
    makeCatalog(dir.path(), "BOOKSHOP"); // shares a prefix, not a file
    TempProgramDir::writeFile(dir.file("BOOKS.MCR"), "macros");
    TempProgramDir::writeFile(dir.file("BOOKS.MEM"), "memos");
    // Two index numbers show that every index file moves and keeps its field number. NOVELS has
    // six letters, so BOOKSX07 becomes NOVELS07 with no X.
    TempProgramDir::writeFile(dir.file("BOOKSX00.WDX"), "index 0");
    TempProgramDir::writeFile(dir.file("BOOKSX07.WDX"), "index 7");
    const auto before = snapshot(dir.path());

    ui.expectName("Rename Catalog", "novels");
    ASSERT_EQ("NOVELS", RenameCatalog(ts.catalog, ts.program, dir.path(), "BOOKS"));
    // The expected snapshot is the old one with each file's contents moved under its new name.
    auto expected = before;
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>> {{"BOOKS.DAT", "NOVELS.DAT"},
             {"BOOKS.SET", "NOVELS.SET"}, {"BOOKS.MCR", "NOVELS.MCR"}, {"BOOKS.MEM", "NOVELS.MEM"},
             {"BOOKSX00.WDX", "NOVELS00.WDX"}, {"BOOKSX07.WDX", "NOVELS07.WDX"}}) {
        expected[to] = expected[from];
        expected.erase(from);
    }
    EXPECT_EQ(expected, snapshot(dir.path())) << namesOf(snapshot(dir.path()));
    // The busy state is off again once the rename finishes.
    EXPECT_FALSE(ui.busy);
}

class RenameTargetTest : public CatMaintTest, public ::testing::WithParamInterface<const char*>
{
};

// Each run puts one file under a name the rename would use, and nothing may move.
TEST_P(RenameTargetTest, ATargetFileThatExistsStopsTheRenameBeforeAnyFileMoves)
{
    ScriptedUi ui;
    makeCatalog(dir.path(), "BOOKS");
    TempProgramDir::writeFile(dir.file("BOOKS.MEM"), "memos");
    TempProgramDir::writeFile(dir.file(GetParam()), "in the way");
    const auto before = snapshot(dir.path());
    ui.expectName("Rename Catalog", "NOVELS");
    ui.expectBox("A file named " + std::string(GetParam()) + " already exists. Rename Aborted.", AnsOK);
    EXPECT_EQ(std::nullopt, RenameCatalog(ts.catalog, ts.program, dir.path(), "BOOKS"));
    EXPECT_EQ(before, snapshot(dir.path()));
}

INSTANTIATE_TEST_SUITE_P(Table, RenameTargetTest,
    ::testing::Values("NOVELS.SET", "NOVELS.MCR", "NOVELS.MEM", "NOVELS00.WDX", "NOVELS20.WDX"), [](const auto& row) {
        std::string n = row.param;
        // gtest accepts only letters, digits and underscores in parameter names, so the dot
        // becomes an underscore.
        n[n.find('.')] = '_';
        return n;
    });

TEST_F(CatMaintTest, RenameToATakenNameOrItsOwnIsRefused)
{
    ScriptedUi ui;
    makeCatalog(dir.path(), "BOOKS");
    makeCatalog(dir.path(), "COINS");
    const auto before = snapshot(dir.path());
    ui.expectName("Rename Catalog", "COINS");
    ui.expectBox("Catalog already exists. Rename Aborted.", AnsOK);
    EXPECT_EQ(std::nullopt, RenameCatalog(ts.catalog, ts.program, dir.path(), "BOOKS"));
    // Renaming a catalogue to its own name counts as a taken name.
    ui.expectName("Rename Catalog", "BOOKS");
    ui.expectBox("Catalog already exists. Rename Aborted.", AnsOK);
    EXPECT_EQ(std::nullopt, RenameCatalog(ts.catalog, ts.program, dir.path(), "BOOKS"));
    ui.expectName("Rename Catalog", "MY_BOOKS");
    ui.expectBox("A catalog name is 1 to 8 letters and digits. Rename Aborted.", AnsOK);
    EXPECT_EQ(std::nullopt, RenameCatalog(ts.catalog, ts.program, dir.path(), "BOOKS"));
    // One beep for each of the three refusals.
    EXPECT_EQ(3, ui.beeps);
    EXPECT_EQ(before, snapshot(dir.path()));
}

TEST_F(CatMaintTest, ARenameThatFailsHalfWayPutsEveryFileBack)
{
    ScriptedUi ui;
    makeCatalog(dir.path(), "BOOKS");
    TempProgramDir::writeFile(dir.file("BOOKS.MEM"), "memos");
    TempProgramDir::writeFile(dir.file("BOOKSX00.WDX"), "index");
    const auto before = snapshot(dir.path());
    // The hook returns EIO for the rename into NOVELS.MEM and 0 for every other rename, so the
    // failure comes after some files have already moved.
    setRenameFailureHook(
        [](const std::string&, const std::string& to) { return to.find("NOVELS.MEM") != std::string::npos ? EIO : 0; });
    ui.expectName("Rename Catalog", "NOVELS");
    ui.expectBox(std::nullopt, AnsOK);
    EXPECT_EQ(std::nullopt, RenameCatalog(ts.catalog, ts.program, dir.path(), "BOOKS"));
    // Cleared before the checks, so later renames in the run go through normally.
    setRenameFailureHook({});
    // Files moved before the failure are back under their BOOKS names.
    EXPECT_EQ(before, snapshot(dir.path()));
    EXPECT_NE(std::string::npos, ui.shown[0].prompt.find("Could not rename BOOKS.MEM"));
}

TEST_F(CatMaintTest, RenamingTheOpenCatalogueKeepsItOpenUnderTheNewName)
{
    ScriptedUi ui;
    makeCatalog(dir.path(), "BOOKS", 2);
    openAsCurrent(dir.path(), "BOOKS");
    // A real key index with a change the engine may still hold back.
    KeyIndexSlots keySlots;
    EXPECT_TRUE(OpenKeyIndexes(ts.catalog, keySlots));
    // Adds the current entry's keys to the index while the catalogue is open.
    ASSERT_TRUE(AddEntryKeys(ts.catalog, keySlots, ts.cursor.CurEntry, 1));
    EXPECT_TRUE(CloseKeyIndexes(ts.catalog, keySlots));
    // Sets the count to match the two entries the catalogue was made with.
    ts.catalog.CatHeader.EntryCount = 2;

    ui.expectName("Rename Catalog", "NOVELS");
    ASSERT_EQ("NOVELS", RenameCatalog(ts.catalog, ts.program, dir.path(), "BOOKS"));
    const CatalogSession& s = ts.catalog;
    EXPECT_EQ("NOVELS", s.CatName);
    EXPECT_GT(s.DatFile, 0);
    // CurrentDB follows the open catalogue to its new name.
    EXPECT_EQ(dir.path() + "/NOVELS", currentDb(ts.program));
    EXPECT_TRUE(catalogFileExists(dir.file("NOVELS00.WDX")));
    EXPECT_FALSE(catalogFileExists(dir.file("BOOKSX00.WDX")));
    int16_t h = -1;
    ASSERT_TRUE(NdxOpen(dir.file("NOVELS00.WDX"), h, NdxOpenOrCreate));
    // NdxFirst answering 1 shows the key added before the rename is in the renamed index.
    EXPECT_EQ(1, NdxFirst(h));
    EXPECT_TRUE(NdxClose(h));
}

// A run stopped before it wrote its log into an index file leaves keys in
// the log beside it alone: they move with the file, and no log is left
// under the old name or taken by the file from one found under the new.
TEST_F(CatMaintTest, RenameMovesTheKeysALogLeftBesideAnIndexFileHolds)
{
    ScriptedUi ui;
    makeCatalog(dir.path(), "BOOKS");
    int16_t h = -1;
    // DUNE goes into the index file itself and the file is closed; addKeyAndStop then leaves EMMA
    // only in the -wal log beside it.
    ASSERT_EQ(OpenNDX(h, dir.file("BOOKSX00.WDX"), kNdxModeCreate), kNdxOk);
    ASSERT_EQ(AddKey(h, "DUNE", 1, 0), kNdxOk);
    ASSERT_EQ(CloseNDX(h), kNdxOk);
    ASSERT_TRUE(addKeyAndStop(dir.file("BOOKSX00.WDX"), "EMMA", 2));
    // A log left under the new name by a catalogue deleted behind the program.
    TempProgramDir::writeFile(dir.file("NOVELS00.WDX-wal"), TempProgramDir::readFile(dir.file("BOOKSX00.WDX-wal")));

    ui.expectName("Rename Catalog", "NOVELS");
    ASSERT_EQ("NOVELS", RenameCatalog(ts.catalog, ts.program, dir.path(), "BOOKS"));
    // Only three files remain, with no log under either name.
    EXPECT_EQ("NOVELS.DAT NOVELS.SET NOVELS00.WDX ", namesOf(snapshot(dir.path())));
    EXPECT_EQ(indexRows(dir.file("NOVELS00.WDX")), (std::vector<std::string> {"DUNE|1", "EMMA|2"}));
}

TEST_F(CatMaintTest, AnIndexFileWhoseLogCannotBeWrittenIntoItStopsTheRename)
{
    ScriptedUi ui;
    makeCatalog(dir.path(), "BOOKS");
    // Runs of 'x' and 'y' form no valid index and log, so the log cannot be folded into the file.
    TempProgramDir::writeFile(dir.file("BOOKSX00.WDX"), std::string(4096, 'x'));
    TempProgramDir::writeFile(dir.file("BOOKSX00.WDX-wal"), std::string(100, 'y'));
    const auto before = snapshot(dir.path());
    ui.expectName("Rename Catalog", "NOVELS");
    ui.expectBox("Could not rename BOOKSX00.WDX: its log file could not be written into it. Rename Aborted.", AnsOK);
    EXPECT_EQ(std::nullopt, RenameCatalog(ts.catalog, ts.program, dir.path(), "BOOKS"));
    // The rename stops before any file moves.
    EXPECT_EQ(before, snapshot(dir.path()));
}

TEST_F(CatMaintTest, ACatalogueWithALongerNameIsRenamedWithItsIndexFiles)
{
    ScriptedUi ui;
    makeCatalog(dir.path(), "MY_BOOKS");
    // MY_BOOKS is longer than six characters, so its index name is the name plus 00 with no X.
    // Under the name BOOKS the same file becomes BOOKSX00.WDX.
    TempProgramDir::writeFile(dir.file("MY_BOOKS00.WDX"), "index");
    ui.expectName("Rename Catalog", "BOOKS");
    ASSERT_EQ("BOOKS", RenameCatalog(ts.catalog, ts.program, dir.path(), "MY_BOOKS"));
    EXPECT_EQ("index", TempProgramDir::readFile(dir.file("BOOKSX00.WDX")));
    EXPECT_EQ("BOOKS.DAT BOOKS.SET BOOKSX00.WDX ", namesOf(snapshot(dir.path())));
}

TEST_F(CatMaintTest, AnIndexFileTwoCataloguesShareStaysWithTheOther)
{
    // ABC and ABCXXX both call their field 0 index ABCXXX00.WDX.
    ScriptedUi ui;
    makeCatalog(dir.path(), "ABC");
    makeCatalog(dir.path(), "ABCXXX");
    TempProgramDir::writeFile(dir.file("ABCXXX00.WDX"), "shared");
    ui.expectName("Rename Catalog", "XYZ");
    ASSERT_EQ("XYZ", RenameCatalog(ts.catalog, ts.program, dir.path(), "ABC"));
    // Renaming ABC leaves the shared file with ABCXXX.
    EXPECT_EQ("shared", TempProgramDir::readFile(dir.file("ABCXXX00.WDX")));
    ui.expectBox("Really want to delete catalog ABCXXX?", AnsYes);
    // Deleting ABCXXX does remove the shared file.
    ASSERT_TRUE(DeleteCatalog(ts.catalog, ts.program, dir.path(), "ABCXXX"));
    EXPECT_FALSE(catalogFileExists(dir.file("ABCXXX00.WDX")));
}

// ---- Delete ------------------------------------------------------------------------------------

TEST_F(CatMaintTest, DeleteRemovesEveryFileOfTheCatalogueAndNoOther)
{
    ScriptedUi ui;
    // BOOK and BOOKS share a prefix, and their index files are BOOKXX.. and BOOKSX.., so Delete
    // must match the exact name.
    makeCatalog(dir.path(), "BOOK");
    makeCatalog(dir.path(), "BOOKS");
    for (const char* f : {"BOOK.MCR", "BOOK.MEM", "BOOKXX00.WDX", "BOOKXX20.WDX", "BOOKS.MEM", "BOOKSX00.WDX"})
        TempProgramDir::writeFile(dir.file(f), f);
    ui.expectBox("Really want to delete catalog BOOK?", AnsYes);
    ASSERT_TRUE(DeleteCatalog(ts.catalog, ts.program, dir.path(), "BOOK"));
    // Every BOOK file is gone, and every BOOKS file is kept.
    EXPECT_EQ("BOOKS.DAT BOOKS.MEM BOOKS.SET BOOKSX00.WDX ", namesOf(snapshot(dir.path())));
    EXPECT_EQ(MsgIcon::Question, ui.shown[0].icon);
}

TEST_F(CatMaintTest, DeleteAnsweredNoKeepsEverything)
{
    ScriptedUi ui;
    makeCatalog(dir.path(), "BOOKS");
    const auto before = snapshot(dir.path());
    ui.expectBox("Really want to delete catalog BOOKS?", AnsNo);
    EXPECT_FALSE(DeleteCatalog(ts.catalog, ts.program, dir.path(), "BOOKS"));
    EXPECT_EQ(before, snapshot(dir.path()));
}

TEST_F(CatMaintTest, DeletingTheOpenCatalogueTakesItsIndexFilesAndLeavesNoneOpen)
{
    ScriptedUi ui;
    HookLog hooks;
    makeCatalog(dir.path(), "BOOKS");
    openAsCurrent(dir.path(), "BOOKS");
    KeyIndexSlots keySlots;
    EXPECT_TRUE(OpenKeyIndexes(ts.catalog, keySlots)); // creates BOOKSX00.WDX for the key field
    EXPECT_TRUE(CloseKeyIndexes(ts.catalog, keySlots));
    ASSERT_TRUE(catalogFileExists(dir.file("BOOKSX00.WDX")));
    // CurrentDB names BOOKS, so deleting it must clear the entry.
    ASSERT_TRUE(SaveCurrentDB(ts.program, dir.path() + "/BOOKS"));

    ui.expectBox("Really want to delete catalog BOOKS?", AnsYes);
    ASSERT_TRUE(DeleteCatalog(ts.catalog, ts.program, dir.path(), "BOOKS"));
    EXPECT_TRUE(snapshot(dir.path()).count("BOOKSX00.WDX") == 0) << namesOf(snapshot(dir.path()));
    EXPECT_FALSE(catalogFileExists(dir.file("BOOKS.DAT")));
    const CatalogSession& s = ts.catalog;
    EXPECT_EQ("", s.CatName);
    EXPECT_EQ(0, s.DatFile);
    EXPECT_EQ(0, s.CatHeader.EntryCount);
    EXPECT_EQ(padded("Line 1", 14), s.Fields[0].Name);
    EXPECT_EQ("", currentDb(ts.program));
    // The commands are disabled exactly once.
    EXPECT_EQ(1, hooks.disabled);
}

TEST_F(CatMaintTest, DeleteOfTheSameNameElsewhereLeavesTheOpenCatalogueAlone)
{
    ScriptedUi ui;
    HookLog hooks;
    const std::string other = sub("other");
    makeCatalog(dir.path(), "BOOKS");
    makeCatalog(other, "BOOKS");
    openAsCurrent(dir.path(), "BOOKS");
    ui.expectBox("Really want to delete catalog BOOKS?", AnsYes);
    // Deletes the BOOKS in the other directory, not the open one.
    ASSERT_TRUE(DeleteCatalog(ts.catalog, ts.program, other, "BOOKS"));
    EXPECT_EQ("BOOKS", ts.catalog.CatName);
    EXPECT_GT(ts.catalog.DatFile, 0);
    EXPECT_TRUE(catalogFileExists(dir.file("BOOKS.DAT")));
    // The open catalogue stays open, so nothing is disabled.
    EXPECT_EQ(0, hooks.disabled);
}

TEST_F(CatMaintTest, DeleteInADirectoryThatCannotBeWrittenDeletesNothing)
{
    ScriptedUi ui;
    const std::string locked = sub("locked");
    makeCatalog(locked, "BOOKS");
    const auto before = snapshot(locked);
    // The same flag encoding: 1 if deleted, 2 if the last box says "was not deleted".
    const int result = runInChild(
        [&] {
            ui.expectBox("Really want to delete catalog BOOKS?", AnsYes);
            ui.expectBox(std::nullopt, AnsOK);
            const bool deleted = DeleteCatalog(ts.catalog, ts.program, locked, "BOOKS");
            return (deleted ? 1 : 0) + (ui.shown.back().prompt.find("was not deleted") != std::string::npos ? 2 : 0);
        },
        0, locked);
    EXPECT_EQ(2, result);
    // Every file in the locked directory is still there and unchanged.
    EXPECT_EQ(before, snapshot(locked));
}

} // namespace
} // namespace qiv::test
