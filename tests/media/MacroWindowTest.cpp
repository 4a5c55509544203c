/*
 * Tests the macro keystroke notation, the sending of parsed keys into real focused widgets, and
 * the macro editor form. ParseKeys is checked against a table of notations, comparing the Qt key
 * codes and texts it yields. SendKeysTest builds a window of two AltBox line edits, where Return
 * in the first moves focus to the second, drives SendKeys and PlayMacroKey, and pumps the event
 * loop in waitForKeys until nothing is pending. The MacroEditor fixture points a catalogue named
 * BOOKS at a temporary folder and checks what frmEditMacro shows, what it stores in the MacroTable
 * and what it writes to BOOKS.MCR.
 */
#include "dialogs/FilteredLineEdit.h"
#include "media/SendKeys.h"
#include "media/core/Macros.h"
#include "media/frmEditMacro.h"

#include "store/SafeOpen.h"
#include "support/DialogDriver.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/TestState.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "support/ParamNames.h"

#include <gtest/gtest.h>

namespace qiv {
namespace {

using test::ModalScript;
using test::ScriptedUi;
using test::TempProgramDir;
using test::TestState;

// ---- the keystroke notation ----

struct ParseCase
{
    // Input in the macro notation.
    const char* keys;
    // Expected Qt key code of each parsed key, in order.
    std::vector<int> qtKeys;
    const char* typed; // the keys' texts joined
};

class KeyNotation : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(KeyNotation, StandsForTheseKeys)
{
    // Joins the key code and text of each SentKey and compares both against the row, naming the
    // input on failure.
    const ParseCase c = GetParam();
    const std::vector<SentKey> keys = ParseKeys(c.keys);
    std::vector<int> codes;
    QString typed;
    for (const SentKey& k : keys) {
        codes.push_back(k.key);
        typed += k.text;
    }
    EXPECT_EQ(c.qtKeys, codes) << c.keys;
    EXPECT_EQ(QString::fromLatin1(c.typed), typed) << c.keys;
}

// Rows: braces escape the special characters; "~" and {ENTER} in any case give Return with text
// "\r"; "{x 3}" repeats a key; "+" shifts the next key or a parenthesised group; "^c" gives a key
// with no text; unknown or unclosed brace names are typed literally; empty input gives no keys.
INSTANTIATE_TEST_SUITE_P(Table, KeyNotation,
    ::testing::Values(ParseCase {"ab", {Qt::Key_A, Qt::Key_B}, "ab"},
        ParseCase {"{+}{^}{%}{~}", {Qt::Key_Plus, Qt::Key_AsciiCircum, Qt::Key_Percent, Qt::Key_AsciiTilde}, "+^%~"},
        ParseCase {
            "{(}{)}{[}{]}", {Qt::Key_ParenLeft, Qt::Key_ParenRight, Qt::Key_BracketLeft, Qt::Key_BracketRight}, "()[]"},
        ParseCase {"{{}{}}", {Qt::Key_BraceLeft, Qt::Key_BraceRight}, "{}"},
        ParseCase {"a{ENTER}b~", {Qt::Key_A, Qt::Key_Return, Qt::Key_B, Qt::Key_Return}, "a\rb\r"},
        ParseCase {"{enter}", {Qt::Key_Return}, "\r"},
        ParseCase {"{x 3}{TAB 2}", {Qt::Key_X, Qt::Key_X, Qt::Key_X, Qt::Key_Tab, Qt::Key_Tab}, "xxx\t\t"},
        ParseCase {"+ab", {Qt::Key_A, Qt::Key_B}, "Ab"}, ParseCase {"+(ab)c", {Qt::Key_A, Qt::Key_B, Qt::Key_C}, "ABc"},
        ParseCase {"^c", {Qt::Key_C}, ""},
        ParseCase {
            "{NOPE}", {Qt::Key_BraceLeft, Qt::Key_N, Qt::Key_O, Qt::Key_P, Qt::Key_E, Qt::Key_BraceRight}, "{NOPE}"},
        ParseCase {"a{b", {Qt::Key_A, Qt::Key_BraceLeft, Qt::Key_B}, "a{b"}, ParseCase {"\xe9", {0xc9}, "\xe9"},
        ParseCase {"", {}, ""}),
    [](const auto& row) { return test::rowName(row.index, {row.param.keys}); });

TEST(KeyNotation, ModifiersReachOnlyTheirKeys)
{
    // "^" and "%" attach Control and Alt to the one key after them, and "b" gets no modifier.
    const std::vector<SentKey> keys = ParseKeys("^a%{F4}b");
    ASSERT_EQ(3u, keys.size());
    EXPECT_EQ(Qt::ControlModifier, keys[0].modifiers);
    EXPECT_EQ(Qt::Key_F4, keys[1].key);
    EXPECT_EQ(Qt::AltModifier, keys[1].modifiers);
    EXPECT_EQ(Qt::NoModifier, keys[2].modifiers);
    // A repeat count of 9999 yields 255 keys.
    EXPECT_EQ(255u, ParseKeys("{a 9999}").size()) << "a damaged repeat count is held down";
}

// ---- sending into real widgets ----

// A box that plays macros for its Alt keys, as the main window's key
// handler does, and does not swallow them.
class AltBox : public QLineEdit
{
public:
    // Holds a reference to the table; in SendKeysTest, s is declared before window, so the table
    // outlives the boxes.
    AltBox(const MacroTable& macros, QWidget* parent)
        : QLineEdit(parent)
        , m_macros(macros)
    {
    }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // Plays the macro and then still passes the key to QLineEdit.
        if (e->modifiers() & Qt::AltModifier)
            PlayMacroKey(m_macros, e->key());
        QLineEdit::keyPressEvent(e);
    }

private:
    const MacroTable& m_macros;
};

class SendKeysTest : public ::testing::Test
{
protected:
    // Shows the window, waits up to a second for it to become active, and focuses the first box;
    // InitMacroKeys builds the key tables that PlayMacroKey needs.
    SendKeysTest()
    {
        auto* layout = new QVBoxLayout(&window);
        first = new AltBox(s.macros, &window);
        second = new AltBox(s.macros, &window);
        layout->addWidget(first);
        layout->addWidget(second);
        // Return in the first box moves focus to the second, which KeysAfterEnterFollowTheFocus
        // relies on.
        QObject::connect(first, &QLineEdit::returnPressed, second, [this] { second->setFocus(); });
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 1000));
        first->setFocus();
        InitMacroKeys(s.macros);
    }

    void waitForKeys()
    {
        // Up to 1000 rounds of event processing, each capped at 5 ms, then expects the queue to be
        // empty.
        for (int i = 0; i < 1000 && SendKeysPending(); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        EXPECT_FALSE(SendKeysPending());
    }

    TempProgramDir dir;
    TestState s;
    QWidget window;
    AltBox* first;
    AltBox* second;
};

