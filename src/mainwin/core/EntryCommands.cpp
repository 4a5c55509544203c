#include "EntryCommands.h"

#include "platform/UserInterface.h"
#include "store/CatalogFiles.h"
#include "store/CatalogFormat.h"
#include "store/EntryFailure.h"
#include "store/EntryUpdate.h"

namespace qiv {

bool isNewEntry(const CatalogSession& cat, const BrowseCursor& cursor)
{
    return cursor.CurEntryNo == cat.CatHeader.EntryCount + 1;
}

void BuildEntryFromScreen(const CatalogHeader& header, EntryRecord& entry, const ScreenTexts& screen)
{
    for (size_t i = 0; i < kFieldCount; ++i) {
        const int len = header.FieldLen[i];
        if (len <= 0)
            continue;
        std::string text = screen[i];
        text.resize(static_cast<size_t>(len), ' ');
        entry.Text[i] = std::move(text);
    }
}

std::string catalogFullMessage(const std::string& catName)
{
    static_assert(kMaxWholeSingle == 16777216, "the limit the message names");
    return "Catalog " + catName
        + " is full: it holds 16,777,216 entries, the most a catalog can hold, so the new entry was not saved. "
          "Nothing was changed.";
}

SaveOutcome SaveCurrentEntry(CatalogSession& cat, BrowseCursor& cursor, const ScreenTexts& screen)
{
    if (cat.DatFile == 0 || cursor.CurEntryNo < 1 || cursor.CurEntryNo > cat.CatHeader.EntryCount + 1)
        return SaveOutcome::Failed;
    const bool wasNew = isNewEntry(cat, cursor);
    if (wasNew && cat.CatHeader.EntryCount >= kMaxWholeSingle) {
        MsgBox(catalogFullMessage(cat.CatName), MsgButtons::OK, MsgIcon::Exclamation);
        return SaveOutcome::Failed;
    }
    EntryRecord updated = cursor.CurEntry;
    BuildEntryFromScreen(cat.CatHeader, updated, screen);
    updated.Status = StatusActive;
    // The slot and every key index, all or nothing: the keys of the entry
    // as stored go, those of its new texts come.
    if (const IoResult r = StoreEntry(cat, updated, cursor.CurEntryNo); !r) {
        reportEntryFailure(kSaveFailed, r);
        return SaveOutcome::Failed;
    }
    cursor.CurEntry = std::move(updated);
    return wasNew ? SaveOutcome::SavedNew : SaveOutcome::SavedExisting;
}

DeleteOutcome DeleteCurrentEntry(CatalogSession& cat, BrowseCursor& cursor)
{
    // The new-entry screen has no record yet: writing one there would leave
    // a slot past the entry count, and saving it instead (Erase Screen
    // keeps the last status) would store what the user meant to throw away.
    if (cat.DatFile == 0 || isNewEntry(cat, cursor) || cursor.CurEntryNo < 1
        || cursor.CurEntryNo > cat.CatHeader.EntryCount)
        return DeleteOutcome::NotApplicable;
    if (cursor.CurEntry.Status == StatusDeleted)
        return DeleteOutcome::SaveInstead;
    EntryRecord deleted = cursor.CurEntry;
    deleted.Status = StatusDeleted;
    if (const IoResult r = StoreEntry(cat, deleted, cursor.CurEntryNo); !r) {
        reportEntryFailure(kDeleteFailed, r);
        return DeleteOutcome::Failed;
    }
    cursor.CurEntry = std::move(deleted);
    return DeleteOutcome::Deleted;
}

bool UndeleteCurrentEntry(CatalogSession& cat, BrowseCursor& cursor)
{
    if (cursor.CurEntry.Status != StatusDeleted || cat.DatFile == 0 || isNewEntry(cat, cursor) || cursor.CurEntryNo < 1
        || cursor.CurEntryNo > cat.CatHeader.EntryCount)
        return false;
    // The keys went out of the indexes with Delete; without them an
    // undeleted entry would not be found by alphabetical searches, so they
    // come back with the slot.
    EntryRecord active = cursor.CurEntry;
    active.Status = StatusActive;
    if (const IoResult r = StoreEntry(cat, active, cursor.CurEntryNo); !r) {
        reportEntryFailure(kUndeleteFailed, r);
        return false;
    }
    cursor.CurEntry = std::move(active);
    return true;
}

std::optional<EntryRecord> readEntryCopy(const CatalogSession& cat, int32_t n)
{
    if (n < 1 || n > cat.CatHeader.EntryCount)
        return std::nullopt;
    EntryRecord e;
    if (!ReadEntry(e, cat.CatHeader, n, cat.DatFile))
        return std::nullopt;
    return e;
}

std::optional<int32_t> entryNumberInRange(const CatalogSession& cat, const std::string& typed)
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
    if (n < 1 || n > cat.CatHeader.EntryCount)
        return std::nullopt;
    return n;
}

} // namespace qiv
