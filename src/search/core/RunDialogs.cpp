#include "RunDialogs.h"

#include "Replace.h"

#include "platform/UserInterface.h"
#include "store/CatalogSettings.h"
#include "store/State.h"

#include <optional>

namespace qiv {

namespace {

// A typed number; numbers too long for the entry count stand as one larger
// than any count. nullopt for anything but digits.
std::optional<int64_t> numberOf(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    int64_t n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = std::min<int64_t>(n * 10 + (c - '0'), int64_t(1) << 40);
    }
    return n;
}

DialogCheck refuse(const std::string& message, int focus)
{
    DialogCheck c;
    c.message = message;
    c.focus = focus;
    return c;
}

} // namespace

DialogCheck CheckListRange(const std::string& startText, const std::string& endText)
{
    ProgramState& s = state();
    const std::optional<int64_t> start = numberOf(startText);
    const std::optional<int64_t> end = numberOf(endText);
    if (!start)
        return refuse("Invalid Start #", 0);
    if (!end)
        return refuse("Invalid End #", 1);
    if (*start < 1)
        return refuse("Start # must be greater than 0", 0);
    if (*start > *end)
        return refuse("End # must be greater than or equal to Start #", 1);
    if (*end > s.CatHeader.EntryCount) {
        DialogCheck c = refuse("End # must not be greater than the number on entries.", 1);
        c.replace = true;
        c.replaceText = std::to_string(s.CatHeader.EntryCount);
        return c;
    }
    s.ListStartRec = static_cast<int32_t>(*start);
    s.ListEndRec = static_cast<int32_t>(*end);
    return {};
}

DialogCheck CheckSearchReplace(const std::string& searchText, const std::string& replaceText,
    const std::string& startText, int field, bool allFields)
{
    ProgramState& s = state();
    if (searchText.empty())
        return refuse("No Search Text Specified", 0);
    int64_t start = 1;
    if (!startText.empty()) {
        const std::optional<int64_t> n = numberOf(startText);
        if (!n)
            return refuse("Starting Record must be a number.", 1);
        start = *n < 1 ? 1 : *n;
    }
    if (start > s.CatHeader.EntryCount && s.CatHeader.EntryCount > 0) {
        DialogCheck c = refuse("Starting Record is too large!", 1);
        c.replace = true;
        c.replaceText = std::to_string(s.CatHeader.EntryCount);
        return c;
    }
    ReplaceSettings& r = replaceSettings();
    r.ReplaceStartRec = static_cast<int32_t>(start);
    r.ReplaceText = replaceText;
    r.ReplaceField = field;
    r.ReplaceAll = allFields;
    s.FindText = searchText;
    return {};
}

DialogCheck CheckGlobalSearch(const std::string& text)
{
    if (text.empty())
        return refuse("No Search Text Specified", 0);
    state().FindText = text;
    return {};
}

bool SetCaseSensitive(bool on)
{
    ProgramState& s = state();
    s.CaseSensitive = on;
    if (isReadOnlyRun() || s.CatName.empty())
        return true;
    if (SaveCatalogSettings(s.CatName, s.CatSettings, s.DataDir))
        return true;
    MsgBox("The case setting could not be written to the catalogue's setup file; it holds for this session only.",
        MsgButtons::OK, MsgIcon::Exclamation);
    return false;
}

} // namespace qiv
