#include "Walks.h"

#include "Match.h"

#include "platform/Progress.h"
#include "platform/SupportLib.h"
#include "store/CatalogFiles.h"
#include "store/State.h"

#include <algorithm>

namespace qiv {

namespace {

// The text every hit of the test must hold somewhere in its slot: for the
// search criteria the longest one (each criterion must occur in its field),
// for Global Search the text sought. None when any slot may be a hit.
std::optional<TextFinder> filterFor(HitTest test)
{
    const ProgramState& s = state();
    if (test == HitTest::GlobalText) {
        if (s.FindText.empty())
            return std::nullopt;
        return TextFinder(s.FindText, s.CaseSensitive);
    }
    if (test == HitTest::SearchMatch) {
        const SearchCriterion* longest = nullptr;
        for (const SearchCriterion& c : s.SearchCriteria)
            if (!longest || c.Text.size() > longest->Text.size())
                longest = &c;
        if (!longest || longest->Text.empty())
            return std::nullopt;
        return TextFinder(longest->Text, false);
    }
    return std::nullopt;
}

} // namespace

NumberWalk::NumberWalk(int32_t first, int32_t last, HitTest test)
    : m_test(test)
    , m_batches(state().CatHeader, state().DatFile, first, last)
    , m_finder(filterFor(test))
{
    m_cur = m_batches.batchLast() + 1;
}

int32_t NumberWalk::nextCandidate(int32_t from)
{
    const int32_t last = m_batches.batchLast();
    if (m_test == HitTest::Deleted) {
        for (int32_t r = from; r <= last; ++r)
            if (EntrySlotStatus(m_batches.slot(r)) == StatusDeleted)
                return r;
        return last + 1;
    }
    if (!m_finder)
        return from;
    // One sweep of the batch finds the next slot that holds the text; the
    // slots before it cannot be hits.
    const size_t recLen = m_batches.recLen();
    const size_t start = static_cast<size_t>(from - m_batches.batchFirst()) * recLen;
    if (!m_candidateKnown || m_candidate < start) {
        m_candidate = m_finder->find(m_batches.data(), m_batches.size(), start);
        m_candidateKnown = true;
    }
    if (m_candidate == TextFinder::npos)
        return last + 1;
    return m_batches.batchFirst() + static_cast<int32_t>(m_candidate / recLen);
}

bool NumberWalk::isHit(const EntryRecord& entry) const
{
    const ProgramState& s = state();
    switch (m_test) {
    case HitTest::Every: return true;
    case HitTest::SearchMatch: return IsSeqMatch(entry);
    case HitTest::Deleted: return entry.Status == StatusDeleted;
    case HitTest::GlobalText: {
        const int16_t matchCase = s.CaseSensitive ? -1 : 0;
        for (const std::string& text : entry.Text)
            if (IsSubstr(s.FindText, text, matchCase) != 0)
                return true;
        return false;
    }
    }
    return false;
}

bool NumberWalk::next(int32_t& entryNo, EntryRecord& entry)
{
    const CatalogHeader& header = state().CatHeader;
    for (;;) {
        if (m_cur > m_batches.batchLast()) {
            if (!m_batches.next())
                return false;
            m_cur = m_batches.batchFirst();
            m_candidateKnown = false;
        }
        // The entries up to the next that may be a hit are passed over in
        // one report to the gauge; a Cancel among them ends the walk there.
        const int32_t r = nextCandidate(m_cur);
        const int32_t upTo = std::min(r, m_batches.batchLast());
        const int32_t count = upTo - m_cur + 1;
        m_cur = upTo + 1;
        if (StepProgressBy(count)) {
            m_cancelled = true;
            return false;
        }
        if (r > upTo)
            continue;
        if (!DecodeEntrySlot(m_batches.slot(r), header, entry))
            return false;
        if (isHit(entry)) {
            entryNo = r;
            return true;
        }
    }
}

ChainWalk::ChainWalk()
    : m_next(state().CatSettings.FirstRec)
    , m_seen(static_cast<size_t>(std::max<int32_t>(state().CatHeader.EntryCount, 0)) + 1, false)
{
}

bool ChainWalk::next(int32_t& entryNo, EntryRecord& entry)
{
    const ProgramState& s = state();
    while (!m_done) {
        const int32_t r = m_next;
        // Every entry of the chain once at most: a damaged chain that points
        // outside the entries or runs in a circle ends the walk.
        if (r < 1 || r > s.CatHeader.EntryCount || m_seen[static_cast<size_t>(r)]) {
            m_done = true;
            break;
        }
        m_seen[static_cast<size_t>(r)] = true;
        if (StepProgress()) {
            m_cancelled = true;
            m_done = true;
            break;
        }
        if (!ReadEntry(entry, s.CatHeader, r, s.DatFile)) {
            m_done = true;
            break;
        }
        // The last entry of the chain names itself; LastRec ends it too.
        if (r == s.CatSettings.LastRec || entry.NextRec == r)
            m_done = true;
        m_next = entry.NextRec;
        if (IsSeqMatch(entry)) {
            entryNo = r;
            return true;
        }
    }
    return false;
}

std::unique_ptr<Walk> MakeSequentialSearchWalk()
{
    const ProgramState& s = state();
    if (s.CatSettings.Sorted == 1)
        return std::make_unique<ChainWalk>();
    return std::make_unique<NumberWalk>(1, s.CatHeader.EntryCount, HitTest::SearchMatch);
}

} // namespace qiv
