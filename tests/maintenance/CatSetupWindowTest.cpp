// The set-up dialog driven as a user drives it: lines filled from the
// format, lengths typed, added and subtracted, key and sum marks, Enter
// between the boxes, OK and Cancel.

#include "maintenance/frmCatSetup.h"

#include "dialogs/FilteredLineEdit.h"
#include "support/DialogDriver.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/TestState.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace qiv::test {
namespace {

class CatSetupWindow : public ::testing::Test
{
protected:
    CatSetupWindow()
    {
        format = defaultCatalogFormat();
        format.Fields[0].Name = "Title         ";
        format.Fields[0].Attr = AttrKey;
        format.Fields[1].Name = "Price         ";
        format.Fields[1].Attr = AttrSum;
        format.Header.FieldLen[0] = 30;
        format.Header.FieldLen[1] = 8;
        format.Header.EntryCount = 17;
    }

    // Shows the dialog on the format and runs the script on it.
    bool run(const std::function<void(frmCatSetup*)>& script)
    {
        // Runs the script on the setup dialog once it is shown, then copies the dialog's
        // DlgCancelled before it closes.
        ModalScript driver("frmCatSetup", [&](QWidget* w) {
            // The active window, so the focus moves as for a user.
            w->activateWindow();
            QApplication::setActiveWindow(w);
            EXPECT_TRUE(QTest::qWaitForWindowActive(w, 1000));
            script(static_cast<frmCatSetup*>(w));
            dlgCancelled = static_cast<frmCatSetup*>(w)->DlgCancelled;
        });
        // The result of showCatalogSetup is returned, and the format is passed in to be edited.
        return showCatalogSetup(nullptr, s.fonts, format, "Catalog Setup  (BOOKS)");
    }

