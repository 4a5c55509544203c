#include "SortRun.h"

#include "EntryBatch.h"
#include "ReIndex.h"
#include "SortLevels.h"

#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/IndexEngine.h"
#include "platform/Progress.h"
#include "platform/UserInterface.h"
#include "store/CatalogFiles.h"
#include "store/CatalogSettings.h"
#include "store/KeyIndex.h"
#include "store/LinkWalk.h"
#include "store/SafeOpen.h"
#include "store/SwitchOver.h"

#include <algorithm>
#include <cerrno>

namespace qiv {

namespace {

constexpr const char* kBuildsLeft = "The index files and the sort order were left as they were.";

std::string fieldName(const FieldDefs& fields, int16_t fieldNo)
{
    return std::string(rtrim(fields[static_cast<size_t>(fieldNo)].Name));
}

bool validLine(int16_t fieldNo)
{
    return fieldNo >= 0 && fieldNo < kFieldCount;
}

// Why entry r could not be read from the entries file, as a sentence
// without its capital.
std::string unreadable(int32_t r, int fileNo)
{
    const int err = files::lastError();
    return "entry " + std::to_string(r)
        + " could not be read: " + readFailureText(IoResult::failed(err == 0 ? EIO : err, files::pathOf(fileNo))) + ".";
}

// The engine's last failure, told of the level's index file rather than
// the new file being built beside it, as a sentence without its capital.
std::string indexFailure(int16_t fieldNo, const CatalogSession& catalog)
{
    IoResult r = LastIndexFailure();
    if (r.err == 0)
        r.err = EIO;
    r.path = KeyIndexRebuild::finalPath(catalog.DataDir, fieldNo, catalog.CatName);
    return IndexFailureText(r, false, false);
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

// Each entry's position (from 1) in the previous level's order; empty when
// that order does not hold every entry once.
std::vector<int32_t> positionsOf(const SortOrder& previous, int32_t count)
{
    if (previous.size() != static_cast<size_t>(count))
        return {};
    std::vector<int32_t> position(static_cast<size_t>(count) + 1, 0);
    for (size_t i = 0; i < previous.size(); ++i) {
        const int32_t e = previous[i];
        if (e < 1 || e > count || position[static_cast<size_t>(e)] != 0)
            return {};
        position[static_cast<size_t>(e)] = static_cast<int32_t>(i + 1);
    }
    return position;
}

// Reads the keys of the line for entries 1 to count under the level's
// gauge. False after Cancel (cancelled set) or a failed read (failure set).
bool readKeys(int16_t fieldNo, const CatalogHeader& header, int fileNo, const std::string& lineName,
    const std::vector<int32_t>& position, std::vector<IndexKey>& keys, bool& cancelled, std::string& failure)
{
    const int32_t count = header.EntryCount;
    const BusyRun building(static_cast<float>(count), "Building " + lineName + " Index....", true);
    keys.reserve(static_cast<size_t>(count));
    EntryRecord entry;
    for (int32_t r = 1; r <= count; ++r) {
        if (StepProgress()) {
            cancelled = true;
            break;
        }
        if (!ReadEntry(entry, header, r, fileNo)) {
            failure = unreadable(r, fileNo);
            break;
        }
        keys.push_back(sortKey(entry, header, fieldNo, position.empty() ? r : position[static_cast<size_t>(r)], r));
    }
    return !cancelled && failure.empty();
}

// Builds one level: the keys of entries 1 to EntryCount, each with the
// order value that the previous level gives it (its entry number for the
// first build), in the index's own order, into a new index file beside the
// level's index file (KeyIndexRebuild::tempPath). The level's own index
// file is not touched: SortCatalog puts the new one in its place once
// every level is built. After Cancel or a failure the new file is removed
// and one message shown.
SortBuildResult buildLevel(int16_t fieldNo, const CatalogSession& catalog, const SortOrder* previous, SortOrder& order)
{
    const CatalogHeader& header = catalog.CatHeader;
    order.clear();
    if (!validLine(fieldNo))
        return SortBuildResult::Failed;
    const std::string lineName = fieldName(catalog.Fields, fieldNo);
    std::vector<int32_t> position;
    if (previous && (position = positionsOf(*previous, header.EntryCount)).empty()) {
        MsgBox(std::string("Sorting aborted. ") + kBuildsLeft);
        return SortBuildResult::Cancelled;
    }

    const std::string temp = KeyIndexRebuild::tempPath(catalog.DataDir, fieldNo, catalog.CatName);
    int16_t handle = -1;
    if (temp.empty() || OpenNDX(handle, temp, kNdxModeCreate) != kNdxOk) {
        MsgBox("Sorting failed: "
                + (temp.empty() ? std::string("the index file name could not be made.")
                                : indexFailure(fieldNo, catalog))
                + " " + kBuildsLeft,
            MsgButtons::OK, MsgIcon::Exclamation);
        RemoveIndexFile(temp);
        return SortBuildResult::Failed;
    }

    bool cancelled = false;
    std::string failure;
    std::vector<IndexKey> keys;
    if (readKeys(fieldNo, header, catalog.DatFile, lineName, position, keys, cancelled, failure)) {
        // Sorted here, in the index's own order, for the order of the
        // entries; the index takes the sorted list whole.
        std::sort(keys.begin(), keys.end(), [](const IndexKey& a, const IndexKey& b) { return IndexKeyLess(a, b); });
        order.reserve(keys.size());
        for (const IndexKey& k : keys)
            order.push_back(k.entry);
        if (AddKeys(handle, std::move(keys)) != kNdxOk)
            failure = indexFailure(fieldNo, catalog);
    }
    // The keys go into the file at the close: its answer says whether the
    // new file is complete.
    if (CloseNDX(handle) != kNdxOk && !cancelled && failure.empty())
        failure = indexFailure(fieldNo, catalog);
    if (!cancelled && failure.empty())
        return SortBuildResult::Built;
    order.clear();
    RemoveIndexFile(temp);
    if (cancelled) {
        MsgBox(std::string("Sorting aborted. ") + kBuildsLeft);
        return SortBuildResult::Cancelled;
    }
    MsgBox("Sorting failed: " + failure + " " + kBuildsLeft, MsgButtons::OK, MsgIcon::Exclamation);
    return SortBuildResult::Failed;
}

// Removes the new files of the levels built.
void discardBuilt(const std::vector<int16_t>& built, const CatalogSession& catalog)
{
    for (const int16_t f : built)
        RemoveIndexFile(KeyIndexRebuild::tempPath(catalog.DataDir, f, catalog.CatName));
}

// Puts every level's new index file in the place of its index file in one
// switch-over under the sort's record, so a kill leaves every index old or
// every index new. On a failure before the switch began the new files are
// left to the work to remove; once it began (changed), the next open
// finishes it. The failure is told of the index file concerned.
IoResult putInPlace(const std::vector<int16_t>& built, const CatalogSession& catalog, CommandWork& work)
{
    const std::string& dir = catalog.DataDir;
    const std::string& name = catalog.CatName;
    std::vector<SwitchStep> steps;
    for (const int16_t f : built) {
        const std::string temp = KeyIndexRebuild::tempPath(dir, f, name);
        // Whole on its own, without a log beside it, before its length is
        // recorded.
        if (SettleIndexFile(temp) != kNdxOk) {
            IoResult r = LastIndexFailure();
            if (r.err == 0)
                r.err = EIO;
            r.path = KeyIndexRebuild::finalPath(dir, f, name);
            return r;
        }
        steps.push_back(moveStep(work.dir(), FileTitle(temp), FileTitle(KeyIndexRebuild::finalPath(dir, f, name))));
    }
    return work.switchOver(std::move(steps));
}

IoResult saveSettings(const CatalogSession& st)
{
    return SaveCatalogSettings(st, st.CatName, st.CatSettings, st.DataDir);
}

void failed(const std::string& what, const IoResult& r, const std::string& outcome)
{
    MsgBox(failureMessage(what, r, outcome), MsgButtons::OK, MsgIcon::Exclamation);
}

// The links that the walk changed, as they were before it, in entry order.
struct OldLinks
{
    std::vector<int32_t> entry;
    std::vector<int32_t> prev;
    std::vector<int32_t> next;
};

// Writes the links of entries 1 to count that differ from the order's,
// noting in old what each changed entry held. False after Cancel
// (cancelled set) or a failure (failure set).
bool writeLinks(const CatalogSession& st, const SortOrder& order, OldLinks& old, bool& cancelled, IoResult& failure,
    std::string& what)
{
    const CatalogHeader header = st.CatHeader;
    const int32_t count = header.EntryCount;
    std::vector<int32_t> position(static_cast<size_t>(count) + 1, 0);
    for (size_t i = 0; i < order.size(); ++i)
        position[static_cast<size_t>(order[i])] = static_cast<int32_t>(i);

    const BusyRun sorting(static_cast<float>(count), "SORTING....", true);
    EntryRecord entry;
    EntryBatch batch(header, st.DatFile);
    for (int32_t r = 1; r <= count; ++r) {
        if (StepProgress()) {
            cancelled = true;
            break;
        }
        if (!ReadEntry(entry, header, r, st.DatFile)) {
            what = "Sorting failed: " + unreadable(r, st.DatFile);
            break;
        }
        // The first entry names itself before it, the last after it. An
        // entry whose links are right already (sorting again) is left be.
        const auto i = static_cast<size_t>(position[static_cast<size_t>(r)]);
        const int32_t prev = i == 0 ? r : order[i - 1];
        const int32_t next = i + 1 == order.size() ? r : order[i + 1];
        if (entry.PrevRec == prev && entry.NextRec == next)
            continue;
        old.entry.push_back(r);
        old.prev.push_back(entry.PrevRec);
        old.next.push_back(entry.NextRec);
        entry.PrevRec = prev;
        entry.NextRec = next;
        if (!batch.add(entry, r))
            break;
    }
    // The entries walked before a Cancel keep their new links until they
    // are put back.
    if (!batch.flush()) {
        failure = batch.failure();
        what = "Sorting failed: entry " + std::to_string(batch.failedAt()) + " could not be written";
    }
    return !cancelled && what.empty();
}

// Gives the entries the walk changed their old links again and the
// settings their state before the sort. The walk's record stays meanwhile:
// killed here, the next open finishes the sort in the new order. False
// when a write failed.
bool putBackOldLinks(CatalogSession& st, const OldLinks& old, const CatalogSettings& before)
{
    const CatalogHeader header = st.CatHeader;
    EntryRecord entry;
    EntryBatch batch(header, st.DatFile);
    for (size_t i = 0; i < old.entry.size(); ++i) {
        const int32_t r = old.entry[i];
        if (!ReadEntry(entry, header, r, st.DatFile))
            return false;
        entry.PrevRec = old.prev[i];
        entry.NextRec = old.next[i];
        if (!batch.add(entry, r))
            return false;
    }
    if (!batch.flush())
        return false;
    const CatalogSettings walking = st.CatSettings;
    st.CatSettings = before;
    if (saveSettings(st))
        return true;
    st.CatSettings = walking;
    return false;
}

// What a walk that was stopped (Cancel, or new index files that could not
// be put in place) leaves: the new index files not yet in place removed,
// the old links and settings back, the walk's record removed; true. When
// the old links cannot be put back the catalogue is marked unsorted
// instead; false.
bool undoWalk(CatalogSession& st, const std::vector<int16_t>& built, const OldLinks& old, const CatalogSettings& before,
    const std::string& dir)
{
    discardBuilt(built, st);
    const bool back = putBackOldLinks(st, old, before);
    if (!back) {
        st.CatSettings.Sorted = 0;
        static_cast<void>(saveSettings(st)); // already 0 on disk: this only writes FirstRec
    }
    static_cast<void>(RemoveLinkWalkRecord(dir, st.CatName));
    return back;
}

// Links every entry to its neighbours in the order of level 0, then puts
// the levels' new index files in place. The entries are read in number
// order, each once, and written, many at a time, when their links change.
// The order is recorded beside the catalogue first (store/LinkWalk.h), so
// a run killed during the walk is finished at the next open; Sorted is 0
// on disk while the links are being written, so a chain half written is
// never marked as valid. A Cancel of the walk, or new index files that
// cannot be put in place, give the entries their old links back: the
// catalogue, its settings and index files are left as they were. A failure
// of the walk leaves the catalogue unsorted and the record removed.
SortOutcome linkEntries(
    CatalogSession& st, const SortOrder& order, const std::vector<int16_t>& built, CommandWork& work)
{
    const int32_t count = st.CatHeader.EntryCount;
    if (order.size() != static_cast<size_t>(count) || count < 1) {
        discardBuilt(built, st);
        return SortOutcome::BuildStopped;
    }

    const std::string dir = files::resolveCase(st.DataDir);
    if (const IoResult r = WriteLinkWalkRecord(dir, LinkWalkRecord {st.CatName, order}); !r) {
        discardBuilt(built, st);
        failed("Sorting failed: the new order could not be recorded", r, "The sort order was left as it was.");
        return SortOutcome::BuildStopped;
    }
    const CatalogSettings before = st.CatSettings;
    if (st.CatSettings.Sorted != 0) {
        st.CatSettings.Sorted = 0;
        if (const IoResult r = saveSettings(st); !r) {
            st.CatSettings.Sorted = 1;
            static_cast<void>(RemoveLinkWalkRecord(dir, st.CatName));
            discardBuilt(built, st);
            failed("Sorting failed: the catalog settings could not be saved", r, "The sort order was left as it was.");
            return SortOutcome::BuildStopped;
        }
    }
    st.CatSettings.FirstRec = order.front();

    OldLinks old;
    bool cancelled = false;
    IoResult failure;
    std::string what;
    if (writeLinks(st, order, old, cancelled, failure, what)) {
        if (const IoResult placed = putInPlace(built, st, work); !placed && !placed.changed) {
            const bool back = undoWalk(st, built, old, before, dir);
            failed("Sorting failed: the new index could not be put in place", placed,
                back ? "The sort order was left as it was." : "Catalog marked as UNSORTED.");
            return back ? SortOutcome::BuildStopped : SortOutcome::WalkAborted;
        } else if (!placed) {
            // The switch began: the next open puts the rest of the new
            // index files in place; the links are the new order's already.
            failed("Sorting: the new indexes could not all be put in place", placed,
                "This is finished the next time the catalog is opened.");
        }
        st.CatSettings.Sorted = 1;
        st.CatSettings.LastRec = order.back();
        const IoResult r = saveSettings(st);
        // Once sorted on disk the record has done its work. Should its
        // removal fail, the next open makes the same links again.
        if (r) {
            static_cast<void>(RemoveLinkWalkRecord(dir, st.CatName));
            return SortOutcome::Sorted;
        }
        // Sorted is still 0 on disk: say so in memory too.
        st.CatSettings.Sorted = 0;
        static_cast<void>(RemoveLinkWalkRecord(dir, st.CatName));
        failed("Sorting failed: the catalog settings could not be saved", r, "Catalog marked as UNSORTED.");
        return SortOutcome::WalkAborted;
    }
    if (cancelled) {
        if (undoWalk(st, built, old, before, dir)) {
            MsgBox(std::string("Sorting aborted. ") + kBuildsLeft);
            return SortOutcome::WalkCancelled;
        }
        MsgBox("Sorting aborted. Catalog marked as UNSORTED.");
        return SortOutcome::WalkAborted;
    }
    discardBuilt(built, st);
    st.CatSettings.Sorted = 0;
    static_cast<void>(saveSettings(st)); // already 0 on disk: this only writes FirstRec
    static_cast<void>(RemoveLinkWalkRecord(dir, st.CatName));
    if (!failure)
        failed(what, failure, "Catalog marked as UNSORTED.");
    else
        MsgBox(what + " Catalog marked as UNSORTED.", MsgButtons::OK, MsgIcon::Exclamation);
    return SortOutcome::WalkAborted;
}

} // namespace

SortBuildResult BuildKeyIndex(int16_t fieldNo, const CatalogSession& catalog, SortOrder& order)
{
    return buildLevel(fieldNo, catalog, nullptr, order);
}

SortBuildResult BuildKeyIndexInOrder(
    int16_t fieldNo, const CatalogSession& catalog, const SortOrder& previous, SortOrder& order)
{
    return buildLevel(fieldNo, catalog, &previous, order);
}

SortOutcome SortCatalog(CatalogSession& st, const SortSetupState& levels)
{
    if (levels.SortLevels < 1 || levels.SortLevels > kMaxSortLevels || st.DatFile == 0)
        return SortOutcome::BuildStopped;

    // A catalogue without entries has no order to build: it stays unsorted.
    if (st.CatHeader.EntryCount <= 0) {
        st.CatSettings.Sorted = 0;
        if (const IoResult r = saveSettings(st); r)
            MsgBox("There are no entries to sort.");
        else
            failed("There are no entries to sort, and the catalog settings could not be saved", r, "");
        return SortOutcome::NothingToSort;
    }

    // The levels' new index files are made under the sort's record, never
    // over a file that is there.
    CommandWork work(st.DataDir, SwitchCommand::Sort, st.CatName);
    std::vector<std::string> temporaries;
    for (int i = 0; i < levels.SortLevels; ++i) {
        const std::string leaf
            = FileTitle(KeyIndexRebuild::tempPath(st.DataDir, levels.SortKeys[static_cast<size_t>(i)], st.CatName));
        if (!leaf.empty() && std::find(temporaries.begin(), temporaries.end(), leaf) == temporaries.end())
            temporaries.push_back(leaf);
    }
    if (const IoResult r = work.begin(temporaries); !r) {
        failed("Sorting failed", r, kBuildsLeft);
        return SortOutcome::BuildStopped;
    }
    const BusyRun busy;
    int k = levels.SortLevels - 1;
    SortOrder order;
    SortOrder next;
    std::vector<int16_t> built;
    SortBuildResult result = BuildKeyIndex(levels.SortKeys[static_cast<size_t>(k)], st, order);
    while (result == SortBuildResult::Built) {
        const int16_t line = levels.SortKeys[static_cast<size_t>(k)];
        if (std::find(built.begin(), built.end(), line) == built.end())
            built.push_back(line);
        if (k == 0)
            break;
        --k;
        result = BuildKeyIndexInOrder(levels.SortKeys[static_cast<size_t>(k)], st, order, next);
        order.swap(next);
    }
    SortOutcome outcome = SortOutcome::BuildStopped;
    if (result != SortBuildResult::Built)
        discardBuilt(built, st);
    else
        outcome = linkEntries(st, order, built, work);
    return outcome;
}

} // namespace qiv
