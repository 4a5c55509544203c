#pragma once
// The key-field indexes of a catalogue: one index file per key field, named
// after the catalogue and the field, listing each entry's key (the start of
// its text in that field) with its entry number. This layer opens and closes
// them with the program's error boxes, reads entry numbers back, and keeps
// every key index of the open catalogue in step with an entry that is saved
// or deleted. The files themselves are kept by platform/IndexEngine.h.

#include "Records.h"

#include <cstdint>
#include <string>

namespace qiv {

// Open modes.
constexpr int16_t NdxOpenOrCreate = 0; // open; a missing file is created empty
constexpr int16_t NdxCreate = 2;       // create anew, empty

// Keys hold at most this many characters of the field's text.
constexpr int kKeyLength = 24;

// The index file name (no directory): the catalogue name filled up with "X"
// to six characters (a longer name is taken whole, so that catalogues that
// share their first six characters keep apart), the field as two digits,
// then ".WDX". ABC field 3: ABCXXX03.WDX; COLLECTS field 12: COLLECTS12.WDX.
std::string IndexFileName(int fieldNo, const std::string& catName);

// Opens state().DataDir + "/" + IndexFileName(...) in the mode; the handle,
// or -1 when the open failed (the box has been shown). The header is not
// used for the open itself.
int16_t OpenFieldIndex(int fieldNo, const CatalogHeader& header, const std::string& catName, int16_t mode);

// Opens the index at path; a missing file is created empty in either mode.
// On failure shows the "ERROR OPENING INDEX FILE" box and answers false
// with handle -1.
bool NdxOpen(const std::string& path, int16_t& handle, int16_t mode);
void NdxClose(int16_t handle);

// Adds one key, unchanged (order values below 1 pass as 0). False, after
// the "Error adding Key to Index" box, when the key did not go in.
bool NdxAddKey(int16_t handle, const std::string& key, int32_t entryNo, int32_t order);
// Removes that entry's key; trailing blanks of the key do not count. No box:
// the answer is false only when the index could not be changed (a key that
// was not there is no failure).
bool NdxDeleteKey(int16_t handle, const std::string& key, int32_t entryNo);

// Entry number of the first key; -1 after the "Error Getting Key" box.
int32_t NdxFirst(int16_t handle);
// Entry number of the next or previous key; 0 when there is none.
int32_t NdxNext(int16_t handle);
int32_t NdxPrev(int16_t handle);
// Entry number of the first key not less than the text (trailing blanks
// dropped); 0 when there is none. NdxNext and NdxPrev go on from there.
int32_t NdxFindKey(int16_t handle, const std::string& text);

// Deletes the field's index file in the catalogue directory; a missing file
// is no error.
void DeleteFieldIndex(int fieldNo, const std::string& catName);

// All key indexes of the open catalogue (state(): Fields, CatHeader,
// CatName, KeyIndexCount). Slots 1 to KeyIndexCount are in use, one per key
// field in field order.

// Opens the index of every key field (mode 0); a failed open leaves -1 in
// its slot and the others are opened all the same.
void OpenKeyIndexes(KeyIndexSlots& keySlots);
// Creates and opens the index of every key field of fields anew (mode 2).
// False when there is no key field, or when one cannot be created: then the
// ones already opened are closed again and no slot is left in use.
bool CreateKeyIndexes(KeyIndexSlots& keySlots, const FieldDefs& fields, const CatalogHeader& header);
// Closes keySlots 1 to KeyIndexCount; each slot's handle is -1 afterwards.
void CloseKeyIndexes(KeyIndexSlots& keySlots);

// The entry's key of each key field (cut to 24 characters, trailing blanks
// dropped) added to, or removed from, each index in use. True when every
// index took the change.
bool AddEntryKeys(const KeyIndexSlots& keySlots, const EntryRecord& entry, int32_t entryNo);
bool DeleteEntryKeys(const KeyIndexSlots& keySlots, const EntryRecord& entry, int32_t entryNo);

// Deletes the index file of every key field of state().Fields.
void DeleteKeyIndexFiles();

} // namespace qiv
