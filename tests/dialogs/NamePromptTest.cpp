/*
 * Drives the name prompt, frmEnterName, both directly and through QtUi::askName, with a scripted
 * interface that counts beeps and records message boxes. The prompt's tag picks the filter. Tag 0
 * takes only letters and digits. Tag 1 takes any character with a Windows-1252 code, up to
 * maxLength. Typed and pasted text pass through the same filter: each refused typed character
 * beeps, and a paste beeps once whatever it drops. Through askName a confirmed name is the answer.
 * A blank OK shows a message, chosen by the caption or given by the caller, and keeps the prompt
 * open. Every other way out gives no answer.
 */
#include "dialogs/FilteredLineEdit.h"
#include "dialogs/QtUi.h"
#include "dialogs/frmEnterName.h"

#include "support/DialogDriver.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>

#include "support/ParamNames.h"

#include <gtest/gtest.h>

#include <memory>

namespace qiv {
namespace {

using test::ModalScript;
using test::ScriptedUi;

// Builds a prompt around the fixed prompt text. maxLength defaults to 8, which is what cuts the
// ten-letter paste row down to eight.
NamePrompt prompt(const std::string& tag, int maxLength = 8, const std::string& caption = "New Catalog")
{
    NamePrompt p;
    p.caption = caption;
    p.prompt = "Enter New Catalog Name";
    p.maxLength = maxLength;
    p.tag = tag;
    return p;
}

TEST(NamePrompt, FilterZeroDropsAnythingButLettersAndDigits)
{
    ScriptedUi ui;
    frmEnterName form;
    form.setUp(prompt("0"));
    // The hyphen is refused with one beep, while a and b go in.
    test::typeText(form.txtName, "a-b");
    EXPECT_EQ("ab", form.txtName->text());
    EXPECT_EQ(1, ui.beeps);
    // The blank and the accented letter are each refused with a beep of their own, so the count
    // rises from 1 to 3.
    test::typeText(form.txtName, "Z9 \xe9");
    EXPECT_EQ("abZ9", form.txtName->text());
    EXPECT_EQ(3, ui.beeps) << "the blank and the accented letter";
    // Backspace passes the filter without adding a beep.
    test::backspace(form.txtName);
    EXPECT_EQ("abZ", form.txtName->text());
    EXPECT_EQ(3, ui.beeps);
}

TEST(NamePrompt, FilterOneTakesAnyCharacterUpToMaxLength)
{
    ScriptedUi ui;
    frmEnterName form;
    form.setUp(prompt("1", 5));
    // Tag 1 takes the blank and the punctuation. The limit of 5 stops the text at "a b-c", and the
    // characters cut off by the limit do not beep.
    test::typeText(form.txtName, "a b-c!x");
    EXPECT_EQ("a b-c", form.txtName->text());
    EXPECT_EQ(0, ui.beeps);
}

struct PasteCase
{
    const char* tag;
    const char* clipboard;
    const char* expected;
    int beeps;
};

class NamePromptPaste : public ::testing::TestWithParam<PasteCase>
{
};

TEST_P(NamePromptPaste, PastedTextIsHeldToTheFilter)
{
    const PasteCase c = GetParam();
    ScriptedUi ui;
    frmEnterName form;
    form.setUp(prompt(c.tag));
    QGuiApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));

