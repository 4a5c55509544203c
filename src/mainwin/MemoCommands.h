#pragma once
// Edit > Memo and Edit > Remove Memo of the main window.

#include "store/BrowseCursor.h"
#include "store/CatalogSession.h"
#include "store/ProgramSettings.h"

namespace qiv {

class EntryScreen;

// Opens the memo editor for the entry on screen; a saved memo shows
// "SEE MEMO" in the Deleted panel. True when the editor was confirmed with
// OK; false when it was cancelled or not opened (a read-only run, no
// catalogue, a memo that could not be read).
bool mnuEMemo_Click(
    EntryScreen& w, const CatalogSession& catalog, const ProgramSettings& program, BrowseCursor& cursor);
// Blanks the entry's memo record and unlinks it.
void mnuERemoveMemo_Click(
    EntryScreen& w, const CatalogSession& catalog, const ProgramSettings& program, BrowseCursor& cursor);

} // namespace qiv
