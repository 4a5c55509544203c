#pragma once
// The sort chain of a catalogue cut into pieces, for a walk along it that
// looks only at a few entries (the ones that may be hits). Following the
// chain link by link waits on memory at every step, as the links lead all
// over the entries; cut at known entries (the chain's first, the entries
// that may be hits, and one in every kSampleEvery by number), the pieces are
// followed all at once, a step of each in turn, so that the memory serves
// many of them together. A walk then goes from piece to piece and visits
// each piece's first entry; the rest of a piece only counts.
//
// The links are given by entry number in one array of marks: the link
// (0 for none, or one outside the entries), with kMayHit when the entry may
// be a hit. make() sets kStart on the entries where pieces begin.

#include <cstdint>
#include <span>
#include <vector>

namespace qiv {

class ChainPieces
{
public:
    static constexpr int32_t kMayHit = 1 << 30;
    static constexpr int32_t kStart = 1 << 29;
    static constexpr int32_t kLinkMask = kStart - 1;
    static constexpr int32_t kSampleEvery = 256;

    struct Piece
    {
        int32_t start; // the entry the piece begins with
        int32_t length = 0; // its entries, the first one included
        int32_t next = 0; // where the next piece begins; 0: the chain ends
        int32_t lastEntry = 0;
        bool visited = false; // a walk has been here
    };

    // Cuts the chain that begins at entry `first` and ends after entry
    // `last` (or at an entry that links to itself, or to no entry) in
    // marks (by entry number, entries 1 to marks.size() - 1). False, with
    // no pieces, when the links cannot be cut into pieces that share no
    // entry (two pieces run into the same entries, or a circle holds no
    // piece's first entry): the chain is then walked link by link.
    bool make(std::span<int32_t> marks, int32_t first, int32_t last);

    // The piece that begins at entry r, nullptr when none does.
    Piece* at(int32_t r);

private:
    // Follows every piece to its end, many side by side; false when more
    // steps were taken than there are entries (a circle without a start).
    bool follow(std::span<const int32_t> marks, int32_t last);
    // False when two pieces end with the same entry: they share the links
    // that lead there.
    bool disjoint() const;

    std::vector<Piece> m_pieces; // by their first entry's number
};

} // namespace qiv
