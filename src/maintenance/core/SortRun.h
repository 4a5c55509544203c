#pragma once
// Sorting the open catalogue: one sort index per sort level, built from the
// least significant level to the most significant, each in the order of the
// one built before it; then a walk of the most significant level's index
// that links every entry to its neighbours in sorted order through NextRec
// and PrevRec. Entries never move; only their links change.
//
// A sort index is the index file that IndexFileName names for the level's
// line. Its key for an entry is the line's text as stored, cut to 24
// characters; equal keys keep the order of their order values, so ties of
// each level keep the order of the less significant levels, and ties in
// every level keep entry-number order.

#include "store/Records.h"

#include <cstdint>
#include <string>

namespace qiv {

enum class SortBuildResult { Built, Cancelled, Failed };

// Builds fieldNo's sort index over entries 1 to EntryCount in entry-number
// order, each key with its entry number as order value, under the gauge
// "Building <name> Index...." with Cancel. After Cancel or a failure the
// index file is deleted and one message shown.
SortBuildResult BuildKeyIndex(
    int16_t fieldNo, const CatalogHeader& header, const FieldDefs& fields, int fileNo, const std::string& name);

// Builds fieldNo's sort index over the open catalogue in the order of
// prevFieldNo's sort index, each key with its position in that order as
// order value. Also aborted, with the index deleted, when the previous
// index does not give every entry exactly once.
SortBuildResult BuildKeyIndexInOrder(int16_t fieldNo, int16_t prevFieldNo);

enum class SortOutcome {
    Sorted, // every entry linked; Sorted 1, settings saved
    NothingToSort, // no entries: nothing built, Sorted 0, settings saved
    BuildStopped, // a build was cancelled or failed: flag and chain as they were
    WalkAborted, // the walk was cancelled or failed: Sorted 0, settings saved
};

// The sort of the open catalogue on the levels of sortSetup(). Shows the
// busy pointer and the gauges; the caller has erased the screen and keeps
// the main window disabled while it runs, and afterwards shows "SORTED" or
// "UNSORTED" from CatSettings.Sorted.
SortOutcome SortCatalog();

} // namespace qiv
