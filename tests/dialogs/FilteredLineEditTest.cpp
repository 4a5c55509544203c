// The note a filtered box gives for characters that have no Windows-1252
// byte, and where it shows when its window does not take it.

#include "dialogs/FilteredLineEdit.h"
#include "support/DialogDriver.h"
#include "support/ParamNames.h"
#include "support/ScriptedUi.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace qiv::test {
namespace {

// One row of the note table: the characters refused, whether they came by paste rather than by
// typing, and the exact note expected.
struct NoteCase
{
    const char* name;
    const char* refused; // UTF-8, each character one refusal
    bool pasted;
    const char* note;
};

// Lets the test framework print a row by its name rather than its raw bytes in failure output.
void PrintTo(const NoteCase& c, std::ostream* os)
{
    *os << c.name;
}

class UnstorableNote : public ::testing::TestWithParam<NoteCase>
{
};

TEST_P(UnstorableNote, NamesEachRefusedCharacterOnce)
{
    const NoteCase c = GetParam();
    QStringList refused;
    const QString text = QString::fromUtf8(c.refused);
    // Splits the refused text into characters as the box reports them. A high surrogate followed
    // by another code unit is kept with it as one character, so "😀" gives one entry rather than
    // two halves, and a high surrogate at the very end stands alone.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size();
        refused.append(text.mid(i, pair ? 2 : 1));
        if (pair)
            ++i;
    }
    // The pasted flag chooses between "not pasted" and "not typed", and the number of distinct
    // characters chooses "was" or "were".
    EXPECT_EQ(QString::fromUtf8(c.note), FilteredLineEdit::unstorableNote(refused, c.pasted));
}

// Duplicates are named once, so "ČČ" names only Č. Up to five characters are named, joined by
// commas and a final "and"; beyond that the rest are counted, so seven give five names and "2
// more". An empty list gives an empty note.
const NoteCase kNoteCases[] = {
    {"none", "", false, ""},
    {"one typed", "Č", false, "“Č” cannot be stored in a catalogue and was not typed."},
    {"one pasted twice", "ČČ", true, "“Č” cannot be stored in a catalogue and was not pasted."},
    {"two", "Čž", true, "“Č” and “ž” cannot be stored in a catalogue and were not pasted."},
    {"three", "Čćő", true, "“Č”, “ć” and “ő” cannot be stored in a catalogue and were not pasted."},
    {"seven", "ČćőĀāĂă", true,
        "“Č”, “ć”, “ő”, “Ā”, “ā” and 2 more cannot be stored in a catalogue and were not pasted."},
    // A character beyond the first 65536 is one character, not two halves.
    {"emoji", "😀", false, "“😀” cannot be stored in a catalogue and was not typed."},
    // What cannot be seen is named by its number.
    {"zero-width space", "\u200B", true, "U+200B cannot be stored in a catalogue and was not pasted."},
    {"em space", "\u2003", false, "U+2003 cannot be stored in a catalogue and was not typed."},
};

INSTANTIATE_TEST_SUITE_P(Cases, UnstorableNote, ::testing::ValuesIn(kNoteCases),
    [](const ::testing::TestParamInfo<NoteCase>& row) { return rowName(row.index, {row.param.name}); });

TEST(FilteredLineEdit, AWindowThatTakesTheNoteGetsItInsteadOfATip)
{
    ScriptedUi ui;
    FilteredLineEdit box;
    // With the spy connected the signal has a receiver. The note then arrives as the signal's
    // first argument and no tooltip shows.
    QSignalSpy notes(&box, &FilteredLineEdit::unstorableRefused);
    box.show();
    // Only the Č is refused; the x before it still goes in.
    typeCharacters(&box, QString::fromUtf8("xČ"));
    EXPECT_EQ("x", box.text().toStdString());
    ASSERT_EQ(1, notes.count());
    EXPECT_EQ(QString::fromUtf8("“Č” cannot be stored in a catalogue and was not typed."), notes[0][0].toString());
    EXPECT_FALSE(QToolTip::isVisible());
}

TEST(FilteredLineEdit, ABoxNobodyListensToShowsTheNoteAsATip)
{
    ScriptedUi ui;
    FilteredLineEdit box;
    box.show();
    typeCharacters(&box, QString::fromUtf8("Č"));
    EXPECT_TRUE(box.text().isEmpty());
    // With no receiver the refusal beeps once and shows its note as a tooltip instead.
    EXPECT_EQ(1, ui.beeps);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QString::fromUtf8("“Č” cannot be stored in a catalogue and was not typed."), QToolTip::text());
    // Hides the tooltip so it is not still visible in the tests that follow.
    QToolTip::hideText();
}

} // namespace
} // namespace qiv::test
