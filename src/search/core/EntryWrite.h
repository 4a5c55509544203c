#pragma once
// Writing a changed entry back in place, entries file and key indexes
// together: the one way the quick view and search and replace change an
// entry.

#include "store/Records.h"

#include <cstdint>

namespace qiv {

// Puts newEntry in the place of oldEntry (as last read) at slot recNo of the
// open catalogue (state(): CatHeader, DatFile), and brings the key indexes
// in step: the old keys are taken out (only when oldEntry is active), the
// slot is written, and the new keys go in (only when newEntry is active),
// each at most once. The indexes are left alone when no key changes. All
// or nothing: when a step fails, what was changed is put back (the old slot
// and the old keys) and one message names the entry and the cause; the
// answer is then false.
bool ReplaceEntry(int32_t recNo, const EntryRecord& oldEntry, const EntryRecord& newEntry);

} // namespace qiv
