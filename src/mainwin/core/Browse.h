#pragma once
// Next and Previous in every browse mode, over the match tests of the
// searches and lists. Widget-free: messages, beeps and the busy
// pointer go through the user interface.

#include "search/core/Match.h"
#include "store/Records.h"
#include "store/State.h"

#include <string>

namespace qiv {

// The step procedures: each leaves the entry it found in `entry` and answers
// its number; 0 or CurEntryNo means nothing to show (the user was told).
// The alphabetical ones walk the browse index IndexHandle, pass over keys
// whose entry number lies beyond the entry count, and, when they find
// nothing, leave the index on the shown entry, so that the first step the
// other way moves.
// A key index that cannot be read (damaged) stops the step with its own
// box, never as the end of the list.
int32_t SeqSearchNext(EntryRecord& entry);
int32_t SeqSearchPrev(EntryRecord& entry);
int32_t AlphaSearchNext(EntryRecord& entry);
int32_t AlphaSearchPrev(EntryRecord& entry);
int32_t GlobalSearchNext(EntryRecord& entry);
int32_t GlobalSearchPrev(EntryRecord& entry);
int32_t SeqListNext(EntryRecord& entry);
int32_t SeqListPrev(EntryRecord& entry);
int32_t AlphaListNext(EntryRecord& entry);
int32_t AlphaListPrev(EntryRecord& entry);
int32_t DeletedNext(EntryRecord& entry);
int32_t DeletedPrev(EntryRecord& entry);

// Next and Previous as far as the records go: the entry to show and its
// number, or 0 when nothing changes. Previous from Make Entries switches the
// browse mode to Edit (the caller updates the panel).
int32_t BrowseNext(EntryRecord& entry);
int32_t BrowsePrevious(EntryRecord& entry);

} // namespace qiv
