#pragma once
// Search and replace: a text replaced by another in one field or in every
// field of each entry from a starting entry to the last, each changed entry
// written back at once with its keys (ReplaceEntry). Deleted and blank
// entries are searched and changed like the others and keep their status.

#include "RunContext.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qiv {

class RunHost;

// What the Search and Replace dialog leaves for the run (besides FindText
// of the search settings and the catalogue's CaseSensitive, which Global
// Search shares).
struct ReplaceSettings
{
    std::string ReplaceText; // may be empty
    int ReplaceField = 0; // 0 to 20, for a field replace
    bool ReplaceAll = false; // every field
    int32_t ReplaceStartRec = 1;
};

// One field's stored text with find replaced by repl (every occurrence,
// left to right, as the support library replaces): the new text padded
// with blanks or cut to width; nullopt when find does not occur in the text
// (its trailing blanks aside) or is empty. A text made only of occurrences
// and an empty replacement give an empty field.
std::optional<std::string> ReplaceInField(
    const std::string& text, const std::string& find, const std::string& repl, bool matchCase, int width);

// The runs, on the open catalogue of ctx with its FindText and
// CaseSensitive. FieldReplace works on ReplaceField, GlobalReplace on every
// used field. A start below 1 starts at 1. Nothing replaced (an empty
// catalogue included): a beep and "No Matches Found". The first write that
// fails ends the run with its one message. Both end with Erase Screen.
void FieldReplace(const RunContext& ctx, const ReplaceSettings& settings, RunHost& host);
void GlobalReplace(const RunContext& ctx, const ReplaceSettings& settings, RunHost& host);

} // namespace qiv
