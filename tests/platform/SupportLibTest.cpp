/*
 * Table-driven tests for the support library's text helpers, plus starting an external program
 * without a shell. The helpers cover substring search, in-place replacement inside a fixed buffer
 * with spare room, splitting a blank-padded field into a sound name and a picture name, and
 * converting macro text between its typed form and a stored form that brace-quotes special keys
 * within 64 characters. Answers use -1 for found in IsSubstr, 0 for success in the name getters
 * and a byte count for the rest.
 */
#include "platform/SupportLib.h"

#include "support/TempDir.h"

#include "support/ParamNames.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QThread>

#include <chrono>

namespace qiv {
namespace {

// ---- IsSubstr ------------------------------------------------------------

struct SubstrCase
{
    std::string pattern;
    std::string text;
    // Any non-zero value asks for an exact case match; 0 folds case.
    int16_t matchCase;
    // -1 means the pattern occurs in the text, 0 that it does not.
    int16_t expected;
};

// Test names stay ASCII: bytes above 127 are shown as hex.
std::string printable(const std::string& s)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string r;
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        // Control bytes count too, so a tab prints as \x09.
        if (c < 0x20 || c > 0x7E)
            r += std::string("\\x") + hex[c >> 4] + hex[c & 15];
        else
            r += ch;
    }
    return r;
}

std::ostream& operator<<(std::ostream& os, const SubstrCase& c)
{
    return os << "'" << printable(c.pattern) << "' in '" << printable(c.text) << "' case " << c.matchCase;
}

class IsSubstrTable : public ::testing::TestWithParam<SubstrCase>
{
};

TEST_P(IsSubstrTable, Answers)
{
    const SubstrCase& c = GetParam();
    EXPECT_EQ(c.expected, IsSubstr(c.pattern, c.text, c.matchCase))
        << "pattern '" << c.pattern << "' text '" << c.text << "' case " << c.matchCase;
}

INSTANTIATE_TEST_SUITE_P(Cases, IsSubstrTable,
    ::testing::Values(SubstrCase {"abc", "xxabcxx", -1, -1}, SubstrCase {"ABC", "xxabcxx", -1, 0},
        SubstrCase {"ABC", "xxabcxx", 0, -1}, SubstrCase {"abc", "xxABCxx", 0, -1},
        SubstrCase {"abc", "xxABCxx", 1, 0}, // any non-zero means match case
        SubstrCase {"c", "abc", -1, -1}, SubstrCase {"abcd", "abc", 0, 0}, SubstrCase {"ab c", "xab  c", 0, 0},
        // Windows-1252 letters fold too: e acute / E acute.
        SubstrCase {"caf\xE9", "CAF\xC9 NOIR", 0, -1}, SubstrCase {"caf\xE9", "CAF\xC9", -1, 0},
        // Sharp s has no capital of its own.
        SubstrCase {"\xDF", "SS", 0, 0},
        // The empty pattern occurs everywhere, even in an empty text.
        SubstrCase {"", "anything", 0, -1}, SubstrCase {"", "", -1, -1}, SubstrCase {"a", "", 0, 0},
        // Stored texts are blank-padded; blanks are ordinary characters.
        SubstrCase {"BOOK ", "BOOK      ", 0, -1}, SubstrCase {"BOOKS", "BOOK      ", 0, 0}),
    [](const auto& row) {
        return test::rowName(row.index, {row.param.pattern, "in", row.param.text});
    });

// ---- ReplaceSubstr -------------------------------------------------------

struct ReplaceCase
{
    const char* name;
    std::string find;
    std::string repl;
    std::string text;
    int16_t matchCase;
    int16_t expected; // the answer
    std::string newText; // the buffer's first `expected` bytes when above 0
};

std::ostream& operator<<(std::ostream& os, const ReplaceCase& c)
{
    return os << c.name;
}

class ReplaceSubstrTable : public ::testing::TestWithParam<ReplaceCase>
{
};

