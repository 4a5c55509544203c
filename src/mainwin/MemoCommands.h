#pragma once
// Edit > Memo and Edit > Remove Memo of the main window.

namespace qiv {

class EntryScreen;

// Opens the memo editor for the entry on screen; a saved memo shows
// "SEE MEMO" in the Deleted panel.
void mnuEMemo_Click(EntryScreen& w);
// Blanks the entry's memo record and unlinks it.
void mnuERemoveMemo_Click(EntryScreen& w);

} // namespace qiv
