#include "platform/CodePage.h"

#include <gtest/gtest.h>

namespace qiv {
namespace {

TEST(CodePage, AnsiIsLosslessForAllBytes)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const QString text = fromAnsi(all);
    ASSERT_EQ(256, text.size());
    EXPECT_EQ(all, toAnsi(text));
    // The five bytes iconv rejects keep code points of their own.
    EXPECT_EQ(QChar(0x0081), text[0x81]);
    EXPECT_EQ(QChar(0x009D), text[0x9D]);
    EXPECT_EQ(QChar(0x20AC), text[0x80]);
}

TEST(CodePage, UnmappableCharactersBecomeQuestionMarks)
{
    EXPECT_EQ("a?b", toAnsi(QString::fromUtf8("a\xE2\x82\xB9") + "b")); // rupee sign
    EXPECT_FALSE(isAnsiRepresentable(QString::fromUtf8("\xE2\x82\xB9")));
    EXPECT_TRUE(isAnsiRepresentable(QString::fromUtf8("\xE2\x82\xAC"))); // euro
}

TEST(CodePage, OemRoundTripOfAccentedLetters)
{
    // é is 0xE9 in 1252 and 0x82 in code page 437; Ä is 0xC4 and 0x8E.
    EXPECT_EQ("\x82\x8E", AnsiToOem("\xE9\xC4"));
    EXPECT_EQ("\xE9\xC4", OemToAnsi("\x82\x8E"));
    EXPECT_EQ("Line 1", OemToAnsi(AnsiToOem("Line 1")));
    // A letter 437 lacks falls back to its plain form.
    EXPECT_EQ("A", AnsiToOem("\xC0"));
}

TEST(CodePage, UpperCaseFoldsLikeWindows)
{
    EXPECT_EQ("ROSE \xC9T\xC9 \x8A\x9F", ansiUpper("rose \xE9t\xE9 \x9A\xFF"));
    EXPECT_EQ("\xDF\xB5\xF7", ansiUpper("\xDF\xB5\xF7")); // ß, µ, ÷ stay
}

TEST(CodePage, RtrimRemovesOnlyTrailingBlanks)
{
    EXPECT_EQ(" a b", rtrim(" a b   "));
    EXPECT_EQ("", rtrim("    "));
}

// The blanks are dropped in steps of eight: the last other character stays
// whatever its place in such a step, blanks before it too.
TEST(CodePage, RtrimKeepsTheLastOtherCharacterWhereverItStands)
{
    const std::string heads[] = {"", "a", "a        b", "\t", "\xA0", std::string(15, 'x') + " y"};
    for (const std::string& head : heads) {
        for (size_t blanks = 0; blanks <= 25; ++blanks) {
            // Three characters before the view, so it starts off any boundary.
            const std::string text = "zzz" + head + std::string(blanks, ' ');
            SCOPED_TRACE(head + "/" + std::to_string(blanks));
            EXPECT_EQ(head, rtrim(std::string_view(text).substr(3)));
        }
    }
}

} // namespace
} // namespace qiv
