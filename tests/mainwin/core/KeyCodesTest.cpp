#include "mainwin/core/KeyCodes.h"

#include "support/ParamNames.h"

#include <Qt>
#include <gtest/gtest.h>

namespace qiv {
namespace {

// A key as the toolkit reports it and the code the commands see for it.
struct KeyCase
{
    const char* name;
    int qtKey;
    bool keypad;
    unsigned scanCode; // the key's position; 0: unknown
    int expected;
};

void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

class KeyCodes : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(KeyCodes, TranslatesToThePlatformsCode)
{
    const KeyCase& c = GetParam();
    EXPECT_EQ(c.expected, virtualKeyFor(c.qtKey, c.keypad, c.scanCode));
}

const KeyCase kKeyCases[] = {
    {"digit 0", Qt::Key_0, false, 0, 48},
    {"digit 9", Qt::Key_9, false, 0, 57},
    {"keypad 0 is no digit", Qt::Key_0, true, 0, 96},
    {"keypad 9", Qt::Key_9, true, 0, 105},
    {"letter A", Qt::Key_A, false, 0, 65},
    {"letter Z", Qt::Key_Z, false, 0, 90},
    {"F1", Qt::Key_F1, false, 0, VK_F1},
    {"F3", Qt::Key_F3, false, 0, VK_F3},
    {"PageDown", Qt::Key_PageDown, false, 0, VK_PAGEDOWN},
    {"Alt", Qt::Key_Alt, false, 0, VK_ALT},
    {"a key without a code", Qt::Key_Eacute, false, 0, 0},
    // The top row counts by position: Shift+1 types "!", an AZERTY "1" key
    // types "&"; both are still the key "1". Other keys keep their codes.
    {"Shift 1 by position", Qt::Key_Exclam, false, 10, 49},
    {"AZERTY 1 by position", Qt::Key_Ampersand, false, 10, 49},
    {"AZERTY 0 by position", Qt::Key_Agrave, false, 19, 48},
    {"punctuation without a position", Qt::Key_Exclam, false, 0, 0},
    {"a letter keeps its code whatever its position", Qt::Key_A, false, 38, 65},
};

INSTANTIATE_TEST_SUITE_P(Keys, KeyCodes, ::testing::ValuesIn(kKeyCases),
    [](const ::testing::TestParamInfo<KeyCase>& row) { return test::rowName(row.index, {row.param.name}); });

// Shift, Ctrl and Alt are the bits 1, 2 and 4, alone and together.
TEST(ShiftBits, EachModifierIsItsOwnBit)
{
    for (int bits = 0; bits < 8; ++bits) {
        const bool shift = (bits & 1) != 0;
        const bool ctrl = (bits & 2) != 0;
        const bool alt = (bits & 4) != 0;
        EXPECT_EQ(bits, shiftBitsFor(shift, ctrl, alt)) << "shift " << shift << " ctrl " << ctrl << " alt " << alt;
    }
    EXPECT_EQ(shiftBitsFor(true, false, false), ShiftMask);
    EXPECT_EQ(shiftBitsFor(false, true, false), CtrlMask);
    EXPECT_EQ(shiftBitsFor(false, false, true), AltMask);
}

} // namespace
} // namespace qiv
