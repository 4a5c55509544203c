#include "SlotFilter.h"

#include "store/CatalogFormat.h"

#include <algorithm>

namespace qiv {

namespace {

constexpr size_t kStatusLen = 4; // the status comes first, then the texts

// Where each field's text begins in a slot of the header's layout.
std::vector<size_t> fieldOffsets(const CatalogHeader& header)
{
    std::vector<size_t> offsets(kFieldCount);
    size_t at = kStatusLen;
    for (size_t f = 0; f < offsets.size(); ++f) {
        offsets[f] = at;
        at += static_cast<size_t>(std::max<int16_t>(header.FieldLen[f], 0));
    }
    return offsets;
}

} // namespace

std::optional<SlotFilter> SlotFilter::make(
    const CatalogHeader& header, const SearchSettings& search, HitTest test, bool caseSensitive)
{
    if (!isUsableLayout(header))
        return std::nullopt;
    const auto recLen = static_cast<size_t>(header.RecLen);
    const std::vector<size_t> offsets = fieldOffsets(header);
    switch (test) {
    case HitTest::Every: return std::nullopt;
    case HitTest::Deleted: return SlotFilter(Kind::Deleted, recLen);
    case HitTest::GlobalText: {
        if (search.FindText.empty())
            return std::nullopt;
        SlotFilter filter(Kind::Global, recLen);
        filter.m_text.emplace(search.FindText, caseSensitive);
        filter.m_fieldEnd.assign(recLen, 0);
        for (size_t f = 0; f < offsets.size(); ++f) {
            const auto width = static_cast<size_t>(header.FieldLen[f]);
            std::fill_n(filter.m_fieldEnd.begin() + static_cast<std::ptrdiff_t>(offsets[f]), width,
                static_cast<uint16_t>(offsets[f] + width));
        }
        return filter;
    }
    case HitTest::SearchMatch: {
        if (search.SearchCriteria.empty())
            return std::nullopt; // every entry, deleted ones too
        SlotFilter filter(Kind::Criteria, recLen);
        for (const SearchCriterion& c : search.SearchCriteria) {
            if (c.Text.empty())
                continue; // found in any text
            if (c.FieldNo < 0 || c.FieldNo >= kFieldCount) {
                filter.m_never = true; // a field that is not there holds no text
                continue;
            }
            const auto width = static_cast<size_t>(header.FieldLen[static_cast<size_t>(c.FieldNo)]);
            if (width == 0)
                continue; // decided on the decoded entry
            filter.m_fields.push_back(
                FieldText {offsets[static_cast<size_t>(c.FieldNo)], width, TextFinder(c.Text, false)});
        }
        // The longest text is the rarest, as a rule: the slots are swept for
        // it, and the others are looked for only where it is found.
        std::stable_sort(filter.m_fields.begin(), filter.m_fields.end(),
            [](const FieldText& a, const FieldText& b) { return a.finder.length() > b.finder.length(); });
        return filter;
    }
    }
    return std::nullopt;
}

bool SlotFilter::meetsCriteria(const char* slot, size_t skipFirst) const
{
    // With criteria a deleted entry is never a hit.
    if (EntrySlotStatus(slot) == StatusDeleted)
        return false;
    for (size_t i = skipFirst; i < m_fields.size(); ++i) {
        const FieldText& f = m_fields[i];
        if (!f.finder.occursIn(slot + f.offset, f.width))
            return false;
    }
    return true;
}

size_t SlotFilter::nextGlobal(const char* bytes, size_t count, size_t from) const
{
    // One sweep of the bytes; a place where the text runs over the end of
    // a field, or lies outside the texts, is passed over.
    const size_t size = count * m_recLen;
    const size_t m = m_text->length();
    for (size_t at = m_text->find(bytes, size, from * m_recLen); at != TextFinder::npos;
         at = m_text->find(bytes, size, at + 1)) {
        const size_t within = at % m_recLen;
        const size_t end = m_fieldEnd[within];
        if (end != 0 && within + m <= end)
            return at / m_recLen;
    }
    return count;
}

size_t SlotFilter::next(const char* bytes, size_t count, size_t from) const
{
    switch (m_kind) {
    case Kind::Deleted:
        for (size_t k = from; k < count; ++k)
            if (EntrySlotStatus(bytes + k * m_recLen) == StatusDeleted)
                return k;
        return count;
    case Kind::Global: return nextGlobal(bytes, count, from);
    case Kind::Criteria: break;
    }
    if (m_never)
        return count;
    for (size_t k = from; k < count; ++k) {
        if (!m_fields.empty()) {
            const FieldText& f = m_fields.front();
            k = f.finder.findInSlots(bytes, count, m_recLen, f.offset, f.width, k);
            if (k == count)
                return count;
        }
        if (meetsCriteria(bytes + k * m_recLen, m_fields.empty() ? 0 : 1))
            return k;
    }
    return count;
}

} // namespace qiv