TEST_P(ReplaceSubstrTable, Answers)
{
    const ReplaceCase& c = GetParam();
    // kReplaceRoom NUL bytes after the text give the room a replacement can grow into; the
    // buffer's size must never change, only its contents.
    std::string buffer = c.text + std::string(kReplaceRoom, '\0');
    const std::string before = buffer;
    const int16_t n = ReplaceSubstr(c.find, c.repl, buffer, c.matchCase);
    EXPECT_EQ(c.expected, n);
    ASSERT_EQ(before.size(), buffer.size()) << "the buffer keeps its size";
    if (n > 0) {
        EXPECT_EQ(c.newText, buffer.substr(0, static_cast<size_t>(n)));
        // Every byte past the answer's length must be NUL, so text that moved left leaves no stale
        // characters behind.
        EXPECT_EQ(std::string(buffer.size() - static_cast<size_t>(n), '\0'), buffer.substr(static_cast<size_t>(n)));
    } else {
        EXPECT_EQ(before, buffer) << "an answer of 0 leaves the buffer alone";
    }
}

// Matching resumes after each match and never rescans inserted text: "aa" to "a" on "aaaa" makes
// two replacements, giving "aa", and "a" to "aa" on "aaa" gives six a's. Removing the whole text
// answers 0, the same as no match, and leaves the buffer as it was.
INSTANTIATE_TEST_SUITE_P(Cases, ReplaceSubstrTable,
    ::testing::Values(ReplaceCase {"EveryOccurrence", "b", "XYZ", "abcb", -1, 8, "aXYZcXYZ"},
        ReplaceCase {"CaseMustMatch", "B", "x", "abcb", -1, 0, ""},
        ReplaceCase {"CaseIgnored", "B", "x", "abcb", 0, 4, "axcx"},
        ReplaceCase {"AccentedCaseIgnored", "\xE9", "E", "caf\xC9", 0, 4, "cafE"},
        ReplaceCase {"EmptyReplacementMovesRestLeft", "b", "", "abc", 0, 2, "ac"},
        ReplaceCase {"WholeTextRemovedAnswersZero", "abc", "", "abc", 0, 0, ""},
        ReplaceCase {"NoOverlapNoRescan", "aa", "a", "aaaa", 0, 2, "aa"},
        ReplaceCase {"ReplacementContainingFind", "a", "aa", "aaa", 0, 6, "aaaaaa"},
        ReplaceCase {"EmptyFind", "", "x", "abc", 0, 0, ""}, ReplaceCase {"EmptyText", "x", "y", "", 0, 0, ""},
        ReplaceCase {"NotFound", "q", "y", "abc", 0, 0, ""},
        // Text 2 + room 255 = 257: a 300-character replacement cannot fit.
        ReplaceCase {"NoRoomAtAll", "a", std::string(300, 'r'), "ab", 0, 0, ""},
        // 10 + 29 k <= 265 for k <= 8: the ninth and tenth stay.
        ReplaceCase {
            "StopsWhenFull", "a", std::string(30, 'b'), std::string(10, 'a'), 0, 242, std::string(240, 'b') + "aa"},
        // Exactly filling the buffer is allowed: 1 + 255 = 256.
        ReplaceCase {"ExactlyFull", "a", std::string(256, 'z'), "a", 0, 256, std::string(256, 'z')}),
    [](const ::testing::TestParamInfo<ReplaceCase>& row) { return std::string(row.param.name); });

TEST(ReplaceSubstr, OnlyTheTextBeforeTheFirstNulCounts)
{
    std::string buffer = std::string("ab\0ab", 5) + std::string(kReplaceRoom, '\0');
    // Only "ab" before the first NUL is searched, so one b becomes xy and the answer is 3; the
    // "ab" after the NUL is wiped with the rest.
    EXPECT_EQ(3, ReplaceSubstr("b", "xy", buffer, 0));
    EXPECT_EQ("axy", buffer.substr(0, 3));
    EXPECT_EQ(std::string(buffer.size() - 3, '\0'), buffer.substr(3)) << "old bytes past the text are cleared";
    // Without room the text cannot grow, but it can shrink.
    std::string tight = "abab";
    // Growing would need 6 bytes where only 4 exist, so nothing changes; removing both b's needs
    // 2, giving "aa" with NULs in the freed bytes.
    EXPECT_EQ(0, ReplaceSubstr("b", "xy", tight, 0));
    EXPECT_EQ("abab", tight);
    EXPECT_EQ(2, ReplaceSubstr("b", "", tight, 0));
    EXPECT_EQ(std::string("aa\0\0", 4), tight);
}

