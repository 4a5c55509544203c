#pragma once
// Next and Previous in every browse mode, over the match tests of the
// searches and lists. Widget-free: messages, beeps and the busy
// pointer go through the user interface.

#include "search/core/Match.h"
#include "search/core/SearchSettings.h"
#include "store/BrowseCursor.h"
#include "store/CatalogSession.h"
#include "store/Records.h"

#include <functional>
#include <string>

namespace qiv {

// What Next and Previous read and move: the open catalogue, the cursor
// (the shown entry, the browse mode and index) and the criteria of the run
// they go on with.
struct BrowseContext
{
    const CatalogSession& cat;
    BrowseCursor& cursor;
    const SearchSettings& search;
    // Takes the main window out of use (false) and back (true) while a step
    // lets the message loop run, so no command starts inside it; empty
    // where there is no window.
    std::function<void(bool)> setWindowEnabled = {};
};

// The step procedures: each leaves the entry it found in `entry` and answers
// its number; 0 or CurEntryNo means nothing to show (the user was told).
// The alphabetical ones walk the browse index IndexHandle, pass over keys
// whose entry number lies beyond the entry count, and, when they find
// nothing, leave the index on the shown entry, so that the first step the
// other way moves.
// A key index that cannot be read (damaged) stops the step with its own
// box, never as the end of the list.
int32_t SeqSearchNext(const BrowseContext& ctx, EntryRecord& entry);
int32_t SeqSearchPrev(const BrowseContext& ctx, EntryRecord& entry);
int32_t AlphaSearchNext(const BrowseContext& ctx, EntryRecord& entry);
int32_t AlphaSearchPrev(const BrowseContext& ctx, EntryRecord& entry);
int32_t GlobalSearchNext(const BrowseContext& ctx, EntryRecord& entry);
int32_t GlobalSearchPrev(const BrowseContext& ctx, EntryRecord& entry);
int32_t SeqListNext(const BrowseContext& ctx, EntryRecord& entry);
int32_t SeqListPrev(const BrowseContext& ctx, EntryRecord& entry);
int32_t AlphaListNext(const BrowseContext& ctx, EntryRecord& entry);
int32_t AlphaListPrev(const BrowseContext& ctx, EntryRecord& entry);
int32_t DeletedNext(const BrowseContext& ctx, EntryRecord& entry);
int32_t DeletedPrev(const BrowseContext& ctx, EntryRecord& entry);

// Next and Previous as far as the records go: the entry to show and its
// number, or 0 when nothing changes. Previous from Make Entries switches the
// browse mode to Edit (the caller updates the panel).
int32_t BrowseNext(const BrowseContext& ctx, EntryRecord& entry);
int32_t BrowsePrevious(const BrowseContext& ctx, EntryRecord& entry);

} // namespace qiv
