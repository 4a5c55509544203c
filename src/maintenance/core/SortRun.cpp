#include "SortRun.h"

#include "SortLevels.h"

#include "platform/CodePage.h"
#include "platform/IndexEngine.h"
#include "platform/Progress.h"
#include "platform/UserInterface.h"
#include "store/CatalogFiles.h"
#include "store/CatalogSettings.h"
#include "store/KeyIndex.h"
#include "store/State.h"

namespace qiv {

namespace {

std::string fieldName(const FieldDefs& fields, int16_t fieldNo)
{
    return std::string(rtrim(fields[static_cast<size_t>(fieldNo)].Name));
}

// The line's text as stored, blank-filled to its width, cut to 24
// characters. A line of width 0 has no text.
std::string sortKey(const EntryRecord& entry, const CatalogHeader& header, int16_t fieldNo)
{
    const auto f = static_cast<size_t>(fieldNo);
    if (header.FieldLen[f] <= 0)
        return {};
    const std::string& text = entry.Text[f];
    return text.size() > static_cast<size_t>(kKeyLength) ? text.substr(0, kKeyLength) : text;
}

bool validLine(int16_t fieldNo)
{
    return fieldNo >= 0 && fieldNo < kFieldCount;
}

// How a build ended, and why when it failed.
struct BuildRun
{
    bool cancelled = false;
    std::string failure; // empty: no failure
};

// The end of a build: the index closed, and deleted unless it is complete.
SortBuildResult endBuild(
    int16_t handle, const BuildRun& run, int16_t fieldNo, const FieldDefs& fields, const std::string& catName)
{
    const bool closed = CloseNDX(handle) == kNdxOk;
    const std::string name = fieldName(fields, fieldNo);
    if (!run.cancelled && run.failure.empty() && closed)
        return SortBuildResult::Built;
    DeleteFieldIndex(fieldNo, catName);
    if (run.cancelled) {
        MsgBox("Sorting aborted. " + name + " index has been deleted.");
        return SortBuildResult::Cancelled;
    }
    const std::string cause = run.failure.empty() ? "the " + name + " index could not be written" : run.failure;
    MsgBox("Sorting failed: " + cause + ". " + name + " index has been deleted; the sort order was left as it was.");
    return SortBuildResult::Failed;
}

std::string unreadable(int32_t r)
{
    return "entry " + std::to_string(r) + " could not be read";
}

} // namespace

SortBuildResult BuildKeyIndex(
    int16_t fieldNo, const CatalogHeader& header, const FieldDefs& fields, int fileNo, const std::string& name)
{
    if (!validLine(fieldNo))
        return SortBuildResult::Failed;
    const int16_t handle = OpenFieldIndex(fieldNo, header, name, NdxCreate);
    if (handle < 0)
        return SortBuildResult::Failed; // the index layer has said so

    ShowProgress(static_cast<float>(header.EntryCount), "Building " + fieldName(fields, fieldNo) + " Index....", true);
    BuildRun run;
    EntryRecord entry;
    for (int32_t r = 1; r <= header.EntryCount; ++r) {
        if (StepProgress()) {
            run.cancelled = true;
            break;
        }
        if (!ReadEntry(entry, header, r, fileNo)) {
            run.failure = unreadable(r);
            break;
        }
        if (!NdxAddKey(handle, sortKey(entry, header, fieldNo), r, r)) {
            run.failure = "the " + fieldName(fields, fieldNo) + " index could not be written";
            break;
        }
    }
    HideProgress();
    return endBuild(handle, run, fieldNo, fields, name);
}

SortBuildResult BuildKeyIndexInOrder(int16_t fieldNo, int16_t prevFieldNo)
{
    const ProgramState& st = state();
    const CatalogHeader& header = st.CatHeader;
    if (!validLine(fieldNo) || !validLine(prevFieldNo))
        return SortBuildResult::Failed;
    const int16_t handle = OpenFieldIndex(fieldNo, header, st.CatName, NdxCreate);
    if (handle < 0)
        return SortBuildResult::Failed;
    const int16_t prev = OpenFieldIndex(prevFieldNo, header, st.CatName, NdxOpenOrCreate);
    if (prev < 0) {
        CloseNDX(handle);
        DeleteFieldIndex(fieldNo, st.CatName);
        return SortBuildResult::Failed;
    }

    ShowProgress(
        static_cast<float>(header.EntryCount), "Building " + fieldName(st.Fields, fieldNo) + " Index....", true);
    BuildRun run;
    EntryRecord entry;
    int32_t n = 0;
    int32_t r = NdxFirst(prev);
    while (r != 0) {
        ++n;
        if (StepProgress()) {
            run.cancelled = true;
            break;
        }
        // A previous index that names an entry outside the catalogue, or
        // more entries than it has, cannot give the order.
        if (r < 1 || r > header.EntryCount || n > header.EntryCount) {
            run.cancelled = true;
            break;
        }
        if (!ReadEntry(entry, header, r, st.DatFile)) {
            run.failure = unreadable(r);
            break;
        }
        if (!NdxAddKey(handle, sortKey(entry, header, fieldNo), r, n)) {
            run.failure = "the " + fieldName(st.Fields, fieldNo) + " index could not be written";
            break;
        }
        r = NdxNext(prev);
    }
    if (r == 0 && n < header.EntryCount)
        run.cancelled = true; // the previous index was short
    CloseNDX(prev);
    HideProgress();
    return endBuild(handle, run, fieldNo, st.Fields, st.CatName);
}

namespace {

bool saveSettings()
{
    ProgramState& st = state();
    return SaveCatalogSettings(st.CatName, st.CatSettings, st.DataDir);
}

// Links every entry in the order of level 0's index. Sorted is 0 on disk
// while the links are being written, so a run that stops half way never
// leaves a chain that is marked as valid.
SortOutcome linkEntries(int16_t level0)
{
    ProgramState& st = state();
    const CatalogHeader header = st.CatHeader;
    const std::string name = fieldName(st.Fields, level0);

    const int16_t handle = OpenFieldIndex(level0, header, st.CatName, NdxOpenOrCreate);
    if (handle < 0)
        return SortOutcome::BuildStopped;
    const int32_t first = NdxFirst(handle);
    if (first < 1 || first > header.EntryCount) {
        CloseNDX(handle);
        if (first >= 0)
            MsgBox("Sorting failed: the " + name + " index does not hold the catalog's entries. "
                + "The sort order was left as it was.");
        return SortOutcome::BuildStopped;
    }
    if (st.CatSettings.Sorted != 0) {
        st.CatSettings.Sorted = 0;
        if (!saveSettings()) {
            st.CatSettings.Sorted = 1;
            CloseNDX(handle);
            MsgBox("Sorting failed: the catalog settings could not be saved. The sort order was left as it was.");
            return SortOutcome::BuildStopped;
        }
    }
    st.CatSettings.FirstRec = first;

    ShowProgress(static_cast<float>(header.EntryCount), "SORTING....", true);
    bool cancelled = false;
    std::string failure;
    EntryRecord entry;
    int32_t prev = first;
    int32_t r = first;
    int32_t n = 0;
    int32_t next = 0;
    do {
        ++n;
        if (StepProgress()) {
            cancelled = true;
            break;
        }
        if (r < 1 || r > header.EntryCount || n > header.EntryCount) {
            failure = "the " + name + " index does not hold the catalog's entries";
            break;
        }
        if (!ReadEntry(entry, header, r, st.DatFile)) {
            failure = unreadable(r);
            break;
        }
        next = NdxNext(handle);
        entry.PrevRec = prev;
        // The last entry names itself as its successor.
        entry.NextRec = next == 0 ? r : next;
        if (!WriteEntry(entry, header, r, st.DatFile)) {
            failure = "entry " + std::to_string(r) + " could not be written";
            break;
        }
        prev = r;
        r = next;
    } while (next != 0);
    HideProgress();
    CloseNDX(handle);

    const bool complete = !cancelled && failure.empty() && n == header.EntryCount;
    if (complete) {
        st.CatSettings.Sorted = 1;
        st.CatSettings.LastRec = prev;
        if (saveSettings())
            return SortOutcome::Sorted;
        // Sorted is still 0 on disk: say so in memory too.
        st.CatSettings.Sorted = 0;
        MsgBox("Sorting failed: the catalog settings could not be saved. Catalog marked as UNSORTED.");
        return SortOutcome::WalkAborted;
    }
    st.CatSettings.Sorted = 0;
    saveSettings(); // already 0 on disk: this only writes FirstRec
    if (cancelled || failure.empty())
        MsgBox("Sorting aborted. Catalog marked as UNSORTED.");
    else
        MsgBox("Sorting failed: " + failure + ". Catalog marked as UNSORTED.");
    return SortOutcome::WalkAborted;
}

} // namespace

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
    SortBuildResult built
        = BuildKeyIndex(levels.SortKeys[static_cast<size_t>(k)], st.CatHeader, st.Fields, st.DatFile, st.CatName);
    while (built == SortBuildResult::Built && k > 0) {
        built = BuildKeyIndexInOrder(
            levels.SortKeys[static_cast<size_t>(k - 1)], levels.SortKeys[static_cast<size_t>(k)]);
        --k;
    }
    SortOutcome outcome = SortOutcome::BuildStopped;
    if (built == SortBuildResult::Built)
        outcome = linkEntries(levels.SortKeys[0]);
    ClearBusyPointer();
    return outcome;
}

} // namespace qiv
