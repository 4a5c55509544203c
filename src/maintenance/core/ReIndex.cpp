/*
 * Rebuilds a catalogue's key indexes under temporary names beside the catalogue, then renames them
 * over the old files in one switch-over. KeyIndexRebuild keeps one slot per key field; callers run
 * create, add for each entry in number order, finish, then commit (or take handOver to do the
 * switch-over themselves). discard, also run by the destructor, closes any open handle and removes
 * each temporary not yet handed over. ReIndexCatalog drives this for Re-index, with a gauge, a
 * Cancel that also deletes the existing key index files, and one message for each outcome.
 */
#include "ReIndex.h"

#include "platform/Files.h"
#include "platform/IndexEngine.h"
#include "platform/Progress.h"
#include "platform/UserInterface.h"
#include "store/CatalogFiles.h"
#include "store/KeyIndex.h"
#include "store/SafeOpen.h"

#include <cerrno>
#include <cstdio>

namespace qiv {

namespace {

constexpr const char* kTempSuffix = ".tmp";

constexpr const char* kLeftAsTheyWere = "The index files were left as they were.";

// The engine's last failure (or err when it has none), told of the index
// file that fieldNo's new file is to replace.
IoResult failureOf(const std::string& dataDir, int fieldNo, const std::string& catName, int err = EIO)
{
    // The engine's own error wins; err is used only when the engine reports 0, and an err of 0
    // becomes EIO, so the result always has a cause.
    IoResult r = LastIndexFailure();
    if (r.err == 0)
        r.err = err == 0 ? EIO : err;
    // The path is the final index file, not the temporary, so the message names the file the
    // catalogue uses.
    r.path = KeyIndexRebuild::finalPath(dataDir, fieldNo, catName);
    return r;
}

} // namespace

KeyIndexRebuild::KeyIndexRebuild(CatalogSession& catalog)
    : m_catalog(catalog)
    , m_dataDir(catalog.DataDir)
    , m_catName(catalog.CatName)
{
    // Slots follow field order; handle -1 means not open, and made and complete start false.
    for (int f = 0; f < kFieldCount; ++f)
        if (IsKeyField(catalog.Fields[static_cast<size_t>(f)].Attr))
            m_slots.push_back(Slot {static_cast<int16_t>(f), -1, false, false});
}

KeyIndexRebuild::~KeyIndexRebuild()
{
    // A rebuild dropped at any stage leaves none of its temporaries behind, except those already
    // handed over.
    discard();
}

std::string KeyIndexRebuild::finalPath(const std::string& dataDir, int fieldNo, const std::string& catName)
{
    const std::string name = IndexFileName(fieldNo, catName);
    // An empty index name gives an empty path, which create refuses with kErrRefused.
    return name.empty() ? std::string() : dataDir + "/" + name;
}

std::string KeyIndexRebuild::tempPath(const std::string& dataDir, int fieldNo, const std::string& catName)
{
    const std::string path = finalPath(dataDir, fieldNo, catName);
    return path.empty() ? path : path + kTempSuffix;
}

bool KeyIndexRebuild::create()
{
    for (Slot& s : m_slots) {
        const std::string path = tempPath(s.fieldNo);
        // made is set before the open, so a file the failed open left behind is removed by discard
        // too.
        s.made = !path.empty();
        if (path.empty() || OpenNDX(s.handle, path, kNdxModeCreate) != kNdxOk) {
            m_failure = path.empty() ? IoResult::failed(kErrRefused, {}) : failureOf(m_dataDir, s.fieldNo, m_catName);
            s.handle = -1;
            // The first failure undoes every slot, including files already created for earlier key
            // fields.
            discard();
            return false;
        }
    }
    // The slots as the store's key operations take them: 1 to count.
    for (size_t n = 0; n < m_slots.size(); ++n)
        m_keySlots[n + 1] = KeyIndexSlot {m_slots[n].fieldNo, m_slots[n].handle};
    return true;
}

bool KeyIndexRebuild::add(const EntryRecord& entry, int32_t entryNo)
{
    // The store's key operations take the slots 1 to KeyIndexCount.
    m_catalog.KeyIndexCount = static_cast<int>(m_slots.size());
    // With key fields 2 and 5, the count is 2 and the store walks slots 1 and 2 of m_keySlots.
    return static_cast<bool>(AddEntryKeys(m_catalog, m_keySlots, entry, entryNo));
}

bool KeyIndexRebuild::finish()
{
    bool ok = true;
    for (Slot& s : m_slots) {
        if (s.handle < 0)
            continue;
        // The keys go into the file at the close: its answer says whether
        // the file is complete.
        s.complete = CloseNDX(s.handle) == kNdxOk;
        // Only the first failure is recorded, but every remaining handle is still closed.
        if (!s.complete && ok)
            m_failure = failureOf(m_dataDir, s.fieldNo, m_catName);
        ok = s.complete && ok;
        s.handle = -1;
    }
    // The handles in m_keySlots are closed now, so they are cleared.
    m_keySlots = {};
    return ok;
}

std::vector<std::string> KeyIndexRebuild::temporaries() const
{
    std::vector<std::string> names;
    for (const Slot& s : m_slots)
        names.push_back(IndexFileName(s.fieldNo, m_catName) + kTempSuffix);
    return names;
}

bool KeyIndexRebuild::commit(CommandWork& work)
{
    std::vector<SwitchStep> steps;
    for (const auto& [temp, target] : handOver()) {
        // The new file is whole on its own, without a log beside it, before
        // its length goes into the record.
        if (SettleIndexFile(temp) != kNdxOk) {
            // Field 0 is only a placeholder; the path is then set to the target, so the message
            // names the file being replaced.
            m_failure = failureOf(m_dataDir, 0, m_catName);
            m_failure.path = target;
            return false;
        }
        // The steps are only gathered here; a settle failure returns before switchOver, so nothing
        // is renamed.
        steps.push_back(moveStep(work.dir(), FileTitle(temp), FileTitle(target)));
    }
    // The result's changed flag tells ReIndexCatalog whether the switch stopped part way.
    m_failure = work.switchOver(std::move(steps));
    return static_cast<bool>(m_failure);
}

std::vector<std::pair<std::string, std::string>> KeyIndexRebuild::handOver()
{
    std::vector<std::pair<std::string, std::string>> done;
    for (Slot& s : m_slots) {
        // Only files whose close succeeded are handed over.
        if (!s.complete)
            continue;
        done.emplace_back(tempPath(s.fieldNo), finalPath(s.fieldNo));
        // Clearing made gives the file to the caller: discard and the destructor no longer remove
        // it.
        s.made = s.complete = false;
    }
    return done;
}

void KeyIndexRebuild::discard()
{
    for (Slot& s : m_slots) {
        if (s.handle >= 0)
            CloseNDX(s.handle);
        if (s.made)
            RemoveIndexFile(tempPath(s.fieldNo));
        s.handle = -1;
        s.made = s.complete = false;
    }
    m_keySlots = {};
}

ReIndexOutcome ReIndexCatalog(CatalogSession& st)
{
    KeyIndexRebuild rebuild(st);
    // A catalogue without key fields answers NoKeyFields even when no entries file is open.
    if (!rebuild.hasKeyFields())
        return ReIndexOutcome::NoKeyFields;
    if (st.DatFile == 0)
        return ReIndexOutcome::Failed;
    // The new files are made under the command's record, never over a file
    // that is there.
    CommandWork work(st.DataDir, SwitchCommand::ReIndex, st.CatName);
    if (const IoResult r = work.begin(rebuild.temporaries()); !r) {
        MsgBox(failureMessage("The indexes could not be rebuilt", r, kLeftAsTheyWere), MsgButtons::OK,
            MsgIcon::Exclamation);
        return ReIndexOutcome::Failed;
    }
    if (!rebuild.create()) {
        MsgBox(failureMessage("The indexes could not be rebuilt", rebuild.failure(), kLeftAsTheyWere), MsgButtons::OK,
            MsgIcon::Exclamation);
        return ReIndexOutcome::Failed;
    }

    const CatalogHeader header = st.CatHeader;
    bool cancelled = false;
    int32_t unreadable = 0;
    // With no entries there is no gauge, and finish closes empty index files.
    if (header.EntryCount > 0) {
        const BusyRun busy(static_cast<float>(header.EntryCount), "Building Indexes....", true);
        EntryRecord entry;
        for (int32_t r = 1; r <= header.EntryCount; ++r) {
            if (StepProgress()) {
                cancelled = true;
                break;
            }
            if (!ReadEntry(entry, header, r, st.DatFile)) {
                unreadable = r;
                break;
            }
            rebuild.add(entry, r);
        }
    }

    if (cancelled) {
        rebuild.discard();
        // Cancel also deletes the catalogue's current key index files, not just the new
        // temporaries.
        if (const IoResult r = DeleteKeyIndexFiles(st); !r)
            MsgBox(failureMessage("Indexing aborted. The index files could not all be deleted", r,
                       "Re-index the catalogue to rebuild them."),
                MsgButtons::OK, MsgIcon::Exclamation);
        else
            MsgBox("Indexing aborted. Index files have been deleted.");
        return ReIndexOutcome::Cancelled;
    }
    if (unreadable > 0) {
        rebuild.discard();
        // An error of 0 becomes EIO so the message always gives a cause for the unreadable entry.
        const int err = files::lastError();
        const IoResult r = IoResult::failed(err == 0 ? EIO : err, files::pathOf(st.DatFile));
        MsgBox("The indexes could not be rebuilt: entry " + std::to_string(unreadable)
                + " could not be read: " + readFailureText(r) + ". " + kLeftAsTheyWere,
            MsgButtons::OK, MsgIcon::Exclamation);
        return ReIndexOutcome::Failed;
    }
    if (!rebuild.finish()) {
        rebuild.discard();
        MsgBox(failureMessage("The indexes could not be rebuilt", rebuild.failure(), kLeftAsTheyWere), MsgButtons::OK,
            MsgIcon::Exclamation);
        return ReIndexOutcome::Failed;
    }
    if (!rebuild.commit(work)) {
        MsgBox(
            failureMessage("The new index files could not be put in place", rebuild.failure(),
                rebuild.failure().changed ? "This is finished the next time the catalog is opened." : kLeftAsTheyWere),
            MsgButtons::OK, MsgIcon::Exclamation);
        return ReIndexOutcome::Failed;
    }
    return ReIndexOutcome::Rebuilt;
}

} // namespace qiv
