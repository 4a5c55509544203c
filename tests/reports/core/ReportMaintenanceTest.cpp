// The report maintenance commands on real format files: the list, New,
// Copy, Rename, Delete, Edit and Select, with the buttons each leaves usable.

#include "ReportsFixture.h"

#include "platform/Files.h"
#include "reports/core/ReportMaintenance.h"
#include "store/CatalogSettings.h"
#include "support/Bytes.h"

#include <filesystem>

namespace qiv {
namespace {

using test::CatalogFixture;
using test::TempProgramDir;

// Runs the report maintenance commands on real format files in a temporary program directory. The
// fixture's editor callback records each call's title suffix and the format it was given, then
// returns the format queued in editorAnswer, or cancels when none is queued. Each test fills the
// list, queues the name prompts and message boxes it expects on ui, clicks a command, and checks
// the files on disk, the list, the selection and the shared settings s. buttonsText turns the six
// button states into one letter each, in the order Edit, New, Copy, Rename, Delete, Select, with
// '-' for a disabled button, so "ENCRDS" means every button is usable.
std::string buttonsText(const ReportButtons& b)
{
    std::string s;
    s += b.edit ? "E" : "-";
    s += b.newFormat ? "N" : "-";
    s += b.copy ? "C" : "-";
    s += b.rename ? "R" : "-";
    s += b.remove ? "D" : "-";
    s += b.select ? "S" : "-";
    return s;
}

class Maintenance : public test::ReportsTest
{
protected:
    // The BOOKS catalogue has Title 20 wide and Author 8 wide; New and Edit clamp widths to these
    // lengths.
    Maintenance()
        : cat(dir.path(), "BOOKS", {})
        , window(
              [this](ReportFormat& f, const std::string& suffix) {
                  // The suffix and a copy of the incoming format are kept before the editor
                  // answers, so tests can check what the editor was started with.
                  editorCalls.push_back(suffix);
                  edited = f;
                  // With no answer queued the editor cancels and leaves f untouched.
                  if (!editorAnswer)
                      return false;
                  f = *editorAnswer;
                  return true;
              },
              reports, s, s)
    {
        cat.setField(0, "Title", 20);
        cat.setField(1, "Author", 8);
    }

    void openBooks() { open(cat); }

    void writeFormat(const std::string& fileName, const ReportFormat& f)
    {
        TempProgramDir::writeFile(dir.file(fileName), encodeReportFormat(f));
    }

    // Fails the test, naming the format, when its file does not load.
    ReportFormat readFormat(const std::string& name)
    {
        ReportFormat f;
        EXPECT_TRUE(LoadReportFormat(s.ProgDir, name, f)) << name;
        return f;
    }

    bool exists(const std::string& fileName) const { return std::filesystem::exists(dir.file(fileName)); }

