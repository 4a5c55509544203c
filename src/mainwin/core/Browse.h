#pragma once
// Next and Previous in every browse mode, and the match tests the search and
// list runs share with them. Widget-free: messages, beeps and the busy
// pointer go through the user interface.

#include "store/Records.h"

#include <string>

namespace qiv {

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

enum IndexMatch { MatchStop = 0, MatchFound = 1, MatchSkip = 2 };

bool IsSeqMatch(const EntryRecord& entry);
int IsIndexMatch(const EntryRecord& entry);
bool IsBeyondRange(const EntryRecord& entry);
// Opens the KeyField index (handle -1 on failure) and finds the first key
// of the search; 0 when there is none.
int32_t AlphaSearchFirst(int& handle);
void GetSearchKey(std::string& key);

// The step procedures: each leaves the entry it found in `entry` and answers
// its number; 0 or CurEntryNo means nothing to show (the user was told).
int32_t SeqSearchNext(EntryRecord& entry);
int32_t SeqSearchPrev(EntryRecord& entry);
int32_t AlphaSearchNext(EntryRecord& entry);
int32_t AlphaSearchPrev(EntryRecord& entry);
int32_t GlobalSearchNext(EntryRecord& entry);
int32_t GlobalSearchPrev(EntryRecord& entry);
int32_t SeqListNext(EntryRecord& entry);
int32_t SeqListPrev(EntryRecord& entry);
int32_t AlphaListNext(EntryRecord& entry);
int32_t AlphaListPrev(EntryRecord& entry);
int32_t DeletedNext(EntryRecord& entry);
int32_t DeletedPrev(EntryRecord& entry);

// Next and Previous as far as the records go: the entry to show and its
// number, or 0 when nothing changes. Previous from Make Entries switches the
// browse mode to Edit (the caller updates the panel).
int32_t BrowseNext(EntryRecord& entry);
int32_t BrowsePrevious(EntryRecord& entry);

} // namespace qiv