// ---- GetWAVName / GetBMPName ---------------------------------------------

struct NameCase
{
    const char* name;
    std::string field;
    const char* wav; // nullptr: none found
    const char* bmp;
};

std::ostream& operator<<(std::ostream& os, const NameCase& c)
{
    return os << c.name;
}

class SoundPictureNames : public ::testing::TestWithParam<NameCase>
{
};

// Calls one of the two getters on a buffer of kNameBufferLen blanks. A null want means not found:
// the answer must be non-zero and the buffer untouched. Otherwise the answer is 0 and the buffer
// holds the name followed by blanks to its full length.
void expectName(int16_t (*get)(const std::string&, std::string&), const std::string& field, const char* want)
{
    std::string buffer(kNameBufferLen, ' ');
    const int16_t r = get(field, buffer);
    if (want == nullptr) {
        EXPECT_NE(0, r);
        EXPECT_EQ(std::string(kNameBufferLen, ' '), buffer);
    } else {
        EXPECT_EQ(0, r);
        std::string expected = want;
        expected.resize(kNameBufferLen, ' ');
        EXPECT_EQ(expected, buffer);
    }
}

TEST_P(SoundPictureNames, SplitsTheField)
{
    const NameCase& c = GetParam();
    {
        SCOPED_TRACE("wave");
        expectName(GetWAVName, c.field, c.wav);
    }
    {
        SCOPED_TRACE("bitmap");
        expectName(GetBMPName, c.field, c.bmp);
    }
}

// Pads with blanks to 64 by default, the width most rows use.
std::string padded(const std::string& s, size_t width = 64)
{
    std::string r = s;
    r.resize(width, ' ');
    return r;
}

// The wave name runs up to the first blank, and the picture name is the rest with trailing blanks
// or NULs dropped, so "MY PIC.BMP" keeps its inner blank. A leading blank means no wave name, and
// a field without a blank is all wave name.
INSTANTIATE_TEST_SUITE_P(Cases, SoundPictureNames,
    ::testing::Values(NameCase {"Both", padded("SOUND.WAV PIC.BMP"), "SOUND.WAV", "PIC.BMP"},
        NameCase {"BothFull", "ABCDEFGH.WAV ABCDEFGH.BMP", "ABCDEFGH.WAV", "ABCDEFGH.BMP"},
        NameCase {"PictureOnlyStartsWithBlank", padded(" PIC.BMP"), nullptr, "PIC.BMP"},
        NameCase {"SoundOnly", padded("SOUND.WAV "), "SOUND.WAV", nullptr},
        NameCase {"SoundCutWithoutBlank", "SOUND.WAV", "SOUND.WAV", nullptr},
        NameCase {"SingleBlankNamesNeither", " ", nullptr, nullptr},
        NameCase {"PaddedBlankNamesNeither", padded(" "), nullptr, nullptr},
        NameCase {"EmptyField", "", nullptr, nullptr},
        NameCase {"BlankEntryOfNuls", std::string(64, '\0'), nullptr, nullptr},
        NameCase {"NulPaddedNames", std::string("A.WAV B.BMP\0\0\0", 14), "A.WAV", "B.BMP"},
        NameCase {"PictureNameWithBlank", padded("A.WAV MY PIC.BMP"), "A.WAV", "MY PIC.BMP"}),
    [](const ::testing::TestParamInfo<NameCase>& row) { return std::string(row.param.name); });

