/*
 * Checks the typed texts of the run dialogs and writes them into the search or replace settings
 * only when every check passes, so a refusal leaves the settings untouched. Each refusal is a
 * DialogCheck built by refuse, carrying the message and the box to focus. Checks against the entry
 * count also carry that count as text to replace the box's text. SetCaseSensitive changes the
 * session's flag first and then tries to save it.
 */
#include "RunDialogs.h"

#include "Replace.h"

#include "platform/UserInterface.h"
#include "store/CatalogSettings.h"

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
        // The cap keeps the product from overflowing on long digit strings: "99999999999999999999"
        // gives 2^40 = 1099511627776, which is past any int32 count, so the range checks refuse
        // it.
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

DialogCheck CheckListRange(
    const CatalogSession& cat, SearchSettings& search, const std::string& startText, const std::string& endText)
{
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
    // With 50 entries and End # typed as 80, the end box is refilled with "50".
    if (*end > cat.CatHeader.EntryCount) {
        DialogCheck c = refuse("End # must not be greater than the number on entries.", 1);
        c.replace = true;
        c.replaceText = std::to_string(cat.CatHeader.EntryCount);
        return c;
    }
    // By here 1 <= start <= end <= EntryCount, so both casts keep their values.
    search.ListStartRec = static_cast<int32_t>(*start);
    search.ListEndRec = static_cast<int32_t>(*end);
    return {};
}

DialogCheck CheckSearchReplace(const CatalogSession& cat, SearchSettings& search, ReplaceSettings& r,
    const std::string& searchText, const std::string& replaceText, const std::string& startText, int field,
    bool allFields)
{
    if (searchText.empty())
        return refuse("No Search Text Specified", 0);
    int64_t start = 1;
    if (!startText.empty()) {
        const std::optional<int64_t> n = numberOf(startText);
        if (!n)
            return refuse("Starting Record must be a number.", 1);
        // A typed 0 becomes 1, just as an empty box does.
        start = *n < 1 ? 1 : *n;
    }
    // With an empty catalogue (count 0) any starting record is accepted.
    if (start > cat.CatHeader.EntryCount && cat.CatHeader.EntryCount > 0) {
        DialogCheck c = refuse("Starting Record is too large!", 1);
        c.replace = true;
        c.replaceText = std::to_string(cat.CatHeader.EntryCount);
        return c;
    }
    r.ReplaceStartRec = static_cast<int32_t>(start);
    r.ReplaceText = replaceText;
    r.ReplaceField = field;
    r.ReplaceAll = allFields;
    search.FindText = searchText;
    return {};
}

DialogCheck CheckGlobalSearch(SearchSettings& search, const std::string& text)
{
    if (text.empty())
        return refuse("No Search Text Specified", 0);
    search.FindText = text;
    return {};
}

bool SetCaseSensitive(CatalogSession& s, const ProgramSettings& program, bool on)
{
    // The flag is set before the save, so it holds for the session even when the save is skipped
    // or fails.
    s.CaseSensitive = on;
    if (isReadOnlyRun(program) || s.CatName.empty())
        return true;
    if (SaveCatalogSettings(s, s.CatName, s.CatSettings, s.DataDir))
        return true;
    MsgBox("The case setting could not be written to the catalogue's setup file; it holds for this session only.",
        MsgButtons::OK, MsgIcon::Exclamation);
    return false;
}

} // namespace qiv
