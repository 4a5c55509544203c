#include "Match.h"

#include "platform/CodePage.h"
#include "platform/SupportLib.h"
#include "store/KeyIndex.h"

#include <algorithm>

namespace qiv {

namespace {

const std::string& fieldText(const EntryRecord& entry, int field)
{
    static const std::string empty;
    return field >= 0 && field < kFieldCount ? entry.Text[static_cast<size_t>(field)] : empty;
}

} // namespace

bool IsSeqMatch(const SearchSettings& search, const EntryRecord& entry)
{
    if (search.SearchCriteria.empty())
        return true;
    if (entry.Status == StatusDeleted)
        return false;
    for (const SearchCriterion& c : search.SearchCriteria) {
        if (IsSubstr(c.Text, fieldText(entry, c.FieldNo), 0) == 0)
            return false;
    }
    return true;
}

int IsIndexMatch(const SearchSettings& search, int keyField, const EntryRecord& entry)
{
    if (search.SearchCriteria.empty())
        return MatchFound;
    // A deleted entry is passed over: re-indexing keeps deleted entries in
    // the indexes, and the matches after one must still be reached.
    if (entry.Status == StatusDeleted)
        return MatchSkip;
    for (const SearchCriterion& c : search.SearchCriteria) {
        const std::string& text = fieldText(entry, c.FieldNo);
        if (c.FieldNo == keyField) {
            if (IsSubstr(c.Text, text.substr(0, c.Text.size()), 0) == 0)
                return MatchStop;
        } else if (IsSubstr(c.Text, text, 0) == 0) {
            return MatchSkip;
        }
    }
    return MatchFound;
}

bool IsBeyondRange(const SearchSettings& search, const EntryRecord& entry)
{
    for (const SearchCriterion& c : search.AlphaEndCriteria) {
        const std::string& text = fieldText(entry, c.FieldNo);
        const size_t l = std::min(text.size(), c.Text.size());
        if (ansiUpper(text.substr(0, l)) > ansiUpper(c.Text.substr(0, l)))
            return true;
    }
    return false;
}

void GetSearchKey(const CatalogHeader& header, int keyField, std::string& key)
{
    int w = keyField >= 0 && keyField < kFieldCount ? header.FieldLen[static_cast<size_t>(keyField)] : 0;
    w = std::min(w, 24);
    if (static_cast<int>(key.size()) > w)
        key.resize(static_cast<size_t>(std::max(w, 0)));
}

int32_t AlphaSearchFirst(const CatalogSession& cat, const SearchSettings& search, int keyField, int16_t& handle)
{
    handle = OpenFieldIndex(cat, keyField, cat.CatHeader, cat.CatName, 0);
    if (handle == -1)
        return 0;
    std::string key;
    const auto& list = search.AlphaStartCriteria.empty() ? search.SearchCriteria : search.AlphaStartCriteria;
    for (const SearchCriterion& c : list)
        if (c.FieldNo == keyField)
            key = std::string(rtrim(c.Text));
    GetSearchKey(cat.CatHeader, keyField, key);
    int32_t n = NdxFindKey(handle, key);
    // A key whose entry number lies beyond the entry count belongs to no
    // entry (a stale index): the walk starts at the next one.
    while (n > cat.CatHeader.EntryCount)
        n = NdxNext(handle);
    return n;
}

} // namespace qiv
