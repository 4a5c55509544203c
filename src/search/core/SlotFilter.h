#pragma once
// Which slots of the entries file may be hits of a walk's test, judged on
// the slots' bytes as read, so that a walk decodes only those. The fields
// lie at fixed places in every slot: a criterion is looked for in its own
// field's bytes alone, Global Search's text only where it lies wholly within
// one field, Find Deleted looks at the status. The answer is exact for what
// the bytes decide: a slot passed over would fail the test once decoded, and
// a slot taken passes it, but for a criterion on a field of width 0 (the
// entry's text there is whatever the walk's record held), which the walk's
// own test decides on the decoded entry.

#include "TextFinder.h"

#include "search/core/SearchSettings.h"
#include "store/Records.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace qiv {

// Which entries of a walk are hits.
enum class HitTest {
    Every, // every entry visited, whatever its status
    SearchMatch, // IsSeqMatch: the search criteria
    GlobalText, // FindText in any field (CaseSensitive), whatever the status
    Deleted, // status deleted
};

class SlotFilter
{
public:
    // The filter of test over slots of header's layout (search's criteria
    // or FindText, caseSensitive for Global Search); none when every slot
    // may be a hit or the layout cannot be read.
    static std::optional<SlotFilter> make(
        const CatalogHeader& header, const SearchSettings& search, HitTest test, bool caseSensitive);

    // bytes hold count whole slots one after another: the first from `from`
    // on that may be a hit, count when none may.
    size_t next(const char* bytes, size_t count, size_t from = 0) const;
    // Whether the one slot at `slot` (recLen bytes) may be a hit.
    bool mayHit(const char* slot) const { return next(slot, 1) == 0; }

private:
    enum class Kind { Criteria, Global, Deleted };
    struct FieldText
    {
        size_t offset;
        size_t width;
        TextFinder finder;
    };

    SlotFilter(Kind kind, size_t recLen)
        : m_kind(kind)
        , m_recLen(recLen)
    {
    }
    bool meetsCriteria(const char* slot, size_t skipFirst) const;
    size_t nextGlobal(const char* bytes, size_t count, size_t from) const;

    Kind m_kind;
    size_t m_recLen;
    // Criteria: each criterion's field and text, the longest text first; a
    // criterion no slot can meet (a field outside the 21) makes none a hit.
    std::vector<FieldText> m_fields;
    bool m_never = false;
    // Global Search: the text, and for each byte of a slot the end of the
    // field it lies in (0 outside the texts).
    std::optional<TextFinder> m_text;
    std::vector<uint16_t> m_fieldEnd;
};

} // namespace qiv
