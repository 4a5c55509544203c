#pragma once
// The checks and effects of the run dialogs (List Range, Global Search,
// Search and Replace), free of widgets so that they are tested without a
// screen. Texts are the typed ones, Windows-1252.

#include <cstdint>
#include <string>

namespace qiv {

// The outcome of a dialog's OK: an empty message lets the dialog close;
// otherwise the message is shown, the focus goes to the box named, and
// a box text, when given, replaces that box's text.
struct DialogCheck
{
    std::string message;
    int focus = 0; // 0 the first box, 1 the second
    std::string replaceText;
    bool replace = false;

    bool ok() const { return message.empty(); }
};

// List Range: the start and end boxes. On success ListStartRec and
// ListEndRec are set.
DialogCheck CheckListRange(const std::string& startText, const std::string& endText);

// Search and Replace: the search text (box 0) and the starting record (box
// 1). An empty starting record is 1, and so is 0 (there is no entry 0). On
// success FindText, ReplaceStartRec and the text, field and all-fields
// choice of replaceSettings() are set.
DialogCheck CheckSearchReplace(const std::string& searchText, const std::string& replaceText,
    const std::string& startText, int field, bool allFields);

// Global Search's OK: the text sought (not trimmed) becomes FindText.
DialogCheck CheckGlobalSearch(const std::string& text);

// Global Search's case box: CaseSensitive follows it and is written to the
// catalogue's setup file at once, except in a read-only run, which keeps it
// in memory only. False, after a message, when the file could not be
// written.
bool SetCaseSensitive(bool on);

} // namespace qiv
