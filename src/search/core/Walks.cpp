#include "Walks.h"

#include "Match.h"

#include "platform/Files.h"
#include "platform/Progress.h"
#include "platform/SupportLib.h"
#include "store/CatalogFiles.h"

#include <algorithm>

namespace qiv {

namespace {

// The text every hit of the test must hold somewhere in its slot: for the
// search criteria the longest one (each criterion must occur in its field),
// for Global Search the text sought. None when any slot may be a hit.
std::optional<TextFinder> filterFor(const CatalogSession& cat, const SearchSettings& search, HitTest test)
{
    if (test == HitTest::GlobalText) {
        if (search.FindText.empty())
            return std::nullopt;
        return TextFinder(search.FindText, cat.CaseSensitive);
    }
    if (test == HitTest::SearchMatch) {
        const SearchCriterion* longest = nullptr;
        for (const SearchCriterion& c : search.SearchCriteria)
            if (!longest || c.Text.size() > longest->Text.size())
                longest = &c;
        if (!longest || longest->Text.empty())
            return std::nullopt;
        return TextFinder(longest->Text, false);
    }
    return std::nullopt;
}

} // namespace

NumberWalk::NumberWalk(
    const CatalogSession& cat, const SearchSettings& search, int32_t first, int32_t last, HitTest test)
    : m_cat(cat)
    , m_search(search)
    , m_test(test)
    , m_batches(cat.CatHeader, cat.DatFile, first, last)
    , m_finder(filterFor(cat, search, test))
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
    switch (m_test) {
    case HitTest::Every: return true;
    case HitTest::SearchMatch: return IsSeqMatch(m_search, entry);
    case HitTest::Deleted: return entry.Status == StatusDeleted;
    case HitTest::GlobalText: {
        const int16_t matchCase = m_cat.CaseSensitive ? -1 : 0;
        for (const std::string& text : entry.Text)
            if (IsSubstr(m_search.FindText, text, matchCase) != 0)
                return true;
        return false;
    }
    }
    return false;
}

bool NumberWalk::next(int32_t& entryNo, EntryRecord& entry)
{
    const CatalogHeader& header = m_cat.CatHeader;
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

ChainWalk::ChainWalk(const CatalogSession& cat, const SearchSettings& search)
    : m_cat(cat)
    , m_search(search)
    , m_next(cat.CatSettings.FirstRec)
    , m_seen(static_cast<size_t>(std::max<int32_t>(cat.CatHeader.EntryCount, 0)) + 1, false)
    , m_fileNo(cat.DatFile)
    , m_linkOffset(EntrySlotNextRecOffset(cat.CatHeader))
    , m_slot(static_cast<size_t>(std::max<int16_t>(cat.CatHeader.RecLen, 0)))
    , m_finder(filterFor(cat, search, HitTest::SearchMatch))
{
}

ChainWalk::~ChainWalk()
{
    if (m_mapped)
        files::endRandomReads(m_fileNo);
}

void ChainWalk::takeSnapshot()
{
    m_snapshotTaken = true;
    const CatalogHeader& header = m_cat.CatHeader;
    if (m_linkOffset < 0 || header.EntryCount < 1)
        return;
    const auto count = static_cast<size_t>(header.EntryCount) + 1;
    m_changes = files::changeCount(m_fileNo);
    m_links.assign(count, 0);
    m_mayHit.assign(count, !m_finder);
    m_mayHitLeft = m_finder ? 0 : header.EntryCount;
    EntryBatches batches(header, m_fileNo, 1, header.EntryCount);
    while (batches.next()) {
        for (int32_t r = batches.batchFirst(); r <= batches.batchLast(); ++r)
            m_links[static_cast<size_t>(r)] = EntrySlotNextRec(batches.slot(r), m_linkOffset);
        if (!m_finder)
            continue;
        // One sweep of the batch finds the slots that hold the text.
        const size_t recLen = batches.recLen();
        for (size_t at = m_finder->find(batches.data(), batches.size()); at != TextFinder::npos;
             at = m_finder->find(batches.data(), batches.size(), at)) {
            const size_t slot = at / recLen;
            m_mayHit[static_cast<size_t>(batches.batchFirst()) + slot] = true;
            ++m_mayHitLeft;
            at = (slot + 1) * recLen;
        }
    }
    m_snapshot = !batches.failed();
    m_mapped = files::beginRandomReads(m_fileNo);
}

bool ChainWalk::readSlot(int32_t recNo)
{
    // A slot past the end of the file reads as NULs, as ReadEntry reads it.
    const int64_t pos = static_cast<int64_t>(recNo) * m_cat.CatHeader.RecLen;
    return !m_slot.empty() && m_linkOffset >= 0 && files::readAt(m_fileNo, pos, m_slot.data(), m_slot.size()) >= 0;
}

bool ChainWalk::next(int32_t& entryNo, EntryRecord& entry)
{
    const CatalogSession& s = m_cat;
    if (!m_snapshotTaken)
        takeSnapshot();
    while (!m_done) {
        if (m_snapshot && files::changeCount(m_fileNo) != m_changes)
            m_snapshot = false;
        if (m_snapshot && m_mayHitLeft == 0) {
            // Nothing left can be a hit: the gauge goes on to the end.
            m_done = true;
            m_cancelled = StepProgressBy(std::max(s.CatHeader.EntryCount - m_visited, 0));
            break;
        }
        const int32_t r = m_next;
        // Every entry of the chain once at most: a damaged chain that points
        // outside the entries or runs in a circle ends the walk.
        if (r < 1 || r > s.CatHeader.EntryCount || m_seen[static_cast<size_t>(r)]) {
            m_done = true;
            break;
        }
        m_seen[static_cast<size_t>(r)] = true;
        ++m_visited;
        if (StepProgress()) {
            m_cancelled = true;
            m_done = true;
            break;
        }
        // The slot's link, and whether it may be a hit at all; only a slot
        // that may be one is decoded.
        int32_t nextRec = 0;
        bool mayHit = true;
        if (m_snapshot) {
            nextRec = m_links[static_cast<size_t>(r)];
            mayHit = m_mayHit[static_cast<size_t>(r)];
            m_mayHitLeft -= mayHit ? 1 : 0;
            if (mayHit && !readSlot(r)) {
                m_done = true;
                break;
            }
        } else {
            if (!readSlot(r)) {
                m_done = true;
                break;
            }
            nextRec = EntrySlotNextRec(m_slot.data(), m_linkOffset);
            mayHit = !m_finder || m_finder->occursIn(m_slot.data(), m_slot.size());
        }
        // The last entry of the chain names itself; LastRec ends it too.
        if (r == s.CatSettings.LastRec || nextRec == r)
            m_done = true;
        m_next = nextRec;
        if (!mayHit)
            continue;
        if (!DecodeEntrySlot(m_slot.data(), s.CatHeader, entry)) {
            m_done = true;
            break;
        }
        if (IsSeqMatch(m_search, entry)) {
            entryNo = r;
            return true;
        }
    }
    return false;
}

std::unique_ptr<Walk> MakeSequentialSearchWalk(const CatalogSession& cat, const SearchSettings& search)
{
    if (cat.CatSettings.Sorted == 1)
        return std::make_unique<ChainWalk>(cat, search);
    return std::make_unique<NumberWalk>(cat, search, 1, cat.CatHeader.EntryCount, HitTest::SearchMatch);
}

} // namespace qiv
