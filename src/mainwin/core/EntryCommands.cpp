#include "EntryCommands.h"

#include "platform/UserInterface.h"
#include "store/CatalogFiles.h"
#include "store/KeyIndex.h"
#include "store/State.h"

namespace qiv {

namespace {

constexpr const char* kWriteFailed = "The entry could not be written. Nothing was changed.";

// Opens the key indexes for one command and closes them on every path.
class KeyIndexSession
{
public:
    KeyIndexSession() { OpenKeyIndexes(slots); }
    ~KeyIndexSession() { CloseKeyIndexes(slots); }
    KeyIndexSession(const KeyIndexSession&) = delete;
    KeyIndexSession& operator=(const KeyIndexSession&) = delete;
    KeyIndexSlots slots{};
};

} // namespace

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
    const int32_t r = s.CurEntryNo;
    const bool wasNew = isNewEntry();
    const EntryRecord before = s.CurEntry;

    KeyIndexSession keys;
    if (!wasNew)
        DeleteEntryKeys(keys.slots, s.CurEntry, r);
    EntryRecord updated = s.CurEntry;
    BuildEntryFromScreen(updated, screen);
    updated.Status = StatusActive;
    if (!WriteEntry(updated, s.CatHeader, r, s.DatFile)) {
        // Put back the keys taken out above, so the indexes match the file.
        if (!wasNew)
            AddEntryKeys(keys.slots, before, r);
        MsgBox(kWriteFailed);
        return SaveOutcome::Failed;
    }
    s.CurEntry = std::move(updated);
    AddEntryKeys(keys.slots, s.CurEntry, r);
    if (!wasNew)
        return SaveOutcome::SavedExisting;
    s.CatHeader.EntryCount += 1;
    WriteCatalogHeader(s.DatFile, s.CatHeader);
    return SaveOutcome::SavedNew;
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
    if (!WriteEntry(deleted, s.CatHeader, s.CurEntryNo, s.DatFile)) {
        MsgBox(kWriteFailed);
        return DeleteOutcome::Failed;
    }
    {
        KeyIndexSession keys;
        DeleteEntryKeys(keys.slots, s.CurEntry, s.CurEntryNo);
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
    EntryRecord active = s.CurEntry;
    active.Status = StatusActive;
    if (!WriteEntry(active, s.CatHeader, s.CurEntryNo, s.DatFile)) {
        MsgBox(kWriteFailed);
        return false;
    }
    s.CurEntry = std::move(active);
    // The keys went out of the indexes with Delete; without them an
    // undeleted entry would not be found by alphabetical searches. Taking
    // them out first keeps an index that still held them free of doubles.
    KeyIndexSession keys;
    DeleteEntryKeys(keys.slots, s.CurEntry, s.CurEntryNo);
    AddEntryKeys(keys.slots, s.CurEntry, s.CurEntryNo);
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
