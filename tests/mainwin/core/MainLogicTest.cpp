/*
 * Checks three pieces of the main window's logic against tables of cases: what the security gate
 * decides from a stored code and the user's answer, which texts are accepted as a security code,
 * and the texts shown in the report-destination, browse-mode and entry panels. Codes just outside
 * each panel's range must show an empty text.
 */
#include "mainwin/core/MainLogic.h"
#include "store/BrowseCursor.h"
#include "store/ProgramSettings.h"

#include <gtest/gtest.h>

namespace qiv {
namespace {

TEST(SecurityGate, OutcomeByRangeAndAnswer)
{
    struct Case
    {
        int code;
        std::optional<std::string> answer;
        GateResult expected;
    };
    // By these rows, codes up to 250 deny a wrong or cancelled answer, 251 to 500 fall back to
    // read-only, and above 500 no question is asked; an answer equal to the code gives full use,
    // so "000" matches code 0.
    const Case cases[] = {
        {250, std::string("1"), GateResult::Denied},
        {250, std::nullopt, GateResult::Denied},
        {250, std::string("250"), GateResult::FullUse},
        {0, std::string("000"), GateResult::FullUse},
        {251, std::string("1"), GateResult::ReadOnly},
        {500, std::nullopt, GateResult::ReadOnly},
        {300, std::string("300"), GateResult::FullUse},
        {501, std::nullopt, GateResult::NoQuestion},
        {999, std::string("1"), GateResult::NoQuestion},
        // Cancel counts as 9999, which no code equals; a typed 9999 is no
        // three-digit answer either.
        {499, std::string("9999"), GateResult::ReadOnly},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, decideGate(c.code, c.answer)) << c.code << " " << c.answer.value_or("<cancel>");
}

TEST(SecurityCode, OnlyNumbersOfUpToThreeDigits)
{
    // Leading zeros are accepted, so "007" reads as 7; letters, an empty text and four digits are
    // refused.
    EXPECT_EQ(7, parseSecurityCode("007"));
    EXPECT_EQ(999, parseSecurityCode("999"));
    EXPECT_FALSE(parseSecurityCode("12a"));
    EXPECT_FALSE(parseSecurityCode(""));
    EXPECT_FALSE(parseSecurityCode("1000"));
}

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

    // The entry number follows "Entry # " with no padding.
    EXPECT_EQ("Entry # 12", entryPanelText(12));
}

} // namespace
} // namespace qiv