    CatalogFixture cat;
    ReportMaintenance window;
    // The title suffix of each editor call, in call order.
    std::vector<std::string> editorCalls;
    ReportFormat edited;
    // The format the editor returns on OK; empty makes the editor cancel.
    std::optional<ReportFormat> editorAnswer;
};

TEST_F(Maintenance, WithoutFormatsOnlyNewCanBeUsed)
{
    openBooks();
    window.FillReportList();
    EXPECT_TRUE(window.list().empty());
    EXPECT_EQ(-1, window.selected());
    // Only New is usable.
    EXPECT_EQ("-N----", buttonsText(window.buttons()));
}

TEST_F(Maintenance, ListsFormatFilesInUpperCaseAndSelectsTheCurrentOne)
{
    openBooks();
    const ReportFormat f = format(1, {});
    writeFormat("zeta.fmt", f);
    writeFormat("ALPHA.FMT", f);
    writeFormat("Mid.Fmt", f);
    writeFormat("LONGNAME12.FMT", f);
    writeFormat("MY RPT.FMT", f); // not a name the program could use
    // A leading dot, another extension, and below a directory named like a format, all stay out of
    // the list.
    writeFormat(".HIDDEN.FMT", f);
    writeFormat("NOTES.TXT", f);
    std::filesystem::create_directory(dir.file("DIR.FMT"));
    s.CurReportName = "MID";
    window.FillReportList();
    // Names are upper-cased and sorted; a space, a leading dot, another extension or a directory
    // keep an entry out, while the ten-character LONGNAME12 stays in.
    EXPECT_EQ((std::vector<std::string> {"ALPHA", "LONGNAME12", "MID", "ZETA"}), window.list());
    // MID is at index 2 of the sorted list.
    EXPECT_EQ(2, window.selected());
    EXPECT_EQ("MID", window.currentLabel());
    EXPECT_EQ("ENCRDS", buttonsText(window.buttons()));

    s.CurReportName = "GONE";
    window.FillReportList();
    EXPECT_EQ(0, window.selected()) << "the first entry when the current one is not listed";
}

TEST_F(Maintenance, ReadOnlyRunsMaySelectOnlyAndNoCatalogueMayNotSelect)
{
    writeFormat("A.FMT", format(1, {}));
    // No catalogue is open yet.
    window.FillReportList();
    EXPECT_EQ("--CRD-", buttonsText(window.buttons())) << "no catalogue: no New, Edit or Select";
    openBooks();
    s.LockData.SecurityCode = kReadOnlyCode;
    // A read-only run leaves only Select.
    EXPECT_EQ("-----S", buttonsText(window.buttons()));
    // Delete is refused even when called directly, so the file survives.
    window.cmdDelete_Click();
    EXPECT_TRUE(exists("A.FMT"));
}

TEST_F(Maintenance, NewSavesTheEditorsFormatForTheCatalogueFields)
{
    openBooks();
    window.FillReportList();
    ReportFormat designed = format(2, {{0, 20, 1, 1}});
    editorAnswer = designed;
    // The name is typed in lower case; the file and the list use BOOKS2.
    ui.expectName("New Report", "books2");
    window.cmdNew_Click();
    ASSERT_EQ(1u, editorCalls.size());
    // New's suffix is two spaces and the bracketed name; Edit's, further down, has three.
    EXPECT_EQ("  (BOOKS2)", editorCalls[0]);
    // The editor starts from the default format with the catalogue's widths: 20, 8 and 6 for the
    // entry number, and one line.
    EXPECT_EQ(20, edited.Fields[0].Width) << "the editor starts from the catalogue's widths";
    EXPECT_EQ(8, edited.Fields[1].Width);
    EXPECT_EQ(6, edited.Fields[kEntryNoItem].Width);
    EXPECT_EQ(1, edited.lines());
    EXPECT_EQ(designed, readFormat("BOOKS2"));
    EXPECT_EQ((std::vector<std::string> {"BOOKS2"}), window.list());
    EXPECT_EQ(0, window.selected()) << "a list that was empty selects its first entry";
    EXPECT_EQ("New Report", ui.names[0].caption);
    EXPECT_EQ("Enter New Report", ui.names[0].prompt);
    // The name prompt allows 8 characters, the longest valid report name.
    EXPECT_EQ(8, ui.names[0].maxLength);
}

TEST_F(Maintenance, NewSelectsTheNewFormatInAListThatHadOthers)
{
    openBooks();
    writeFormat("A.FMT", format(1, {}));
    writeFormat("B.FMT", format(1, {}));
    window.FillReportList();
    ASSERT_EQ(0, window.selected());
    editorAnswer = format(1, {{0, 20, 1, 1}});
    ui.expectName("New Report", "fresh");
    window.cmdNew_Click();
    EXPECT_EQ((std::vector<std::string> {"A", "B", "FRESH"}), window.list());
    // The new name is found in the refilled list and selected at index 2.
    EXPECT_EQ(2, window.selected()) << "the new format, not the one selected before";

    // A New that makes nothing leaves the selection where it was.
    editorAnswer.reset();
    ui.expectName("New Report", "gone");
    window.cmdNew_Click();
    EXPECT_EQ(2, window.selected());
}

TEST_F(Maintenance, NewWithAnExistingNameOrCancelledCreatesNothing)
{
    openBooks();
    // A lower-case file is on disk and the name is typed in mixed case, so the existence check
    // ignores case.
    writeFormat("books.fmt", format(1, {}));
    window.FillReportList();
    ui.expectName("New Report", "Books");
    // The duplicate is refused with one beep, before the editor is called.
    ui.expectBox("Report format already exists. NEW Aborted.", AnsOK);
    window.cmdNew_Click();
    EXPECT_EQ(1, ui.beeps);
    EXPECT_TRUE(editorCalls.empty());

    ui.expectName("New Report", "OTHER");
    window.cmdNew_Click(); // the editor is cancelled
    EXPECT_EQ(1u, editorCalls.size());
    // A cancelled editor writes no file and adds nothing to the list.
    EXPECT_FALSE(exists("OTHER.FMT"));
    EXPECT_EQ(1u, window.list().size());
}

TEST_F(Maintenance, APastedNameThatIsNoFileNameIsRefusedAndAskedAgain)
{
    openBooks();
    window.FillReportList();
    // The box takes a pasted path; the name is checked after the box closes.
    ui.expectName("New Report", "../x");
    ui.expectBox("A report name is 1 to 8 letters and digits.", AnsOK);
    // After the message the prompt comes again; this second one is cancelled, so New ends without
    // calling the editor.
    ui.expectName("New Report", std::nullopt);
    window.cmdNew_Click();
    EXPECT_TRUE(editorCalls.empty());
}

TEST_F(Maintenance, CopyCopiesTheFileBytesAndAppendsTheName)
{
    openBooks();
    std::string bytes = encodeReportFormat(format(3, {{1, 8, 2, 4}}));
    // Changed tag bytes must come through the copy unchanged.
    bytes.replace(0, 2, "RS");
    TempProgramDir::writeFile(dir.file("SOURCE.FMT"), bytes);
    window.FillReportList();
    ui.expectName("Copy Report Format", "copy1");
    window.cmdCopy_Click();
    EXPECT_EQ(bytes, TempProgramDir::readFile(dir.file("COPY1.FMT")));
    // The copy is added at the end of the list, not sorted in, and the selection stays on SOURCE.
    EXPECT_EQ((std::vector<std::string> {"SOURCE", "COPY1"}), window.list());
    EXPECT_EQ(0, window.selected());
}

TEST_F(Maintenance, CopyAndRenameTakeTheFirstEightCharactersOfALongName)
{
    openBooks();
    writeFormat("LONGNAME12.FMT", format(1, {}));
    writeFormat("LONGNAME.FMT", format(2, {}));
    window.FillReportList();
    // Sorted, LONGNAME is at index 0 and LONGNAME12 at index 1.
    window.select(1); // LONGNAME12
    ui.expectName("Copy Report Format", "C");
    window.cmdCopy_Click();
    // The copy reads LONGNAME.FMT, the first eight characters of LONGNAME12, so it has that file's
    // 2 lines, not 1.
    EXPECT_EQ(2, readFormat("C").lines()) << "copied from LONGNAME";

    // ONLYLONGNAME has no eight-character twin, so the cut name ONLYLONG names no file and the
    // rename aborts.
    writeFormat("ONLYLONGNAME.FMT", format(1, {}));
    window.FillReportList();
    window.select(static_cast<int>(window.list().size()) - 1);
    ASSERT_EQ("ONLYLONGNAME", window.list()[static_cast<size_t>(window.selected())]);
    ui.expectName("Rename Report", "R");
    ui.expectBox("Report format ONLYLONG could not be renamed. Rename Aborted.", AnsOK);
    window.cmdRename_Click();
    EXPECT_TRUE(exists("ONLYLONGNAME.FMT"));
    EXPECT_FALSE(exists("R.FMT"));
}

TEST_F(Maintenance, RenamingTheCurrentFormatRenamesItAtOnce)
{
    openBooks();
    writeFormat("A.FMT", format(1, {}));
    writeFormat("OLD.FMT", format(2, {}));
    s.CurReportName = "OLD";
    window.FillReportList();
    ui.expectName("Rename Report", "new");
    window.cmdRename_Click();
    EXPECT_FALSE(exists("OLD.FMT"));
    EXPECT_EQ(2, readFormat("NEW").lines());
    // Renaming the current format also renames it in the shared settings.
    EXPECT_EQ("NEW", s.CurReportName);
    EXPECT_EQ((std::vector<std::string> {"A", "NEW"}), window.list());
    EXPECT_EQ(1, window.selected());

    // A name that already exists is refused, and NEW.FMT stays.
    ui.expectName("Rename Report", "A");
    ui.expectBox("Report format already exists. Rename Aborted.", AnsOK);
    window.cmdRename_Click();
    EXPECT_TRUE(exists("NEW.FMT"));
}

TEST_F(Maintenance, DeletingTheCurrentFormatEmptiesTheSelectionButKeepsWhatPrints)
{
    openBooks();
    writeFormat("A.FMT", format(1, {}));
    writeFormat("CUR.FMT", format(2, {}));
    s.CurReportName = "CUR";
    // In memory the current format differs from CUR.FMT (width 5), so the test can show which copy
    // the delete touches.
    reports.Current = format(2, {{0, 5, 1, 1}});
    window.FillReportList();
    // Answering No keeps the file; the question shows Yes and No buttons with a question icon.
    ui.expectBox("Really want to delete CUR?", AnsNo);
    window.cmdDelete_Click();
    EXPECT_TRUE(exists("CUR.FMT"));
    EXPECT_EQ(MsgButtons::YesNo, ui.shown.back().buttons);
    EXPECT_EQ(MsgIcon::Question, ui.shown.back().icon);

    ui.expectBox("Really want to delete CUR?", AnsYes);
    window.cmdDelete_Click();
    EXPECT_FALSE(exists("CUR.FMT"));
    // The delete clears the name but keeps the format in memory, so what prints is unchanged; the
    // edit copy goes back to the catalogue default, Title 20 wide.
    EXPECT_EQ("", s.CurReportName);
    EXPECT_EQ(5, reports.Current.Fields[0].Width);
    EXPECT_EQ(20, reports.Edit.Fields[0].Width) << "the edit copy is reset";
    EXPECT_EQ(0, window.selected());

    ui.expectBox("Really want to delete A?", AnsYes);
    window.cmdDelete_Click();
    // With the last format deleted only New is left.
    EXPECT_EQ("-N----", buttonsText(window.buttons()));
}

TEST_F(Maintenance, EditRefusesAnInvalidFileAndLeavesTheEditCopy)
{
    openBooks();
    std::string bytes = encodeReportFormat(format(2, {{0, 9, 1, 1}}));
    bytes.replace(4 * 12 + 8, 2, test::le16(0)); // record 5: Lines 0
    TempProgramDir::writeFile(dir.file("BAD.FMT"), bytes);
    // The edit copy differs from BAD's contents, so the check below shows that the refused load
    // wrote nothing into it.
    reports.Edit = format(4, {{1, 3, 1, 1}});
    window.FillReportList();
    ui.expectBox("Report is invalid.", AnsOK);
    window.cmdDesign_Click();
    // An exclamation box and one beep, and the editor is never called.
    EXPECT_EQ(MsgIcon::Exclamation, ui.shown.back().icon);
    EXPECT_EQ(1, ui.beeps);
    EXPECT_TRUE(editorCalls.empty());
    EXPECT_EQ(format(4, {{1, 3, 1, 1}}), reports.Edit) << "not half-loaded";

    s.CurReportName = "BAD";
    ui.expectBox("Report is invalid.", AnsOK);
    // Select on the invalid file shows the same message and keeps the current name.
    window.cmdSelect_Click();
    EXPECT_EQ("BAD", s.CurReportName);
}

TEST_F(Maintenance, EditSavesTheCurrentFormatAndItTakesEffectAtOnce)
{
    openBooks();
    writeFormat("CUR.FMT", format(1, {{0, 64, 1, 1}}));
    s.CurReportName = "CUR";
    window.FillReportList();
    ReportFormat result = format(3, {{0, 12, 2, 2}});
    result.Fields[5].Lines = 1; // saving gives every item the lines of item 0
    editorAnswer = result;
    window.cmdDesign_Click();
    ASSERT_EQ(1u, editorCalls.size());
    // Edit's suffix has three spaces before the bracketed name.
    EXPECT_EQ("   (CUR)", editorCalls[0]);
    // The file says 64, but the editor receives it clamped to the catalogue's 20.
    EXPECT_EQ(20, edited.Fields[0].Width) << "cut to the catalogue's field";
    const ReportFormat saved = readFormat("CUR");
    // Field 5's 1 is replaced on save by item 0's 3 lines.
    EXPECT_EQ(3, saved.Fields[5].Lines);
    // CUR is the current format, so the saved result also becomes the current format.
    EXPECT_EQ(saved, reports.Current);
    // The busy indicator is off again once the command ends.
    EXPECT_FALSE(ui.busy);

    editorAnswer.reset();
    const std::string before = TempProgramDir::readFile(dir.file("CUR.FMT"));
    window.cmdDesign_Click();
    EXPECT_EQ(before, TempProgramDir::readFile(dir.file("CUR.FMT"))) << "Cancel leaves the file";
}

TEST_F(Maintenance, SelectMakesTheFormatCurrentAndTheCatalogueRemembersIt)
{
    openBooks();
    writeFormat("WIDE.FMT", format(2, {{0, 40, 1, 1}, {21, 11, 2, 1}}));
    // This window has an empty editor callback; Select never calls it.
    ReportMaintenance select({}, reports, s, s);
    select.FillReportList();
    select.cmdSelect_Click();
    EXPECT_EQ("WIDE", s.CurReportName);
    // Field 0's 40 is clamped to Title's 20; the entry number's 11 is not clamped.
    EXPECT_EQ(20, reports.Current.Fields[0].Width);
    EXPECT_EQ(11, reports.Current.Fields[kEntryNoItem].Width);
    CatalogSettings read;
    ASSERT_TRUE(ReadCatalogSettings(s, "BOOKS", read));
    // Reading the settings file back shows the selection was written to disk, with the name padded
    // to 14 characters.
    EXPECT_EQ(2, read.ReportSelected);
    EXPECT_EQ("WIDE", s.CurReportName);
    EXPECT_EQ("WIDE          ", read.ReportName);
}

TEST_F(Maintenance, ASelectTheCatalogueCannotRememberIsTakenBack)
{
    openBooks();
    writeFormat("NEW.FMT", format(2, {{0, 4, 1, 1}}));
    s.CurReportName = "OLD";
    reports.Current = format(1, {{0, 9, 1, 1}});
    window.FillReportList();
    // Only opens of paths ending in .SET fail, so the format loads but the catalogue settings
    // cannot be written.
    files::setOpenFailureHook([](const std::string& path, files::Mode) {
        return path.size() > 4 && path.substr(path.size() - 4) == ".SET" ? int(files::ErrPermissionDenied) : 0;
    });
    ui.expectBox("The settings of catalogue BOOKS could not be saved. The report format was not selected.", AnsOK);
    window.cmdSelect_Click();
    files::setOpenFailureHook({});
    // The name, the current format and the stored selection all keep the values they had before
    // the click.
    EXPECT_EQ("OLD", s.CurReportName);
    EXPECT_EQ(9, reports.Current.Fields[0].Width);
    EXPECT_EQ(0, s.CatSettings.ReportSelected);
}

} // namespace
} // namespace qiv
