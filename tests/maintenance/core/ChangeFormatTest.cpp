// Change Format: the new definitions written, the entries rebuilt in the new
// layout byte for byte, and every failure leaving the catalogue as it was.

#include "MaintFixture.h"
#include "MaintTestSupport.h"
#include "maintenance/core/CatMaint.h"
#include "maintenance/core/CatMaintFiles.h"
#include "maintenance/core/CatSetup.h"
#include "platform/Files.h"
#include "store/CatalogFiles.h"
#include "store/CatalogSession.h"
#include "store/CatalogSettings.h"
#include "store/Records.h"
#include "support/Bytes.h"
#include "support/CatalogFixture.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace qiv::test {
namespace {

// The exact text of the rebuild question; tests that script it fail if ChangeFormat asks with
// different wording.
const char* const kRebuildBox = "Field lengths were changed. About to rebuild catalog.";

// The entries of the test catalogue: texts per field, status and links.
struct Row
{
    std::vector<std::string> texts;
    int32_t status;
    int32_t next, prev, memo;
};

const std::vector<Row> kRows = {
    {{"Dune", "Herbert, Frank", "1965"}, StatusActive, 2, 1, 0},
    {{"Emma", "Austen, Jane", "1815"}, StatusDeleted, 3, 1, 4},
    {{"Walden", "Thoreau, Henry David", "1854"}, StatusActive, 3, 2, 1},
};

// A set-up dialog that sets these lengths on fields 0, 1, 2, ... and
// leaves names and kinds alone; the box of a stored length above 64 is
// what the real dialog would show, and the length is cut to 64.
EditFormat dialogWithLengths(std::vector<int> lengths)
{
    // The lambda holds its own copy of lengths, so the dialog stays valid after the caller's
    // vector is gone.
    return [lengths](CatalogFormat& format, const std::string&) {
        std::array<SetupLine, kFieldCount> rows;
        for (size_t i = 0; i < rows.size(); ++i) {
            rows[i].Name = format.Fields[i].Name;
            rows[i].Attr = format.Fields[i].Attr;
            // Starts from the stored length capped at kMaxSetupLength. With no lengths given, a
            // stored length of 100 becomes 64, so the format still counts as changed.
            rows[i].Length = std::min<int>(format.Header.FieldLen[i], kMaxSetupLength);
            if (i < lengths.size())
                rows[i].Length = lengths[i];
        }
        // The rows go back through applySetupLines, the same path the real dialog uses. Its result
        // becomes the dialog's answer: false means the user cancelled.
        return applySetupLines(rows, format);
    };
}

class ChangeFormatTest : public ::testing::Test
{
protected:
    // Every test starts from BOOKS with three fields of widths 10, 20 and 4 in the program
    // directory.
    ChangeFormatTest() { writeCatalog(dir.path(), "BOOKS", {10, 20, 4}); }

    // The test catalogue in the widths given, its texts cut or padded to
    // them: what a rebuild into these widths must give byte for byte.
    std::string writeCatalog(const std::string& in, const std::string& name, std::vector<int> widths)
    {
        CatalogFixture cat(in, name, {});
        // The literal is split after the hex escape because "\xE9e" would read the e as one more
        // hex digit of the same escape.
        const char* names[] = {"Title", "Author",
            "Ann\xE9"
            "e",
            "Line 4"};
        const int16_t kinds[] = {AttrKey, AttrPlain, AttrSum, AttrPlain};
        // Only as many fields as widths are defined. Since names and kinds hold four entries,
        // widths may list at most four.
        for (size_t i = 0; i < widths.size(); ++i)
            cat.setField(static_cast<int>(i), names[i], widths[i], kinds[i]);
        std::vector<EntryRecord> entries;
        for (const Row& r : kRows) {
            EntryRecord e = cat.entry(r.texts, r.status);
            // The links and memo number are set by hand, so a rebuild that drops or shifts them
            // shows up in the byte comparison.
            e.NextRec = r.next;
            e.PrevRec = r.prev;
            e.MemoRec = r.memo;
            entries.push_back(e);
        }
        EXPECT_TRUE(cat.write(entries, ts.catalog));
        // Settings of its own, which a rebuild must keep.
        CatalogSettings s;
        // Non-default settings, so a rebuild that rewrote them with defaults would change the
        // setup file's bytes after the definitions.
        s.PageLength = 44;
        s.Sorted = 1;
        s.FirstRec = 1;
        s.LastRec = 3;
        s.ReportSelected = 2;
        // The report name is set only around the save, so it is written into the settings without
        // leaving the session with a current report.
        ts.catalog.CurReportName = "LABELS";
        EXPECT_TRUE(SaveCatalogSettings(ts.catalog, name, s, in));
        ts.catalog.CurReportName.clear();
        return TempProgramDir::readFile(cat.datPath());
    }

