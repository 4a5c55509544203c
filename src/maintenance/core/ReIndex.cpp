#include "ReIndex.h"

#include "platform/IndexEngine.h"
#include "platform/Progress.h"
#include "platform/UserInterface.h"
#include "store/CatalogFiles.h"
#include "store/KeyIndex.h"
#include "store/State.h"

#include <cstdio>

namespace qiv {

namespace {

constexpr const char* kTempSuffix = ".tmp";

constexpr const char* kLeftAsTheyWere = " The index files were left as they were.";

} // namespace

KeyIndexRebuild::KeyIndexRebuild(const FieldDefs& fields, std::string catName)
    : m_catName(std::move(catName))
{
    for (int f = 0; f < kFieldCount; ++f)
        if (IsKeyField(fields[static_cast<size_t>(f)].Attr))
            m_slots.push_back(Slot {static_cast<int16_t>(f), -1, false, false});
}

KeyIndexRebuild::~KeyIndexRebuild()
{
    discard();
}

std::string KeyIndexRebuild::finalPath(int fieldNo, const std::string& catName)
{
    const std::string name = IndexFileName(fieldNo, catName);
    return name.empty() ? std::string() : state().DataDir + "/" + name;
}

std::string KeyIndexRebuild::tempPath(int fieldNo, const std::string& catName)
{
    const std::string path = finalPath(fieldNo, catName);
    return path.empty() ? path : path + kTempSuffix;
}

bool KeyIndexRebuild::create(bool quiet)
{
    for (Slot& s : m_slots) {
        const std::string path = tempPath(s.fieldNo, m_catName);
        s.made = !path.empty();
        if (path.empty() || OpenNDX(s.handle, path, kNdxModeCreate) != kNdxOk) {
            s.handle = -1;
            discard();
            if (!quiet)
                MsgBox("", MsgButtons::OK, MsgIcon::Exclamation, "ERROR OPENING INDEX FILE");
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
    state().KeyIndexCount = static_cast<int>(m_slots.size());
    return static_cast<bool>(AddEntryKeys(m_keySlots, entry, entryNo));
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
        ok = s.complete && ok;
        s.handle = -1;
    }
    m_keySlots = {};
    return ok;
}

bool KeyIndexRebuild::commit()
{
    bool ok = true;
    for (Slot& s : m_slots) {
        if (ok && s.complete
            && ReplaceIndexFile(tempPath(s.fieldNo, m_catName), finalPath(s.fieldNo, m_catName)) == kNdxOk) {
            s.made = s.complete = false;
            continue;
        }
        ok = false;
    }
    discard(); // whatever did not go in its place
    return ok;
}

std::vector<std::pair<std::string, std::string>> KeyIndexRebuild::handOver()
{
    std::vector<std::pair<std::string, std::string>> done;
    for (Slot& s : m_slots) {
        if (!s.complete)
            continue;
        done.emplace_back(tempPath(s.fieldNo, m_catName), finalPath(s.fieldNo, m_catName));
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
            RemoveIndexFile(tempPath(s.fieldNo, m_catName));
        s.handle = -1;
        s.made = s.complete = false;
    }
    m_keySlots = {};
}

ReIndexOutcome ReIndexCatalog()
{
    ProgramState& st = state();
    KeyIndexRebuild rebuild(st.Fields, st.CatName);
    if (!rebuild.hasKeyFields())
        return ReIndexOutcome::NoKeyFields;
    if (st.DatFile == 0)
        return ReIndexOutcome::Failed;
    if (!rebuild.create())
        return ReIndexOutcome::Failed;

    const CatalogHeader header = st.CatHeader;
    bool cancelled = false;
    int32_t unreadable = 0;
    if (header.EntryCount > 0) {
        SetBusyPointer();
        ShowProgress(static_cast<float>(header.EntryCount), "Building Indexes....", true);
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
        HideProgress();
        ClearBusyPointer();
    }

    if (cancelled) {
        rebuild.discard();
        if (const IoResult r = DeleteKeyIndexFiles(); !r)
            MsgBox(failureMessage("Indexing aborted. The index files could not all be deleted", r,
                       "Re-index the catalogue to rebuild them."),
                MsgButtons::OK, MsgIcon::Exclamation);
        else
            MsgBox("Indexing aborted. Index files have been deleted.");
        return ReIndexOutcome::Cancelled;
    }
    if (unreadable > 0) {
        rebuild.discard();
        MsgBox("The indexes could not be rebuilt: entry " + std::to_string(unreadable) + " could not be read."
            + kLeftAsTheyWere);
        return ReIndexOutcome::Failed;
    }
    if (!rebuild.finish()) {
        rebuild.discard();
        MsgBox(std::string("The indexes could not be rebuilt: an index file could not be written.") + kLeftAsTheyWere);
        return ReIndexOutcome::Failed;
    }
    if (!rebuild.commit()) {
        MsgBox("The new index files could not be put in place. Run ReIndex again.");
        return ReIndexOutcome::Failed;
    }
    return ReIndexOutcome::Rebuilt;
}

} // namespace qiv