TEST_F(SendKeysTest, ReturnsAtOnceThenTypesIntoTheFocusedBox)
{
    SendKeys("ab{+}c");
    // SendKeys returns before typing; the keys arrive only through the event loop.
    EXPECT_EQ("", first->text()) << "nothing is typed before the message loop runs";
    waitForKeys();
    EXPECT_EQ("ab+c", first->text());
}

TEST_F(SendKeysTest, KeysAfterEnterFollowTheFocus)
{
    // Keys after the Return go wherever focus is by then, which is the second box.
    SendKeys("one{ENTER}two");
    waitForKeys();
    EXPECT_EQ("one", first->text());
    EXPECT_EQ("two", second->text());
}

TEST_F(SendKeysTest, MaximumLengthHoldsAsForTypedKeys)
{
    // The box's maximum length holds for sent keys as it does for typed ones.
    first->setMaxLength(3);
    SendKeys("abcdef");
    waitForKeys();
    EXPECT_EQ("abc", first->text());
}

TEST_F(SendKeysTest, AltKeyPlaysItsSlotAndMacrosDoNotStartMacros)
{
    // Slot 10 is Alt+A; slot 0 is Alt+1, and its "%1" would send Alt+1 again.
    s.macros.MacroText[10] = "hi";
    s.macros.MacroText[0] = "x%1y"; // would play itself again
    PlayMacroKey(s.macros, 'A');
    waitForKeys();
    EXPECT_EQ("hi", first->text());

    first->clear();
    // The nested Alt+1 reaches AltBox and PlayMacroKey, but "xy" shows it was not played again.
    PlayMacroKey(s.macros, '1');
    waitForKeys();
    EXPECT_EQ("xy", first->text());

    first->clear();
    // 'E' is a menu letter, 97 a keypad digit and slot 11 is empty, so none of these queues keys.
    PlayMacroKey(s.macros, 'E');
    PlayMacroKey(s.macros, 97); // keypad 1
    PlayMacroKey(s.macros, 'B'); // empty slot
    EXPECT_FALSE(SendKeysPending());
}

