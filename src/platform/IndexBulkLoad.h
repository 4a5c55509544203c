#pragma once
// The fast way in for the keys of an index file made anew: rather than
// inserting them one by one through SQLite, the pages of both of the file's
// b-trees (the keys in their order, and the entry index) are laid out here,
// bottom up and full, from the sorted keys, and written with the file's
// first pages into a new file that then takes the place of the empty one.
// The result is an ordinary SQLite database with the same tables and rows
// as one filled key by key; only the way its pages are filled differs.
//
// Used by the key index engine only (IndexEngine.cpp).

#include "IndexEngine.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qiv::bulk {

// Puts the keys in index order (IndexKeyLess). A list that is in order
// already (a sort adds its keys so) is only checked.
void SortKeys(std::vector<IndexKey>& keys);

// What a file made anew holds before its keys go in: its first pages as
// they are on disk, and the root pages of its two b-trees.
struct EmptyIndexFile
{
    std::string pages; // pages 1 to n of the file
    uint32_t keysRoot = 0; // qiv_keys
    uint32_t entryRoot = 0; // qiv_keys_entry
};

// Whether the pages are those of an empty index file this loader can fill:
// a page size SQLite allows, whole pages, no free pages, both roots empty
// leaves among them.
bool CanFill(const EmptyIndexFile& file);

// Writes, into the new file at buildPath, the database that file becomes
// with the keys, in index order (SortKeys), in both b-trees. The keys are
// left in the entry index's order (entry, text, order value): sorting them
// over in place spares a second list of a million keys. Each write asks the
// file layer's write-failure hook first, under the name hookPath (the index
// file the new one replaces). Answers 0, or the errno of the write that
// failed (the new file is then removed again).
int WriteFilledFile(
    const std::string& buildPath, const std::string& hookPath, const EmptyIndexFile& file, std::vector<IndexKey>& keys);

} // namespace qiv::bulk
