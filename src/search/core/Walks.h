#pragma once
// The walks of the runs in entry-number order and along the sort chain: each
// yields the entries that pass the run's hit test, one at a time, and polls
// the gauge (StepProgress) once for every entry it visits. A walk ends at
// the end of its order, when the gauge's Cancel was pressed, or when an
// entry cannot be read.

#include "EntryBatches.h"
#include "TextFinder.h"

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

// Entries first to last of the open catalogue (state(): CatHeader,
// DatFile), ascending, read a batch at a time. Entries that cannot be hits
// are passed over on the bytes read, without being decoded.
class NumberWalk : public Walk
{
public:
    NumberWalk(int32_t first, int32_t last, HitTest test);
    bool next(int32_t& entryNo, EntryRecord& entry) override;

private:
    // The first entry from `from` on, within the batch, that may be a hit
    // (judged on its bytes); batchLast() + 1 when there is none.
    int32_t nextCandidate(int32_t from);
    bool isHit(const EntryRecord& entry) const;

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
class ChainWalk : public Walk
{
public:
    ChainWalk();
    bool next(int32_t& entryNo, EntryRecord& entry) override;

private:
    int32_t m_next;
    std::vector<bool> m_seen; // by entry number
    bool m_done = false;
};

// The walk of a search in sequential order: the sort chain of a sorted
// catalogue, else every entry by number.
std::unique_ptr<Walk> MakeSequentialSearchWalk();

} // namespace qiv
