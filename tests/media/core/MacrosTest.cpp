#include "media/core/Macros.h"

#include "platform/Files.h"
#include "store/SafeOpen.h"
#include "store/State.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include "support/ParamNames.h"

#include <gtest/gtest.h>

#include <set>

namespace qiv {
namespace {

using test::ScriptedUi;
using test::TempProgramDir;

struct KeyCase
{
    int keyCode;
    int slot;
};

class MacroKeys : public ::testing::TestWithParam<KeyCase>
{
protected:
    TempProgramDir dir;
};

TEST_P(MacroKeys, KeyPlaysItsSlot)
{
    InitMacroKeys();
    const KeyCase c = GetParam();
    EXPECT_EQ(c.slot, MacroSlotForKey(c.keyCode)) << "key code " << c.keyCode;
}

INSTANTIATE_TEST_SUITE_P(Table, MacroKeys,
    ::testing::Values(KeyCase {'1', 0}, KeyCase {'9', 8}, KeyCase {'0', 9}, KeyCase {'A', 10}, KeyCase {'D', 13},
        KeyCase {'G', 14}, KeyCase {'I', 15}, KeyCase {'N', 20}, KeyCase {'P', 21}, KeyCase {'S', 23},
        KeyCase {'W', 25}, KeyCase {'Z', 28},
        // the menus' letters
        KeyCase {'E', -1}, KeyCase {'F', -1}, KeyCase {'H', -1}, KeyCase {'O', -1}, KeyCase {'R', -1},
        KeyCase {'U', -1}, KeyCase {'V', -1},
        // keypad digits 96..105, function keys, punctuation
        KeyCase {96, -1}, KeyCase {97, -1}, KeyCase {105, -1}, KeyCase {112, -1}, KeyCase {186, -1}, KeyCase {47, -1},
        KeyCase {58, -1}, KeyCase {64, -1}, KeyCase {91, -1}, KeyCase {0, -1}, KeyCase {-1, -1},
        KeyCase {65536 + 'A', -1}),
    [](const auto& row) {
        return "Key" + test::numberWord(row.param.keyCode) + "_Slot" + test::numberWord(row.param.slot);
    });

TEST(MacroKeyTables, EveryKeyedSlotHasExactlyOneKeyAndOneName)
{
    TempProgramDir dir;
    InitMacroKeys();
    std::multiset<int> seen;
    for (int16_t s : state().MacroDigitSlot)
        seen.insert(s);
    int menuLetters = 0;
    for (int16_t s : state().MacroLetterSlot) {
        if (s == -1)
            ++menuLetters;
        else
            seen.insert(s);
    }
    EXPECT_EQ(7, menuLetters);
    ASSERT_EQ(29u, seen.size());
    for (int s = 0; s < 29; ++s)
        EXPECT_EQ(1u, seen.count(s)) << s;

    EXPECT_EQ("Alt + 1", MacroKeyName(0));
    EXPECT_EQ("Alt + 0", MacroKeyName(9));
    EXPECT_EQ("Alt + A", MacroKeyName(10));
    EXPECT_EQ("Alt + G", MacroKeyName(14));
    EXPECT_EQ("Alt + Z", MacroKeyName(28));
    EXPECT_EQ("", MacroKeyName(29));
    // The editor's names and the keys agree.
    for (int key : std::initializer_list<int> {'1', '5', '0', 'B', 'K', 'Q', 'T', 'Y'})
        EXPECT_EQ(std::string("Alt + ") + static_cast<char>(key), MacroKeyName(MacroSlotForKey(key)));
}

TEST(MacroKeyTables, NothingPlaysBeforeTheTablesAreBuilt)
{
    TempProgramDir dir;
    state().MacroText.fill("x");
    EXPECT_FALSE(ExecuteMacroKey('1'));
    EXPECT_FALSE(ExecuteMacroKey('A'));
}

TEST(ExecuteMacroKey, SendsTheSlotsTextAndNothingForEmptyOrUnkeyedSlots)
{
    TempProgramDir dir;
    InitMacroKeys();
    for (int s = 0; s < kMacroSlots; ++s)
        state().MacroText[static_cast<size_t>(s)] = "m" + std::to_string(s);
    EXPECT_EQ("m0", ExecuteMacroKey('1').value_or("-"));
    EXPECT_EQ("m9", ExecuteMacroKey('0').value_or("-"));
    EXPECT_EQ("m10", ExecuteMacroKey('A').value_or("-"));
    EXPECT_EQ("m14", ExecuteMacroKey('G').value_or("-"));
    EXPECT_EQ("m28", ExecuteMacroKey('Z').value_or("-"));
    for (int key : std::initializer_list<int> {'E', 'F', 'H', 'O', 'R', 'U', 'V', 96, 101, 'a'})
        EXPECT_FALSE(ExecuteMacroKey(key)) << key;
    state().MacroText[14].clear();
    EXPECT_FALSE(ExecuteMacroKey('G'));
}

std::string record(const std::string& text)
{
    std::string r = text;
    r.resize(68, ' ');
    return r + std::string("\x02\x00", 2);
}

class MacroFile : public ::testing::Test
{
protected:
    MacroFile()
    {
        state().CatName = "BOOKS";
        state().DataDir = dir.path();
    }
    std::string path() const { return dir.file("BOOKS.MCR"); }

