#pragma once
// The match tests of searches and lists: whether an entry meets the search
// criteria, whether an alphabetical walk has gone past its ending point, and
// the start of an alphabetical walk in the key field's index. The runs and
// the main window's Next and Previous share them. Widget-free.

#include "search/core/SearchSettings.h"
#include "store/CatalogSession.h"
#include "store/Records.h"

#include <string>

namespace qiv {

// What an alphabetical walk does with an entry: stop (past the key text),
// take it, or pass over it and go on.
enum IndexMatch { MatchStop = 0, MatchFound = 1, MatchSkip = 2 };

// Every criterion's text occurs in its field, case ignored; a deleted entry
// never matches unless there are no criteria.
bool IsSeqMatch(const SearchSettings& search, const EntryRecord& entry);
// As IsSeqMatch, but the text of the key field (keyField) must begin with
// its criterion.
int IsIndexMatch(const SearchSettings& search, int keyField, const EntryRecord& entry);
// True when a field of the entry sorts after its ending point.
bool IsBeyondRange(const SearchSettings& search, const EntryRecord& entry);

// Opens the index of keyField in the open catalogue (handle -1 on failure)
// and finds the first key of the search, passing over keys of entries
// beyond the entry count; 0 when there is none, -1 when the index could not
// be read (a box has named it and said that re-indexing rebuilds it).
int32_t AlphaSearchFirst(const CatalogSession& cat, const SearchSettings& search, int keyField, int16_t& handle);
// Cuts a search key to the key field's width, at most 24 characters.
void GetSearchKey(const CatalogHeader& header, int keyField, std::string& key);

} // namespace qiv