TEST(SoundPictureNames, FoundNameReplacesWhatTheBufferHeld)
{
    std::string buffer = std::string(kNameBufferLen, 'x');
    EXPECT_EQ(0, GetBMPName("S.WAV P.BMP", buffer));
    // Every x is replaced: the name followed by blanks, not the name laid over the old contents.
    EXPECT_EQ(padded("P.BMP", kNameBufferLen), buffer);
}

// ---- FilterMacro / UnFilterMacro -----------------------------------------

struct MacroCase
{
    const char* name;
    std::string typed;
    std::string stored;
};

std::ostream& operator<<(std::ostream& os, const MacroCase& c)
{
    return os << c.name;
}

std::string firstN(const std::string& buffer, int16_t n)
{
    return buffer.substr(0, static_cast<size_t>(n));
}

class MacroForms : public ::testing::TestWithParam<MacroCase>
{
};

TEST_P(MacroForms, FilterAndUnfilterAreInverse)
{
    const MacroCase& c = GetParam();
    std::string buffer(kMacroBufferLen, ' ');
    const int16_t n = FilterMacro(c.typed, buffer);
    EXPECT_EQ(c.stored, firstN(buffer, n));
    EXPECT_EQ(kMacroBufferLen, buffer.size());
    EXPECT_EQ(std::string(kMacroBufferLen - static_cast<size_t>(n), ' '), buffer.substr(static_cast<size_t>(n)));

    std::string back(kMacroBufferLen, ' ');
    // The round trip needs each stored form to map back exactly, which is why a typed "{ENTER}" is
    // stored as {{}ENTER{}}, keeping it apart from a line break.
    const int16_t m = UnFilterMacro(c.stored, back);
    EXPECT_EQ(c.typed, firstN(back, m));
}

// The stored form wraps each of + ^ % ~ ( ) { } [ ] in braces and writes CR LF as {ENTER}, while a
// lone CR, a tab and Windows-1252 letters pass as they are.
INSTANTIATE_TEST_SUITE_P(Cases, MacroForms,
    ::testing::Values(MacroCase {"Plain", "Hello, World! 1=1 *?&|", "Hello, World! 1=1 *?&|"},
        MacroCase {"Plus", "1+1", "1{+}1"}, MacroCase {"AllSpecials", "+^%~(){}[]", "{+}{^}{%}{~}{(}{)}{{}{}}{[}{]}"},
        MacroCase {"LineBreak", "line1\r\nline2", "line1{ENTER}line2"},
        MacroCase {"TwoLineBreaks", "\r\n\r\n", "{ENTER}{ENTER}"},
        MacroCase {"LiteralEnterGroup", "{ENTER}", "{{}ENTER{}}"},
        MacroCase {"Windows1252Letters", "\xE9t\xE9 \x80", "\xE9t\xE9 \x80"},
        MacroCase {"TabAndLoneCr", "a\tb\rc", "a\tb\rc"}, MacroCase {"Empty", "", ""},
        MacroCase {"FullLength", std::string(64, 'm'), std::string(64, 'm')}),
    [](const ::testing::TestParamInfo<MacroCase>& row) { return std::string(row.param.name); });

TEST(MacroForms, LoneLineFeedIsALineBreak)
{
    std::string buffer(kMacroBufferLen, ' ');
    int16_t n = FilterMacro("a\nb", buffer);
    // A lone LF is stored as {ENTER} too, so it comes back as CR LF: this pair is not a round
    // trip.
    EXPECT_EQ("a{ENTER}b", firstN(buffer, n));
    n = UnFilterMacro("a{ENTER}b", buffer);
    EXPECT_EQ("a\r\nb", firstN(buffer, n));
}

struct CutCase
{
    const char* name;
    bool filter; // true: FilterMacro, false: UnFilterMacro
    std::string input;
    std::string expected;
};

std::ostream& operator<<(std::ostream& os, const CutCase& c)
{
    return os << c.name;
}

class MacroLimit : public ::testing::TestWithParam<CutCase>
{
};

