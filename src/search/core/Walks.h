#pragma once
// The walks of the runs in entry-number order and along the sort chain: each
// yields the entries that pass the run's hit test, one at a time, and polls
// the gauge (StepProgress) once for every entry it visits. A walk ends at
// the end of its order, when the gauge's Cancel was pressed, or when an
// entry cannot be read.

#include "EntryBatches.h"
#include "TextFinder.h"

#include "search/core/SearchSettings.h"
#include "store/CatalogSession.h"
#include "store/Records.h"

#include <cstdint>
#include <memory>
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
// passed over on the bytes read, without being decoded.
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
    // A text that must occur in every hit's slot, and the first place
    // (within the batch, from the current slot on) where it does.
    std::optional<TextFinder> m_finder;
    size_t m_candidate = 0;
    bool m_candidateKnown = false;
};

// The sort chain of a sorted catalogue from FirstRec through each NextRec
// to LastRec, every entry tested with IsSeqMatch. A chain that leaves the
// entries, loops or ends early ends the walk.
// The chain visits the slots in any order, so before its first step the
// walk reads the file once in entry order (as NumberWalk does) and keeps
// each entry's link and whether its slot may be a hit at all; it then reads
// only those slots, through a map of the whole file
// (files::beginRandomReads). Once no slot left may be a hit, the rest of
// the chain is reported to the gauge in one go (StepProgressBy, as for the
// entries a NumberWalk passes over) and the walk ends. Once anything writes
// to the file what was kept may be stale, and every slot is read as the
// chain reaches it.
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

    const CatalogSession& m_cat;
    const SearchSettings& m_search;
    int32_t m_next;
    std::vector<bool> m_seen; // by entry number
    bool m_done = false;
    int m_fileNo;
    bool m_mapped = false;
    int m_linkOffset;
    std::vector<char> m_slot; // the bytes of the slot being looked at
    std::optional<TextFinder> m_finder; // as NumberWalk's, for IsSeqMatch
    // From the pass in entry order, by entry number; used while the file's
    // change count is what it was before that pass.
    bool m_snapshotTaken = false;
    bool m_snapshot = false;
    uint64_t m_changes = 0;
    std::vector<int32_t> m_links;
    std::vector<bool> m_mayHit;
    int32_t m_mayHitLeft = 0; // slots that may be hits, not yet visited
    int32_t m_visited = 0;
};

// The walk of a search in sequential order: the sort chain of a sorted
// catalogue, else every entry by number.
std::unique_ptr<Walk> MakeSequentialSearchWalk(const CatalogSession& cat, const SearchSettings& search);

} // namespace qiv
