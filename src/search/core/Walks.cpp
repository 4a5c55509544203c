#include "Walks.h"

#include "Match.h"

#include "platform/Files.h"
#include "platform/Progress.h"
#include "platform/SupportLib.h"
#include "store/CatalogFiles.h"

#include <algorithm>

namespace qiv {

NumberWalk::NumberWalk(
    const CatalogSession& cat, const SearchSettings& search, int32_t first, int32_t last, HitTest test)
    : m_cat(cat)
    , m_search(search)
    , m_test(test)
    , m_batches(cat.CatHeader, cat.DatFile, first, last)
    , m_filter(SlotFilter::make(cat.CatHeader, search, test, cat.CaseSensitive))
{
    m_cur = m_batches.batchLast() + 1;
}

int32_t NumberWalk::nextCandidate(int32_t from)
{
    if (!m_filter)
        return from;
    // One sweep of the batch finds the next slot that may be a hit; the
    // slots before it cannot be.
    const int32_t first = m_batches.batchFirst();
    const auto at = static_cast<size_t>(from - first);
    if (!m_candidateKnown || m_candidate < at) {
        const auto count = static_cast<size_t>(m_batches.batchLast() - first + 1);
        m_candidate = m_filter->next(m_batches.data(), count, at);
        m_candidateKnown = true;
    }
    return first + static_cast<int32_t>(m_candidate);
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

namespace {

// An entry the chain has reached link by link (links are never negative).
constexpr int32_t kVisited = -1;
constexpr int32_t kMayHit = ChainPieces::kMayHit;
// The gauge is told of the entries the chain passes over this many at a
// time: it moves and Cancel is looked at as often as it asks all the same.
constexpr int32_t kReportEvery = 4096;
// Up to this many slots that may be hits the chain is cut into pieces;
// beyond, the hits lie close together along it and it is followed link by
// link.
constexpr int32_t kMostPieceHits = 1 << 16;

} // namespace

ChainWalk::ChainWalk(const CatalogSession& cat, const SearchSettings& search)
    : m_cat(cat)
    , m_search(search)
    , m_next(cat.CatSettings.FirstRec)
    , m_fileNo(cat.DatFile)
    , m_linkOffset(EntrySlotNextRecOffset(cat.CatHeader))
    , m_slot(static_cast<size_t>(std::max<int16_t>(cat.CatHeader.RecLen, 0)))
    , m_filter(SlotFilter::make(cat.CatHeader, search, HitTest::SearchMatch, false))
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
    const int32_t entries = std::max<int32_t>(header.EntryCount, 0);
    m_marks.assign(static_cast<size_t>(entries) + 1, 0);
    if (m_linkOffset < 0 || entries < 1)
        return;
    m_changes = files::changeCount(m_fileNo);
    m_mayHitLeft = 0;
    EntryBatches batches(header, m_fileNo, 1, entries);
    while (batches.next()) {
        const int32_t first = batches.batchFirst();
        const auto count = static_cast<size_t>(batches.batchLast() - first + 1);
        for (size_t k = 0; k < count; ++k) {
            // A link outside the entries ends the chain, as 0 does.
            const int32_t link = EntrySlotNextRec(batches.data() + k * batches.recLen(), m_linkOffset);
            m_marks[static_cast<size_t>(first) + k] = link >= 1 && link <= entries ? link : 0;
        }
        for (size_t k = m_filter ? m_filter->next(batches.data(), count) : 0; k < count;
             k = m_filter ? m_filter->next(batches.data(), count, k + 1) : k + 1) {
            m_marks[static_cast<size_t>(first) + k] |= kMayHit;
            ++m_mayHitLeft;
        }
    }
    m_snapshot = !batches.failed();
    m_piecesLast = m_cat.CatSettings.LastRec;
    m_alongPieces = m_snapshot && m_mayHitLeft > 0 && m_mayHitLeft <= kMostPieceHits
        && m_pieces.make(m_marks.span(), m_next, m_piecesLast);
    // Along the pieces only the few slots that may be hits are read, one
    // read each; link by link the slots are read through a map.
    if (!m_alongPieces && !(m_snapshot && m_mayHitLeft == 0))
        m_mapped = files::beginRandomReads(m_fileNo);
}

bool ChainWalk::readSlot(int32_t recNo)
{
    // A slot past the end of the file reads as NULs, as ReadEntry reads it.
    const int64_t pos = static_cast<int64_t>(recNo) * m_cat.CatHeader.RecLen;
    return !m_slot.empty() && m_linkOffset >= 0 && files::readAt(m_fileNo, pos, m_slot.data(), m_slot.size()) >= 0;
}

bool ChainWalk::report()
{
    const int32_t items = m_unreported;
    m_unreported = 0;
    if (StepProgressBy(items))
        m_cancelled = true;
    return !m_cancelled;
}

void ChainWalk::endEarly()
{
    m_unreported += std::max(m_cat.CatHeader.EntryCount - m_visited, 0);
    m_done = true;
    report();
}

bool ChainWalk::test(int32_t r, EntryRecord& entry, bool& hit)
{
    // The gauge hears of every entry before one is decoded; a Cancel ends
    // the walk there.
    if (!report() || !readSlot(r) || !DecodeEntrySlot(m_slot.data(), m_cat.CatHeader, entry)) {
        m_done = true;
        return false;
    }
    hit = IsSeqMatch(m_search, entry);
    return true;
}

bool ChainWalk::next(int32_t& entryNo, EntryRecord& entry)
{
    if (!m_snapshotTaken)
        takeSnapshot();
    return m_alongPieces ? nextAlongPieces(entryNo, entry) : nextLinkByLink(entryNo, entry);
}

bool ChainWalk::nextAlongPieces(int32_t& entryNo, EntryRecord& entry)
{
    while (!m_done) {
        if (files::changeCount(m_fileNo) != m_changes || m_cat.CatSettings.LastRec != m_piecesLast) {
            leavePieces();
            return nextLinkByLink(entryNo, entry);
        }
        if (m_mayHitLeft == 0) {
            endEarly();
            break;
        }
        ChainPieces::Piece* piece = nullptr;
        if (!m_piece) {
            piece = m_pieces.at(m_next);
        } else {
            // The rest of the piece last visited, passed over.
            m_visited += m_piece->length - 1;
            m_unreported += m_piece->length - 1;
            piece = m_piece->next != 0 ? m_pieces.at(m_piece->next) : nullptr;
        }
        // The chain's end, or an entry visited before: the walk ends.
        if (!piece || piece->visited) {
            m_done = true;
            break;
        }
        piece->visited = true;
        m_piece = piece;
        ++m_visited;
        ++m_unreported;
        const int32_t r = piece->start;
        // A chain that ends with this entry ends the walk after it, as link
        // by link (before any look at what is left).
        const int32_t link = m_marks[static_cast<size_t>(r)] & ChainPieces::kLinkMask;
        if (piece->length == 1 && (r == m_piecesLast || link == r))
            m_done = true;
        bool hit = false;
        if ((m_marks[static_cast<size_t>(r)] & kMayHit) == 0) {
            if (m_unreported >= kReportEvery && !report())
                m_done = true;
            continue;
        }
        --m_mayHitLeft;
        if (!test(r, entry, hit))
            break;
        if (hit) {
            entryNo = r;
            return true;
        }
    }
    report(); // the entries passed over at the end
    return false;
}

void ChainWalk::leavePieces()
{
    m_alongPieces = false;
    // The chain from its first entry to the first entry of the piece last
    // visited is what the walk has visited; it goes on from that entry's
    // link, as it would have link by link.
    const auto entries = static_cast<int32_t>(m_marks.size()) - 1;
    for (int32_t r = m_next, steps = 0; m_piece && r >= 1 && r <= entries && steps < entries; ++steps) {
        const int32_t mark = m_marks[static_cast<size_t>(r)];
        if (mark == kVisited)
            break;
        m_marks[static_cast<size_t>(r)] = kVisited;
        if (r == m_piece->start) {
            m_next = mark & ChainPieces::kLinkMask;
            break;
        }
        r = mark & ChainPieces::kLinkMask;
    }
    m_piece = nullptr;
    m_pieces = ChainPieces {};
    m_mapped = files::beginRandomReads(m_fileNo);
}

int32_t ChainWalk::step()
{
    const int32_t r = m_next;
    // Every entry of the chain once at most: a damaged chain that points
    // outside the entries or runs in a circle ends the walk.
    if (r < 1 || r > m_cat.CatHeader.EntryCount)
        return 0;
    if (static_cast<size_t>(r) >= m_marks.size())
        m_marks.resize(static_cast<size_t>(r) + 1, 0); // an entry added while the walk goes on
    if (m_marks[static_cast<size_t>(r)] == kVisited)
        return 0;
    ++m_visited;
    ++m_unreported;
    return r;
}

bool ChainWalk::look(int32_t r, int32_t mark, int32_t& nextRec, bool& mayHit)
{
    if (m_snapshot) {
        nextRec = mark & ChainPieces::kLinkMask;
        mayHit = (mark & kMayHit) != 0;
        m_mayHitLeft -= mayHit ? 1 : 0;
        return true;
    }
    if (!readSlot(r))
        return false;
    nextRec = EntrySlotNextRec(m_slot.data(), m_linkOffset);
    mayHit = !m_filter || m_filter->mayHit(m_slot.data());
    return true;
}

bool ChainWalk::nextLinkByLink(int32_t& entryNo, EntryRecord& entry)
{
    const CatalogSession& s = m_cat;
    while (!m_done) {
        if (m_snapshot && files::changeCount(m_fileNo) != m_changes)
            m_snapshot = false;
        if (m_snapshot && m_mayHitLeft == 0) {
            endEarly();
            break;
        }
        const int32_t r = step();
        if (r == 0) {
            m_done = true;
            break;
        }
        const int32_t mark = m_marks[static_cast<size_t>(r)];
        m_marks[static_cast<size_t>(r)] = kVisited;
        int32_t nextRec = 0;
        bool mayHit = true;
        if (!look(r, mark, nextRec, mayHit)) {
            m_done = true;
            break;
        }
        // The last entry of the chain names itself; LastRec ends it too.
        if (r == s.CatSettings.LastRec || nextRec == r)
            m_done = true;
        m_next = nextRec;
        bool hit = false;
        if (!mayHit) {
            if (m_unreported >= kReportEvery && !report())
                m_done = true;
            continue;
        }
        if (!test(r, entry, hit))
            break;
        if (hit) {
            entryNo = r;
            return true;
        }
    }
    report(); // the entries passed over at the end
    return false;
}

std::unique_ptr<Walk> MakeSequentialSearchWalk(const CatalogSession& cat, const SearchSettings& search)
{
    if (cat.CatSettings.Sorted == 1)
        return std::make_unique<ChainWalk>(cat, search);
    return std::make_unique<NumberWalk>(cat, search, 1, cat.CatHeader.EntryCount, HitTest::SearchMatch);
}

} // namespace qiv