TEST_P(MacroLimit, NeverPastSixtyFourNorInsideAGroup)
{
    const CutCase& c = GetParam();
    std::string buffer(kMacroBufferLen, ' ');
    const int16_t n = c.filter ? FilterMacro(c.input, buffer) : UnFilterMacro(c.input, buffer);
    // Checking the exact text as well as the length shows a cut drops whole groups and never
    // leaves a partial "{+" at the end.
    EXPECT_LE(n, 64);
    EXPECT_EQ(c.expected, firstN(buffer, n));
}

std::string repeat(const std::string& s, int n)
{
    std::string r;
    for (int i = 0; i < n; ++i)
        r += s;
    return r;
}

// A group is three characters, so 21 groups take 63 and the 22nd, needing 66, is dropped. 62 x's
// plus "{+}" would need 65, so the cut falls there and the "y" after it goes too. {ENTER} takes
// seven, fitting after 57 characters (64) but not after 58 (65). Reading back, 63 s's plus the
// two-byte line break would need 65, so the break is left out whole.
INSTANTIATE_TEST_SUITE_P(Cases, MacroLimit,
    ::testing::Values(CutCase {"SixtyFiveCharacters", true, std::string(65, 'x'), std::string(64, 'x')},
        CutCase {"TwentyOneGroupsFit", true, std::string(21, '+'), repeat("{+}", 21)},
        CutCase {"TwentySecondGroupDropped", true, std::string(22, '+'), repeat("{+}", 21)},
        CutCase {"GroupAtTheEdge", true, std::string(62, 'x') + "+y", std::string(62, 'x')},
        CutCase {"EnterJustFits", true, std::string(57, 'x') + "\r\n", std::string(57, 'x') + "{ENTER}"},
        CutCase {"EnterDoesNotFit", true, std::string(58, 'x') + "\r\nz", std::string(58, 'x')},
        // A stored record holds up to 68 characters.
        CutCase {"LongStoredForm", false, std::string(68, 's'), std::string(64, 's')},
        CutCase {"LineBreakNotHalved", false, std::string(63, 's') + "{ENTER}", std::string(63, 's')},
        // Forms the editor never writes are shown as they stand.
        CutCase {"UnknownGroupKept", false, "{TAB}x{F1}", "{TAB}x{F1}"},
        CutCase {"LowerCaseEnter", false, "a{enter}", "a\r\n"}, CutCase {"UnclosedBrace", false, "a{+", "a{+"},
        CutCase {"BareSpecials", false, "1+1~", "1+1~"}),
    [](const ::testing::TestParamInfo<CutCase>& row) { return std::string(row.param.name); });

// ---- RunProgram ----------------------------------------------------------

bool waitForFile(const std::string& path)
{
    // The started program's effect may appear only later, so the file is polled every 10 ms for up
    // to 10 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (QFile::exists(QFile::decodeName(QByteArray::fromStdString(path))))
            return true;
        QThread::msleep(10);
    }
    return false;
}

TEST(RunProgram, RestOfTheLineIsOneArgumentWithoutAShell)
{
    test::TempProgramDir dir;
    // Blanks, a semicolon and a dollar sign would split or run commands in
    // a shell; here they are part of the one file name given to touch.
    const std::string target = dir.file("two words;$HOME");
    // Blanks after the program name and at the end are dropped, while the blanks, semicolon and
    // dollar sign inside the path reach touch unchanged as one argument.
    EXPECT_TRUE(RunProgram("touch   " + target + "  "));
    EXPECT_TRUE(waitForFile(target));

    const std::string quoted = dir.file("quoted");
    // The program name may be given in double quotes, which do not become part of the name.
    EXPECT_TRUE(RunProgram("\"touch\" " + quoted));
    EXPECT_TRUE(waitForFile(quoted));
}

TEST(RunProgram, NothingToStart)
{
    EXPECT_FALSE(RunProgram(""));
    EXPECT_FALSE(RunProgram("   "));
    // An empty or blank-only line names no program, and a program that does not exist gives false.
    EXPECT_FALSE(RunProgram("/no/such/program argument"));
}

} // namespace
} // namespace qiv
