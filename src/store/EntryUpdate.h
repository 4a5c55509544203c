#pragma once
// Changing one entry of the open catalogue together with its keys, all or
// nothing: Save, Delete and Undelete of the main window, and every other
// command that rewrites an entry whose keys may change (quick-view edits,
// search and replace) go through StoreEntry.
//
// The order of one change:
//   1. the key indexes are opened and the slot's present bytes read;
//   2. a small journal NAME.JNL beside the catalogue records the entry
//      number, the slot's present bytes, the entry count and the length of
//      NAME.DAT (with a checksum, so a journal cut short is known);
//   3. in each key index, inside its own transaction, every key of the entry
//      number goes and the entry's new key comes (active entries only);
//   4. the slot is written, and for a new entry the header with the count
//      raised;
//   5. the indexes commit, one after the other;
//   6. the journal is removed: the change is complete.
// A failure at any step puts back the slot, the header and the file's
// length, drops the index changes not yet committed and brings the keys of
// the committed ones back in step with the old slot; then the journal goes
// and nothing has changed. A failure of that undo, or a program killed at
// any moment after the journal is written and before it is removed, leaves
// the journal: the next OpenCatalog (or the next change) undoes the change
// from it. Nothing is synced to the disk: the program killed loses nothing,
// a power loss can (see the README).
//
// The journal is a file of its own that no other program reads; it exists
// only while a change is under way or after one was cut short.

#include "CatalogSession.h"
#include "Records.h"
#include "platform/IoResult.h"

#include <cstdint>
#include <string>

namespace qiv {

// Writes entry into slot recNo of the session's open catalogue (DatFile,
// CatHeader, Fields, DataDir, CatName) and brings every key index in step:
// each loses every key of recNo and, when the entry is active, gains the
// entry's key of its field. recNo EntryCount + 1 stores a new entry: the
// count rises (in the session's CatHeader too) and the header is written.
// All or nothing, as above; shows no message: the caller reports the answer
// once. After a failure, changed tells that the undo is still owed (the
// journal stayed and RecoveryPending() is true).
IoResult StoreEntry(CatalogSession& session, const EntryRecord& entry, int32_t recNo);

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

// True when the session's open catalogue has a journal: a change that
// failed could not be undone and will be at the next open or change.
bool RecoveryPending(const CatalogSession& session);

// dir/NAME.JNL.
std::string JournalPath(const std::string& dir, const std::string& name);

} // namespace qiv