TEST_F(SendKeysTest, TwoMacrosInARowQueueBehindEachOther)
{
    SendKeys("ab");
    // Sent while "ab" is still pending; it is typed after it.
    SendKeys("cd");
    waitForKeys();
    EXPECT_EQ("abcd", first->text());
}

// ---- the editor ----

class MacroEditor : public ::testing::Test
{
protected:
    MacroEditor()
    {
        // The catalogue name makes the file BOOKS.MCR in DataDir.
        s.catalog.CatName = "BOOKS";
        s.catalog.DataDir = dir.path();
        InitMacroKeys(s.macros);
    }
    std::string path() const { return dir.file("BOOKS.MCR"); }

    TempProgramDir dir;
    ScriptedUi ui;
    TestState s;
};

TEST_F(MacroEditor, ListsTwentyNineKeysAndShowsTheFirstInTypedForm)
{
    // The stored form is shown typed: {ENTER} as "\r\n" and {+} as "+".
    s.macros.MacroText[0] = "a{ENTER}b{+}";
    s.macros.MacroText[14] = "{(}G{)}";
    frmEditMacro form(s.macros, s.catalog);
    EXPECT_EQ("Edit Macro", form.windowTitle());
    EXPECT_EQ("Macro Text", form.Label1->text());
    EXPECT_EQ("&Save", form.cmdSave->text());
    EXPECT_EQ("&Exit", form.cmdOK->text());
    EXPECT_TRUE(form.cmdOK->isDefault());
    EXPECT_EQ(64, form.txtMacroText->maxLength());
    // 29 keyed slots: Alt+1 to Alt+9 at 0..8, Alt+0 at 9, then letters from 10; slot 29 has no key
    // and is not listed.
    ASSERT_EQ(29, form.cboKeys->count());
    EXPECT_EQ("Alt + 1", form.cboKeys->itemText(0));
    EXPECT_EQ("Alt + 0", form.cboKeys->itemText(9));
    EXPECT_EQ("Alt + A", form.cboKeys->itemText(10));
    EXPECT_EQ("Alt + G", form.cboKeys->itemText(14));
    EXPECT_EQ("Alt + Z", form.cboKeys->itemText(28));
    EXPECT_EQ(0, form.cboKeys->currentIndex());
    EXPECT_EQ("a\r\nb+", form.txtMacroText->text());

    form.cboKeys->setCurrentIndex(14);
    EXPECT_EQ("(G)", form.txtMacroText->text());
    // Slot 3 is empty, so the text box is cleared.
    form.cboKeys->setCurrentIndex(3);
    EXPECT_EQ("", form.txtMacroText->text());
}

