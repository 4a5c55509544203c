// The report set-up window and the report title window, driven by their
// controls.

#include "ReportWindowsFixture.h"

#include "dialogs/FilteredLineEdit.h"
#include "platform/Files.h"
#include "reports/core/ReportSetup.h"
#include "reports/frmRTitle.h"
#include "reports/frmReportDest.h"
#include "store/ProgramSettings.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace qiv {
namespace {

using test::ModalScript;

// SetupWindow opens the catalogue and names a current report, so the printer and file options
// start enabled; a test that clears CurReportName sees them disabled.
class SetupWindow : public test::ReportWindowTest
{
protected:
    SetupWindow()
    {
        openCatalogue();
        s.CurReportName = "LIST";
    }
};

// PageNumbers 2 and DashedLine 1 both show as checked boxes, while ColHeadings is never set and
// stays unchecked; chkNoSpace is usable only while chkLockTop is checked.
TEST_F(SetupWindow, ShowsTheStoredValuesAndLockTopGovernsNoSpace)
{
    s.ReportDest = DestQuickView;
    s.PaperType = PaperSingleSheet;
    s.CatSettings.PageLength = 66;
    s.CatSettings.DashedLine = 1;
    s.CatSettings.PageNumbers = 2;
    frmReportDest form(s, s, reports.Font);
    EXPECT_EQ("Report Setup", form.windowTitle());
    EXPECT_TRUE(form.optQuickView->isChecked());
    EXPECT_TRUE(form.optSingle->isChecked());
    EXPECT_TRUE(form.chkDashed->isChecked());
    EXPECT_FALSE(form.chkColHeadings->isChecked());
    EXPECT_TRUE(form.chkPageNum->isChecked());
    EXPECT_EQ("66", form.txtPageLength->text());
    // The box lengths cap what can be typed: up to 999 page lines, 99 for the top margin, 9999
    // Quick View lines and 99 for the Quick View column width.
    EXPECT_EQ(3, form.txtPageLength->maxLength());
    EXPECT_EQ(2, form.txtTopMargin->maxLength());
    EXPECT_EQ(4, form.txtQVMaxLines->maxLength());
    EXPECT_EQ(2, form.txtQVColWidth->maxLength());
    EXPECT_FALSE(form.chkLockTop->isChecked());
    EXPECT_FALSE(form.chkNoSpace->isEnabled());

    // The order matters: checking NoSpace and then unchecking LockTop proves that unchecking
    // LockTop also clears NoSpace, not just disables it.
    form.chkLockTop->click();
    EXPECT_TRUE(form.chkNoSpace->isEnabled());
    EXPECT_FALSE(form.chkNoSpace->isChecked());
    form.chkNoSpace->click();
    form.chkLockTop->click();
    EXPECT_FALSE(form.chkNoSpace->isChecked());
    EXPECT_FALSE(form.chkNoSpace->isEnabled());
}

TEST_F(SetupWindow, TheBoxesTakeDigitsOnly)
{
    frmReportDest form(s, s, reports.Font);
    // The box is cleared first so that only the typed keys make up its text: the 'x' is dropped
    // and counted as one beep.
    form.txtTopMargin->clear();
    form.txtTopMargin->setFocus();
    test::typeText(form.txtTopMargin, "1x2");
    EXPECT_EQ("12", form.txtTopMargin->text());
    EXPECT_EQ(1, ui.beeps);
}

// A Quick View count of 0 is refused on OK: one message, the window stays open, the box is reset
// to 1 and gets the focus, and a second OK then confirms.
TEST_F(SetupWindow, ABadBoxKeepsTheWindowOpenWithTheFocusInIt)
{
    int heard = -1;
    // The listener records the destination reported when the setup is confirmed; -1 marks that
    // nothing was heard.
    setReportDestListener([&heard](int d) { heard = d; });
    bool confirmed = false;
    {
        // The script runs while ShowReportSetup holds the window open, and the braces end its life
        // before the results are checked.
        ModalScript script("frmReportDest", [this](QWidget* w) {
            auto* f = static_cast<frmReportDest*>(w);
            f->optASCIIFile->click();
            f->txtQVMaxLines->setText("0");
            // The answer is queued before the click, so the scripted interface can answer the
            // message the OK raises.
            ui.expectBox("Quick View must be set to have at least one entry.", AnsOK);
            test::click(f, "cmdOK");
            EXPECT_TRUE(f->isVisible());
            EXPECT_EQ("1", f->txtQVMaxLines->text());
            // The window's own focus widget: whether the window is active at
            // this moment is up to the platform, not to the dialog.
            EXPECT_EQ(f->txtQVMaxLines, f->focusWidget());
            f->optLabels->click();
            test::click(f, "cmdOK");
        });
        confirmed = ShowReportSetup(nullptr, s, s, reports.Font);
    }
    // Cleared so that no later report can call a lambda that still refers to this test's local
    // heard.
    setReportDestListener({});
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(DestAsciiFile, s.ReportDest);
    EXPECT_EQ(DestAsciiFile, GetReportDest(s));
    EXPECT_EQ(PaperLabels, s.PaperType);
    // The stored count is the 1 the box was reset to, not the refused 0.
    EXPECT_EQ(1, s.CatSettings.QVMaxLines);
    EXPECT_EQ(DestAsciiFile, heard);
}

// Changing the destination and the paper and then cancelling returns false and leaves s with its
// starting DestMainWindow and paper 0.
TEST_F(SetupWindow, CancelAppliesNothing)
{
    bool confirmed = true;
    {
        ModalScript script("frmReportDest", [](QWidget* w) {
            auto* f = static_cast<frmReportDest*>(w);
            f->optPrinter->click();
            f->optLabels->click();
            test::click(f, "cmdCancel");
        });
        confirmed = ShowReportSetup(nullptr, s, s, reports.Font);
    }
    EXPECT_FALSE(confirmed);
    EXPECT_EQ(DestMainWindow, s.ReportDest);
    EXPECT_EQ(0, s.PaperType);
}

// The message is queued before the form is built because the form raises it as it opens; the
// disabled printer option stays checked, and OK keeps DestPrinter.
TEST_F(SetupWindow, WithoutAFormatPrinterAndFileAreDisabledButAChosenOneStays)
{
    s.CurReportName.clear();
    s.ReportDest = DestPrinter;
    ui.expectBox("No report format selected. Printer and file output disabled.", AnsOK);
    frmReportDest form(s, s, reports.Font);
    EXPECT_FALSE(form.optPrinter->isEnabled());
    EXPECT_FALSE(form.optASCIIFile->isEnabled());
    EXPECT_TRUE(form.optPrinter->isChecked());
    test::click(&form, "cmdOK");
    EXPECT_EQ(DestPrinter, s.ReportDest);
}

// With the read-only code every frame, the font button and OK are disabled, leaving only Cancel;
// the page length box still shows the stored 60 but cannot be edited.
TEST_F(SetupWindow, AReadOnlyRunLeavesOnlyCancel)
{
    s.LockData.SecurityCode = kReadOnlyCode;
    frmReportDest form(s, s, reports.Font);
    for (QWidget* w :
        std::initializer_list<QWidget*> {form.Frame3D1, form.Frame3D2, form.Frame3D3, form.cmdFonts, form.cmdOK})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(form.cmdCancel->isEnabled());
    EXPECT_TRUE(form.txtPageLength->isReadOnly());
    EXPECT_EQ("60", form.txtPageLength->text());
}

// With every file closed and no catalogue named, the options frame and page length are disabled,
// but the destination frame still works and OK stores the dBase choice.
TEST_F(SetupWindow, WithoutACatalogueTheOptionsCannotBeChanged)
{
    files::closeAll();
    s.DatFile = 0;
    s.CatName.clear();
    frmReportDest form(s, s, reports.Font);
    EXPECT_FALSE(form.Frame3D2->isEnabled());
    EXPECT_FALSE(form.txtPageLength->isEnabled());
    EXPECT_TRUE(form.Frame3D1->isEnabled());
    form.optDBase->click();
    test::click(&form, "cmdOK");
    EXPECT_EQ(DestDBase, s.ReportDest);
}

// An empty title on OK raises a message and keeps the window open; a second OK with a title
// returns it.
TEST_F(SetupWindow, TheTitleWindowAsksAgainForAnEmptyTitle)
{
    std::optional<std::string> title;
    {
        ModalScript script("frmRTitle", [this](QWidget* w) {
            auto* f = static_cast<frmRTitle*>(w);
            EXPECT_EQ("Report Title", f->windowTitle());
            EXPECT_EQ(130, f->txtRptTitle->maxLength());
            EXPECT_EQ("&No Title", f->cmdCancel->text());
            ui.expectBox("Please enter a title. Press CANCEL for no title.", AnsOK);
            test::click(f, "cmdOK");
            EXPECT_TRUE(f->isVisible());
            f->txtRptTitle->setText(QString::fromUtf8("Caf\u00e9 list"));
            test::click(f, "cmdOK");
        });
        title = AskReportTitleWindow(nullptr);
    }
    ASSERT_TRUE(title.has_value());
    // The é typed as UTF-8 comes back as the single byte 0xE9, not as two UTF-8 bytes.
    EXPECT_EQ("Caf\xe9 list", *title);

    // Cancel, labelled "&No Title", makes AskReportTitleWindow return no value at all rather than
    // an empty string.
    ModalScript noTitle("frmRTitle", [](QWidget* w) { test::click(w, "cmdCancel"); });
    EXPECT_FALSE(AskReportTitleWindow(nullptr).has_value());
}

} // namespace
} // namespace qiv
