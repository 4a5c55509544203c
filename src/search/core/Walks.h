#pragma once
// The walks of the runs in entry-number order and along the sort chain: each
// yields the entries that pass the run's hit test, one at a time, and
// reports every entry it visits to the gauge (the entries it passes over
// without a look together, StepProgressBy), always before it yields a hit.
// A walk ends at the end of its order, when the gauge's Cancel was pressed,
// or when an entry cannot be read.

#include "ChainPieces.h"
#include "EntryBatches.h"
#include "SlotFilter.h"

#include "platform/SystemMemory.h"
#include "search/core/SearchSettings.h"
#include "store/CatalogSession.h"
#include "store/Records.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace qiv {

class Walk
{
public:
    virtual ~Walk() = default;
    // The next hit into entry (a work record whose unused fields keep what
    // they hold); false when the walk is over.
    virtual bool next(int32_t& entryNo, EntryRecord& entry) = 0;
    // Why the last next() answered false: the gauge's Cancel, or a key
    // index that could not be read (its box has said so).
    bool cancelled() const { return m_cancelled; }
    bool failed() const { return m_failed; }

protected:
    bool m_cancelled = false;
    bool m_failed = false;
};

// Entries first to last of the open catalogue cat (its CatHeader and
// DatFile), ascending, read a batch at a time; the hits are judged by
// search's SearchCriteria or FindText. Entries that cannot be hits are
// passed over on the bytes read (SlotFilter), without being decoded.
class NumberWalk : public Walk
{
public:
    NumberWalk(const CatalogSession& cat, const SearchSettings& search, int32_t first, int32_t last, HitTest test);
    bool next(int32_t& entryNo, EntryRecord& entry) override;

private:
    // The first entry from `from` on, within the batch, that may be a hit
    // (judged on its bytes); batchLast() + 1 when there is none.
    int32_t nextCandidate(int32_t from);
    bool isHit(const EntryRecord& entry) const;

    const CatalogSession& m_cat;
    const SearchSettings& m_search;
    HitTest m_test;
    EntryBatches m_batches;
    int32_t m_cur = 0;
    // Which slots may be hits, and the first of the batch from the current
    // slot on that may be one (an index into the batch).
    std::optional<SlotFilter> m_filter;
    size_t m_candidate = 0;
    bool m_candidateKnown = false;
};

// The sort chain of a sorted catalogue from FirstRec through each NextRec
// to LastRec, every entry tested with IsSeqMatch. A chain that leaves the
// entries, loops or ends early ends the walk.
// The chain visits the slots in any order, so before its first step the
// walk reads the file once in entry order (as NumberWalk does) and keeps
// each entry's link and whether its slot may be a hit at all (SlotFilter).
// When few may be, the chain is cut into pieces that begin at those
// entries (ChainPieces) and the walk goes from piece to piece; else it
// follows what was kept link by link. Only the slots that may be hits are
// read (link by link through a map of the whole file,
// files::beginRandomReads). Once no slot left may be a hit, the rest of the
// chain is reported to the gauge in one go (StepProgressBy, as for the
// entries a NumberWalk passes over) and the walk ends. Once anything writes
// to the file what was kept may be stale: the walk goes on link by link
// from where it is, and every slot is read as the chain reaches it.
class ChainWalk : public Walk
{
public:
    ChainWalk(const CatalogSession& cat, const SearchSettings& search);
    ~ChainWalk() override;
    ChainWalk(const ChainWalk&) = delete;
    ChainWalk& operator=(const ChainWalk&) = delete;
    bool next(int32_t& entryNo, EntryRecord& entry) override;

private:
    void takeSnapshot();
    bool readSlot(int32_t recNo);
    bool nextAlongPieces(int32_t& entryNo, EntryRecord& entry);
    bool nextLinkByLink(int32_t& entryNo, EntryRecord& entry);
    // From the pieces to link by link: the entries visited so far marked,
    // and the next one the link of the last.
    void leavePieces();
    // The next entry of the chain, link by link; 0 when the chain ends
    // there (out of the entries, or visited before).
    int32_t step();
    // The link and the chance of a hit of entry r, which step() has just
    // marked (mark: what was kept of it); false when its slot cannot be
    // read.
    bool look(int32_t r, int32_t mark, int32_t& nextRec, bool& mayHit);
    // Reads, decodes and tests the slot of entry r, which may be a hit,
    // after the gauge has heard of every entry visited; false when the walk
    // ends there (Cancel, a slot that cannot be read).
    bool test(int32_t r, EntryRecord& entry, bool& hit);
    // The entries visited since the last report go to the gauge; false
    // when its Cancel was pressed.
    bool report();
    // Nothing left can be a hit: the gauge goes on to the end.
    void endEarly();

    const CatalogSession& m_cat;
    const SearchSettings& m_search;
    int32_t m_next;
    bool m_done = false;
    int m_fileNo;
    bool m_mapped = false;
    int m_linkOffset;
    std::vector<char> m_slot; // the bytes of the slot being looked at
    std::optional<SlotFilter> m_filter; // for IsSeqMatch
    // By entry number: kVisited once the chain has reached it link by link;
    // before, from the pass in entry order, its link (0 for one outside the
    // entries) with ChainPieces' flags. One array, so that each step of the
    // chain looks at one place in memory, given back to the system with the
    // walk.
    SystemArray<int32_t> m_marks;
    // The pass's links and chances are used while the file's change count
    // is what it was before that pass.
    bool m_snapshotTaken = false;
    bool m_snapshot = false;
    uint64_t m_changes = 0;
    // The pieces, while the walk goes along them, the last one visited,
    // and the last entry of the chain they were cut for.
    bool m_alongPieces = false;
    ChainPieces m_pieces;
    ChainPieces::Piece* m_piece = nullptr;
    int32_t m_piecesLast = 0;
    int32_t m_mayHitLeft = 0; // slots that may be hits, not yet visited
    int32_t m_visited = 0;
    int32_t m_unreported = 0; // visited, not yet told to the gauge
};

// The walk of a search in sequential order: the sort chain of a sorted
// catalogue, else every entry by number.
std::unique_ptr<Walk> MakeSequentialSearchWalk(const CatalogSession& cat, const SearchSettings& search);

} // namespace qiv
