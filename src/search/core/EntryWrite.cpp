#include "EntryWrite.h"

#include "platform/IndexEngine.h"
#include "platform/UserInterface.h"
#include "store/CatalogFiles.h"
#include "store/KeyIndex.h"
#include "store/State.h"

#include <string>

namespace qiv {

namespace {

// Whether any key field's key (as the index compares it) differs between
// the two entries.
bool keysDiffer(const EntryRecord& a, const EntryRecord& b)
{
    const ProgramState& s = state();
    for (int f = 0; f < kFieldCount; ++f) {
        const auto i = static_cast<size_t>(f);
        if (!IsKeyField(s.Fields[i].Attr) || s.CatHeader.FieldLen[i] <= 0)
            continue;
        if (FoldIndexKey(a.Text[i]) != FoldIndexKey(b.Text[i]))
            return true;
    }
    return false;
}

bool hasKeyField()
{
    const ProgramState& s = state();
    for (int f = 0; f < kFieldCount; ++f)
        if (IsKeyField(s.Fields[static_cast<size_t>(f)].Attr))
            return true;
    return false;
}

// The key indexes of the open catalogue for one write, closed (and so
// committed) on every path.
class KeyIndexSession
{
public:
    KeyIndexSession() { OpenKeyIndexes(slots); }
    ~KeyIndexSession()
    {
        // As CloseKeyIndexes, but an index that failed to open (and has
        // said so) is not closed again, which would only add a second box.
        for (int n = 1; n <= state().KeyIndexCount && n < static_cast<int>(slots.size()); ++n) {
            KeyIndexSlot& slot = slots[static_cast<size_t>(n)];
            if (slot.Handle > -1)
                NdxClose(slot.Handle);
            slot.Handle = -1;
        }
    }
    KeyIndexSession(const KeyIndexSession&) = delete;
    KeyIndexSession& operator=(const KeyIndexSession&) = delete;

    bool allOpen() const
    {
        for (int n = 1; n <= state().KeyIndexCount && n < static_cast<int>(slots.size()); ++n)
            if (slots[static_cast<size_t>(n)].Handle < 0)
                return false;
        return true;
    }

    KeyIndexSlots slots {};
};

// One message for a write that failed: the entry, the cause, and what
// state the files are left in.
void report(int32_t recNo, const std::string& cause, bool slotBack, bool keysBack)
{
    std::string text = "Entry " + std::to_string(recNo) + " could not be saved: " + cause + ".";
    if (!slotBack)
        text += " The entry may hold part of the change.";
    if (!keysBack)
        text += " The key indexes may no longer match the entries; please re-index the catalogue.";
    if (slotBack && keysBack)
        text += " Nothing was changed.";
    MsgBox(text, MsgButtons::OK, MsgIcon::Exclamation);
}

} // namespace

bool ReplaceEntry(int32_t recNo, const EntryRecord& oldEntry, const EntryRecord& newEntry)
{
    const ProgramState& s = state();
    const bool oldKeyed = oldEntry.Status == StatusActive;
    const bool newKeyed = newEntry.Status == StatusActive;
    const bool keyWork
        = hasKeyField() && (oldKeyed || newKeyed) && (oldKeyed != newKeyed || keysDiffer(oldEntry, newEntry));

    if (!keyWork) {
        if (WriteEntry(newEntry, s.CatHeader, recNo, s.DatFile))
            return true;
        // One positional write: the slot holds the old or the new record,
        // and it was not reported written; write the old one to be sure.
        const bool slotBack = WriteEntry(oldEntry, s.CatHeader, recNo, s.DatFile);
        report(recNo, "the entries file could not be written", slotBack, true);
        return false;
    }

    KeyIndexSession keys;
    if (!keys.allOpen()) {
        report(recNo, "a key index could not be opened", true, true);
        return false;
    }
    // Makes the indexes hold the old keys once again: any new key that went
    // in and any old key still there come out first, so none is doubled.
    const auto restoreKeys = [&] {
        bool ok = true;
        if (newKeyed)
            ok = DeleteEntryKeys(keys.slots, newEntry, recNo) && ok;
        if (oldKeyed) {
            ok = DeleteEntryKeys(keys.slots, oldEntry, recNo) && ok;
            ok = AddEntryKeys(keys.slots, oldEntry, recNo) && ok;
        }
        return ok;
    };

    if (oldKeyed && !DeleteEntryKeys(keys.slots, oldEntry, recNo)) {
        report(recNo, "a key index could not be changed", true, restoreKeys());
        return false;
    }
    if (!WriteEntry(newEntry, s.CatHeader, recNo, s.DatFile)) {
        const bool slotBack = WriteEntry(oldEntry, s.CatHeader, recNo, s.DatFile);
        report(recNo, "the entries file could not be written", slotBack, restoreKeys());
        return false;
    }
    // A key the index already holds for this entry is taken out before it
    // goes in, so the entry is never listed twice under it.
    if (newKeyed && !(DeleteEntryKeys(keys.slots, newEntry, recNo) && AddEntryKeys(keys.slots, newEntry, recNo))) {
        const bool slotBack = WriteEntry(oldEntry, s.CatHeader, recNo, s.DatFile);
        report(recNo, "a key index could not be changed", slotBack, restoreKeys());
        return false;
    }
    return true;
}

} // namespace qiv
