#include "mainwin/core/MainLogic.h"

#include <gtest/gtest.h>

namespace qiv {
namespace {

TEST(PanelTexts, DestinationsModesAndEntry)
{
    EXPECT_EQ("MAIN WINDOW", reportDestText(0));
    EXPECT_EQ("DBASE III", reportDestText(4));
    EXPECT_EQ("", reportDestText(5));
    EXPECT_EQ("Make Entries", browseModeText(1));
    EXPECT_EQ("Find Deleted", browseModeText(7));
    EXPECT_EQ("Entry # 12", entryPanelText(12));
}

} // namespace
} // namespace qiv