    TempProgramDir dir;
    ScriptedUi ui;
    TestState s;
    CatalogFormat format;
    // The dialog's own outcome as the script left it.
    int dlgCancelled = 1;
};

TEST_F(CatSetupWindow, LinesShowTheFormatAndOkWritesItBack)
{
    const bool ok = run([](frmCatSetup* f) {
        EXPECT_EQ("Catalog Setup  (BOOKS)", f->windowTitle());
        EXPECT_EQ("Title", f->txtFieldName[0]->text());
        EXPECT_EQ("30", f->txtFieldLength[0]->text());
        EXPECT_EQ("", f->txtFieldLength[2]->text());
        EXPECT_EQ("Line 21", f->txtFieldName[20]->text());
        EXPECT_TRUE(f->optField[0]->isChecked());
        EXPECT_TRUE(f->optKey->isChecked());
        EXPECT_FALSE(f->optSum->isChecked());
        EXPECT_TRUE(f->KeyMark[0].Shown);
        EXPECT_TRUE(f->SumMark[1].Shown);
        EXPECT_FALSE(f->KeyMark[1].Shown);

        f->txtFieldName[2]->setFocus(); // the row follows the box
        EXPECT_EQ(2, f->SelectedRow);
        typeText(f->txtFieldName[2], "Year");
        typeText(f->txtFieldLength[2], "4");
        f->optSum->click();
        EXPECT_EQ(AttrSum, f->RowAttr[2]);
        EXPECT_TRUE(f->SumMark[2].Shown);
        click(f, "cmdOK");
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(0, dlgCancelled);
    EXPECT_EQ("Line 3Year    ", format.Fields[2].Name);
    EXPECT_EQ(AttrSum, format.Fields[2].Attr);
    EXPECT_EQ(4, format.Header.FieldLen[2]);
    EXPECT_EQ(59, format.Header.RecLen); // 17 + 30 + 8 + 4
    EXPECT_EQ(17, format.Header.EntryCount);
    // No message box or beep was recorded during the whole run.
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(CatSetupWindow, TheKindFollowsBothMarksAsRowsChange)
{
    run([](frmCatSetup* f) {
        // Clicking a line's option makes it the selected row and sets both check boxes from its
        // marks. Each optKey click then toggles the key mark, so a sum row becomes AttrKeySum and
        // a key-only row falls back to AttrPlain.
        f->optField[1]->click(); // Price: sum only
        EXPECT_FALSE(f->optKey->isChecked());
        EXPECT_TRUE(f->optSum->isChecked());
        EXPECT_EQ(AttrSum, f->RowAttr[1]);
        EXPECT_EQ(AttrKey, f->RowAttr[0]);
        f->optKey->click();
        EXPECT_EQ(AttrKeySum, f->RowAttr[1]);
        f->optField[0]->click();
        EXPECT_EQ(AttrKey, f->RowAttr[0]);
        EXPECT_EQ(AttrKeySum, f->RowAttr[1]);
        f->optKey->click();
        EXPECT_EQ(AttrPlain, f->RowAttr[0]);
        EXPECT_FALSE(f->KeyMark[0].Shown);
        click(f, "cmdOK");
    });
    EXPECT_EQ(AttrPlain, format.Fields[0].Attr);
    EXPECT_EQ(AttrKeySum, format.Fields[1].Attr);
}

TEST_F(CatSetupWindow, AddAndSubtractStepTheSelectedLength)
{
    run([](frmCatSetup* f) {
        f->optField[3]->click();
        // Subtract on an empty length leaves it empty, and 1 minus 1 shows empty rather than 0.
        // Add at 64 stays at 64, the maximum.
        click(f, "cmdSubtract");
        EXPECT_EQ("", f->txtFieldLength[3]->text());
        click(f, "cmdAdd");
        EXPECT_EQ("1", f->txtFieldLength[3]->text());
        click(f, "cmdSubtract");
        EXPECT_EQ("", f->txtFieldLength[3]->text());
        f->txtFieldLength[3]->setText("64");
        click(f, "cmdAdd");
        EXPECT_EQ("64", f->txtFieldLength[3]->text());
        click(f, "cmdCancel");
    });
    EXPECT_EQ(-1, dlgCancelled);
    EXPECT_EQ(0, format.Header.FieldLen[3]); // Cancel keeps the buffers
}

TEST_F(CatSetupWindow, LengthBoxesTakeDigitsAndCutAbove64)
{
    ui.expectBox("Field Length Maximum is 64", AnsOK);
    run([this](frmCatSetup* f) {
        // A non-digit is refused with one beep. After a backspace, typing 99 is cut to 64 with the
        // maximum message.
        typeText(f->txtFieldLength[4], "7x");
        EXPECT_EQ("7", f->txtFieldLength[4]->text());
        EXPECT_EQ(1, ui.beeps);
        backspace(f->txtFieldLength[4]);
        typeText(f->txtFieldLength[4], "99");
        EXPECT_EQ("64", f->txtFieldLength[4]->text());
        // The sample is as wide as 64 + 2 average characters.
        EXPECT_GT(f->panSample->width(), 0);
        // The sample panel's width follows the length, and an empty length gives width 0.
        f->txtFieldLength[4]->clear();
        EXPECT_EQ(0, f->panSample->width());
        click(f, "cmdCancel");
    });
}

TEST_F(CatSetupWindow, EnterMovesFromNameToLengthToTheNextName)
{
    run([](frmCatSetup* f) {
        f->txtFieldName[5]->setFocus();
        sendKey(f->txtFieldName[5], Qt::Key_Return);
        EXPECT_EQ(f->txtFieldLength[5], QApplication::focusWidget());
        sendKey(f->txtFieldLength[5], Qt::Key_Return);
        EXPECT_EQ(f->txtFieldName[6], QApplication::focusWidget());
        f->txtFieldLength[20]->setFocus();
        sendKey(f->txtFieldLength[20], Qt::Key_Return);
        EXPECT_EQ(f->txtFieldName[0], QApplication::focusWidget());
        EXPECT_TRUE(f->isVisible()); // Enter never closed the dialog
        click(f, "cmdCancel");
    });
}

TEST_F(CatSetupWindow, OkWithoutAnyLengthKeepsTheDialogOpen)
{
    format = defaultCatalogFormat();
    // The message text is matched exactly as the dialog shows it. OK with no length keeps the
    // dialog open, and Cancel makes run return false.
    ui.expectBox("Must Specify at lease one nozero length field.", AnsOK);
    const bool ok = run([](frmCatSetup* f) {
        click(f, "cmdOK");
        EXPECT_TRUE(f->isVisible());
        click(f, "cmdCancel");
    });
    EXPECT_FALSE(ok);
}

TEST_F(CatSetupWindow, AStoredLengthAbove64IsShownAs64AfterTheMessage)
{
    // A stored 100 brings up the maximum message when the dialog opens, the box shows 64, and OK
    // writes 64 back.
    format.Header.FieldLen[0] = 100;
    ui.expectBox("Field Length Maximum is 64", AnsOK);
    const bool ok = run([](frmCatSetup* f) {
        EXPECT_EQ("64", f->txtFieldLength[0]->text());
        click(f, "cmdOK");
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(64, format.Header.FieldLen[0]);
}

TEST_F(CatSetupWindow, AccentedNamesComeBackInTheirOwnCodePage)
{
    // The single byte \xE9 is shown as é and is written back as the same byte, with the padding
    // unchanged.
    format.Fields[0].Name = "Ann\xE9"
                            "e         ";
    run([](frmCatSetup* f) {
        EXPECT_EQ(QString::fromUtf8("Année"), f->txtFieldName[0]->text());
        click(f, "cmdOK");
    });
    EXPECT_EQ("Ann\xE9"
              "e         ",
        format.Fields[0].Name);
}

} // namespace
} // namespace qiv::test
