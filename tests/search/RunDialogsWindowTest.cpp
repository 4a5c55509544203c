// The run dialogs driven as a user drives them: List Range, List
// Alphabetically, Global Search and Search and Replace.

#include "SearchFixture.h"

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

class RunDialogWindow : public test::SearchDialogTest
{
protected:
    // Fields 0 "Title" (key), 1 "Author", 3 "Price"; field 2 unused; 100
    // entries in the header.
    void books(bool withKey = true)
    {
        test::CatalogFixture cat(dir.path(), "BOOKS", {});
        cat.setField(0, "Title", 10, withKey ? AttrKey : AttrPlain);
        cat.setField(1, "Author", 8);
        cat.setField(3, "Price", 6, AttrSum);
        load(cat);
        state().CatHeader.EntryCount = 100;
        state().DataDir = dir.path();
    }

    template <typename Dialog>
    bool run(const char* name, bool (*show)(QWidget*), const std::function<void(Dialog*)>& script)
    {
        ModalScript driver(name, [&](QWidget* w) { script(static_cast<Dialog*>(w)); });
        return show(nullptr);
    }
};

TEST_F(RunDialogWindow, ListRangeRefusesABadRangeAndTakesAGoodOne)
{
    books();
    ProgramState& s = state();
    ui.expectBox("End # must not be greater than the number on entries.", AnsOK);
    const bool ok = run<frmListRange>("frmListRange", showListRangeDialog, [](frmListRange* f) {
        EXPECT_TRUE(f->txtStartRec->text().isEmpty()) << "the first List Range shows empty boxes";
        test::typeText(f->txtStartRec, "5x");
        test::typeText(f->txtEndRec, "120");
        test::click(f, "cmdOK");
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ("5", f->txtStartRec->text()) << "digits only";
        EXPECT_EQ("100", f->txtEndRec->text()) << "the end box takes the entry count";
        test::click(f, "cmdOK");
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(1, ui.beeps) << "the letter was refused with a beep";
    EXPECT_EQ(5, s.ListStartRec);
    EXPECT_EQ(100, s.ListEndRec);

    // The next List Range offers the range again; the frame's close cancels.
    const bool again = run<frmListRange>("frmListRange", showListRangeDialog, [](frmListRange* f) {
        EXPECT_EQ("5", f->txtStartRec->text());
        EXPECT_EQ("100", f->txtEndRec->text());
        f->txtStartRec->setText("7");
        f->close();
    });
    EXPECT_FALSE(again);
    EXPECT_EQ(-1, s.DlgCancelled);
    EXPECT_EQ(5, s.ListStartRec);
}

TEST_F(RunDialogWindow, ListAlphabeticallyWithoutAKeyFieldIsNeverShown)
{
    books(false);
    ui.expectBox("You must define at least on index field to list alphabetically.", AnsOK);
    EXPECT_FALSE(showListAlphaDialog(nullptr));
    EXPECT_EQ(1, ui.beeps);
    EXPECT_EQ(-1, state().DlgCancelled);
}

TEST_F(RunDialogWindow, ListAlphabeticallyTakesTheKeyFieldAndKeepsItsPoints)
{
    books();
    state().KeyField = 5;
    const bool ok = run<frmListAlpha>("frmListAlpha", showListAlphaDialog, [](frmListAlpha* f) {
        EXPECT_EQ(1, f->cboKeyFields->count());
        EXPECT_EQ("Title         ", f->cboKeyFields->currentText());
        EXPECT_TRUE(f->cmdRptSetup->isEnabled());
        ModalScript criteria("frmCriteria", [](QWidget* c) {
            test::typeText(c->findChild<QLineEdit*>("txtFieldData0"), "M");
            test::click(c, "cmdOK");
        });
        test::click(f, "cmdSetStart");
        test::click(f, "cmdOK");
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(0, state().KeyField);
    EXPECT_EQ("(0,\"M\")", test::str(state().AlphaStartCriteria));
}

TEST_F(RunDialogWindow, TheReportSetupButtonOpensTheReportSetUp)
{
    books();
    int opened = 0;
    setReportSetupOpener([&opened](QWidget*) { ++opened; });
    run<frmGlobalSearch>("frmGlobalSearch", showGlobalSearchDialog, [](frmGlobalSearch* f) {
        ASSERT_TRUE(f->cmdRptSetup->isEnabled());
        test::click(f, "cmdRptSetup");
        test::click(f, "cmdCancel");
    });
    setReportSetupOpener({});
    EXPECT_EQ(1, opened);
}

TEST_F(RunDialogWindow, GlobalSearchsCaseBoxIsStoredEvenWhenCancelled)
{
    books();
    ProgramState& s = state();
    s.FindText = "old";
    s.CaseSensitive = false;
    const bool ok = run<frmGlobalSearch>("frmGlobalSearch", showGlobalSearchDialog, [](frmGlobalSearch* f) {
        EXPECT_EQ("old", f->txtGlobalString->text());
        EXPECT_FALSE(f->chkCaseSense->isChecked());
        f->chkCaseSense->click();
        test::click(f, "cmdCancel");
    });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(s.CaseSensitive);
    s.CaseSensitive = false;
    CatalogSettings read;
    ASSERT_TRUE(ReadCatalogSettings("BOOKS", read));
    EXPECT_TRUE(s.CaseSensitive) << "written to the setup file at once";
    EXPECT_EQ("old", s.FindText);
}

TEST_F(RunDialogWindow, GlobalSearchWantsATextAndTakesItUntrimmed)
{
    books();
    ui.expectBox("No Search Text Specified", AnsOK);
    const bool ok = run<frmGlobalSearch>("frmGlobalSearch", showGlobalSearchDialog, [](frmGlobalSearch* f) {
        f->txtGlobalString->clear();
        test::click(f, "cmdOK");
        EXPECT_TRUE(f->isVisible());
        test::typeText(f->txtGlobalString, " rose ");
        test::sendKey(f->txtGlobalString, Qt::Key_Return);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(" rose ", state().FindText);
}

TEST_F(RunDialogWindow, SearchAndReplaceListsTheUsedFieldsAndChecksTheStart)
{
    books();
    state().CatHeader.EntryCount = 10;
    ui.expectBox("Starting Record is too large!", AnsOK);
    const bool ok = run<frmSearchReplace>("frmSearchReplace", showSearchReplaceDialog, [](frmSearchReplace* f) {
        ASSERT_EQ(3, f->cboFields->count());
        EXPECT_EQ("Price         ", f->cboFields->itemText(2));
        EXPECT_EQ("1", f->txtStartRec->text());
        EXPECT_TRUE(f->optField->isChecked());
        EXPECT_TRUE(f->cboFields->isEnabled());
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
    const ReplaceSettings& r = replaceSettings();
    EXPECT_EQ(3, r.ReplaceField) << "the third name carries field 3";
    EXPECT_EQ(10, r.ReplaceStartRec);
    EXPECT_EQ("blue", r.ReplaceText);
    EXPECT_FALSE(r.ReplaceAll);
    EXPECT_EQ("red", state().FindText);
}

TEST_F(RunDialogWindow, SearchAndReplaceCancelledByEscapeChangesNothing)
{
    books();
    state().FindText = "keep";
    const bool ok = run<frmSearchReplace>("frmSearchReplace", showSearchReplaceDialog, [](frmSearchReplace* f) {
        EXPECT_EQ("keep", f->txtSearchString->text());
        f->txtSearchString->setText("other");
        test::sendKey(f, Qt::Key_Escape);
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ("keep", state().FindText);
}

} // namespace
} // namespace qiv
