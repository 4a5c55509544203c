/*
 * Drives the search criteria window frmSearch as a user does, through showSearchDialog, with
 * message boxes answered by the scripted interface and nested criteria windows run by ModalScript.
 * SearchWindow builds either a catalogue with no key fields or one with key fields 1 and 4 plus a
 * plain field 6 that shares field 4's name, and run shows the window with the fixture's pieces and
 * leaves its close outcome in outcome. The tests check which search orders are offered, how typed
 * boxes become the criteria list, the red marking of key-field rows and the question asked when an
 * alphabetical search has no key text. They also check that only a confirmed OK saves the search
 * mode.
 */
#include "SearchFixture.h"

#include "search/ReportSetupButton.h"
#include "search/frmCriteria.h"
#include "search/frmSearch.h"

#include "store/ProgramSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

namespace qiv {
namespace {

using test::ModalScript;

// The exact question text the scripted interface is told to expect; its lines are joined with
// carriage returns, so it must match character for character.
constexpr const char* kNoKeyText = "There is no search text in the Key Field.\r"
                                   "This will search the entire catalog and may take awhile.\r\r"
                                   "Do you want continue the search anyway?";

class SearchWindow : public test::SearchDialogTest
{
protected:
    // Ten plain fields "Line 1" to "Line 10", field 5 unused.
    void plainCatalog()
    {
        // Field 5 gets width 0, which makes it an unused field whose row is hidden.
        test::CatalogFixture cat(dir.path(), "BOOKS", {10, 10, 10, 10, 10, 0, 10, 10, 10, 10});
        load(cat);
    }

    // Key fields 1 "Title" and 4 "Author", and field 6 also named "Author"
    // but plain.
    void keyedCatalog()
    {
        // The widths here are overridden for the named fields; field 6 is plain but shares its
        // name with key field 4, which lets the tests tell field numbers from names.
        test::CatalogFixture cat(dir.path(), "SONGS", {10, 20, 10, 10, 20, 0, 20});
        cat.setField(1, "Title", 20, AttrKey);
        cat.setField(4, "Author", 20, AttrKeySum);
        cat.setField(6, "Author", 20, AttrPlain);
        load(cat);
    }

    // Shows the window through its caller and runs the script on it; the
    // window's outcome is left in outcome.
    bool run(const std::function<void(frmSearch*)>& script)
    {
        // Reset so that a window the script leaves open shows kNotClosed rather than an earlier
        // run's outcome.
        outcome = test::kNotClosed;
        // Registered before showSearchDialog, which returns only once the window has closed; the
        // outcome hook is connected before the script acts.
        ModalScript driver("frmSearch", [&](QWidget* w) {
            test::recordOutcome(w, outcome);
            script(static_cast<frmSearch*>(w));
        });
        return showSearchDialog(nullptr, pieces(), s, setup());
    }

