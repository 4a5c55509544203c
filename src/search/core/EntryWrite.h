#pragma once
// Writing a changed entry back in place, entries file and key indexes
// together: the one way the quick view and search and replace change an
// entry.

#include "store/CatalogSession.h"
#include "store/Records.h"

#include <cstdint>

namespace qiv {

// Puts newEntry in the place of oldEntry (as last read) at slot recNo of the
// open catalogue cat (its CatHeader, Fields and DatFile), and brings the key
// indexes in step through the store's all-or-nothing entry change: the entry
// number loses its keys and, when newEntry is active, gains its new ones,
// each once. The indexes are left alone when no key changes. When a step fails,
// nothing has changed (or the store finishes the undo at the next open) and
// one message names the entry and the cause; the answer is then false.
bool ReplaceEntry(CatalogSession& cat, int32_t recNo, const EntryRecord& oldEntry, const EntryRecord& newEntry);

} // namespace qiv
