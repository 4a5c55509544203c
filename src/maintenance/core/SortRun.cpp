#include "SortRun.h"

#include "EntryBatch.h"
#include "SortLevels.h"

#include "platform/CodePage.h"
#include "platform/IndexEngine.h"
#include "platform/Progress.h"
#include "platform/UserInterface.h"
#include "store/CatalogFiles.h"
#include "store/CatalogSettings.h"
#include "store/KeyIndex.h"
#include "store/State.h"

#include <algorithm>

namespace qiv {

namespace {

// The end of the message that tells what became of a sort index that was
// thrown away.
std::string indexGoneText(const IoResult& deleted)
{
    return deleted ? " index has been deleted." : " index could not be deleted; the next sort replaces it.";
}

std::string fieldName(const FieldDefs& fields, int16_t fieldNo)
{
    return std::string(rtrim(fields[static_cast<size_t>(fieldNo)].Name));
}

bool validLine(int16_t fieldNo)
{
    return fieldNo >= 0 && fieldNo < kFieldCount;
}

std::string unreadable(int32_t r)
{
    return "entry " + std::to_string(r) + " could not be read";
}

// The key of the line for an entry, in the form the index compares it:
// its text as stored, blank-filled to the line's width, cut to 24
// characters, folded.
IndexKey sortKey(const EntryRecord& entry, const CatalogHeader& header, int16_t fieldNo, int32_t order, int32_t r)
{
    IndexKey k;
    k.order = order;
    k.entry = r;
    const auto f = static_cast<size_t>(fieldNo);
    if (header.FieldLen[f] > 0) // a line of width 0 has no text
        FoldIndexKeyInto(entry.Text[f], k);
    return k;
}

// Builds one level: the keys of entries 1 to EntryCount, each with the
// order value that the previous level gives it (its entry number for the
// first build), into a new index file in the index's own order.
SortBuildResult buildLevel(int16_t fieldNo, const CatalogHeader& header, const FieldDefs& fields, int fileNo,
    const std::string& name, const SortOrder* previous, SortOrder& order)
{
    order.clear();
    if (!validLine(fieldNo))
        return SortBuildResult::Failed;
    const int32_t count = header.EntryCount;
    const std::string lineName = fieldName(fields, fieldNo);

    // Each entry's position in the previous level's order.
    std::vector<int32_t> position;
    if (previous) {
        bool complete = previous->size() == static_cast<size_t>(count);
        position.assign(static_cast<size_t>(count) + 1, 0);
        for (size_t i = 0; complete && i < previous->size(); ++i) {
            const int32_t e = (*previous)[i];
            complete = e >= 1 && e <= count && position[static_cast<size_t>(e)] == 0;
            if (complete)
                position[static_cast<size_t>(e)] = static_cast<int32_t>(i + 1);
        }
        if (!complete) {
            MsgBox("Sorting aborted. " + lineName + indexGoneText(DeleteFieldIndex(fieldNo, name)));
            return SortBuildResult::Cancelled;
        }
    }

    const int16_t handle = OpenFieldIndex(fieldNo, header, name, NdxCreate);
    if (handle < 0)
        return SortBuildResult::Failed; // the index layer has said so

    ShowProgress(static_cast<float>(count), "Building " + lineName + " Index....", true);
    bool cancelled = false;
    std::string failure;
    std::vector<IndexKey> keys;
    keys.reserve(static_cast<size_t>(count));
    EntryRecord entry;
    for (int32_t r = 1; r <= count; ++r) {
        if (StepProgress()) {
            cancelled = true;
            break;
        }
        if (!ReadEntry(entry, header, r, fileNo)) {
            failure = unreadable(r);
            break;
        }
        keys.push_back(sortKey(entry, header, fieldNo, previous ? position[static_cast<size_t>(r)] : r, r));
    }
    HideProgress();

    if (!cancelled && failure.empty()) {
        // Sorted here, in the index's own order, for the order of the
        // entries; the index takes the sorted list whole.
        std::sort(keys.begin(), keys.end(), [](const IndexKey& a, const IndexKey& b) { return IndexKeyLess(a, b); });
        order.reserve(keys.size());
        for (const IndexKey& k : keys)
            order.push_back(k.entry);
        if (AddKeys(handle, std::move(keys)) != kNdxOk)
            failure = "the " + lineName + " index could not be written";
    }

    // The keys go into the file at the close: its answer says whether the
    // index is complete.
    const bool closed = CloseNDX(handle) == kNdxOk;
    if (!cancelled && failure.empty() && closed)
        return SortBuildResult::Built;
    order.clear();
    const std::string gone = indexGoneText(DeleteFieldIndex(fieldNo, name));
    if (cancelled) {
        MsgBox("Sorting aborted. " + lineName + gone);
        return SortBuildResult::Cancelled;
    }
    if (failure.empty())
        failure = "the " + lineName + " index could not be written";
    MsgBox("Sorting failed: " + failure + ". " + lineName + gone + " The sort order was left as it was.");
    return SortBuildResult::Failed;
}

bool saveSettings()
{
    ProgramState& st = state();
    return static_cast<bool>(SaveCatalogSettings(st.CatName, st.CatSettings, st.DataDir));
}

// Links every entry to its neighbours in the order of level 0. The entries
// are read in number order, each once, and written, many at a time, when
// their links change. Sorted is 0 on disk
// while the links are being written, so a run that stops half way never
// leaves a chain that is marked as valid.
SortOutcome linkEntries(const SortOrder& order)
{
    ProgramState& st = state();
    const CatalogHeader header = st.CatHeader;
    const int32_t count = header.EntryCount;
    if (order.size() != static_cast<size_t>(count) || count < 1)
        return SortOutcome::BuildStopped;
    std::vector<int32_t> position(static_cast<size_t>(count) + 1, 0);
    for (size_t i = 0; i < order.size(); ++i)
        position[static_cast<size_t>(order[i])] = static_cast<int32_t>(i);

    if (st.CatSettings.Sorted != 0) {
        st.CatSettings.Sorted = 0;
        if (!saveSettings()) {
            st.CatSettings.Sorted = 1;
            MsgBox("Sorting failed: the catalog settings could not be saved. The sort order was left as it was.");
            return SortOutcome::BuildStopped;
        }
    }
    st.CatSettings.FirstRec = order.front();

    ShowProgress(static_cast<float>(count), "SORTING....", true);
    bool cancelled = false;
    std::string failure;
    EntryRecord entry;
    EntryBatch batch(header, st.DatFile);
    for (int32_t r = 1; r <= count; ++r) {
        if (StepProgress()) {
            cancelled = true;
            break;
        }
        if (!ReadEntry(entry, header, r, st.DatFile)) {
            failure = unreadable(r);
            break;
        }
        // The first entry names itself before it, the last after it. An
        // entry whose links are right already (sorting again) is left be.
        const auto i = static_cast<size_t>(position[static_cast<size_t>(r)]);
        const int32_t prev = i == 0 ? r : order[i - 1];
        const int32_t next = i + 1 == order.size() ? r : order[i + 1];
        if (entry.PrevRec == prev && entry.NextRec == next)
            continue;
        entry.PrevRec = prev;
        entry.NextRec = next;
        if (!batch.add(entry, r))
            break;
    }
    // The entries walked before a Cancel keep their new links too.
    if (!batch.flush())
        failure = "entry " + std::to_string(batch.failedAt()) + " could not be written";
    HideProgress();

    if (!cancelled && failure.empty()) {
        st.CatSettings.Sorted = 1;
        st.CatSettings.LastRec = order.back();
        if (saveSettings())
            return SortOutcome::Sorted;
        // Sorted is still 0 on disk: say so in memory too.
        st.CatSettings.Sorted = 0;
        MsgBox("Sorting failed: the catalog settings could not be saved. Catalog marked as UNSORTED.");
        return SortOutcome::WalkAborted;
    }
    st.CatSettings.Sorted = 0;
    saveSettings(); // already 0 on disk: this only writes FirstRec
    if (cancelled)
        MsgBox("Sorting aborted. Catalog marked as UNSORTED.");
    else
        MsgBox("Sorting failed: " + failure + ". Catalog marked as UNSORTED.");
    return SortOutcome::WalkAborted;
}

} // namespace

SortBuildResult BuildKeyIndex(int16_t fieldNo, const CatalogHeader& header, const FieldDefs& fields, int fileNo,
    const std::string& name, SortOrder& order)
{
    return buildLevel(fieldNo, header, fields, fileNo, name, nullptr, order);
}

SortBuildResult BuildKeyIndexInOrder(int16_t fieldNo, const SortOrder& previous, SortOrder& order)
{
    const ProgramState& st = state();
    return buildLevel(fieldNo, st.CatHeader, st.Fields, st.DatFile, st.CatName, &previous, order);
}

SortOutcome SortCatalog()
{
    ProgramState& st = state();
    const SortSetupState levels = sortSetup();
    if (levels.SortLevels < 1 || levels.SortLevels > kMaxSortLevels || st.DatFile == 0)
        return SortOutcome::BuildStopped;

    // A catalogue without entries has no order to build: it stays unsorted.
    if (st.CatHeader.EntryCount <= 0) {
        st.CatSettings.Sorted = 0;
        if (saveSettings())
            MsgBox("There are no entries to sort.");
        else
            MsgBox("There are no entries to sort, and the catalog settings could not be saved.");
        return SortOutcome::NothingToSort;
    }

    SetBusyPointer();
    int k = levels.SortLevels - 1;
    SortOrder order;
    SortOrder next;
    SortBuildResult built = BuildKeyIndex(
        levels.SortKeys[static_cast<size_t>(k)], st.CatHeader, st.Fields, st.DatFile, st.CatName, order);
    while (built == SortBuildResult::Built && k > 0) {
        --k;
        built = BuildKeyIndexInOrder(levels.SortKeys[static_cast<size_t>(k)], order, next);
        order.swap(next);
    }
    SortOutcome outcome = SortOutcome::BuildStopped;
    if (built == SortBuildResult::Built)
        outcome = linkEntries(order);
    ClearBusyPointer();
    return outcome;
}

} // namespace qiv