    std::string expectedDat(std::vector<int> widths)
    {
        // The reference catalogue is built under the same name in a subdirectory, so its files can
        // be compared with the rebuilt ones.
        const std::string other = dir.file("expected");
        ::mkdir(other.c_str(), 0755);
        return writeCatalog(other, "BOOKS", widths);
    }

    // Declared before ts, so it is constructed first. ts is built from it, and the constructor
    // body then writes BOOKS into it.
    TempProgramDir dir;
    test::TestState ts = test::stateIn(dir); // the pieces a run owns, its program directory dir
};

struct LayoutCase
{
    const char* name;
    std::vector<int> lengths;
};

class RebuildTest : public ChangeFormatTest, public ::testing::WithParamInterface<LayoutCase>
{
};

TEST_P(RebuildTest, EntriesAreCarriedIntoTheNewLayoutByteForByte)
{
    ScriptedUi ui;
    // Memo, macro and index files with known contents, so the test can check that the rebuild
    // leaves them unchanged.
    TempProgramDir::writeFile(dir.file("BOOKS.MEM"), "memo file");
    TempProgramDir::writeFile(dir.file("BOOKS.MCR"), "macro file");
    TempProgramDir::writeFile(dir.file("BOOKSX00.WDX"), "index file");
    const auto before = snapshot(dir.path());
    // The lengths in every case differ from 10, 20, 4, so the rebuild question must come up; OK
    // lets it go ahead.
    ui.expectBox(kRebuildBox, AnsOK);
    ASSERT_TRUE(ChangeFormat(ts.catalog, dir.path(), "BOOKS", dialogWithLengths(GetParam().lengths)));

    const auto after = snapshot(dir.path());
    // The sorted names, each followed by a space. No TMP$$$ file may be left behind, and none of
    // BOOKS's files may be missing.
    EXPECT_EQ("BOOKS.DAT BOOKS.MCR BOOKS.MEM BOOKS.SET BOOKSX00.WDX ", namesOf(after));
    EXPECT_EQ(expectedDat(GetParam().lengths), after.at("BOOKS.DAT"));
    // The setup file: new definitions (names in their stored form), and
    // every byte after them as it was (settings, marker).
    const std::string& oldSet = before.at("BOOKS.SET");
    const std::string& newSet = after.at("BOOKS.SET");
    // The setup file keeps its size; only its first 336 bytes, the definitions, may change.
    ASSERT_EQ(oldSet.size(), newSet.size());
    EXPECT_EQ(oldSet.substr(336), newSet.substr(336));
    // expectedDat at the line above has written the reference BOOKS.SET, so it must run before
    // this read.
    EXPECT_EQ(TempProgramDir::readFile(dir.file("expected/BOOKS.SET")).substr(0, 336), newSet.substr(0, 336));
    for (const char* kept : {"BOOKS.MEM", "BOOKS.MCR", "BOOKSX00.WDX"})
        EXPECT_EQ(before.at(kept), after.at(kept)) << kept;
    // The UI must no longer be marked busy when ChangeFormat returns.
    EXPECT_FALSE(ui.busy);
}

INSTANTIATE_TEST_SUITE_P(Table, RebuildTest,
    ::testing::Values(LayoutCase {"Widened", {15, 30, 4}}, LayoutCase {"Narrowed", {5, 20, 2}},
        LayoutCase {"FieldRemoved", {10, 0, 4}}, LayoutCase {"FieldAdded", {10, 20, 4, 8}},
        LayoutCase {"SlotGrowsPast54", {40, 30, 4}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ChangeFormatTest, NamesAndKindsAloneRewriteOnlyTheDefinitions)
{
    ScriptedUi ui;
    const auto before = snapshot(dir.path());
    // The edit leaves every length alone, so no rebuild should take place and no box should be
    // shown.
    ASSERT_TRUE(ChangeFormat(ts.catalog, dir.path(), "BOOKS", [](CatalogFormat& format, const std::string& caption) {
        EXPECT_EQ("Catalog Setup  (BOOKS)", caption);
        // Names are compared in their stored form, padded to 14.
        format.Fields[1].Name = padded("Writer \xE9", 14);
        format.Fields[0].Attr = AttrPlain;
        return true;
    }));
    const auto after = snapshot(dir.path());
    EXPECT_EQ(before.at("BOOKS.DAT"), after.at("BOOKS.DAT"));
    FieldDefs f;
    CatalogHeader h;
    ASSERT_TRUE(ReadCatalogFormat(dir.path(), "BOOKS", f, h));
    EXPECT_EQ(padded("Writer \xE9", 14), f[1].Name);
    EXPECT_EQ(AttrPlain, f[0].Attr);
    EXPECT_EQ(before.at("BOOKS.SET").substr(336), after.at("BOOKS.SET").substr(336));
    // No rebuild question and no failure message was shown.
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ("BOOKS.DAT BOOKS.SET ", namesOf(after));
}

TEST_F(ChangeFormatTest, CancelInTheDialogOrAtTheRebuildWritesNothing)
{
    ScriptedUi ui;
    const auto before = snapshot(dir.path());
    // A dialog that returns false stops before any question is asked.
    EXPECT_FALSE(
        ChangeFormat(ts.catalog, dir.path(), "BOOKS", [](CatalogFormat&, const std::string&) { return false; }));
    ui.expectBox(kRebuildBox, AnsCancel);
    // Lengths 12, 20, 4: the rebuild is asked for and answered Cancel.
    EXPECT_FALSE(ChangeFormat(ts.catalog, dir.path(), "BOOKS", dialogWithLengths({12})));
    // The first call showed no box, so the first box shown is the rebuild question, and it offered
    // OK and Cancel.
    EXPECT_EQ(MsgButtons::OKCancel, ui.shown[0].buttons);
    EXPECT_EQ(before, snapshot(dir.path()));
}

TEST_F(ChangeFormatTest, AnImportedLengthAbove64IsCutOnlyAfterTheUserAgrees)
{
    ScriptedUi ui;
    CatalogFixture wide(dir.path(), "WIDE", {100, 5});
    // 64 'a' followed by 36 'b', so a cut at 64 leaves exactly the a's.
    ASSERT_TRUE(wide.write({wide.entry({std::string(64, 'a') + std::string(36, 'b'), "tail"})}, ts.catalog));
    const auto before = snapshot(dir.path());

    // OK in the dialog without any edit: the length is 64 now, so the
    // rebuild is asked for, and Cancel keeps the 100 characters.
    ui.expectBox(kRebuildBox, AnsCancel);
    EXPECT_FALSE(ChangeFormat(ts.catalog, dir.path(), "WIDE", dialogWithLengths({})));
    EXPECT_EQ(before, snapshot(dir.path()));

    ui.expectBox(kRebuildBox, AnsOK);
    ASSERT_TRUE(ChangeFormat(ts.catalog, dir.path(), "WIDE", dialogWithLengths({})));
    // Opening loads the new header into ts.catalog.CatHeader; a positive number means the open
    // succeeded.
    const int fileNo = OpenCatalog(ts.catalog, dir.path(), "WIDE");
    ASSERT_GT(fileNo, 0);
    EXPECT_EQ(64, ts.catalog.CatHeader.FieldLen[0]);
    EXPECT_EQ(86, ts.catalog.CatHeader.RecLen);
    EntryRecord e;
    ASSERT_TRUE(ReadEntry(e, ts.catalog.CatHeader, 1, fileNo));
    EXPECT_EQ(std::string(64, 'a'), e.Text[0]);
    // The second text comes back padded to its width of 5.
    EXPECT_EQ("tail ", e.Text[1]);
    files::close(fileNo);
}

TEST_F(ChangeFormatTest, TheOpenCatalogueIsClosedAndOpenedAgainInItsNewFormat)
{
    ScriptedUi ui;
    // The session is made to look as though BOOKS is the open catalogue before the change.
    CatalogSession& s = ts.catalog;
    s.DataDir = dir.path();
    s.CatName = "BOOKS";
    s.DatFile = OpenCatalog(ts.catalog, dir.path(), "BOOKS");
    ASSERT_GT(s.DatFile, 0);
    ui.expectBox(kRebuildBox, AnsOK);
    ASSERT_TRUE(ChangeFormat(ts.catalog, dir.path(), "BOOKS", dialogWithLengths({12, 20, 4})));
    // The session holds an open file again; its number may differ from the earlier one.
    EXPECT_GT(s.DatFile, 0);
    EXPECT_EQ("BOOKS", s.CatName);
    EXPECT_EQ(12, s.CatHeader.FieldLen[0]);
    EXPECT_EQ(3, s.CatHeader.EntryCount);
    EntryRecord e;
    ASSERT_TRUE(ReadEntry(e, s.CatHeader, 3, s.DatFile));
    // Entry 3 reads back in the new width, "Walden" padded to 12.
    EXPECT_EQ("Walden      ", e.Text[0]);
}

TEST_F(ChangeFormatTest, ACatalogueNamedLikeTheTemporaryOneIsRefused)
{
    ScriptedUi ui;
    writeCatalog(dir.path(), "TMP$$$", {10});
    const auto before = snapshot(dir.path());
    // std::nullopt accepts a box with any text; its wording is checked afterwards through
    // ui.shown.
    ui.expectBox(std::nullopt, AnsOK);
    EXPECT_FALSE(ChangeFormat(ts.catalog, dir.path(), "TMP$$$", dialogWithLengths({12})));
    EXPECT_NE(std::string::npos, ui.shown[0].prompt.find("cannot be changed"));
    EXPECT_EQ(before, snapshot(dir.path()));
}

// Files under the temporary catalogue's names that no record of the
// program's names are someone's: a catalogue really named TMP$$$, say.
// Change Format leaves them and everything else as it was, and says which
// file is in the way; a link under such a name is not followed either.
TEST_F(ChangeFormatTest, FilesInTheWayOfTheTemporaryCatalogueStayAndStopIt)
{
    ScriptedUi ui;
    // A TMP$$$.DAT of 5000 bytes, so any change to it would show in the snapshot.
    TempProgramDir::writeFile(dir.file("TMP$$$.DAT"), std::string(5000, 'x'));
    TempProgramDir::writeFile(dir.file("TMP$$$.SET"), "someone's");
    const auto before = snapshot(dir.path());
    ui.expectBox(kRebuildBox, AnsOK);
    // Two boxes: the rebuild question, then the failure, which names the setup file as the file in
    // the way.
    ui.expectBox("Change Format failed: a file named TMP$$$.SET is in the way (the program did not make it). "
                 "Catalog BOOKS was not changed.",
        AnsOK);
    EXPECT_FALSE(ChangeFormat(ts.catalog, dir.path(), "BOOKS", dialogWithLengths({15, 30, 4})));
    EXPECT_EQ(before, snapshot(dir.path()));

    TempProgramDir outside;
    ::unlink(dir.file("TMP$$$.SET").c_str());
    ::unlink(dir.file("TMP$$$.DAT").c_str());
    // The link points to a file that does not exist yet. Whether it exists afterwards shows
    // whether anything was written through the link.
    ASSERT_EQ(0, ::symlink(outside.file("dat").c_str(), dir.file("TMP$$$.DAT").c_str()));
    ui.expectBox(kRebuildBox, AnsOK);
    ui.expectBox(std::nullopt, AnsOK);
    EXPECT_FALSE(ChangeFormat(ts.catalog, dir.path(), "BOOKS", dialogWithLengths({15, 30, 4})));
    EXPECT_NE(std::string::npos, ui.shown.back().prompt.find("TMP$$$.DAT is in the way")) << ui.shown.back().prompt;
    // access fails only when no file was created at the link's target.
    EXPECT_NE(0, ::access(outside.file("dat").c_str(), F_OK)) << "nothing was written through the link";
}

TEST_F(ChangeFormatTest, AnEntriesFileShorterThanItsCountIsNotRebuilt)
{
    ScriptedUi ui;
    std::string dat = TempProgramDir::readFile(dir.file("BOOKS.DAT"));
    // Cutting 30 bytes from the end leaves the file shorter than its entry count requires.
    dat.resize(dat.size() - 30);
    TempProgramDir::writeFile(dir.file("BOOKS.DAT"), dat);
    const auto before = snapshot(dir.path());
    ui.expectBox(kRebuildBox, AnsOK);
    ui.expectBox(std::nullopt, AnsOK);
    EXPECT_FALSE(ChangeFormat(ts.catalog, dir.path(), "BOOKS", dialogWithLengths({15})));
    // The first box is the rebuild question, so the second is the failure message.
    EXPECT_NE(std::string::npos, ui.shown[1].prompt.find("fewer entries"));
    EXPECT_NE(std::string::npos, ui.shown[1].prompt.find("was not changed"));
    EXPECT_EQ(before, snapshot(dir.path()));
}

// A failure at each point leaves the catalogue byte for byte as it was.
TEST_F(ChangeFormatTest, AFullDiskLeavesTheCatalogueAsItWas)
{
    ScriptedUi ui;
    const auto before = snapshot(dir.path());
    // The setup file (1076 bytes) fits; the rebuilt entries file (4 slots
    // of 337 bytes) does not.
    const int result = runInChild(
        [&] {
            ui.expectBox(kRebuildBox, AnsOK);
            ui.expectBox(std::nullopt, AnsOK);
            // Lengths of 64 on fields 0 to 4 make the rebuilt slots too large for the limit given
            // below.
            const bool ok = ChangeFormat(ts.catalog, dir.path(), "BOOKS", dialogWithLengths({64, 64, 64, 64, 64}));
            // Encodes both facts in one number: 1 for success, plus 2 when the write failure was
            // reported. 2 means it failed and said why.
            return (ok ? 1 : 0)
                + (ui.shown.back().prompt.find("TMP$$$.DAT could not be written") != std::string::npos ? 2 : 0);
        },
        1100);
    EXPECT_EQ(2, result);
    EXPECT_EQ(before, snapshot(dir.path()));
}

TEST_F(ChangeFormatTest, ADirectoryThatCannotBeWrittenLeavesTheCatalogueAsItWas)
{
    ScriptedUi ui;
    const auto before = snapshot(dir.path());
    // Both paths must fail cleanly: one that rebuilds the entries, and one that only rewrites the
    // definitions.
    for (const bool rebuild : {true, false}) {
        const int result = runInChild(
            [&] {
                if (rebuild)
                    ui.expectBox(kRebuildBox, AnsOK);
                ui.expectBox(std::nullopt, AnsOK);
                const bool ok = rebuild
                    ? ChangeFormat(ts.catalog, dir.path(), "BOOKS", dialogWithLengths({15}))
                    : ChangeFormat(ts.catalog, dir.path(), "BOOKS", [](CatalogFormat& f, const std::string&) {
                          f.Fields[0].Name = padded("New name", 14);
                          return true;
                      });
                return (ok ? 1 : 0) + (ui.shown.back().prompt.find("was not changed") != std::string::npos ? 2 : 0);
            },
            0, dir.path());
        EXPECT_EQ(2, result) << (rebuild ? "rebuild" : "names only");
        EXPECT_EQ(before, snapshot(dir.path()));
    }
}

TEST_F(ChangeFormatTest, AFailedReplaceOfTheEntriesFileBringsTheOldSetupFileBack)
{
    ScriptedUi ui;
    const auto before = snapshot(dir.path());
    setRenameFailureHook([](const std::string& from, const std::string&) {
        // Only the rename of the new entries file fails, with EIO. Other renames, including the
        // setup file's, go through.
        return from.find("TMP$$$.DAT") != std::string::npos ? EIO : 0;
    });
    ui.expectBox(kRebuildBox, AnsOK);
    ui.expectBox(std::nullopt, AnsOK);
    EXPECT_FALSE(ChangeFormat(ts.catalog, dir.path(), "BOOKS", dialogWithLengths({15})));
    // The hook is cleared right after the call, so later renames in this process are not failed.
    setRenameFailureHook({});
    EXPECT_NE(std::string::npos, ui.shown[1].prompt.find("BOOKS.DAT could not be replaced"));
    // The snapshot matches, so the setup file already put in place was restored when the entries
    // file could not be replaced.
    EXPECT_EQ(before, snapshot(dir.path()));
}

} // namespace
} // namespace qiv::test
