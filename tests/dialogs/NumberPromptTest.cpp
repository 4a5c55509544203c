/*
 * Drives the number prompt, frmEnterNumber, both directly and through QtUi::askNumber. Only digits
 * and backspace pass its box, and a paste keeps its digits with one beep for the rest. A password
 * character switches the box to password echo. A blank OK shows "Number cannot be blank." and
 * keeps the prompt open, while closing, Escape or Cancel give no answer.
 */
#include "dialogs/FilteredLineEdit.h"
#include "dialogs/QtUi.h"
#include "dialogs/frmEnterNumber.h"

#include "support/DialogDriver.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QStyle>

#include <gtest/gtest.h>

namespace qiv {
namespace {

using test::ModalScript;
using test::ScriptedUi;

NumberPrompt prompt(int maxLength = 0, char passwordChar = 0)
{
    NumberPrompt p;
    p.caption = "Select Number";
    p.prompt = "Enter Entry Number";
    p.maxLength = maxLength;
    p.passwordChar = passwordChar;
    return p;
}

std::optional<std::string> runPrompt(const NumberPrompt& p, std::function<void(frmEnterNumber*)> script)
{
    QtUi qt;
    ModalScript driver("frmEnterNumber", [&](QWidget* w) { script(static_cast<frmEnterNumber*>(w)); });
    return qt.askNumber(p);
}

TEST(NumberPrompt, OnlyDigitsAndBackspacePass)
{
    ScriptedUi ui;
    frmEnterNumber form;
    form.setUp(prompt());
    // The letter and the blank are refused with one beep each, so two beeps.
    test::typeText(form.txtNumber, "1a2 3");
    EXPECT_EQ("123", form.txtNumber->text());
    EXPECT_EQ(2, ui.beeps);
    test::backspace(form.txtNumber);
    EXPECT_EQ("12", form.txtNumber->text());
    EXPECT_EQ(2, ui.beeps);

    QGuiApplication::clipboard()->setText("4-5x6");
    test::sendKey(form.txtNumber, Qt::Key_V, Qt::ControlModifier);
    // The paste keeps 4, 5 and 6 and drops the hyphen and the x with a single beep, taking the
    // count from 2 to 3.
    EXPECT_EQ("12456", form.txtNumber->text());
    EXPECT_EQ(3, ui.beeps) << "one beep for the paste";
}

TEST(NumberPrompt, PasswordBoxShowsStarsAndStopsAtMaxLength)
{
    ScriptedUi ui;
    frmEnterNumber form;
    form.setUp(prompt(3, '*'));
    EXPECT_EQ(QLineEdit::Password, form.txtNumber->echoMode());
    // The password character is read back through the style hint the box is drawn with.
    EXPECT_EQ('*', form.txtNumber->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, form.txtNumber));
    test::typeText(form.txtNumber, "12345");
    // With a limit of 3, typing five digits leaves "123".
    EXPECT_EQ("123", form.txtNumber->text());
}

TEST(NumberPrompt, BlankNumberIsRefusedThenTheDigitsAreTheAnswer)
{
    test::TempProgramDir dir;
    ScriptedUi ui;
    ui.expectBox("Number cannot be blank.", AnsOK);
    const auto answer = runPrompt(prompt(4), [](frmEnterNumber* f) {
        EXPECT_EQ("Select Number", f->windowTitle());
        EXPECT_EQ("Enter Entry Number", f->lblUserAction->text());
        test::click(f, "cmdOK");
        EXPECT_TRUE(f->isVisible());
        // DlgCancelled stays at -1 after the refused blank OK, and only the confirmed OK below
        // sets it to 0.
        EXPECT_EQ(-1, f->DlgCancelled);
        test::typeText(f->txtNumber, "0042");
        test::click(f, "cmdOK");
        EXPECT_EQ(0, f->DlgCancelled);
    });
    // The answer is the text as typed, so leading zeros stay: "0042", not 42.
    EXPECT_EQ(std::optional<std::string>("0042"), answer);
    ASSERT_EQ(1u, ui.shown.size());
    EXPECT_EQ("", ui.shown[0].title);
}

TEST(NumberPrompt, FrameCloseAndEscapeAreCancels)
{
    test::TempProgramDir dir;
    ScriptedUi ui;
    const std::function<void(frmEnterNumber*)> ways[] = {
        [](frmEnterNumber* f) { f->close(); },
        [](frmEnterNumber* f) { test::sendKey(f, Qt::Key_Escape); },
        [](frmEnterNumber* f) { test::click(f, "cmdCancel"); },
    };
    // Each way out is tried after a digit has been typed, so a digit in the box does not by itself
    // make an answer.
    for (const auto& way : ways) {
        const auto answer = runPrompt(prompt(), [&](frmEnterNumber* f) {
            test::typeText(f->txtNumber, "7");
            way(f);
            EXPECT_EQ(-1, f->DlgCancelled);
        });
        EXPECT_FALSE(answer);
    }
}

} // namespace
} // namespace qiv