    TempProgramDir dir;
    ScriptedUi ui;
};

TEST_F(MacroFile, SaveWritesThirtyPaddedRecordsInSlotOrder)
{
    state().MacroText[0] = "Smith{ENTER}";
    state().MacroText[9] = "{+}";
    state().MacroText[29] = "kept";
    state().MacroText[28] = std::string(70, 'z'); // cut at 68
    ASSERT_TRUE(SaveMacros());

    std::string expected;
    for (int s = 0; s < kMacroSlots; ++s)
        expected += record(s == 28 ? std::string(68, 'z') : state().MacroText[static_cast<size_t>(s)]);
    const std::string bytes = TempProgramDir::readFile(path());
    ASSERT_EQ(2100u, bytes.size());
    EXPECT_EQ(expected, bytes);
    EXPECT_EQ(std::string("Smith{ENTER}") + std::string(56, ' ') + std::string("\x02\x00", 2), bytes.substr(0, 70));
}

TEST_F(MacroFile, LoadReadsBackWhatWasSavedWithoutTrailingBlanks)
{
    std::string bytes;
    for (int s = 0; s < kMacroSlots; ++s)
        bytes += record(s == 3 ? "a b  " : s == 29 ? "slot 29" : "");
    // The trailing number is ignored whatever it holds.
    bytes[3 * 70 + 68] = '\x7f';
    TempProgramDir::writeFile(path(), bytes);
    state().MacroText[5] = "old";
    ASSERT_TRUE(LoadMacros());
    EXPECT_EQ("a b", state().MacroText[3]);
    EXPECT_EQ("slot 29", state().MacroText[29]);
    EXPECT_EQ("", state().MacroText[5]) << "the file replaces every slot";
    EXPECT_EQ(bytes, TempProgramDir::readFile(path())) << "loading changes no byte";

    // Saving what was loaded rewrites the same file but for the ignored number.
    bytes[3 * 70 + 68] = '\x02';
    ASSERT_TRUE(SaveMacros());
    EXPECT_EQ(bytes, TempProgramDir::readFile(path()));
}

TEST_F(MacroFile, WithoutAFileNothingIsReadAndNothingIsCreated)
{
    state().MacroText[0] = "still here";
    EXPECT_FALSE(LoadMacros());
    EXPECT_EQ("still here", state().MacroText[0]);
    EXPECT_FALSE(FileExists(path()));

    // The first save creates the whole file.
    ASSERT_TRUE(SaveMacros());
    EXPECT_EQ(2100u, TempProgramDir::readFile(path()).size());
}

TEST_F(MacroFile, ShortOrDamagedFileGivesWhatItHoldsAndEmptySlotsAfter)
{
    // One whole record, 5 bytes of the second, then nothing; a NUL inside.
    const std::string bytes = record("first") + std::string("se\0xy", 5);
    TempProgramDir::writeFile(path(), bytes);
    state().MacroText.fill("old");
    ASSERT_TRUE(LoadMacros());
    EXPECT_EQ("first", state().MacroText[0]);
    EXPECT_EQ("se", state().MacroText[1]);
    for (int s = 2; s < kMacroSlots; ++s)
        EXPECT_EQ("", state().MacroText[static_cast<size_t>(s)]) << s;
    EXPECT_EQ(bytes, TempProgramDir::readFile(path()));
}

TEST_F(MacroFile, EmptyFileLoadsNoMacros)
{
    TempProgramDir::writeFile(path(), "");
    state().MacroText[0] = "old";
    ASSERT_TRUE(LoadMacros());
    EXPECT_EQ("", state().MacroText[0]);
    EXPECT_EQ("", TempProgramDir::readFile(path()));
}

TEST_F(MacroFile, OpenFailureIsReportedOnceAndChangesNothing)
{
    TempProgramDir::writeFile(path(), record("disk"));
    state().MacroText[0] = "memory";
    files::setOpenFailureHook([](const std::string&, files::Mode) { return int(files::ErrPathNotFound); });
    ui.expectBox("That path doesn't exist.", AnsOK);
    EXPECT_FALSE(LoadMacros());
    EXPECT_EQ("memory", state().MacroText[0]);
    ui.expectBox("That path doesn't exist.", AnsOK);
    EXPECT_FALSE(SaveMacros());
    files::setOpenFailureHook(nullptr);
    EXPECT_EQ(record("disk"), TempProgramDir::readFile(path()));
}

TEST_F(MacroFile, NoCatalogueNoFile)
{
    state().CatName.clear();
    EXPECT_FALSE(SaveMacros());
    EXPECT_FALSE(LoadMacros());
    state().CatName = "../X";
    EXPECT_FALSE(SaveMacros());
}

} // namespace
} // namespace qiv
