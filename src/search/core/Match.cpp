#include "Match.h"

#include "platform/CodePage.h"
#include "platform/SupportLib.h"
#include "store/KeyIndex.h"
#include "store/State.h"

#include <algorithm>

namespace qiv {

namespace {

const std::string& fieldText(const EntryRecord& entry, int field)
{
    static const std::string empty;
    return field >= 0 && field < kFieldCount ? entry.Text[static_cast<size_t>(field)] : empty;
}

} // namespace

bool IsSeqMatch(const EntryRecord& entry)
{
    const ProgramState& s = state();
    if (s.SearchCriteria.empty())
        return true;
    if (entry.Status == StatusDeleted)
        return false;
    for (const SearchCriterion& c : s.SearchCriteria) {
        if (IsSubstr(c.Text, fieldText(entry, c.FieldNo), 0) == 0)
            return false;
    }
    return true;
}

int IsIndexMatch(const EntryRecord& entry)
{
    const ProgramState& s = state();
    if (s.SearchCriteria.empty())
        return MatchFound;
    // A deleted entry is passed over: re-indexing keeps deleted entries in
    // the indexes, and the matches after one must still be reached.
    if (entry.Status == StatusDeleted)
        return MatchSkip;
    for (const SearchCriterion& c : s.SearchCriteria) {
        const std::string& text = fieldText(entry, c.FieldNo);
        if (c.FieldNo == s.KeyField) {
            if (IsSubstr(c.Text, text.substr(0, c.Text.size()), 0) == 0)
                return MatchStop;
        } else if (IsSubstr(c.Text, text, 0) == 0) {
            return MatchSkip;
        }
    }
    return MatchFound;
}

bool IsBeyondRange(const EntryRecord& entry)
{
    for (const SearchCriterion& c : state().AlphaEndCriteria) {
        const std::string& text = fieldText(entry, c.FieldNo);
        const size_t l = std::min(text.size(), c.Text.size());
        if (ansiUpper(text.substr(0, l)) > ansiUpper(c.Text.substr(0, l)))
            return true;
    }
    return false;
}

void GetSearchKey(std::string& key)
{
    const ProgramState& s = state();
    int w = s.KeyField >= 0 && s.KeyField < kFieldCount ? s.CatHeader.FieldLen[static_cast<size_t>(s.KeyField)] : 0;
    w = std::min(w, 24);
    if (static_cast<int>(key.size()) > w)
        key.resize(static_cast<size_t>(std::max(w, 0)));
}

int32_t AlphaSearchFirst(int16_t& handle)
{
    const ProgramState& s = state();
    handle = OpenFieldIndex(s.KeyField, s.CatHeader, s.CatName, 0);
    if (handle == -1)
        return 0;
    std::string key;
    const auto& list = s.AlphaStartCriteria.empty() ? s.SearchCriteria : s.AlphaStartCriteria;
    for (const SearchCriterion& c : list)
        if (c.FieldNo == s.KeyField)
            key = std::string(rtrim(c.Text));
    GetSearchKey(key);
    int32_t n = NdxFindKey(handle, key);
    // A key whose entry number lies beyond the entry count belongs to no
    // entry (a stale index): the walk starts at the next one.
    while (n > s.CatHeader.EntryCount)
        n = NdxNext(handle);
    return n;
}

} // namespace qiv
