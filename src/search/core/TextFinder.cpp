#include "TextFinder.h"

#include "platform/CodePage.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qiv {

namespace {

// The bytes that fold to `folded`: the byte itself and at most one other
// (a small letter for a capital); both places hold the same byte when there
// is no other.
void foldingTo(const unsigned char fold[256], unsigned char folded, unsigned char out[2])
{
    out[0] = out[1] = folded;
    int found = 0;
    for (int c = 0; c < 256 && found < 2; ++c)
        if (fold[c] == folded)
            out[found++] = static_cast<unsigned char>(c);
}

// How many slots of stride bytes, from the first on, can be read `reach`
// bytes from their start without passing the end of total bytes.
size_t slotsWithin(size_t total, size_t stride, size_t reach)
{
    return total < reach ? 0 : (total - reach) / stride + 1;
}

#if defined(__SSE2__)
// The starting positions among 16 whose first and last bytes fold to the
// pattern's, one bit each.
inline unsigned sse2Candidates(
    const unsigned char* at, size_t m, const unsigned char first[2], const unsigned char last[2])
{
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + m - 1));
    const __m128i firstOk = _mm_or_si128(_mm_cmpeq_epi8(a, _mm_set1_epi8(static_cast<char>(first[0]))),
        _mm_cmpeq_epi8(a, _mm_set1_epi8(static_cast<char>(first[1]))));
    const __m128i lastOk = _mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8(static_cast<char>(last[0]))),
        _mm_cmpeq_epi8(b, _mm_set1_epi8(static_cast<char>(last[1]))));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(firstOk, lastOk)));
}
#endif

} // namespace

TextFinder::TextFinder(const std::string& pattern, bool matchCase)
{
    for (int c = 0; c < 256; ++c)
        m_fold[c] = matchCase ? static_cast<unsigned char>(c) : ansiUpper(static_cast<unsigned char>(c));
    m_pattern.reserve(pattern.size());
    for (const char ch : pattern)
        m_pattern.push_back(static_cast<char>(m_fold[static_cast<unsigned char>(ch)]));
    if (!m_pattern.empty()) {
        foldingTo(m_fold, static_cast<unsigned char>(m_pattern.front()), m_first);
        foldingTo(m_fold, static_cast<unsigned char>(m_pattern.back()), m_last);
    }
}

bool TextFinder::matchesAt(const unsigned char* p) const
{
    const auto* q = reinterpret_cast<const unsigned char*>(m_pattern.data());
    const size_t m = m_pattern.size();
    for (size_t k = 0; k < m; ++k)
        if (m_fold[p[k]] != q[k])
            return false;
    return true;
}

#if defined(__x86_64__) && defined(__GNUC__)
namespace {

// The starting positions among 32 whose first and last bytes fold to the
// pattern's (its first and last bytes broadcast, each in two foldings), one
// bit each.
__attribute__((target("avx2"), always_inline)) inline unsigned avx2CandidatesOf(
    const unsigned char* at, size_t m, __m256i first0, __m256i first1, __m256i last0, __m256i last1)
{
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + m - 1));
    const __m256i firstOk = _mm256_or_si256(_mm256_cmpeq_epi8(a, first0), _mm256_cmpeq_epi8(a, first1));
    const __m256i lastOk = _mm256_or_si256(_mm256_cmpeq_epi8(b, last0), _mm256_cmpeq_epi8(b, last1));
    return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_and_si256(firstOk, lastOk)));
}

} // namespace

// Thirty-two starting positions at a time, on processors that have AVX2.
__attribute__((target("avx2"))) size_t TextFinder::scanAvx2(const unsigned char* p, size_t& i, size_t lastStart) const
{
    const size_t m = m_pattern.size();
    const __m256i first0 = _mm256_set1_epi8(static_cast<char>(m_first[0]));
    const __m256i first1 = _mm256_set1_epi8(static_cast<char>(m_first[1]));
    const __m256i last0 = _mm256_set1_epi8(static_cast<char>(m_last[0]));
    const __m256i last1 = _mm256_set1_epi8(static_cast<char>(m_last[1]));
    const auto check = [&](size_t at, unsigned mask) {
        for (; mask != 0; mask &= mask - 1) {
            const auto bit = static_cast<size_t>(__builtin_ctz(mask));
            if (matchesAt(p + at + bit))
                return at + bit;
        }
        return npos;
    };
    // Two blocks a step, tested together: most steps hold no candidate.
    while (i + 64 <= lastStart + 1) {
        const unsigned c0 = avx2CandidatesOf(p + i, m, first0, first1, last0, last1);
        const unsigned c1 = avx2CandidatesOf(p + i + 32, m, first0, first1, last0, last1);
        if ((c0 | c1) != 0) {
            if (const size_t at = check(i, c0); at != npos)
                return at;
            if (const size_t at = check(i + 32, c1); at != npos)
                return at;
        }
        i += 64;
    }
    while (i + 32 <= lastStart + 1) {
        if (const size_t at = check(i, avx2CandidatesOf(p + i, m, first0, first1, last0, last1)); at != npos)
            return at;
        i += 32;
    }
    return npos;
}

