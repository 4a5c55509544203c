#pragma once
// The key-field indexes of a catalogue: one index file per key field, named
// after the catalogue and the field, listing each entry's key (the start of
// its text in that field) with its entry number. This layer opens and closes
// them with the program's error boxes, reads entry numbers back, and keeps
// every key index of the open catalogue in step with an entry that is saved
// or deleted. The files themselves are kept by platform/IndexEngine.h.
//
// Failures: each box names the index file and the cause (disk full, no
// permission, damaged file, ...). A handle that has failed is not used again
// until it is closed: later operations on it answer the same failure without
// a box, and closing it drops its changes since its file's last commit. A
// command thus shows one box for a failure, not one per step. Reading
// operations that meet a damaged file say so and answer -1, which a walk
// must not take for its end.

#include "CatalogSession.h"
#include "Records.h"
#include "platform/IoResult.h"

#include <cstdint>
#include <string>

namespace qiv {

// Open modes.
constexpr int16_t NdxOpenOrCreate = 0; // open; a missing file is created empty
constexpr int16_t NdxCreate = 2; // create anew, empty

// Keys hold at most this many characters of the field's text.
constexpr int kKeyLength = 24;

// The index file name (no directory): the catalogue name filled up with "X"
// to six characters (a longer name is taken whole, so that catalogues that
// share their first six characters keep apart), the field as two digits,
// then ".WDX". ABC field 3: ABCXXX03.WDX; COLLECTS field 12: COLLECTS12.WDX.
std::string IndexFileName(int fieldNo, const std::string& catName);

// The key of a field's text as the indexes hold it: its first 24 characters
// without trailing blanks.
std::string EntryKey(const EntryRecord& entry, int fieldNo);

// Opens the session's DataDir + "/" + IndexFileName(...) in the mode; the
// handle, or -1 when the open failed (the box has been shown). The header is
// not used for the open itself.
int16_t OpenFieldIndex(
    const CatalogSession& session, int fieldNo, const CatalogHeader& header, const std::string& catName, int16_t mode);

// Opens the index at path; a missing file is created empty in either mode.
// On failure shows the "ERROR OPENING INDEX FILE" box (its prompt names the
// file and the cause) and answers false with handle -1.
bool NdxOpen(const std::string& path, int16_t& handle, int16_t mode);
// Closes the handle, committing its file's pending changes; a failed
// commit shows "Error Closing Index File: ..." and the changes are dropped.
// A handle of -1 (an open that failed) is no error.
IoResult NdxClose(int16_t handle);

// Adds one key, unchanged (order values below 1 pass as 0). On failure
// shows "Error adding Key to Index: ...".
IoResult NdxAddKey(int16_t handle, const std::string& key, int32_t entryNo, int32_t order);
// Removes that entry's key; trailing blanks of the key do not count. No box:
// a failure is only answered (a key that was not there is no failure).
IoResult NdxDeleteKey(int16_t handle, const std::string& key, int32_t entryNo);

// Entry number of the first key; -1 after the "Error Getting Key" box (an
// empty index, or a file that could not be read: the box then names it).
int32_t NdxFirst(int16_t handle);
// Entry number of the next or previous key; 0 when there is none; -1 when
// the file could not be read (the box "Error Getting Key: ..." has said
// why and that re-indexing rebuilds a damaged index).
int32_t NdxNext(int16_t handle);
int32_t NdxPrev(int16_t handle);
// Entry number of the first key not less than the text (trailing blanks
// dropped); 0 when there is none; -1 as NdxNext. NdxNext and NdxPrev go on
// from there.
int32_t NdxFindKey(int16_t handle, const std::string& text);

// Deletes the field's index file in the session's DataDir; a missing file
// is no error.
IoResult DeleteFieldIndex(const CatalogSession& session, int fieldNo, const std::string& catName);

// All key indexes of the session's open catalogue (its Fields, CatHeader,
// DataDir, CatName and KeyIndexCount). Slots 1 to KeyIndexCount are in use, one per key
// field in field order.

// Opens the index of every key field (mode 0). A failed open leaves -1 in
// its slot, the others are opened all the same, and only the first failure
// shows its box; the answer is that failure (reported).
IoResult OpenKeyIndexes(CatalogSession& session, KeyIndexSlots& keySlots);
// Creates and opens the index of every key field of fields anew (mode 2).
// Fails when there is no key field (kErrRefused, nothing to report), or when
// one cannot be created: then the ones already opened are closed again and
// no slot is left in use.
IoResult CreateKeyIndexes(
    CatalogSession& session, KeyIndexSlots& keySlots, const FieldDefs& fields, const CatalogHeader& header);
// Closes keySlots 1 to KeyIndexCount, committing each file's changes; each
// slot's handle is -1 afterwards. The answer is the first failure.
IoResult CloseKeyIndexes(const CatalogSession& session, KeyIndexSlots& keySlots);
// Commits the changes made through the slots so far, or drops them; the
// handles stay open. A commit that fails drops that file's changes; the
// files committed before it keep theirs.
IoResult CommitKeyIndexes(const CatalogSession& session, const KeyIndexSlots& keySlots);
void RollbackKeyIndexes(const CatalogSession& session, const KeyIndexSlots& keySlots);

// The entry's key of each key field (cut to 24 characters, trailing blanks
// dropped) added to, or removed from, each index in use. Slots whose open
// failed are left out; at the first failure the box is shown once for the
// whole call. The answer is the first failure.
IoResult AddEntryKeys(
    const CatalogSession& session, const KeyIndexSlots& keySlots, const EntryRecord& entry, int32_t entryNo);
IoResult DeleteEntryKeys(
    const CatalogSession& session, const KeyIndexSlots& keySlots, const EntryRecord& entry, int32_t entryNo);

// Opens the index file of every key field in dir ahead of the first Save,
// and leaves them open, idle, for it: that Save then finds them set up. A
// file that is missing or cannot be opened is passed over without a box;
// the Save meets it as it would have. Nothing is changed.
void PrepareKeyIndexes(const std::string& dir, const std::string& catName, const FieldDefs& fields);

// Deletes the index file of every key field of the session's Fields.
IoResult DeleteKeyIndexFiles(const CatalogSession& session);

// The text of a box or message about a failed index operation: the cause
// naming the file, and for a damaged file that re-indexing rebuilds it
// ("BOOKSX00.WDX is damaged. Re-indexing the catalogue rebuilds it."), with
// its first letter in capitals when it stands as a sentence of its own
// rather than after "Error Getting Key: ". reading: the failure met a read
// (open, walk, look-up).
std::string IndexFailureText(const IoResult& failure, bool reading, bool sentence = true);

} // namespace qiv