TEST_F(MacroEditor, SaveStoresTheFilteredTextAndWritesTheWholeFile)
{
    // Slot 29 is not reachable from the combo box but is still written to the file.
    s.macros.MacroText[29] = "slot 29";
    s.macros.MacroText[0] = "a{ENTER}b";
    frmEditMacro form(s.macros, s.catalog);
    // Saving what is shown keeps the line break in its stored form.
    form.cmdSave_Click();
    EXPECT_EQ("a{ENTER}b", s.macros.MacroText[0]);

    form.cboKeys->setCurrentIndex(14);
    form.txtMacroText->clear();
    test::typeText(form.txtMacroText, "1+1 ");
    form.cmdSave_Click();
    // "+" is escaped to {+}.
    EXPECT_EQ("1{+}1", s.macros.MacroText[14]) << "the trailing blank goes, as the file drops it";

    const std::string bytes = TempProgramDir::readFile(path());
    // 30 records of 70 bytes each; slot 14 starts at byte 980 with 5 text bytes, 63 blanks and the
    // 2 trailing bytes.
    ASSERT_EQ(2100u, bytes.size());
    EXPECT_EQ("1{+}1" + std::string(63, ' ') + std::string("\x02\x00", 2), bytes.substr(14 * 70, 70));
    // Slot 29 starts at byte 2030.
    EXPECT_EQ("slot 29", bytes.substr(29 * 70, 7)) << "the 30th slot stays as it was";
    EXPECT_EQ("a{ENTER}b", bytes.substr(0, 9));
}

TEST_F(MacroEditor, EmptyTextIsRefusedAndNothingIsWritten)
{
    frmEditMacro form(s.macros, s.catalog);
    ASSERT_EQ("", form.txtMacroText->text());
    // ScriptedUi answers the expected box and records it in shown.
    ui.expectBox("No Macro Text Specified.", AnsOK);
    form.cmdSave_Click();
    ASSERT_EQ(1u, ui.shown.size());
    EXPECT_EQ("", ui.shown[0].title);
    EXPECT_EQ(MsgButtons::OK, ui.shown[0].buttons);
    EXPECT_FALSE(FileExists(path()));
    EXPECT_EQ("", s.macros.MacroText[0]);

    // Blanks alone are refused too: stored, they would delete the macro.
    s.macros.MacroText[0] = "keep";
    // Only blanks: stored, they would empty the slot.
    form.txtMacroText->setText(QStringLiteral("   "));
    ui.expectBox("No Macro Text Specified.", AnsOK);
    form.cmdSave_Click();
    EXPECT_EQ("keep", s.macros.MacroText[0]);
    EXPECT_FALSE(FileExists(path()));
}

TEST_F(MacroEditor, SixtyFourCharactersAreTakenTheSixtyFifthIsNot)
{
    frmEditMacro form(s.macros, s.catalog);
    const QString text(65, QChar('k'));
    // Typing 65 characters keeps 64, and all 64 are stored.
    test::typeText(form.txtMacroText, text);
    EXPECT_EQ(text.left(64), form.txtMacroText->text());
    form.cmdSave_Click();
    EXPECT_EQ(std::string(64, 'k'), s.macros.MacroText[0]);
}

TEST_F(MacroEditor, SetupMacroIsModalStartsInTheTextAndEscapeLeaves)
{
    // The script runs when a frmEditMacro is shown modally.
    ModalScript script("frmEditMacro", [](QWidget* w) {
        auto* form = static_cast<frmEditMacro*>(w);
        EXPECT_TRUE(form->isModal());
        EXPECT_EQ(form->txtMacroText, form->focusWidget()); // whether or not the window is active yet
        EXPECT_EQ(form->txtMacroText, form->cboKeys->nextInFocusChain());
        form->cboKeys->setCurrentIndex(1);
        test::typeText(form->txtMacroText, "kept");
        test::click(form, "cmdSave");
        EXPECT_TRUE(form->isVisible()) << "the editor stays open after a save";
        form->cboKeys->setCurrentIndex(0);
        test::typeText(form->txtMacroText, "dropped");
        // Escape closes the editor without saving slot 0's typed text.
        test::sendKey(form, Qt::Key_Escape);
    });
    // Returns after the script's Escape closes the dialog.
    mnuUSetupMacro_Click(s.macros, s.catalog, nullptr);
    EXPECT_TRUE(script.ran);
    EXPECT_EQ("kept", s.macros.MacroText[1]);
    EXPECT_EQ("", s.macros.MacroText[0]) << "text not saved is dropped";
    // The save inside the dialog wrote the whole file.
    EXPECT_EQ(2100u, TempProgramDir::readFile(path()).size());
}

} // namespace
} // namespace qiv
