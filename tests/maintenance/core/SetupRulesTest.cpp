// The set-up dialog's rules: lengths, kinds, and what OK writes into the
// format.

#include "MaintFixture.h"
#include "maintenance/core/CatSetup.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace qiv::test {
namespace {

// One row: a length, and the lengths expected after Add and after Subtract.
struct StepCase
{
    const char* name;
    int before;
    int afterAdd;
    int afterSubtract;
};

class LengthStepTest : public ::testing::TestWithParam<StepCase>
{
};

TEST_P(LengthStepTest, AddAndSubtractStayWithinBlankAnd64)
{
    // Both steps are clamped: Add at 64 stays 64, and Subtract at 0 (blank) stays 0.
    EXPECT_EQ(GetParam().afterAdd, lengthAfterAdd(GetParam().before));
    EXPECT_EQ(GetParam().afterSubtract, lengthAfterSubtract(GetParam().before));
}

INSTANTIATE_TEST_SUITE_P(Table, LengthStepTest,
    ::testing::Values(StepCase {"Blank", 0, 1, 0}, StepCase {"One", 1, 2, 0}, StepCase {"Middle", 20, 21, 19},
        StepCase {"BelowMax", 63, 64, 62}, StepCase {"Max", 64, 64, 63}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(SetupRules, LengthBoxesShowBlankForZeroAndReadTheirDigits)
{
    // A length of zero shows as an empty box, not "0".
    EXPECT_EQ("", lengthText(0));
    EXPECT_EQ("64", lengthText(64));
    EXPECT_EQ(0, lengthOfText(""));
    EXPECT_EQ(7, lengthOfText("7"));
    // lengthOfText accepts 99 even though it is above the 64 maximum. Checking against 64 is done
    // elsewhere, with lengthMaximumMessage.
    EXPECT_EQ(99, lengthOfText("99"));
    EXPECT_EQ(12, lengthOfText("12x")); // a pasted text counts to its first non-digit
    // A run of digits too long for the box reads as 999, not as its own value.
    EXPECT_EQ(999, lengthOfText("123456"));
    EXPECT_EQ("Field Length Maximum is 64", lengthMaximumMessage());
}

TEST(SetupRules, KeyAndSumMarksMakeTheFourKinds)
{
    EXPECT_EQ(AttrPlain, attrFor(false, false));
    EXPECT_EQ(AttrKey, attrFor(true, false));
    EXPECT_EQ(AttrSum, attrFor(false, true));
    EXPECT_EQ(AttrKeySum, attrFor(true, true));
}

std::array<SetupLine, kFieldCount> linesWith(std::initializer_list<int> lengths)
{
    std::array<SetupLine, kFieldCount> lines;
    size_t i = 0;
    for (SetupLine& l : lines)
        l.Name = "Line " + std::to_string(++i);
    i = 0;
    for (const int len : lengths)
        lines[i++].Length = len;
    return lines;
}

// Record length is the sum of the lengths plus 17, and never less than 54. For 10 + 20 + 17 = 47
// it is raised to 54. For 40 + 30 + 17 it is 87.
TEST(SetupRules, RecordLengthIsSeventeenMoreThanTheLengthsAndAtLeast54)
{
    TempProgramDir dir;
    test::TestState ts = test::stateIn(dir); // the pieces a run owns, its program directory dir
    ScriptedUi ui;
    CatalogFormat format = defaultCatalogFormat();
    format.Header.EntryCount = 12;
    ASSERT_TRUE(applySetupLines(linesWith({10, 20}), format));
    EXPECT_EQ(54, format.Header.RecLen);
    ASSERT_TRUE(applySetupLines(linesWith({40, 30}), format));
    EXPECT_EQ(87, format.Header.RecLen);
    EXPECT_EQ(40, format.Header.FieldLen[0]);
    EXPECT_EQ(30, format.Header.FieldLen[1]);
    EXPECT_EQ(0, format.Header.FieldLen[2]);
    EXPECT_EQ(12, format.Header.EntryCount); // left alone
}

TEST(SetupRules, OkWritesNamesPaddedOrCutToFourteenAndTheKinds)
{
    TempProgramDir dir;
    test::TestState ts = test::stateIn(dir); // the pieces a run owns, its program directory dir
    ScriptedUi ui;
    auto lines = linesWith({5});
    // This name is 9 bytes: "Titel " plus three single bytes. Padding is counted in bytes, so it
    // gets 5 blanks to reach 14.
    lines[0].Name = "Titel \xE9t\xE9";
    lines[0].Attr = AttrKeySum;
    lines[1].Name = "A name that is far too long";
    lines[1].Attr = AttrSum; // a mark on a line of length 0 is kept
    lines[2].Name = "";
    CatalogFormat format = defaultCatalogFormat();
    ASSERT_TRUE(applySetupLines(lines, format));
    EXPECT_EQ(std::string("Titel \xE9t\xE9") + std::string(5, ' '), format.Fields[0].Name);
    EXPECT_EQ(AttrKeySum, format.Fields[0].Attr);
    // Only the first 14 characters of the long name are kept.
    EXPECT_EQ("A name that is", format.Fields[1].Name);
    EXPECT_EQ(AttrSum, format.Fields[1].Attr);
    // An empty name is stored as 14 blanks.
    EXPECT_EQ(std::string(14, ' '), format.Fields[2].Name);
}

TEST(SetupRules, AFormatWithoutALengthIsRefusedAndLeftAsItWas)
{
    TempProgramDir dir;
    test::TestState ts = test::stateIn(dir); // the pieces a run owns, its program directory dir
    ScriptedUi ui;
    CatalogFormat format = defaultCatalogFormat();
    // The old format already has a nonzero length. The refusal must come from the lines passed in,
    // all of which are zero, and not from the old format.
    format.Header.FieldLen[3] = 9;
    format.Header.RecLen = 54;
    const CatalogFormat before = format;
    ui.expectBox("Must Specify at lease one nozero length field.", AnsOK);
    EXPECT_FALSE(applySetupLines(linesWith({}), format));
    EXPECT_EQ(before.Header.FieldLen, format.Header.FieldLen);
    EXPECT_EQ(before.Fields[0].Name, format.Fields[0].Name);
}

TEST(SetupRules, LayoutDiffersWhenALengthOrTheSlotLengthDiffers)
{
    CatalogHeader a;
    a.FieldLen[0] = 10;
    a.RecLen = 54;
    CatalogHeader b = a;
    b.EntryCount = 99;
    // EntryCount is not part of the layout. Any field length, or the record length, is.
    EXPECT_FALSE(layoutDiffers(a, b));
    b.FieldLen[20] = 1;
    EXPECT_TRUE(layoutDiffers(a, b));
    b = a;
    b.RecLen = 60;
    EXPECT_TRUE(layoutDiffers(a, b));
}

TEST(SetupRules, CaptionCarriesTheNameAfterTwoBlanks)
{
    EXPECT_EQ("Catalog Setup  (BOOKS)", setupCaption("BOOKS"));
}

} // namespace
} // namespace qiv::test
