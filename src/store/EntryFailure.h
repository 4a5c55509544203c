#pragma once
// The one message that a failed change of an entry shows (Save, Delete,
// Undelete, and the write-back of an edited or replaced entry).

#include "platform/IoResult.h"

#include <string>

namespace qiv {

// Shows what could not be done, the cause and the file, and what became of
// the change, e.g. "The entry could not be saved: the disk holding
// BOOKSX00.WDX is full. Nothing was changed.", unless a box has told the
// failure already (r.reported). The outcome follows r.changed: nothing was
// changed, or the change is undone when the catalogue is next opened.
void reportEntryFailure(const std::string& what, const IoResult& r);

// The same with an outcome of the caller's own.
void reportEntryFailure(const std::string& what, const IoResult& r, const std::string& outcome);

} // namespace qiv
