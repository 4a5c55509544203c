#pragma once
// Whether the field screen holds typing that Save would store, and the
// question the main window asks before a command shows another entry or
// the program ends.

#include "EntryCommands.h"
#include "store/Records.h"

#include <string>

namespace qiv {

// True when Save would store something other than what is stored: for an
// existing entry, a used field whose screen text, padded or cut to its width
// as Save does, differs from the entry's text; for the new-entry screen, a
// used field holding anything but blanks. Fields of width 0 never count.
bool screenDiffersFromEntry(
    const EntryRecord& stored, const ScreenTexts& screen, const CatalogHeader& header, bool newEntry);

// "Save the changes to entry 5?"; for the new-entry screen, which has no
// stored entry yet, "Save the new entry 8?" with the number it would get.
// Save makes a deleted entry active again, which the question then says.
std::string unsavedEditsQuestion(int32_t entryNo, bool newEntry, bool deleted = false);

} // namespace qiv
