#pragma once
// The journal NAME.JNL that a change of an entry keeps while it is under way,
// and the undo from it that opening a catalogue runs first. They live with
// the change itself in EntryUpdate.cpp; store/EntryUpdate.h gives the order
// of a change. Opening a catalogue needs only this much of it.

#include "Records.h"
#include "platform/IoResult.h"

#include <string>

namespace qiv {

// Undoes a change of dir/NAME that was cut short, from its journal: the
// slot, the header (header.EntryCount is set back too) and the length of the
// entries file open as fileNo, and the keys of that entry in every key
// index of fields. Done at once when there is no journal. A journal cut
// short (its own write was interrupted, before any other file was touched)
// or one that does not belong to these files is removed. One whose lengths
// or counts disagree with the entries file is not applied: it is renamed
// NAME.JNL.BAD, and note (when given) gets a sentence saying so.
IoResult RecoverCatalog(const std::string& dir, const std::string& name, int fileNo, const FieldDefs& fields,
    CatalogHeader& header, std::string* note = nullptr);

// True when the open catalogue has a journal: a change that failed could
// not be undone and will be at the next open or change.
bool RecoveryPending();

// dir/NAME.JNL.
std::string JournalPath(const std::string& dir, const std::string& name);

} // namespace qiv
