#pragma once
// The panels of the main window's status bar as values. Each panel has one
// row in one table: its object name (what tests and the accessibility tree
// find it by) and its width. Commands name a panel by the enum, so a
// misspelt panel does not compile.

#include <array>
#include <cstddef>
#include <string_view>

namespace qiv {

// Left to right.
enum class Panel {
    Entry, // "Entry # N" of the entry on the screen
    CatName, // the open catalogue's name
    Deleted, // "SEE MEMO", "DELETED" or empty
    Sorted, // "SORTED", "UNSORTED", or empty without a catalogue
    RptDest, // where the results of a run go
    PrintJob, // "PAGE OPEN" while a printed page is still open
    SearchMode, // the browse mode's text
};
inline constexpr std::size_t kPanelCount = static_cast<std::size_t>(Panel::SearchMode) + 1;

struct PanelDef
{
    Panel panel;
    std::string_view objectName; // e.g. "panelEntry"
    int widthTw; // fixed width in twips; 0: takes the room the others leave
};

constexpr std::size_t indexOf(Panel p)
{
    return static_cast<std::size_t>(p);
}

const std::array<PanelDef, kPanelCount>& panelTable();
const PanelDef& panelDef(Panel p);
std::string_view objectNameOf(Panel p);

} // namespace qiv
