#pragma once
// Browsing the catalogue from the main window: View > Next, View > Previous,
// View > Select Number and the speed searches. They reach the window only
// through EntryScreen; typing not yet stored is asked about through the
// editing commands before another entry is shown.

#include "core/Browse.h"
#include "search/core/SearchSettings.h"
#include "store/BrowseCursor.h"
#include "store/CatalogSession.h"
#include "store/ProgramSettings.h"

#include <cstdint>
#include <functional>

namespace qiv {

class EditingCommands;
class EntryScreen;
struct EntryRecord;

// What browsing reads and moves: the open catalogue, the cursor, and the
// search settings (and search mode) a speed search sets.
struct BrowsePieces
{
    const CatalogSession& catalog;
    ProgramSettings& program;
    BrowseCursor& cursor;
    SearchSettings& search;
};

class BrowsingCommands
{
public:
    BrowsingCommands(EntryScreen& screen, EditingCommands& editing, const BrowsePieces& pieces)
        : m_screen(screen)
        , m_editing(editing)
        , m_pieces(pieces)
    {
    }

    void next();
    void previous();
    void selectNumber();
    // Asks for a text to find in field `field` and starts `run` on it; does
    // nothing when the field is -1 (no speed search there) or run is empty.
    void speedSearch(int field, const std::function<void()>& run);

private:
    // Shows entry n when the step reached another entry (n 0: none).
    void showStepResult(int32_t n, const EntryRecord& entry);
    BrowseContext browseContext() const;

    EntryScreen& m_screen;
    EditingCommands& m_editing;
    BrowsePieces m_pieces;
};

} // namespace qiv