    int outcome = test::kNotClosed;
};

TEST_F(SearchWindow, WithoutKeyFieldsOnlyTheSequentialOrderIsOffered)
{
    plainCatalog();
    // Alphabetical is saved first so the check below proves the confirmed OK overwrote it.
    ASSERT_TRUE(SaveSearchMode(s, SearchAlphabetical));
    s.SearchMode = SearchAlphabetical;
    // With no key fields there is nothing to take, so KeyField must come through the OK unchanged.
    s.KeyField = 7;
    const bool confirmed = run([](frmSearch* f) {
        EXPECT_EQ(0, f->cboKeyFields->count());
        EXPECT_FALSE(f->optAlpha->isEnabled());
        EXPECT_FALSE(f->optAlpha->isChecked());
        EXPECT_TRUE(f->optSequential->isChecked());
        EXPECT_FALSE(f->cmdSetStart->isEnabled());
        EXPECT_FALSE(f->cmdSetEnd->isEnabled());
        EXPECT_FALSE(f->cboKeyFields->isEnabled());
        test::typeText(f->txtFieldData(2), "x");
        test::click(f, "cmdOK");
    });
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(0, outcome);
    EXPECT_EQ(SearchSequential, s.SearchMode);
    EXPECT_EQ(SearchSequential, GetSearchMode(s)) << "written to QIV.INI";
    EXPECT_EQ(7, s.KeyField) << "no key field to take";
    EXPECT_EQ("(2,\"x\")", test::str(s.SearchCriteria));
}

TEST_F(SearchWindow, CriteriaAreTakenInFieldOrderExactlyAsTyped)
{
    plainCatalog();
    // Last time's texts come back; one names the unused field 5, whose row
    // is hidden and never gives a criterion.
    s.SearchCriteria = test::list({{5, "gone"}, {8, "old"}});
    const bool confirmed = run([](frmSearch* f) {
        EXPECT_EQ("old", f->txtFieldData(8)->text());
        EXPECT_TRUE(f->txtFieldData(5)->isHidden());
        EXPECT_TRUE(f->lblFieldName(5)->isHidden());
        // Field 8 is cleared and fields are typed out of order, 7 before 3, to show the list is
        // built in field order.
        f->txtFieldData(8)->clear();
        test::typeText(f->txtFieldData(7), QString::fromUtf8("Café "));
        test::typeText(f->txtFieldData(3), "   ");
        test::click(f, "cmdOK");
    });
    EXPECT_TRUE(confirmed);
    // Blanks only still count, and nothing is trimmed.
    EXPECT_EQ("(3,\"   \")(7,\"Caf\xe9 \")", test::str(s.SearchCriteria));
    // Two criteria, not three: the hidden field 5's earlier text is dropped.
    EXPECT_EQ(2u, s.SearchCriteria.size());
}

TEST_F(SearchWindow, RowsShowTheFieldsInUseWithTheirFullNames)
{
    test::CatalogFixture cat(dir.path(), "SONGS", {});
    cat.setField(0, "Song Title", 30, AttrKey);
    cat.setField(2, "Artist", 20);
    cat.setField(kPicSoundField, "Pictures", 40);
    load(cat);
    frmSearch form(pieces(), s, setup());
    // Names are padded with blanks to 14 characters.
    EXPECT_EQ("Song Title    ", form.lblFieldName(0)->text());
    EXPECT_EQ("Artist        ", form.lblFieldName(2)->text());
    EXPECT_FALSE(form.lblFieldName(0)->isHidden());
    EXPECT_TRUE(form.lblFieldName(1)->isHidden());
    EXPECT_TRUE(form.txtFieldData(1)->isHidden());
    // The 21st field is never searched here.
    EXPECT_EQ(nullptr, form.findChild<QWidget*>("lblFieldName20"));
    EXPECT_EQ(nullptr, form.findChild<QWidget*>("txtFieldData20"));
    // The unused row keeps its place: row 2 is two pitches below row 0.
    EXPECT_EQ(form.txtFieldData(0)->y() + 2 * form.rows->pitch(), form.txtFieldData(2)->y());
    // A row's label and box share the same height on screen.
    EXPECT_EQ(form.txtFieldData(0)->y(), form.lblFieldName(0)->y());
}

TEST_F(SearchWindow, AlphabeticalWithoutKeyTextAsksAndNoKeepsTheWindowOpen)
{
    keyedCatalog();
    // Sequential is saved so that, after the cancel, the file still saying sequential shows the
    // mode was not saved.
    ASSERT_TRUE(SaveSearchMode(s, SearchSequential));
    s.SearchMode = SearchAlphabetical;
    s.KeyField = 1;
    s.SearchCriteria = test::list({{1, "old"}});
    ui.expectBox(kNoKeyText, AnsNo);
    const bool confirmed = run([this](frmSearch* f) {
        ASSERT_TRUE(f->optAlpha->isChecked());
        // Clearing the key field's box and typing in field 0 leaves no text on key field 1, which
        // raises the question answered No.
        f->txtFieldData(1)->clear();
        test::typeText(f->txtFieldData(0), "abc");
        test::click(f, "cmdOK");
        EXPECT_TRUE(f->isVisible()) << "No keeps the window open";
        // The criteria list is rebuilt before the question is asked, while KeyField and SearchMode
        // are not yet changed and the window still counts as not cancelled (0).
        EXPECT_EQ("(0,\"abc\")", test::str(s.SearchCriteria));
        EXPECT_EQ(1, s.KeyField);
        EXPECT_EQ(SearchAlphabetical, s.SearchMode);
        EXPECT_EQ(0, f->DlgCancelled);
        test::click(f, "cmdCancel");
    });
    EXPECT_FALSE(confirmed);
    EXPECT_EQ(-1, outcome);
    EXPECT_EQ("(0,\"abc\")", test::str(s.SearchCriteria)) << "the new list stays";
    EXPECT_EQ(SearchSequential, GetSearchMode(s)) << "not saved without a confirmed OK";
    // Exactly one box was shown: untitled, with Yes and No buttons and a question icon.
    ASSERT_EQ(1u, ui.shown.size());
    EXPECT_EQ("", ui.shown[0].title);
    EXPECT_EQ(MsgButtons::YesNo, ui.shown[0].buttons);
    EXPECT_EQ(MsgIcon::Question, ui.shown[0].icon);
}

TEST_F(SearchWindow, YesGoesOnWithTheAlphabeticalSearch)
{
    keyedCatalog();
    ASSERT_TRUE(SaveSearchMode(s, SearchSequential));
    s.SearchMode = SearchAlphabetical;
    s.KeyField = 4;
    // Text on field 6, which shares the key field's name, is not text on the
    // key field.
    ui.expectBox(kNoKeyText, AnsYes);
    const bool confirmed = run([](frmSearch* f) {
        test::typeText(f->txtFieldData(6), "Smith");
        // Answering Yes goes on: the window closes confirmed and the alphabetical mode is saved.
        test::click(f, "cmdOK");
    });
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(SearchAlphabetical, s.SearchMode);
    EXPECT_EQ(SearchAlphabetical, GetSearchMode(s));
    EXPECT_EQ(4, s.KeyField);
}

TEST_F(SearchWindow, TextOnTheChosenKeyFieldAsksNothing)
{
    keyedCatalog();
    s.SearchMode = SearchAlphabetical;
    s.KeyField = 1;
    const bool confirmed = run([](frmSearch* f) {
        f->cboKeyFields->setCurrentIndex(1); // Author, field 4
        test::typeText(f->txtFieldData(4), "Ba");
        // Text on the newly chosen key field means no question is asked, so no answer is queued.
        test::click(f, "cmdOK");
    });
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(4, s.KeyField);
    EXPECT_EQ(SearchAlphabetical, GetSearchMode(s));
}

TEST_F(SearchWindow, SequentialOrderStillTakesTheKeyFieldAndAsksNothing)
{
    keyedCatalog();
    ASSERT_TRUE(SaveSearchMode(s, SearchAlphabetical));
    s.SearchMode = SearchSequential;
    s.KeyField = 9; // not a key field: the first item is selected
    const bool confirmed = run([](frmSearch* f) {
        EXPECT_TRUE(f->optSequential->isChecked());
        EXPECT_TRUE(f->optAlpha->isEnabled());
        EXPECT_FALSE(f->cboKeyFields->isEnabled());
        test::click(f, "cmdOK");
    });
    EXPECT_TRUE(confirmed);
    // Even in sequential order the OK takes the selected key field, here field 1 from the first
    // item.
    EXPECT_EQ(1, s.KeyField);
    EXPECT_EQ(SearchSequential, s.SearchMode);
    EXPECT_EQ(SearchSequential, GetSearchMode(s));
    // Nothing was typed, so the criteria list is empty.
    EXPECT_TRUE(s.SearchCriteria.empty());
}

TEST_F(SearchWindow, KeyRowMarkingFollowsTheKeyFieldAndTheOrder)
{
    keyedCatalog();
    s.SearchMode = SearchAlphabetical;
    s.KeyField = 1;
    frmSearch form(pieces(), s, setup());
    // Marked means red label text over a red box; unmarked means a black label and a grey box.
    const CriteriaRows* rows = form.rows;
    EXPECT_TRUE(test::marked(rows, 1));
    EXPECT_TRUE(test::unmarked(rows, 4));
    EXPECT_TRUE(test::unmarked(rows, 6));

    // Another key field: the marking moves at once, to every row of that name.
    form.cboKeyFields->setCurrentIndex(1);
    // Index 1 is Author, so rows 4 and 6 both get the marking and row 1 loses it.
    EXPECT_TRUE(test::unmarked(rows, 1));
    EXPECT_TRUE(test::marked(rows, 4));
    EXPECT_TRUE(test::marked(rows, 6));
    EXPECT_TRUE(test::unmarked(rows, 0));

    // Sequential order removes it; alphabetical order brings it back.
    form.optSequential->click();
    // Row 5 is the unused field and is not checked.
    for (int row : {0, 1, 2, 3, 4, 6})
        EXPECT_TRUE(test::unmarked(rows, row)) << row;
    EXPECT_FALSE(form.cmdSetStart->isEnabled());
    EXPECT_FALSE(form.cmdSetEnd->isEnabled());
    EXPECT_FALSE(form.cboKeyFields->isEnabled());
    form.optAlpha->click();
    EXPECT_TRUE(test::marked(rows, 4));
    EXPECT_TRUE(form.cmdSetStart->isEnabled());
    EXPECT_TRUE(form.cmdSetEnd->isEnabled());
    EXPECT_TRUE(form.cboKeyFields->isEnabled());
}

TEST_F(SearchWindow, SequentialAtLoadShowsNoMarking)
{
    keyedCatalog();
    s.SearchMode = SearchSequential;
    s.KeyField = 4;
    s.CaseSensitive = true;
    frmSearch form(pieces(), s, setup());
    // Index 1 is Author, field 4, selected from KeyField even though sequential order shows no
    // marking.
    EXPECT_EQ(1, form.cboKeyFields->currentIndex());
    for (int row : {1, 4, 6})
        EXPECT_TRUE(test::unmarked(form.rows, row)) << row;
    EXPECT_TRUE(form.chkCaseSense->isChecked());
    // The case box shows the session's setting but cannot be changed here.
    EXPECT_FALSE(form.chkCaseSense->isEnabled());
    // Report/Output Setup opens the report set-up over the search window.
    int opened = 0;
    // A global opener, unlike the fixture's reportSetupOpener; it must be given the search window
    // as parent, and is set back to empty afterwards so later tests open the real set-up.
    setReportSetupOpener([&opened, &form](QWidget* parent) {
        EXPECT_EQ(&form, parent);
        ++opened;
    });
    form.cmdRptSetup->click();
    setReportSetupOpener({});
    EXPECT_EQ(1, opened);
}

TEST_F(SearchWindow, ClearThenCancelLeavesTheListAlone)
{
    plainCatalog();
    s.SearchCriteria = test::list({{0, "a"}, {9, "b"}});
    const bool confirmed = run([](frmSearch* f) {
        EXPECT_EQ("a", f->txtFieldData(0)->text());
        // Clear empties every box on screen; the stored list is left as it was because the window
        // is then cancelled.
        test::click(f, "cmdClear");
        EXPECT_EQ("", f->txtFieldData(0)->text());
        EXPECT_EQ("", f->txtFieldData(9)->text());
        test::click(f, "cmdCancel");
    });
    EXPECT_FALSE(confirmed);
    EXPECT_EQ(-1, outcome);
    EXPECT_EQ("(0,\"a\")(9,\"b\")", test::str(s.SearchCriteria));
}

TEST_F(SearchWindow, EveryOtherWayOutIsACancel)
{
    keyedCatalog();
    const std::function<void(frmSearch*)> ways[] = {
        [](frmSearch* f) { f->close(); }, // the window frame
        [](frmSearch* f) { test::sendKey(f, Qt::Key_Escape); },
    };
    // Each pass restores the starting state, then changes the key field, the order and a box
    // before leaving the window.
    for (const auto& way : ways) {
        s.SearchMode = SearchAlphabetical;
        s.KeyField = 1;
        s.SearchCriteria.clear();
        const bool confirmed = run([&](frmSearch* f) {
            f->cboKeyFields->setCurrentIndex(1);
            f->optSequential->click();
            test::typeText(f->txtFieldData(0), "typed");
            way(f);
        });
        EXPECT_FALSE(confirmed);
        EXPECT_EQ(-1, outcome);
        // None of the changes made in the window reach the session.
        EXPECT_TRUE(s.SearchCriteria.empty());
        EXPECT_EQ(1, s.KeyField);
        EXPECT_EQ(SearchAlphabetical, s.SearchMode);
    }
}

TEST_F(SearchWindow, StartingPointConfirmedSurvivesACancelledSearch)
{
    keyedCatalog();
    s.SearchMode = SearchAlphabetical;
    s.KeyField = 1;
    s.SearchCriteria = test::list({{1, "keep"}});
    const bool confirmed = run([this](frmSearch* f) {
        // Runs inside the search window's script, when Set Start opens the criteria window.
        ModalScript criteria("frmCriteria", [](QWidget* w) {
            auto* c = static_cast<frmCriteria*>(w);
            EXPECT_EQ("Setup Alpha Starting Point", c->windowTitle());
            test::typeText(c->txtFieldData(1), "M");
            test::click(c, "cmdOK");
        });
        test::click(f, "cmdSetStart");
        // CriteriaKind 0 marks the starting point.
        EXPECT_EQ(0, s.CriteriaKind);
        EXPECT_TRUE(f->isVisible()) << "back in the search window";
        test::click(f, "cmdCancel");
    });
    EXPECT_FALSE(confirmed);
    EXPECT_EQ(-1, outcome);
    // The starting point is stored when the criteria window's OK is clicked, so it outlives the
    // cancelled search; the end point and the search list are untouched.
    EXPECT_EQ("(1,\"M\")", test::str(s.AlphaStartCriteria));
    EXPECT_TRUE(s.AlphaEndCriteria.empty());
    EXPECT_EQ("(1,\"keep\")", test::str(s.SearchCriteria));
}

TEST_F(SearchWindow, SetEndEditsTheEndingPoint)
{
    keyedCatalog();
    s.SearchMode = SearchAlphabetical;
    s.KeyField = 1;
    s.AlphaStartCriteria = test::list({{1, "A"}});
    s.AlphaEndCriteria = test::list({{1, "Zz"}, {4, "Q"}});
    const bool confirmed = run([this](frmSearch* f) {
        // The criteria window opens filled from AlphaEndCriteria.
        ModalScript criteria("frmCriteria", [](QWidget* w) {
            auto* c = static_cast<frmCriteria*>(w);
            EXPECT_EQ("Setup Alpha Ending Point", c->windowTitle());
            EXPECT_EQ("Zz", c->txtFieldData(1)->text());
            EXPECT_EQ("Q", c->txtFieldData(4)->text());
            c->txtFieldData(1)->clear();
            c->txtFieldData(4)->clear();
            test::click(c, "cmdOK");
        });
        test::click(f, "cmdSetEnd");
        // CriteriaKind 1 marks the ending point.
        EXPECT_EQ(1, s.CriteriaKind);
        test::typeText(f->txtFieldData(1), "B");
        test::click(f, "cmdOK");
    });
    EXPECT_TRUE(confirmed);
    EXPECT_TRUE(s.AlphaEndCriteria.empty()) << "all boxes empty: count 0";
    EXPECT_EQ("(1,\"A\")", test::str(s.AlphaStartCriteria));
}

} // namespace
} // namespace qiv
