#pragma once
// Where the user is: the entry on the screen, its number, how Next and
// Previous move from it, and the key index an alphabetical run leaves open
// for them.

#include "Records.h"

#include <cstdint>

namespace qiv {

// How Next and Previous move, and what the status bar shows.
enum BrowseModeCode {
    BrowseEdit = 0,
    BrowseMakeEntries = 1,
    BrowseSeqSearch = 2,
    BrowseAlphaSearch = 3,
    BrowseGlobalSearch = 4,
    BrowseSeqList = 5,
    BrowseAlphaList = 6,
    BrowseFindDeleted = 7,
};

struct BrowseCursor
{
    EntryRecord CurEntry;
    int32_t CurEntryNo = 0;
    int BrowseMode = BrowseMakeEntries;
    int16_t IndexHandle = -1; // -1 = none
    int KeyField = 0;
};

} // namespace qiv
