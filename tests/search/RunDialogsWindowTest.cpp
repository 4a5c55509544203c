// The run dialogs driven as a user drives them: List Range, List
// Alphabetically, Global Search and Search and Replace.

#include "SearchFixture.h"

#include "reports/frmReportDest.h"
#include "search/ReportSetupButton.h"
#include "search/core/Replace.h"
#include "search/frmGlobalSearch.h"
#include "search/frmListAlpha.h"
#include "search/frmListRange.h"
#include "search/frmSearchReplace.h"

#include "store/CatalogSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

namespace qiv {
namespace {

using test::ModalScript;
using test::ScriptedUi;

// The windows are given the test's own pieces.
class RunDialogWindow : public test::SearchDialogTest
{
protected:
    // Fields 0 "Title" (key), 1 "Author", 3 "Price"; field 2 unused; 100
    // entries in the header. Loaded into the pieces into.
    void books(CatalogSession& into, bool withKey = true)
    {
        // The fixture is given no widths, so only the three fields set here are in use; field 2 is
        // left out so that lists of used fields skip a number.
        test::CatalogFixture cat(dir.path(), "BOOKS", {});
        cat.setField(0, "Title", 10, withKey ? AttrKey : AttrPlain);
        cat.setField(1, "Author", 8);
        cat.setField(3, "Price", 6, AttrSum);
        load(cat, into);
        // The catalogue is written with no entries, so the header count is set afterwards to give
        // the range and start-record checks a limit; 100 is the bound the List Range test runs
        // into.
        into.CatHeader.EntryCount = 100;
        into.DataDir = dir.path();
    }

    // Shows the dialog through show and runs the script on it; the dialog's
    // outcome is left in outcome.
    template <typename Dialog>
    bool run(const char* name, const std::function<bool()>& show, const std::function<void(Dialog*)>& script)
    {
        // Reset before each run so that a dialog the script never closes leaves kNotClosed (1)
        // rather than an earlier run's 0 or -1.
        outcome = test::kNotClosed;
        // The driver must exist before show is called, since show returns only after the dialog
        // has closed; it finds the dialog by its object name, so name must match Dialog for the
        // cast below.
        ModalScript driver(name, [&](QWidget* w) {
            // Connected before the script acts, so every way the script closes the dialog (button,
            // Escape, frame) is recorded.
            test::recordOutcome(w, outcome);
            script(static_cast<Dialog*>(w));
        });
        return show();
    }

    // Each wrapper calls the real show function with the fixture's pieces; Search and Replace
    // takes no report set-up and writes its choices into replacement instead.
    bool listRange() { return showListRangeDialog(nullptr, s.search, setup()); }
    bool listAlpha() { return showListAlphaDialog(nullptr, pieces(), s.cursor, setup()); }
    bool globalSearch() { return showGlobalSearchDialog(nullptr, s.search, setup()); }
    bool searchReplace() { return showSearchReplaceDialog(nullptr, s.catalog, s.search, replacement); }

