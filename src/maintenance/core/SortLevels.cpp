/*
 * Applies the Sort Setup dialog's level edits to the caller's SortSetupState in place; emptying
 * the levels also clears the catalogue's Sorted flag through MarkCatalogUnsorted, which saves the
 * settings and restores the flag in memory when the save fails.
 */
#include "SortLevels.h"

#include "platform/UserInterface.h"
#include "store/CatalogSettings.h"

#include <algorithm>

namespace qiv {

AddLevelResult AddSortLevel(SortSetupState& s, int16_t fieldNo)
{
    if (s.SortLevels >= kMaxSortLevels) {
        Beep();
        MsgBox("Only 9 sorting levels allowed.");
        return AddLevelResult::TooMany;
    }
    // Only the first SortLevels slots are live; removed levels leave their old field numbers
    // behind, so the duplicate search must stop here.
    const auto used = s.SortKeys.begin() + s.SortLevels;
    if (std::find(s.SortKeys.begin(), used, fieldNo) != used) {
        MsgBox("Key already in use. Select another.");
        return AddLevelResult::InUse;
    }
    s.SortKeys[static_cast<size_t>(s.SortLevels)] = fieldNo;
    ++s.SortLevels;
    return AddLevelResult::Added;
}

bool RemoveSortLevel(SortSetupState& s, CatalogSession& catalog)
{
    if (s.SortLevels <= 0)
        return false;
    --s.SortLevels;
    // Only the removal that empties the list touches the catalogue: going from 3 levels to 2
    // leaves Sorted alone.
    if (s.SortLevels == 0)
        MarkCatalogUnsorted(catalog);
    return true;
}

void ClearSortLevels(SortSetupState& levels, CatalogSession& catalog)
{
    levels.SortLevels = 0;
    MarkCatalogUnsorted(catalog);
}

bool MarkCatalogUnsorted(CatalogSession& st)
{
    const int32_t before = st.CatSettings.Sorted;
    st.CatSettings.Sorted = 0;
    const IoResult r = SaveCatalogSettings(st, st.CatName, st.CatSettings, st.DataDir);
    if (r)
        return true;
    // Puts the in-memory flag back as it was before the failed save.
    st.CatSettings.Sorted = before;
    MsgBox(failureMessage("The catalog settings could not be saved", r, "The catalog was not marked as UNSORTED."),
        MsgButtons::OK, MsgIcon::Exclamation);
    return false;
}

} // namespace qiv
