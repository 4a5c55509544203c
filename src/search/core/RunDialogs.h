#pragma once
// The checks and effects of the run dialogs (List Range, Global Search,
// Search and Replace), free of widgets so that they are tested without a
// screen. Texts are the typed ones, Windows-1252.

#include "Replace.h"

#include "search/core/SearchSettings.h"
#include "store/CatalogSession.h"
#include "store/ProgramSettings.h"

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

// List Range: the start and end boxes, checked against the entry count of
// cat. On success ListStartRec and ListEndRec of search are set.
DialogCheck CheckListRange(
    const CatalogSession& cat, SearchSettings& search, const std::string& startText, const std::string& endText);

// Search and Replace: the search text (box 0) and the starting record (box
// 1), checked against the entry count of cat. An empty starting record is
// 1, and so is 0 (there is no entry 0). On success FindText of search, and
// ReplaceStartRec and the text, field and all-fields choice of replace are
// set.
DialogCheck CheckSearchReplace(const CatalogSession& cat, SearchSettings& search, ReplaceSettings& replace,
    const std::string& searchText, const std::string& replaceText, const std::string& startText, int field,
    bool allFields);

// Global Search's OK: the text sought (not trimmed) becomes FindText.
DialogCheck CheckGlobalSearch(SearchSettings& search, const std::string& text);

// Global Search's case box: the CaseSensitive of cat follows it and is
// written to the catalogue's setup file at once, except in a read-only run
// of program, which keeps it in memory only. False, after a message, when
// the file could not be written.
bool SetCaseSensitive(CatalogSession& cat, const ProgramSettings& program, bool on);

} // namespace qiv
