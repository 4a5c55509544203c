#include "mainwin/core/MainLogic.h"
#include "store/BrowseCursor.h"
#include "store/ProgramSettings.h"

#include <gtest/gtest.h>

namespace qiv {
namespace {

TEST(PanelTexts, DestinationsModesAndEntry)
{
    const std::pair<ReportDestCode, const char*> dests[] = {{DestMainWindow, "MAIN WINDOW"}, {DestPrinter, "PRINTER"},
        {DestQuickView, "QUICK VIEW"}, {DestAsciiFile, "ASCII FILE"}, {DestDBase, "DBASE III"}};
    for (const auto& [dest, text] : dests)
        EXPECT_EQ(text, reportDestText(dest)) << dest;
    // A code no destination has shows nothing.
    EXPECT_EQ("", reportDestText(DestMainWindow - 1));
    EXPECT_EQ("", reportDestText(DestDBase + 1));

    const std::pair<BrowseModeCode, const char*> modes[] = {{BrowseEdit, "Edit"}, {BrowseMakeEntries, "Make Entries"},
        {BrowseSeqSearch, "Seq Search"}, {BrowseAlphaSearch, "Alpha Search"}, {BrowseGlobalSearch, "Global Search"},
        {BrowseSeqList, "Seq List"}, {BrowseAlphaList, "Alpha List"}, {BrowseFindDeleted, "Find Deleted"}};
    for (const auto& [mode, text] : modes)
        EXPECT_EQ(text, browseModeText(mode)) << mode;
    EXPECT_EQ("", browseModeText(BrowseEdit - 1));
    EXPECT_EQ("", browseModeText(BrowseFindDeleted + 1));

    EXPECT_EQ("Entry # 12", entryPanelText(12));
}

} // namespace
} // namespace qiv
