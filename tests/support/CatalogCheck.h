#pragma once
// Checks for the tests of writes that fail or are cut short: whether the
// open catalogue's entries and key indexes agree, and snapshots of files to
// compare before and after.

#include "store/CatalogSession.h"
#include "store/Records.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qiv::test {

// Every key of the index file at path, read straight from the file with
// SQLite (committed keys only), in key order, each as "FOLDED KEY|entry".
std::vector<std::string> indexRows(const std::string& path);

// Builds the key indexes of the catalogue that the session's DataDir and
// CatName name anew, from entries numbered 1, 2, ...; deleted entries get
// keys too when withDeleted, as indexes left behind by deletes hold them.
// False when any step fails.
bool writeKeyIndexes(CatalogSession& session, const FieldDefs& fields, const CatalogHeader& header,
    const std::vector<EntryRecord>& entries, bool withDeleted = true);

// Adds the key under entry number entry to the index file at path as a run
// stopped before it could write its log into the file leaves it: committed,
// in the log beside the file alone. Closes every index of this process
// first. False when the key could not be added.
bool addKeyAndStop(const std::string& path, const std::string& key, int32_t entry);

// The entry numbers of an open index handle from its first key on.
std::vector<int32_t> walkEntries(int16_t handle);

// The entry numbers of the index file at path in key order; {-1} when it
// cannot be opened.
std::vector<int32_t> indexEntries(const std::string& path);

// Whether the session's open catalogue (DatFile, CatHeader, Fields, DataDir,
// CatName) and its key indexes agree: every slot from 1 to the count holds
// an active or deleted entry, and each key field's index holds the key of
// every active entry exactly once and nothing else (no key of a deleted
// entry, of an entry past the count, or of an entry's earlier text). ""
// when they agree, else the first disagreement.
std::string checkKeysInStep(const CatalogSession& session);

// The bytes of every file of a folder, by name (the index engine's log
// files left out: compare after CloseAllIndexes).
std::map<std::string, std::string> folderBytes(const std::string& dir);

// Writes the files back and removes every file not among them.
void restoreFolder(const std::string& dir, const std::map<std::string, std::string>& files);

} // namespace qiv::test