    int outcome = test::kNotClosed;
    // Filled by Search and Replace when it is confirmed; the field number, start record, text and
    // replace-all flag are checked after the run.
    ReplaceSettings replacement;
};

TEST_F(RunDialogWindow, ListRangeRefusesABadRangeAndTakesAGoodOne)
{
    books(s.catalog);
    const auto show = [this] { return listRange(); };
    // Queued before the run because the box appears inside the script, at the first OK, when the
    // end 120 exceeds the entry count 100.
    ui.expectBox("End # must not be greater than the number on entries.", AnsOK);
    const bool ok = run<frmListRange>("frmListRange", show, [](frmListRange* f) {
        EXPECT_TRUE(f->txtStartRec->text().isEmpty()) << "the first List Range shows empty boxes";
        // The x is refused as it is typed, leaving 5 and counting one beep.
        test::typeText(f->txtStartRec, "5x");
        test::typeText(f->txtEndRec, "120");
        // This OK fails on the end record: the box is answered, the window stays open and the end
        // box is set back to the entry count.
        test::click(f, "cmdOK");
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ("5", f->txtStartRec->text()) << "digits only";
        EXPECT_EQ("100", f->txtEndRec->text()) << "the end box takes the entry count";
        test::click(f, "cmdOK");
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(1, ui.beeps) << "the letter was refused with a beep";
    EXPECT_EQ(5, s.search.ListStartRec);
    EXPECT_EQ(100, s.search.ListEndRec);

    // The next List Range offers the range again; the frame's close cancels.
    const bool again = run<frmListRange>("frmListRange", show, [](frmListRange* f) {
        EXPECT_EQ("5", f->txtStartRec->text());
        EXPECT_EQ("100", f->txtEndRec->text());
        // The start box is edited to 7 before closing, so the stored start staying 5 shows the
        // edit was not taken.
        f->txtStartRec->setText("7");
        f->close();
    });
    EXPECT_FALSE(again);
    EXPECT_EQ(-1, outcome);
    EXPECT_EQ(5, s.search.ListStartRec);
}

TEST_F(RunDialogWindow, TheWindowsStartFromThePiecesTheyAreGiven)
{
    test::CatalogFixture cat(dir.path(), "SONGS", {});
    cat.setField(2, "Singer", 10);
    load(cat);
    s.search.FindText = "own";
    s.catalog.CaseSensitive = true;
    s.search.ListStartRec = 3;
    s.search.ListEndRec = 9;

    // The windows are built without being shown, so their boxes can be read straight after
    // construction.
    const frmListRange range(s.search, setup());
    EXPECT_EQ("3", range.txtStartRec->text());
    EXPECT_EQ("9", range.txtEndRec->text());
    const frmGlobalSearch global(s.search, setup());
    EXPECT_EQ("own", global.txtGlobalString->text());
    EXPECT_TRUE(global.chkCaseSense->isChecked());
    const frmSearchReplace replace(s.catalog, s.search, replacement);
    EXPECT_EQ("own", replace.txtSearchString->text());
    // Only field 2 is named, so the combo has one item and its data carries the field number 2,
    // not the row index 0.
    ASSERT_EQ(1, replace.cboFields->count());
    EXPECT_EQ(2, replace.cboFields->itemData(0).toInt());
}

TEST_F(RunDialogWindow, ListAlphabeticallyWithoutAKeyFieldIsNeverShown)
{
    books(s.catalog, false);
    // No ModalScript is registered: the box comes before any window would be shown, and listAlpha
    // returns false.
    ui.expectBox("You must define at least on index field to list alphabetically.", AnsOK);
    EXPECT_FALSE(listAlpha());
    EXPECT_EQ(1, ui.beeps);
    // The window loaded on its own says the same and is left cancelled.
    ui.expectBox("You must define at least on index field to list alphabetically.", AnsOK);
    // Constructing the window raises the box again, which is why a second answer is queued and the
    // beep count reaches 2.
    const frmListAlpha form(pieces(), s.cursor, setup());
    EXPECT_FALSE(form.hasKeyField());
    EXPECT_EQ(-1, form.DlgCancelled);
    EXPECT_EQ(2, ui.beeps);
}

TEST_F(RunDialogWindow, ListAlphabeticallyTakesTheKeyFieldAndKeepsItsPoints)
{
    books(s.catalog);
    // 5 is not a key field; the combo holds only Title, so after OK the key field becomes 0.
    s.cursor.KeyField = 5;
    const auto show = [this] { return listAlpha(); };
    const bool ok = run<frmListAlpha>("frmListAlpha", show, [](frmListAlpha* f) {
        EXPECT_EQ(1, f->cboKeyFields->count());
        // Field names are padded with blanks to 14 characters.
        EXPECT_EQ("Title         ", f->cboKeyFields->currentText());
        EXPECT_TRUE(f->cmdRptSetup->isEnabled());
        // The criteria window's script must be in place before Set Start is clicked, because that
        // click opens it modally inside this script.
        ModalScript criteria("frmCriteria", [](QWidget* c) {
            test::typeText(c->findChild<QLineEdit*>("txtFieldData0"), "M");
            test::click(c, "cmdOK");
        });
        test::click(f, "cmdSetStart");
        test::click(f, "cmdOK");
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(0, s.cursor.KeyField);
    EXPECT_EQ("(0,\"M\")", test::str(s.search.AlphaStartCriteria));
}

TEST_F(RunDialogWindow, TheReportSetupButtonOpensTheReportSetUp)
{
    books(s.catalog);
    int opened = 0;
    // With an opener set, the Report Setup button calls it instead of opening the report set-up
    // window.
    reportSetupOpener = [&opened](QWidget*) { ++opened; };
    run<frmGlobalSearch>(
        "frmGlobalSearch", [this] { return globalSearch(); },
        [](frmGlobalSearch* f) {
            ASSERT_TRUE(f->cmdRptSetup->isEnabled());
            test::click(f, "cmdRptSetup");
            test::click(f, "cmdCancel");
        });
    EXPECT_EQ(1, opened);
}

TEST_F(RunDialogWindow, TheReportSetupButtonOpensTheSetUpOfThePiecesGiven)
{
    // The set-up shows the destination of the pieces the window was given.
    books(s.catalog);
    // No opener is set here, so the real frmReportDest opens; its radio buttons must reflect
    // ReportDest from s.program, the pieces handed to the window.
    s.catalog.CurReportName = "BOOKS";
    s.program.ReportDest = DestQuickView;
    bool shown = false;
    const bool ok = run<frmListRange>(
        "frmListRange", [this] { return listRange(); },
        [&shown](frmListRange* f) {
            ModalScript setup("frmReportDest", [&shown](QWidget* w) {
                auto* d = static_cast<frmReportDest*>(w);
                shown = true;
                EXPECT_TRUE(d->optQuickView->isChecked());
                EXPECT_FALSE(d->optMonitor->isChecked());
                test::click(d, "cmdCancel");
            });
            test::click(f, "cmdRptSetup");
            test::click(f, "cmdCancel");
        });
    // Both windows are cancelled, so the run returns false even though the set-up window was
    // shown.
    EXPECT_FALSE(ok);
    EXPECT_TRUE(shown);
}

TEST_F(RunDialogWindow, GlobalSearchsCaseBoxIsStoredEvenWhenCancelled)
{
    books(s.catalog);
    s.search.FindText = "old";
    s.catalog.CaseSensitive = false;
    const auto show = [this] { return globalSearch(); };
    const bool ok = run<frmGlobalSearch>("frmGlobalSearch", show, [](frmGlobalSearch* f) {
        EXPECT_EQ("old", f->txtGlobalString->text());
        EXPECT_FALSE(f->chkCaseSense->isChecked());
        // Checking the box takes effect at once: CaseSensitive becomes true and is written to the
        // setup file although the window is then cancelled.
        f->chkCaseSense->click();
        test::click(f, "cmdCancel");
    });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(s.catalog.CaseSensitive);
    // Cleared in memory so that only reading the setup file back can make it true again.
    s.catalog.CaseSensitive = false;
    CatalogSettings read;
    ASSERT_TRUE(ReadCatalogSettings(s.catalog, "BOOKS", read));
    EXPECT_TRUE(s.catalog.CaseSensitive) << "written to the setup file at once";
    // The cancel leaves the search text as it was.
    EXPECT_EQ("old", s.search.FindText);
}

TEST_F(RunDialogWindow, GlobalSearchWantsATextAndTakesItUntrimmed)
{
    books(s.catalog);
    ui.expectBox("No Search Text Specified", AnsOK);
    const bool ok = run<frmGlobalSearch>(
        "frmGlobalSearch", [this] { return globalSearch(); },
        [](frmGlobalSearch* f) {
            // An empty text is refused with the queued box and the window stays open.
            f->txtGlobalString->clear();
            test::click(f, "cmdOK");
            EXPECT_TRUE(f->isVisible());
            test::typeText(f->txtGlobalString, " rose ");
            // Return acts as OK; the blanks around the text are kept.
            test::sendKey(f->txtGlobalString, Qt::Key_Return);
        });
    EXPECT_TRUE(ok);
    EXPECT_EQ(" rose ", s.search.FindText);
}

TEST_F(RunDialogWindow, SearchAndReplaceListsTheUsedFieldsAndChecksTheStart)
{
    books(s.catalog);
    // With 10 entries, a start of 11 is refused and the box is set back to 10.
    s.catalog.CatHeader.EntryCount = 10;
    ui.expectBox("Starting Record is too large!", AnsOK);
    const bool ok = run<frmSearchReplace>(
        "frmSearchReplace", [this] { return searchReplace(); },
        [](frmSearchReplace* f) {
            // Fields 0, 1 and 3 are in use, so the combo holds three names.
            ASSERT_EQ(3, f->cboFields->count());
            EXPECT_EQ("Price         ", f->cboFields->itemText(2));
            EXPECT_EQ("1", f->txtStartRec->text());
            EXPECT_TRUE(f->optField->isChecked());
            EXPECT_TRUE(f->cboFields->isEnabled());
            // Choosing Global disables the field combo; choosing Field again enables it for the
            // selection below.
            f->optGlobal->click();
            EXPECT_FALSE(f->cboFields->isEnabled());
            f->optField->click();
            f->cboFields->setCurrentIndex(2);
            test::typeText(f->txtSearchString, "red");
            test::typeText(f->txtReplaceString, "blue");
            f->txtStartRec->clear();
            test::typeText(f->txtStartRec, "11");
            test::click(f, "cmdOK");
            EXPECT_TRUE(f->isVisible());
            EXPECT_EQ("10", f->txtStartRec->text());
            test::click(f, "cmdOK");
        });
    EXPECT_TRUE(ok);
    const ReplaceSettings& r = replacement;
    EXPECT_EQ(3, r.ReplaceField) << "the third name carries field 3";
    EXPECT_EQ(10, r.ReplaceStartRec);
    EXPECT_EQ("blue", r.ReplaceText);
    // Field was chosen rather than Global, so replace-all stays off.
    EXPECT_FALSE(r.ReplaceAll);
    EXPECT_EQ("red", s.search.FindText);
}

TEST_F(RunDialogWindow, SearchAndReplaceCancelledByEscapeChangesNothing)
{
    books(s.catalog);
    s.search.FindText = "keep";
    const bool ok = run<frmSearchReplace>(
        "frmSearchReplace", [this] { return searchReplace(); },
        [](frmSearchReplace* f) {
            EXPECT_EQ("keep", f->txtSearchString->text());
            f->txtSearchString->setText("other");
            // Escape cancels, so the edited search text is not taken.
            test::sendKey(f, Qt::Key_Escape);
        });
    EXPECT_FALSE(ok);
    EXPECT_EQ("keep", s.search.FindText);
}

} // namespace
} // namespace qiv
