#include "EntryWrite.h"

#include "platform/IndexEngine.h"
#include "store/CatalogFiles.h"
#include "store/EntryFailure.h"
#include "store/EntryUpdate.h"

#include <string>

namespace qiv {

namespace {

// Whether any key field's key (as the index compares it) differs between
// the two entries.
bool keysDiffer(const CatalogSession& s, const EntryRecord& a, const EntryRecord& b)
{
    for (int f = 0; f < kFieldCount; ++f) {
        const auto i = static_cast<size_t>(f);
        if (!IsKeyField(s.Fields[i].Attr) || s.CatHeader.FieldLen[i] <= 0)
            continue;
        if (FoldIndexKey(a.Text[i]) != FoldIndexKey(b.Text[i]))
            return true;
    }
    return false;
}

bool hasKeyField(const FieldDefs& fields)
{
    for (int f = 0; f < kFieldCount; ++f)
        if (IsKeyField(fields[static_cast<size_t>(f)].Attr))
            return true;
    return false;
}

std::string notSaved(int32_t recNo)
{
    return "Entry " + std::to_string(recNo) + " could not be saved";
}

} // namespace

bool ReplaceEntry(CatalogSession& s, int32_t recNo, const EntryRecord& oldEntry, const EntryRecord& newEntry)
{
    const bool oldKeyed = oldEntry.Status == StatusActive;
    const bool newKeyed = newEntry.Status == StatusActive;
    const bool keyWork = hasKeyField(s.Fields) && (oldKeyed || newKeyed)
        && (oldKeyed != newKeyed || keysDiffer(s, oldEntry, newEntry));

    if (!keyWork) {
        // No key changes: one positional write of the slot, which leaves the
        // old or the new record. A failed write is tried back with the old
        // bytes, so the entry is as it was when the message says so.
        const IoResult r = WriteEntry(newEntry, s.CatHeader, recNo, s.DatFile);
        if (r)
            return true;
        const bool slotBack = static_cast<bool>(WriteEntry(oldEntry, s.CatHeader, recNo, s.DatFile));
        reportEntryFailure(
            notSaved(recNo), r, slotBack ? "Nothing was changed." : "The entry may hold part of the change.");
        return false;
    }
    // The slot and every key index together, all or nothing.
    if (const IoResult r = StoreEntry(s, newEntry, recNo); !r) {
        reportEntryFailure(notSaved(recNo), r);
        return false;
    }
    return true;
}

} // namespace qiv
