#pragma once
// A text looked for in long runs of bytes, with the same answer as the
// support library's IsSubstr: with matchCase the bytes must be equal,
// without it both sides are compared in their Windows upper-case form. The
// runs use it to pass over the slots of a whole batch of entries in one
// sweep and look closely only at the entries where the text occurs, and to
// look in one field of every slot (findInSlots), many slots a second.

#include <cstddef>
#include <cstdint>
#include <string>

namespace qiv {

class TextFinder
{
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    TextFinder(const std::string& pattern, bool matchCase);

    // The first position from `from` on where the pattern occurs wholly
    // within bytes [0, size); npos when there is none. An empty pattern
    // occurs at `from` (when from <= size).
    size_t find(const char* bytes, size_t size, size_t from = 0) const;
    // Whether the pattern occurs in bytes [0, size), as IsSubstr answers.
    bool occursIn(const char* bytes, size_t size) const { return find(bytes, size) != npos; }

    // The bytes [0, count * stride) hold count slots of stride bytes; the
    // first slot from `from` on whose bytes [offset, offset + width) hold
    // the pattern (wholly within them), count when there is none. Needs
    // offset + width <= stride. Only the bytes given are read.
    size_t findInSlots(
        const char* bytes, size_t count, size_t stride, size_t offset, size_t width, size_t from = 0) const;

    size_t length() const { return m_pattern.size(); }

private:
    bool matchesAt(const unsigned char* p) const;
    // The candidates from i on, many positions per step; answers the first
    // match, or npos with i left where the wide steps ended.
    size_t scanWide(const unsigned char* p, size_t& i, size_t lastStart) const;
    size_t scanAvx2(const unsigned char* p, size_t& i, size_t lastStart) const;
    // findInSlots for the slots from k on whose wide loads stay within the
    // bytes given; answers the slot found, or count with k left at the
    // first slot not looked at.
    size_t slotsAvx2(const unsigned char* p, size_t count, size_t stride, size_t offset, size_t starts, size_t& k,
        size_t total) const;
    size_t slotsSse2(const unsigned char* p, size_t count, size_t stride, size_t offset, size_t starts, size_t& k,
        size_t total) const;

    std::string m_pattern; // in its folded form
    unsigned char m_fold[256];
    // The bytes whose folded form is the pattern's first and last byte (a
    // second one of each, or the same byte again).
    unsigned char m_first[2] = {0, 0};
    unsigned char m_last[2] = {0, 0};
};

} // namespace qiv
