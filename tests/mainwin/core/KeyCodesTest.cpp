#include "mainwin/core/KeyCodes.h"

#include <Qt>
#include <gtest/gtest.h>

namespace qiv {
namespace {

TEST(KeyCodes, TranslatesToThePlatformsCodes)
{
    EXPECT_EQ(48, virtualKeyFor(Qt::Key_0, false));
    EXPECT_EQ(57, virtualKeyFor(Qt::Key_9, false));
    EXPECT_EQ(96, virtualKeyFor(Qt::Key_0, true)); // keypad digits are not digits
    EXPECT_EQ(65, virtualKeyFor(Qt::Key_A, false));
    EXPECT_EQ(90, virtualKeyFor(Qt::Key_Z, false));
    EXPECT_EQ(112, virtualKeyFor(Qt::Key_F1, false));
    EXPECT_EQ(114, virtualKeyFor(Qt::Key_F3, false));
    EXPECT_EQ(34, virtualKeyFor(Qt::Key_PageDown, false));
    EXPECT_EQ(18, virtualKeyFor(Qt::Key_Alt, false));
    EXPECT_EQ(0, virtualKeyFor(Qt::Key_Eacute, false));
    EXPECT_EQ(6, shiftBitsFor(false, true, true));
    // The top row counts by position: Shift+1 types "!", an AZERTY "1" key
    // types "&"; both are still the key "1". Other keys keep their codes.
    EXPECT_EQ(49, virtualKeyFor(Qt::Key_Exclam, false, 10));
    EXPECT_EQ(49, virtualKeyFor(Qt::Key_Ampersand, false, 10));
    EXPECT_EQ(48, virtualKeyFor(Qt::Key_Agrave, false, 19));
    EXPECT_EQ(0, virtualKeyFor(Qt::Key_Exclam, false, 0));
    EXPECT_EQ(65, virtualKeyFor(Qt::Key_A, false, 38));
}

} // namespace
} // namespace qiv
