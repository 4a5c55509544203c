// Letters the catalogue's code page has no byte for are refused where they
// are typed or pasted into a field box, with a beep and a note in the status
// bar that names them.

#include "MainWindowFixture.h"

#include "support/DialogDriver.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStatusBar>
#include <QTest>

namespace qiv::test {
namespace {

class UnstorableTyping : public MainWindowTest
{
protected:
    void SetUp() override
    {
        makeBooks(kThree);
        ASSERT_TRUE(load());
        activate();
        box()->setFocus();
    }

    FieldBox* box() const { return window->fieldScreen()->box(1); }
};

TEST_F(UnstorableTyping, ATypedLetterOutsideTheCodePageIsRefusedAndNamed)
{
    typeCharacters(box(), QString::fromUtf8("Ča"));
    EXPECT_EQ("a", box()->text().toStdString());
    EXPECT_EQ(1, ui.beeps);
    EXPECT_EQ(QString::fromUtf8("“Č” cannot be stored in a catalogue and was not typed."), window->note());
    // The note lies over the panels only until a command changes them.
    window->trigger(Command::EEraseScreen);
    EXPECT_TRUE(window->note().isEmpty());
}

TEST_F(UnstorableTyping, LettersTheCodePageHoldsGoInWithoutANote)
{
    typeCharacters(box(), QString::fromUtf8("é€Ž"));
    EXPECT_EQ(QString::fromUtf8("é€Ž"), box()->text());
    EXPECT_EQ(0, ui.beeps);
    EXPECT_TRUE(window->note().isEmpty());
}

TEST_F(UnstorableTyping, APasteKeepsTheStorableTextAndNamesTheRestOnce)
{
    QGuiApplication::clipboard()->setText(QString::fromUtf8("aČbčcČ"));
    QTest::keySequence(box(), QKeySequence::Paste);
    EXPECT_EQ("abc", box()->text().toStdString());
    EXPECT_EQ(1, ui.beeps);
    EXPECT_EQ(QString::fromUtf8("“Č” and “č” cannot be stored in a catalogue and were not pasted."), window->note());
}

} // namespace
} // namespace qiv::test
