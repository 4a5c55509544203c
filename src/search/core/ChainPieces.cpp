#include "ChainPieces.h"

#include <algorithm>

namespace qiv {

bool ChainPieces::make(std::span<int32_t> marks, int32_t first, int32_t last)
{
    m_pieces.clear();
    const auto entries = static_cast<int32_t>(marks.size()) - 1;
    for (int32_t r = 1; r <= entries; ++r) {
        int32_t& mark = marks[static_cast<size_t>(r)];
        if (r == first || (mark & kMayHit) != 0 || r % kSampleEvery == 1) {
            mark |= kStart;
            m_pieces.push_back(Piece {r});
        }
    }
    if (follow(marks, last) && disjoint())
        return true;
    m_pieces = {};
    return false;
}

bool ChainPieces::follow(std::span<const int32_t> marks, int32_t last)
{
    // Where each piece has got to, and the pieces not yet at their end. A
    // step of every piece in turn: the memory fetches the entries the next
    // round needs while this round goes on.
    std::vector<int32_t> at(m_pieces.size());
    std::vector<uint32_t> going(m_pieces.size());
    for (size_t i = 0; i < m_pieces.size(); ++i) {
        at[i] = m_pieces[i].start;
        going[i] = static_cast<uint32_t>(i);
    }
    // In pieces that share no entry there are no more steps than entries.
    auto steps = static_cast<int64_t>(marks.size()) - 1;
    size_t live = going.size();
    while (live > 0) {
        size_t kept = 0;
        for (size_t g = 0; g < live; ++g) {
            const uint32_t i = going[g];
            Piece& piece = m_pieces[i];
            const int32_t r = at[i];
            const int32_t mark = marks[static_cast<size_t>(r)];
            if (piece.length > 0 && (mark & kStart) != 0) {
                piece.next = r; // the next piece begins here
                continue;
            }
            if (--steps < 0)
                return false;
            ++piece.length;
            piece.lastEntry = r;
            // The chain ends after its last entry, at an entry that names
            // itself, and at a link to no entry.
            const int32_t link = mark & kLinkMask;
            if (r == last || link == r || link == 0)
                continue;
            at[i] = link;
            __builtin_prefetch(&marks[static_cast<size_t>(link)]);
            going[kept++] = i;
        }
        live = kept;
    }
    return true;
}

bool ChainPieces::disjoint() const
{
    // Two pieces that reach the same entry go on alike from there, so they
    // end with the same entry.
    std::vector<int32_t> ends;
    ends.reserve(m_pieces.size());
    for (const Piece& p : m_pieces)
        ends.push_back(p.lastEntry);
    std::sort(ends.begin(), ends.end());
    return std::adjacent_find(ends.begin(), ends.end()) == ends.end();
}

ChainPieces::Piece* ChainPieces::at(int32_t r)
{
    const auto it = std::lower_bound(
        m_pieces.begin(), m_pieces.end(), r, [](const Piece& p, int32_t entry) { return p.start < entry; });
    return it != m_pieces.end() && it->start == r ? &*it : nullptr;
}

} // namespace qiv
