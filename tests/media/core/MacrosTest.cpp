/*
 * Tests the macro key tables, key lookup and the macro file. InitMacroKeys fills MacroDigitSlot
 * and MacroLetterSlot, which MacroSlotForKey and ExecuteMacroKey read; the tests check which key
 * codes lead to which of the 30 slots and that seven menu letters lead to none. The MacroFile
 * fixture saves and loads BOOKS.MCR in a temporary folder, where each slot is a 70-byte record:
 * text padded with blanks or cut to 68 bytes, then two trailing bytes. Short, empty and missing
 * files and open failures are checked too.
 */
#include "media/core/Macros.h"

#include "platform/Files.h"
#include "store/SafeOpen.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/TestState.h"

#include "support/ParamNames.h"

#include <gtest/gtest.h>

#include <set>

namespace qiv {
namespace {

using test::ScriptedUi;
using test::TempProgramDir;
using test::TestState;

struct KeyCase
{
    int keyCode;
    // Expected slot, or -1 when the key plays nothing.
    int slot;
};

class MacroKeys : public ::testing::TestWithParam<KeyCase>
{
protected:
    TempProgramDir dir;
    TestState s;
};

TEST_P(MacroKeys, KeyPlaysItsSlot)
{
    // Each row builds the tables itself before looking up its key.
    InitMacroKeys(s.macros);
    const KeyCase c = GetParam();
    EXPECT_EQ(c.slot, MacroSlotForKey(s.macros, c.keyCode)) << "key code " << c.keyCode;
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
        // Names each row from its key code and its slot.
        return "Key" + test::numberWord(row.param.keyCode) + "_Slot" + test::numberWord(row.param.slot);
    });

TEST(MacroKeyTables, EveryKeyedSlotHasExactlyOneKeyAndOneName)
{
    TempProgramDir dir;
    TestState s;
    InitMacroKeys(s.macros);
    std::multiset<int> seen;
    // Digit entries are all slots; letter entries of -1 are counted as menu letters instead.
    for (int16_t slot : s.macros.MacroDigitSlot)
        seen.insert(slot);
    int menuLetters = 0;
    for (int16_t slot : s.macros.MacroLetterSlot) {
        if (slot == -1)
            ++menuLetters;
        else
            seen.insert(slot);
    }
    // The seven menu letters are E, F, H, O, R, U and V.
    EXPECT_EQ(7, menuLetters);
    // Each of slots 0..28 appears exactly once; slot 29 has no key, and MacroKeyName(29) is empty.
    ASSERT_EQ(29u, seen.size());
    for (int slot = 0; slot < 29; ++slot)
        EXPECT_EQ(1u, seen.count(slot)) << slot;

    EXPECT_EQ("Alt + 1", MacroKeyName(0));
    EXPECT_EQ("Alt + 0", MacroKeyName(9));
    EXPECT_EQ("Alt + A", MacroKeyName(10));
    EXPECT_EQ("Alt + G", MacroKeyName(14));
    EXPECT_EQ("Alt + Z", MacroKeyName(28));
    EXPECT_EQ("", MacroKeyName(29));
    // The editor's names and the keys agree.
    for (int key : std::initializer_list<int> {'1', '5', '0', 'B', 'K', 'Q', 'T', 'Y'})
        EXPECT_EQ(std::string("Alt + ") + static_cast<char>(key), MacroKeyName(MacroSlotForKey(s.macros, key)));
}

TEST(MacroKeyTables, NothingPlaysBeforeTheTablesAreBuilt)
{
    TempProgramDir dir;
    TestState s;
    // Every slot has text, yet without InitMacroKeys no key finds a slot.
    s.macros.MacroText.fill("x");
    EXPECT_FALSE(ExecuteMacroKey(s.macros, '1'));
    EXPECT_FALSE(ExecuteMacroKey(s.macros, 'A'));
}

TEST(ExecuteMacroKey, SendsTheSlotsTextAndNothingForEmptyOrUnkeyedSlots)
{
    TempProgramDir dir;
    TestState s;
    InitMacroKeys(s.macros);
    for (int slot = 0; slot < kMacroSlots; ++slot)
        s.macros.MacroText[static_cast<size_t>(slot)] = "m" + std::to_string(slot);
    // value_or("-") shows an empty result as "-".
    EXPECT_EQ("m0", ExecuteMacroKey(s.macros, '1').value_or("-"));
    EXPECT_EQ("m9", ExecuteMacroKey(s.macros, '0').value_or("-"));
    EXPECT_EQ("m10", ExecuteMacroKey(s.macros, 'A').value_or("-"));
    EXPECT_EQ("m14", ExecuteMacroKey(s.macros, 'G').value_or("-"));
    EXPECT_EQ("m28", ExecuteMacroKey(s.macros, 'Z').value_or("-"));
    // 'a' is code 97, one of the keypad codes the table leaves unkeyed.
    for (int key : std::initializer_list<int> {'E', 'F', 'H', 'O', 'R', 'U', 'V', 96, 101, 'a'})
        EXPECT_FALSE(ExecuteMacroKey(s.macros, key)) << key;
    // An emptied slot plays nothing even though its key maps to it.
    s.macros.MacroText[14].clear();
    EXPECT_FALSE(ExecuteMacroKey(s.macros, 'G'));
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
        s.catalog.CatName = "BOOKS";
        s.catalog.DataDir = dir.path();
    }
    std::string path() const { return dir.file("BOOKS.MCR"); }

    TempProgramDir dir;
    ScriptedUi ui;
    TestState s;
};

