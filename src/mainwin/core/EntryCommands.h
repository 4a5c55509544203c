#pragma once
// The record side of the main window's entry commands: what Save, Delete,
// Undelete and the copy commands do to the current entry, the entries file
// and the key indexes. The window only moves texts between these and its
// boxes.

#include "store/BrowseCursor.h"
#include "store/CatalogSession.h"
#include "store/Records.h"

#include <array>
#include <optional>
#include <string>

namespace qiv {

// The 21 texts of the field boxes, Windows-1252, as typed (not padded).
using ScreenTexts = std::array<std::string, kFieldCount>;

// True when the current entry is the new entry not yet saved.
bool isNewEntry(const CatalogSession& cat, const BrowseCursor& cursor);

// Copies the screen into the entry: each used field's text padded with
// blanks, or cut, to exactly its width. Unused fields keep their text.
void BuildEntryFromScreen(const CatalogHeader& header, EntryRecord& entry, const ScreenTexts& screen);

// The first words of the one message a failed command shows, followed by
// the cause and the file: "The entry could not be saved: the disk holding
// BOOKSX00.WDX is full. Nothing was changed."
constexpr const char* kSaveFailed = "The entry could not be saved";
constexpr const char* kDeleteFailed = "The entry could not be deleted";
constexpr const char* kUndeleteFailed = "The entry could not be undeleted";

enum class SaveOutcome {
    SavedExisting, // the screen keeps showing the entry
    SavedNew, // the count went up; the caller erases the screen
    Failed, // nothing changed: count, keys and current entry as before
};

// Stores the screen as the current entry at CurEntryNo and brings the key
// indexes in step, all or nothing (store/EntryUpdate.h). A new entry raises
// the catalogue's entry count. A failure shows one message naming the cause
// and the file; a new entry in a catalogue that holds the most entries it
// can (kMaxWholeSingle) is refused with one message naming the catalogue
// and that limit, before anything is touched.
SaveOutcome SaveCurrentEntry(CatalogSession& cat, BrowseCursor& cursor, const ScreenTexts& screen);

// "Catalog BOOKS is full: ..." with the limit, for a new entry refused.
std::string catalogFullMessage(const std::string& catName);

enum class DeleteOutcome { Deleted, SaveInstead, NotApplicable, Failed };

// Marks the current entry deleted (its keys leave the indexes), all or
// nothing. An entry that is already deleted is to be saved instead; the
// new-entry screen has nothing to delete.
DeleteOutcome DeleteCurrentEntry(CatalogSession& cat, BrowseCursor& cursor);

// Marks a deleted current entry active again and puts its keys back, all or
// nothing. False when there was nothing to undelete or the change failed
// (one message has said why).
bool UndeleteCurrentEntry(CatalogSession& cat, BrowseCursor& cursor);

// Reads entry n into a record of its own, for the copy commands.
std::optional<EntryRecord> readEntryCopy(const CatalogSession& cat, int32_t n);

// Parses a typed entry number; nullopt when it is not a number from 1 to
// EntryCount (numbers too long to hold included).
std::optional<int32_t> entryNumberInRange(const CatalogSession& cat, const std::string& typed);

} // namespace qiv
