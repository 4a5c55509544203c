/*
 * Holds functions for the start-up security gate and the texts of the status panels, keeping no
 * state of their own. Each answer depends only on its arguments.
 */
#include "MainLogic.h"

#include "store/BrowseCursor.h"
#include "store/CatalogFormat.h"
#include "store/ProgramSettings.h"

#include <cctype>
#include <cstdint>

namespace qiv {

// Codes below 501 ask for the code at start-up; 501 and above skip the question.
bool gateAsks(int securityCode)
{
    return securityCode < 501;
}

GateResult decideGate(int securityCode, const std::optional<std::string>& answer)
{
    if (!gateAsks(securityCode))
        return GateResult::NoQuestion;
    // Cancel counts as the answer 9999, which no code equals.
    int typed = 9999;
    if (answer) {
        const auto n = parseSecurityCode(*answer);
        typed = n ? *n : 9999;
    }
    // A match needs a real answer. With code 300, Cancel or "12a" leaves 9999 and gives ReadOnly,
    // while with code 200 the same answers give Denied.
    if (answer && typed == securityCode)
        return GateResult::FullUse;
    return securityCode < 251 ? GateResult::Denied : GateResult::ReadOnly;
}

std::optional<int> parseSecurityCode(const std::string& typed)
{
    // At most three digits are accepted, so any parsed code is from 0 to 999.
    if (typed.empty() || typed.size() > 3)
        return std::nullopt;
    int n = 0;
    for (char c : typed) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

std::string reportDestText(int dest)
{
    static const char* const texts[] = {"MAIN WINDOW", "PRINTER", "QUICK VIEW", "ASCII FILE", "DBASE III"};
    // A value outside DestMainWindow to DestDBase answers an empty string.
    return dest >= DestMainWindow && dest <= DestDBase ? texts[dest] : std::string();
}

std::string browseModeText(int mode)
{
    static const char* const texts[] = {"Edit", "Make Entries", "Seq Search", "Alpha Search", "Global Search",
        "Seq List", "Alpha List", "Find Deleted"};
    return mode >= BrowseEdit && mode <= BrowseFindDeleted ? texts[mode] : std::string();
}

std::string entryPanelText(int32_t entryNo)
{
    if (entryNo > kMaxWholeSingle)
        return kCatalogFullPanel;
    return "Entry # " + std::to_string(entryNo);
}

std::string speedSearchEmptyMessage(const std::string& fieldLabel)
{
    // Trailing blanks are cut, so "Title   " names Title, and an all-blank label leaves the name
    // empty.
    const size_t end = fieldLabel.find_last_not_of(' ');
    const std::string name = end == std::string::npos ? std::string() : fieldLabel.substr(0, end + 1);
    return "Type the text to look for in " + name + ", or press Cancel.";
}

} // namespace qiv
