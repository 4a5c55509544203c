#include "EntryCommands.h"

#include "store/CatalogFiles.h"
#include "store/EntryFailure.h"
#include "store/EntryUpdate.h"
#include "store/State.h"

namespace qiv {

bool isNewEntry()
{
    const ProgramState& s = state();
    return s.CurEntryNo == s.CatHeader.EntryCount + 1;
}

void BuildEntryFromScreen(EntryRecord& entry, const ScreenTexts& screen)
{
    const CatalogHeader& h = state().CatHeader;
    for (size_t i = 0; i < kFieldCount; ++i) {
        const int len = h.FieldLen[i];
        if (len <= 0)
            continue;
        std::string text = screen[i];
        text.resize(static_cast<size_t>(len), ' ');
        entry.Text[i] = std::move(text);
    }
}

SaveOutcome SaveCurrentEntry(const ScreenTexts& screen)
{
    ProgramState& s = state();
    if (s.DatFile == 0 || s.CurEntryNo < 1 || s.CurEntryNo > s.CatHeader.EntryCount + 1)
        return SaveOutcome::Failed;
    const bool wasNew = isNewEntry();
    EntryRecord updated = s.CurEntry;
    BuildEntryFromScreen(updated, screen);
    updated.Status = StatusActive;
    // The slot and every key index, all or nothing: the keys of the entry
    // as stored go, those of its new texts come.
    if (const IoResult r = StoreEntry(updated, s.CurEntryNo); !r) {
        reportEntryFailure(kSaveFailed, r);
        return SaveOutcome::Failed;
    }
    s.CurEntry = std::move(updated);
    return wasNew ? SaveOutcome::SavedNew : SaveOutcome::SavedExisting;
}

DeleteOutcome DeleteCurrentEntry()
{
    ProgramState& s = state();
    // The new-entry screen has no record yet: writing one there would leave
    // a slot past the entry count, and saving it instead (Erase Screen
    // keeps the last status) would store what the user meant to throw away.
    if (s.DatFile == 0 || isNewEntry() || s.CurEntryNo < 1 || s.CurEntryNo > s.CatHeader.EntryCount)
        return DeleteOutcome::NotApplicable;
    if (s.CurEntry.Status == StatusDeleted)
        return DeleteOutcome::SaveInstead;
    EntryRecord deleted = s.CurEntry;
    deleted.Status = StatusDeleted;
    if (const IoResult r = StoreEntry(deleted, s.CurEntryNo); !r) {
        reportEntryFailure(kDeleteFailed, r);
        return DeleteOutcome::Failed;
    }
    s.CurEntry = std::move(deleted);
    return DeleteOutcome::Deleted;
}

bool UndeleteCurrentEntry()
{
    ProgramState& s = state();
    if (s.CurEntry.Status != StatusDeleted || s.DatFile == 0 || isNewEntry() || s.CurEntryNo < 1
        || s.CurEntryNo > s.CatHeader.EntryCount)
        return false;
    // The keys went out of the indexes with Delete; without them an
    // undeleted entry would not be found by alphabetical searches, so they
    // come back with the slot.
    EntryRecord active = s.CurEntry;
    active.Status = StatusActive;
    if (const IoResult r = StoreEntry(active, s.CurEntryNo); !r) {
        reportEntryFailure(kUndeleteFailed, r);
        return false;
    }
    s.CurEntry = std::move(active);
    return true;
}

std::optional<EntryRecord> readEntryCopy(int32_t n)
{
    const ProgramState& s = state();
    if (n < 1 || n > s.CatHeader.EntryCount)
        return std::nullopt;
    EntryRecord e;
    if (!ReadEntry(e, s.CatHeader, n, s.DatFile))
        return std::nullopt;
    return e;
}

std::optional<int32_t> entryNumberInRange(const std::string& typed)
{
    // Leading zeros do not make a number larger; more than nine digits
    // after them always do.
    const size_t first = typed.find_first_not_of('0');
    const std::string digits = first == std::string::npos ? std::string("0") : typed.substr(first);
    if (typed.empty() || digits.size() > 9)
        return std::nullopt;
    int32_t n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n < 1 || n > state().CatHeader.EntryCount)
        return std::nullopt;
    return n;
}

} // namespace qiv