// The slots of findInSlots, 32 starting positions of the field at a time.
// The pattern's bytes are broadcast once and the slot kept in a register: a
// slot whose field holds no candidate costs a few instructions.
__attribute__((target("avx2"))) size_t TextFinder::slotsAvx2(
    const unsigned char* p, size_t count, size_t stride, size_t offset, size_t starts, size_t& k, size_t total) const
{
    const size_t m = m_pattern.size();
    const size_t blocks = (starts + 31) / 32;
    const unsigned tail = starts % 32 == 0 ? ~0u : (1u << (starts % 32)) - 1;
    const size_t limit = std::min(count, slotsWithin(total, stride, offset + (blocks - 1) * 32 + m - 1 + 32));
    const __m256i first0 = _mm256_set1_epi8(static_cast<char>(m_first[0]));
    const __m256i first1 = _mm256_set1_epi8(static_cast<char>(m_first[1]));
    const __m256i last0 = _mm256_set1_epi8(static_cast<char>(m_last[0]));
    const __m256i last1 = _mm256_set1_epi8(static_cast<char>(m_last[1]));
    size_t slot = k;
    for (const unsigned char* field = p + slot * stride + offset; slot < limit; ++slot, field += stride) {
        for (size_t b = 0; b < blocks; ++b) {
            unsigned mask = avx2CandidatesOf(field + b * 32, m, first0, first1, last0, last1);
            if (b + 1 == blocks)
                mask &= tail;
            for (; mask != 0; mask &= mask - 1)
                if (matchesAt(field + b * 32 + static_cast<size_t>(__builtin_ctz(mask)))) {
                    k = slot;
                    return slot;
                }
        }
    }
    k = slot;
    return count;
}
#else
size_t TextFinder::scanAvx2(const unsigned char*, size_t&, size_t) const
{
    return npos;
}

size_t TextFinder::slotsAvx2(const unsigned char*, size_t count, size_t, size_t, size_t, size_t&, size_t) const
{
    return count;
}
#endif

size_t TextFinder::scanWide(const unsigned char* p, size_t& i, size_t lastStart) const
{
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        if (const size_t at = scanAvx2(p, i, lastStart); at != npos)
            return at;
    }
#endif
#if defined(__SSE2__)
    // Sixteen starting positions at a time: those whose first and last
    // bytes fold to the pattern's are candidates, checked byte by byte.
    const size_t m = m_pattern.size();
    while (i + 16 <= lastStart + 1) {
        unsigned mask = sse2Candidates(p + i, m, m_first, m_last);
        while (mask != 0) {
            const auto bit = static_cast<size_t>(__builtin_ctz(mask));
            if (matchesAt(p + i + bit))
                return i + bit;
            mask &= mask - 1;
        }
        i += 16;
    }
#else
    (void)p;
    (void)lastStart;
#endif
    return npos;
}

size_t TextFinder::find(const char* bytes, size_t size, size_t from) const
{
    const size_t m = m_pattern.size();
    if (from > size)
        return npos;
    if (m == 0)
        return from;
    if (size - from < m)
        return npos;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const size_t lastStart = size - m; // the last position a match can begin
    size_t i = from;
    if (const size_t at = scanWide(p, i, lastStart); at != npos)
        return at;
    for (; i <= lastStart; ++i) {
        const unsigned char c = p[i];
        if ((c == m_first[0] || c == m_first[1]) && matchesAt(p + i))
            return i;
    }
    return npos;
}

size_t TextFinder::slotsSse2(
    const unsigned char* p, size_t count, size_t stride, size_t offset, size_t starts, size_t& k, size_t total) const
{
#if defined(__SSE2__)
    // As slotsAvx2, 16 starting positions at a time.
    const size_t m = m_pattern.size();
    const size_t blocks = (starts + 15) / 16;
    const unsigned tail = starts % 16 == 0 ? 0xFFFFu : (1u << (starts % 16)) - 1;
    const size_t limit = std::min(count, slotsWithin(total, stride, offset + (blocks - 1) * 16 + m - 1 + 16));
    for (; k < limit; ++k) {
        const unsigned char* field = p + k * stride + offset;
        for (size_t b = 0; b < blocks; ++b) {
            unsigned mask = sse2Candidates(field + b * 16, m, m_first, m_last);
            if (b + 1 == blocks)
                mask &= tail;
            for (; mask != 0; mask &= mask - 1)
                if (matchesAt(field + b * 16 + static_cast<size_t>(__builtin_ctz(mask))))
                    return k;
        }
    }
#else
    (void)p;
    (void)stride;
    (void)offset;
    (void)starts;
    (void)k;
    (void)total;
#endif
    return count;
}

size_t TextFinder::findInSlots(
    const char* bytes, size_t count, size_t stride, size_t offset, size_t width, size_t from) const
{
    const size_t m = m_pattern.size();
    if (from >= count)
        return count;
    if (m == 0)
        return from;
    if (width < m)
        return count;
    // Each slot's field is looked at in a few wide steps that cover every
    // position a match can start at; the last slots, whose wide loads would
    // pass the end of the bytes, byte by byte.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const size_t starts = width - m + 1;
    const size_t total = count * stride;
    size_t k = from;
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        if (const size_t found = slotsAvx2(p, count, stride, offset, starts, k, total); found != count)
            return found;
    }
#endif
    if (const size_t found = slotsSse2(p, count, stride, offset, starts, k, total); found != count)
        return found;
    for (; k < count; ++k)
        if (find(bytes + k * stride + offset, width) != npos)
            return k;
    return count;
}

} // namespace qiv