TEST_F(MacroFile, SaveWritesThirtyPaddedRecordsInSlotOrder)
{
    s.macros.MacroText[0] = "Smith{ENTER}";
    s.macros.MacroText[9] = "{+}";
    s.macros.MacroText[29] = "kept";
    // 70 characters; the record keeps only the first 68.
    s.macros.MacroText[28] = std::string(70, 'z'); // cut at 68
    ASSERT_TRUE(SaveMacros(s.macros, s.catalog));

    std::string expected;
    for (int slot = 0; slot < kMacroSlots; ++slot)
        expected += record(slot == 28 ? std::string(68, 'z') : s.macros.MacroText[static_cast<size_t>(slot)]);
    const std::string bytes = TempProgramDir::readFile(path());
    ASSERT_EQ(2100u, bytes.size());
    EXPECT_EQ(expected, bytes);
    // 12 characters plus 56 blanks fill the 68 text bytes.
    EXPECT_EQ(std::string("Smith{ENTER}") + std::string(56, ' ') + std::string("\x02\x00", 2), bytes.substr(0, 70));
}

TEST_F(MacroFile, LoadReadsBackWhatWasSavedWithoutTrailingBlanks)
{
    std::string bytes;
    for (int slot = 0; slot < kMacroSlots; ++slot)
        bytes += record(slot == 3 ? "a b  " : slot == 29 ? "slot 29" : "");
    // The trailing number is ignored whatever it holds.
    bytes[3 * 70 + 68] = '\x7f';
    TempProgramDir::writeFile(path(), bytes);
    s.macros.MacroText[5] = "old";
    ASSERT_TRUE(LoadMacros(s.macros, s.catalog));
    EXPECT_EQ("a b", s.macros.MacroText[3]);
    EXPECT_EQ("slot 29", s.macros.MacroText[29]);
    EXPECT_EQ("", s.macros.MacroText[5]) << "the file replaces every slot";
    // Loading does not rewrite the file.
    EXPECT_EQ(bytes, TempProgramDir::readFile(path())) << "loading changes no byte";

    // Saving what was loaded rewrites the same file but for the ignored number.
    bytes[3 * 70 + 68] = '\x02';
    ASSERT_TRUE(SaveMacros(s.macros, s.catalog));
    EXPECT_EQ(bytes, TempProgramDir::readFile(path()));
}

TEST_F(MacroFile, WithoutAFileNothingIsReadAndNothingIsCreated)
{
    s.macros.MacroText[0] = "still here";
    // With no file, loading fails, memory keeps its text and no file appears.
    EXPECT_FALSE(LoadMacros(s.macros, s.catalog));
    EXPECT_EQ("still here", s.macros.MacroText[0]);
    EXPECT_FALSE(FileExists(path()));

    // The first save creates the whole file.
    ASSERT_TRUE(SaveMacros(s.macros, s.catalog));
    EXPECT_EQ(2100u, TempProgramDir::readFile(path()).size());
}

TEST_F(MacroFile, ShortOrDamagedFileGivesWhatItHoldsAndEmptySlotsAfter)
{
    // One whole record, 5 bytes of the second, then nothing; a NUL inside.
    const std::string bytes = record("first") + std::string("se\0xy", 5);
    TempProgramDir::writeFile(path(), bytes);
    s.macros.MacroText.fill("old");
    ASSERT_TRUE(LoadMacros(s.macros, s.catalog));
    EXPECT_EQ("first", s.macros.MacroText[0]);
    EXPECT_EQ("se", s.macros.MacroText[1]);
    for (int slot = 2; slot < kMacroSlots; ++slot)
        EXPECT_EQ("", s.macros.MacroText[static_cast<size_t>(slot)]) << slot;
    EXPECT_EQ(bytes, TempProgramDir::readFile(path()));
}

TEST_F(MacroFile, EmptyFileLoadsNoMacros)
{
    TempProgramDir::writeFile(path(), "");
    s.macros.MacroText[0] = "old";
    // An empty file loads successfully and clears every slot.
    ASSERT_TRUE(LoadMacros(s.macros, s.catalog));
    EXPECT_EQ("", s.macros.MacroText[0]);
    EXPECT_EQ("", TempProgramDir::readFile(path()));
}

TEST_F(MacroFile, OpenFailureIsReportedOnceAndChangesNothing)
{
    TempProgramDir::writeFile(path(), record("disk"));
    s.macros.MacroText[0] = "memory";
    // Every open now fails with path-not-found; each call shows one box.
    files::setOpenFailureHook([](const std::string&, files::Mode) { return int(files::ErrPathNotFound); });
    ui.expectBox("That path doesn't exist.", AnsOK);
    EXPECT_FALSE(LoadMacros(s.macros, s.catalog));
    EXPECT_EQ("memory", s.macros.MacroText[0]);
    ui.expectBox("That path doesn't exist.", AnsOK);
    EXPECT_FALSE(SaveMacros(s.macros, s.catalog));
    // Resets the hook so later opens behave normally.
    files::setOpenFailureHook(nullptr);
    // The file on disk is unchanged.
    EXPECT_EQ(record("disk"), TempProgramDir::readFile(path()));
}

TEST_F(MacroFile, NoCatalogueNoFile)
{
    // No catalogue name: neither call touches a file.
    s.catalog.CatName.clear();
    EXPECT_FALSE(SaveMacros(s.macros, s.catalog));
    EXPECT_FALSE(LoadMacros(s.macros, s.catalog));
    // A name with a path part is refused for saving.
    s.catalog.CatName = "../X";
    EXPECT_FALSE(SaveMacros(s.macros, s.catalog));
}

} // namespace
} // namespace qiv
