#pragma once
// The searches and lists of the View menu, each a run: it walks entries of
// the open catalogue in an order of its own, tests each one and hands each
// hit to the report destination the user chose (ReportDest): the
// main window, the printer, the quick-view grid, an ASCII file or a dBase
// III file. The dialogs that set a run up (search, list range, list
// alphabetically, global search) have been confirmed before it starts.
//
// Every run that walks shows the gauge (from 150 entries on, Cancel
// offered), the busy pointer and a disabled main window while it walks, and
// puts all three back before it shows the grid or its closing message. A
// run that hands its first hit to the main window ends there: the entry is
// shown and Next and Previous go on in the run's browse mode (after an
// alphabetical run the browse index stays open, positioned at the hit).
// Every other run ends with Erase Screen. Every run gives the memory it
// freed back to the system as it ends (ReleaseFreeMemory), the grid's
// included.

#include "RunContext.h"

namespace qiv {

class RunHost;

// Each run works on the pieces of ctx: the open catalogue, the browse
// cursor it leaves for Next and Previous, the search settings the dialogs
// left, the program's settings (SearchMode, ReportDest, ProgDir), and the
// reports' state (the format printed, the totals cleared and added to).

// View > Search (and the speed searches): the search criteria in the order
// of SearchMode: SearchSequential (the sort chain of a sorted catalogue,
// else entry numbers) or SearchAlphabetical (the key index of KeyField
// between the start and end lists). Nothing found: "No Matches Found!!!" (sequential) or
// "No Matches Found" (alphabetical); the destination asks nothing then.
void RunSearch(const RunContext& ctx, RunHost& host);

// View > List Range: every entry from ListStartRec to ListEndRec, deleted
// ones included. To the main window: the first entry is shown at once.
void RunListRange(const RunContext& ctx, RunHost& host);

// View > List Alphabetically: the key index of KeyField in key order, from
// the start list's key (or the first key) to the end list. To the main
// window: the starting entry is shown at once with the index left open.
void RunListAlpha(const RunContext& ctx, RunHost& host);

// View > Global Search: every entry with FindText in any field
// (CaseSensitive), deleted ones included. Nothing found: a beep and "No
// Matches Found".
void RunGlobalSearch(const RunContext& ctx, RunHost& host);

// View > Find Deleted: every deleted entry. Nothing found: a beep and "No
// Deleted Records Found".
void RunFindDeleted(const RunContext& ctx, RunHost& host);

} // namespace qiv
