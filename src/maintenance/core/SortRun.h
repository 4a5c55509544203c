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
//
// Each build reads the entries in number order and puts its keys into the
// index in the index's own order (the key as the index compares it, then
// the order value, then the entry), which it keeps in memory for the next
// level and for the links: the index need not be read back key by key.

#include "SortLevels.h"
#include "store/CatalogSession.h"
#include "store/Records.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qiv {

enum class SortBuildResult { Built, Cancelled, Failed };

// The entries in the order of a sort index: order[i] is the entry at
// position i + 1.
using SortOrder = std::vector<int32_t>;

// Builds fieldNo's sort index over entries 1 to EntryCount of the open
// catalogue, each key with its entry number as order value, under the gauge
// "Building <name> Index...." with Cancel; order receives the index's
// order. After Cancel or a failure the index file is deleted and one
// message shown.
SortBuildResult BuildKeyIndex(int16_t fieldNo, const CatalogSession& catalog, SortOrder& order);

// Builds fieldNo's sort index over the open catalogue in the order of the
// level built before it, each key with the entry's position in that order
// as order value; order receives the new index's order. Aborted, with the
// index deleted, when the previous order does not hold every entry once.
SortBuildResult BuildKeyIndexInOrder(
    int16_t fieldNo, const CatalogSession& catalog, const SortOrder& previous, SortOrder& order);

enum class SortOutcome {
    Sorted, // every entry linked; Sorted 1, settings saved
    NothingToSort, // no entries: nothing built, Sorted 0, settings saved
    BuildStopped, // a build was cancelled or failed: flag and chain as they were
    WalkCancelled, // Cancel during the walk: links, flag and index files put back as they were
    WalkAborted, // the walk failed: Sorted 0, settings saved
};

// The sort of the open catalogue on the given levels. The levels' new index
// files take the place of the old ones only once every entry is linked in
// the new order; a Cancel at any gauge leaves the catalogue's files as they
// were ("Sorting aborted. The index files and the sort order were left as
// they were."). Shows the busy pointer and the gauges; the caller has erased the screen and keeps
// the main window disabled while it runs, and afterwards shows "SORTED" or
// "UNSORTED" from CatSettings.Sorted.
SortOutcome SortCatalog(CatalogSession& catalog, const SortSetupState& levels);

} // namespace qiv
