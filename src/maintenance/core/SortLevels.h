#pragma once
// The sort levels that the Sort Setup dialog defines: up to nine lines of
// the catalogue, the first the most significant. They are defined anew for
// each sort and not kept with the catalogue: whoever runs the sort owns
// them and passes them to the dialog and the sort. The dialog's buttons act
// through these functions, so their rules and messages are tested without
// a window.

#include "store/CatalogSession.h"
#include "store/Records.h"

#include <array>
#include <cstdint>

namespace qiv {

constexpr int kMaxSortLevels = 9;

struct SortSetupState
{
    // SortKeys[k]: the line number of sort level k (level 0 most significant).
    std::array<int16_t, kFieldCount> SortKeys {};
    int16_t SortLevels = 0;
};

enum class AddLevelResult { Added, TooMany, InUse };

// Adds fieldNo as the next, less significant level. A tenth level is
// refused with a beep and "Only 9 sorting levels allowed.", a line already
// used with "Key already in use. Select another.".
AddLevelResult AddSortLevel(SortSetupState& levels, int16_t fieldNo);

// Removes the last level; removing the only one marks the catalogue
// unsorted. False when there was no level.
bool RemoveSortLevel(SortSetupState& levels, CatalogSession& catalog);

// Removes every level and marks the catalogue unsorted, also when there was
// no level.
void ClearSortLevels(SortSetupState& levels, CatalogSession& catalog);

// Sorted := 0 in the open catalogue's settings, saved to its setup file.
// The links in the entries and FirstRec and LastRec stay as they are. When
// the settings cannot be saved, the flag is put back and the failure shown:
// the answer is then false.
bool MarkCatalogUnsorted(CatalogSession& catalog);

} // namespace qiv
