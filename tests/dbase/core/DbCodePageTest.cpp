// The code pages a .cpg file names, and texts of those pages converted to
// the Windows code page with the characters it cannot hold counted.

#include "dbase/core/DbCodePage.h"
#include "support/ParamNames.h"

#include <gtest/gtest.h>

namespace qiv::test {
namespace {

// One row: the text a .cpg file holds and the code page the reader should give for it, where 0
// means the text names no page the import knows.
struct CpgCase
{
    std::string text;
    int page;
};

class CpgSpelling : public ::testing::TestWithParam<CpgCase>
{
};

TEST_P(CpgSpelling, NamesItsCodePage)
{
    // The text is streamed after the check and wrapped in quotes, so a failing row shows which
    // spelling failed, with its blanks and line ends visible.
    EXPECT_EQ(GetParam().page, codePageOfCpgText(GetParam().text)) << "\"" << GetParam().text << "\"";
}

// Case, blanks around the name, a trailing line end and a leading byte-order mark make no
// difference, and "12 52" giving 1252 shows that blanks inside the number are dropped too. A bare
// "OEM" gives 437, and ISO names map to the 285xx pages. The last rows give 0, including
// "99999999", a number no page has. Each row's name comes from rowName with its index and text,
// since the raw text holds characters gtest does not allow in a test name.
INSTANTIATE_TEST_SUITE_P(Spellings, CpgSpelling,
    ::testing::Values(CpgCase {"UTF-8", 65001}, CpgCase {"UTF-8\r\n", 65001}, CpgCase {"utf8", 65001},
        CpgCase {"\xEF\xBB\xBFUTF-8\n", 65001}, CpgCase {"65001", 65001}, CpgCase {"  1252 ", 1252},
        CpgCase {"ANSI 1252", 1252}, CpgCase {"CP1252", 1252}, CpgCase {"cp1250", 1250}, CpgCase {"Windows-1252", 1252},
        CpgCase {"windows-1251", 1251}, CpgCase {"437", 437}, CpgCase {"850", 850}, CpgCase {"OEM", 437},
        CpgCase {"oem 850", 850}, CpgCase {"IBM866", 866}, CpgCase {"ISO-8859-1", 28591}, CpgCase {"iso_8859-2", 28592},
        CpgCase {"88591", 28591}, CpgCase {"8859_15", 28605}, CpgCase {"Latin1", 28591}, CpgCase {"12 52", 1252},
        // Names the import does not know.
        CpgCase {"", 0}, CpgCase {"ANSI", 0}, CpgCase {"UTF-16", 0}, CpgCase {"1249", 0}, CpgCase {"ISO-8859-12", 0},
        CpgCase {"KOI8-R", 0}, CpgCase {"CP", 0}, CpgCase {"99999999", 0}),
    [](const ::testing::TestParamInfo<CpgCase>& row) { return rowName(row.index, {row.param.text}); });

// One conversion row: the stored bytes in code page `page`, the Windows bytes expected back, and
// the number of characters expected to be lost.
struct ConvertCase
{
    const char* name;
    int page;
    std::string stored;
    std::string ansi;
    int64_t lost;
};

class AnsiConversion : public ::testing::TestWithParam<ConvertCase>
{
};

TEST_P(AnsiConversion, GivesWindowsBytesAndCountsWhatIsLost)
{
    AnsiTextConverter converter(GetParam().page);
    // The row stops here if the converter cannot be built, so convert is never run on an unusable
    // one.
    ASSERT_TRUE(converter.usable());
    EXPECT_EQ(GetParam().ansi, converter.convert(GetParam().stored));
    // A fresh converter does one convert per row, so lost() counts only this row's text.
    EXPECT_EQ(GetParam().lost, converter.lost());
}

// Each character the target cannot hold comes out as one '?' and adds 1 to lost. A UTF-8 sequence
// cut at the end or before blanks, and a stray byte, also count as one lost character each. A
// letter followed by a combining mark gives the same single byte as the letter already joined.
// Pages 1252 and 0 pass the bytes through unchanged. The 850 row shows that a '?' already in the
// text is not counted, so lost counts only replacements.
INSTANTIATE_TEST_SUITE_P(Texts, AnsiConversion,
    ::testing::Values(
        ConvertCase {"Utf8Letters", 65001, "Caf\xC3\xA9 M\xC3\xBCller \xE2\x82\xAC", "Caf\xE9 M\xFCller \x80", 0},
        ConvertCase {"Utf8LetterNotIn1252", 65001,
            "\xC4\x8C"
            "apek",
            "?apek", 1},
        ConvertCase {"Utf8Decomposed", 65001, "e\xCC\x81t\xC3\xA9", "\xE9t\xE9", 0},
        ConvertCase {"Utf8CutAtTheEnd", 65001, "abc\xE2\x82", "abc?", 1},
        ConvertCase {"Utf8CutBeforeBlanks", 65001, "ab\xC3  ", "ab?  ", 1},
        ConvertCase {"Utf8StrayByte", 65001, "a\x80z", "a?z", 1},
        ConvertCase {"Utf8Ascii", 65001, "plain 123", "plain 123", 0},
        ConvertCase {"Windows1250", 1250, "\xC8\xE8\x8A", "??\x8A", 2},
        ConvertCase {"Windows1251", 1251, "\xC4\xE0", "??", 2}, ConvertCase {"Latin1", 28591, "\xE9\x80", "\xE9?", 1},
        ConvertCase {"Latin9Euro", 28605, "\xA4", "\x80", 0},
        ConvertCase {"AnsiAsStored", 1252, "\x81\xE9\x9D", "\x81\xE9\x9D", 0},
        ConvertCase {"UnmarkedAsStored", 0, "\x82", "\x82", 0},
        ConvertCase {"Dos437PlainLetter", 437, "\x82\xC9", "\xE9?", 1},
        ConvertCase {"Dos850KeepsQuestionMarks", 850, "?\x9D", "?\xD8", 0}),
    [](const ::testing::TestParamInfo<ConvertCase>& row) { return std::string(row.param.name); });

TEST(AnsiConversion, CountsOverEveryTextConverted)
{
    AnsiTextConverter converter(65001);
    // Each of these two texts loses one character, and lost() adds them up over both convert
    // calls: 1 + 1 = 2.
    EXPECT_EQ("?", converter.convert("\xC4\x8C"));
    EXPECT_EQ("a?", converter.convert("a\xC5\x99"));
    EXPECT_EQ(2, converter.lost());
}

TEST(AnsiConversion, PageIconvDoesNotKnowIsUnusable)
{
    EXPECT_FALSE(AnsiTextConverter(1249).usable());
}

} // namespace
} // namespace qiv::test