    // A paste beeps once however many characters it drops: "x-y z9" loses two and gives one beep.
    test::sendKey(form.txtName, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(QString::fromUtf8(c.expected), form.txtName->text()) << "Ctrl+V";
    EXPECT_EQ(c.beeps, ui.beeps);

    // The same through the context menu's Paste.
    form.txtName->clear();
    // The filtered context menu's Paste goes through the filter too. Its action is found by the
    // object name edit-paste.
    std::unique_ptr<QMenu> menu(form.txtName->createFilteredContextMenu());
    QAction* paste = nullptr;
    for (QAction* a : menu->actions())
        if (a->objectName() == "edit-paste")
            paste = a;
    ASSERT_NE(nullptr, paste);
    paste->trigger();
    EXPECT_EQ(QString::fromUtf8(c.expected), form.txtName->text()) << "context menu";
    // The beep count adds up over both pastes, hence twice the row's figure.
    EXPECT_EQ(2 * c.beeps, ui.beeps);
}

// In the ten-letter row the dots are dropped with one beep, and the limit of 8 then keeps
// abcdefgh. In the last row the middle character has no Windows-1252 code, so even tag 1 drops it.
INSTANTIATE_TEST_SUITE_P(Tags, NamePromptPaste,
    ::testing::Values(PasteCase {"0", "x-y z9", "xyz9", 1}, PasteCase {"0", "AB12", "AB12", 0},
        // The limit still holds after filtering.
        PasteCase {"0", "a.b.c.d.e.f.g.h.i.j", "abcdefgh", 1}, PasteCase {"1", "x-y z", "x-y z", 0},
        // No Windows-1252 code: never taken.
        PasteCase {"1",
            "a\xe2\x98\x83"
            "b",
            "ab", 1}),
    [](const auto& row) {
        return test::rowName(row.index, {"Tag", row.param.tag, row.param.clipboard});
    });

// Opens the prompt through the real interface and runs the script on it.
std::optional<std::string> runPrompt(const NamePrompt& p, std::function<void(frmEnterName*)> script)
{
    QtUi qt;
    // The driver is created before askName is called, and the widget it is handed is cast to the
    // prompt's own class so the script can reach its fields.
    ModalScript driver("frmEnterName", [&](QWidget* w) { script(static_cast<frmEnterName*>(w)); });
    return qt.askName(p);
}

TEST(NamePrompt, ConfirmedAnswerComesFromTagAndSetsTheFlag)
{
    test::TempProgramDir dir;
    ScriptedUi ui;
    const auto answer = runPrompt(prompt("0"), [](frmEnterName* f) {
        EXPECT_EQ("New Catalog", f->windowTitle());
        EXPECT_EQ("Enter New Catalog Name", f->lblUserAction->text());
        // DlgCancelled starts at -1 and turns 0 only on a confirmed OK, so any path that does not
        // confirm reads as a cancel.
        EXPECT_EQ(-1, f->DlgCancelled) << "cancelled until confirmed";
        test::typeText(f->txtName, "Books1");
        test::click(f, "cmdOK");
        // On OK the typed name is copied into Tag, and askName answers with that same text.
        EXPECT_EQ("Books1", f->Tag);
        EXPECT_EQ(0, f->DlgCancelled);
    });
    EXPECT_EQ(std::optional<std::string>("Books1"), answer);
}

TEST(NamePrompt, EmptyNameIsRefusedAndThePromptStaysOpen)
{
    test::TempProgramDir dir;
    ScriptedUi ui;
    // With tag 0 and the default caption, a blank OK brings the message Invalid name in a box with
    // an empty title and only an OK button.
    ui.expectBox("Invalid name", AnsOK);
    const auto answer = runPrompt(prompt("0"), [](frmEnterName* f) {
        test::click(f, "cmdOK");
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ("0", f->Tag) << "nothing changed";
        test::click(f, "cmdCancel");
        EXPECT_EQ(-1, f->DlgCancelled);
    });
    EXPECT_FALSE(answer);
    ASSERT_EQ(1u, ui.shown.size());
    EXPECT_EQ("", ui.shown[0].title);
    EXPECT_EQ(MsgButtons::OK, ui.shown[0].buttons);
}

TEST(NamePrompt, EmptyNameShowsTheCallersMessageWhenItGivesOne)
{
    test::TempProgramDir dir;
    ScriptedUi ui;
    ui.expectBox("Type the text to look for in Title, or press Cancel.", AnsOK);
    NamePrompt p = prompt("1", 10, "Search for Title");
    // A caller's emptyMessage takes the place of the message the caption would choose.
    p.emptyMessage = "Type the text to look for in Title, or press Cancel.";
    const auto answer = runPrompt(p, [](frmEnterName* f) {
        test::click(f, "cmdOK");
        ASSERT_TRUE(f->isVisible()) << "the prompt waits for the text";
        test::typeText(f->txtName, "ma");
        test::click(f, "cmdOK");
    });
    EXPECT_EQ(std::optional<std::string>("ma"), answer);
}

struct CaptionCase
{
    const char* caption;
    const char* message;
};

class NamePromptEmpty : public ::testing::TestWithParam<CaptionCase>
{
};

TEST_P(NamePromptEmpty, MessageFollowsTheCaption)
{
    test::TempProgramDir dir;
    ScriptedUi ui;
    ui.expectBox(GetParam().message, AnsOK);
    // A limit of 3 is enough for the "123" typed once the message has been dismissed.
    NamePrompt p = prompt("0", 3, GetParam().caption);
    const auto answer = runPrompt(p, [](frmEnterName* f) {
        test::click(f, "cmdOK");
        ASSERT_TRUE(f->isVisible());
        test::typeText(f->txtName, "123");
        test::click(f, "cmdOK");
    });
    EXPECT_EQ(std::optional<std::string>("123"), answer);
}

// Only the exact caption "Set Security Code" gives "Invalid Code". A single trailing blank is
// enough to fall back to "Invalid name".
INSTANTIATE_TEST_SUITE_P(Captions, NamePromptEmpty,
    ::testing::Values(CaptionCase {"Set Security Code", "Invalid Code"},
        CaptionCase {"Set Security Code ", "Invalid name"}, CaptionCase {"Rename Catalog", "Invalid name"}),
    [](const auto& row) { return test::rowName(row.index, {row.param.caption}); });

TEST(NamePrompt, EveryOtherWayOutIsACancel)
{
    test::TempProgramDir dir;
    ScriptedUi ui;
    const std::function<void(frmEnterName*)> ways[] = {
        [](frmEnterName* f) { f->close(); }, // the window frame
        [](frmEnterName* f) { test::sendKey(f, Qt::Key_Escape); },
        [](frmEnterName* f) { test::click(f, "cmdCancel"); },
    };
    // Each way out is tried after text has been typed, so text in the box alone never makes an
    // answer.
    for (const auto& way : ways) {
        const auto answer = runPrompt(prompt("1"), [&](frmEnterName* f) {
            test::typeText(f->txtName, "typed");
            way(f);
            EXPECT_EQ(-1, f->DlgCancelled);
        });
        EXPECT_FALSE(answer);
    }
}

// defaultText fills the box before the prompt shows, and OK without any edit answers with it.
TEST(NamePrompt, DefaultTextIsOfferedAndKept)
{
    test::TempProgramDir dir;
    ScriptedUi ui;
    NamePrompt p = prompt("0");
    p.caption = "ASCII File";
    p.defaultText = "BOOKS";
    const auto answer = runPrompt(p, [](frmEnterName* f) {
        EXPECT_EQ("BOOKS", f->txtName->text());
        test::click(f, "cmdOK");
    });
    EXPECT_EQ(std::optional<std::string>("BOOKS"), answer);
}

// Reads a leading number after any blanks and stops at the first non-digit: " 1.0" gives 1 and
// "11" gives 11. An empty tag or one that starts with a letter gives 0.
TEST(NamePrompt, TagValueReadsTheLeadingNumber)
{
    EXPECT_EQ(1, TagValue("1"));
    EXPECT_EQ(1, TagValue(" 1.0"));
    EXPECT_EQ(0, TagValue("0"));
    EXPECT_EQ(0, TagValue(""));
    EXPECT_EQ(0, TagValue("x1"));
    EXPECT_EQ(11, TagValue("11"));
}

} // namespace
} // namespace qiv
