#include "TextFinder.h"

#include "platform/CodePage.h"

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
// pattern's, one bit each. Only byte values cross the call, so that the
// function keeps the ordinary calling convention.
__attribute__((target("avx2"))) inline unsigned avx2Candidates(
    const unsigned char* at, size_t m, const unsigned char first[2], const unsigned char last[2])
{
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + m - 1));
    const __m256i firstOk = _mm256_or_si256(_mm256_cmpeq_epi8(a, _mm256_set1_epi8(static_cast<char>(first[0]))),
        _mm256_cmpeq_epi8(a, _mm256_set1_epi8(static_cast<char>(first[1]))));
    const __m256i lastOk = _mm256_or_si256(_mm256_cmpeq_epi8(b, _mm256_set1_epi8(static_cast<char>(last[0]))),
        _mm256_cmpeq_epi8(b, _mm256_set1_epi8(static_cast<char>(last[1]))));
    return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_and_si256(firstOk, lastOk)));
}

} // namespace

// Thirty-two starting positions at a time, on processors that have AVX2.
__attribute__((target("avx2"))) size_t TextFinder::scanAvx2(const unsigned char* p, size_t& i, size_t lastStart) const
{
    const size_t m = m_pattern.size();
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
        const unsigned c0 = avx2Candidates(p + i, m, m_first, m_last);
        const unsigned c1 = avx2Candidates(p + i + 32, m, m_first, m_last);
        if ((c0 | c1) != 0) {
            if (const size_t at = check(i, c0); at != npos)
                return at;
            if (const size_t at = check(i + 32, c1); at != npos)
                return at;
        }
        i += 64;
    }
    while (i + 32 <= lastStart + 1) {
        if (const size_t at = check(i, avx2Candidates(p + i, m, m_first, m_last)); at != npos)
            return at;
        i += 32;
    }
    return npos;
}
#else
size_t TextFinder::scanAvx2(const unsigned char*, size_t&, size_t) const
{
    return npos;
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
    const __m128i f0 = _mm_set1_epi8(static_cast<char>(m_first[0]));
    const __m128i f1 = _mm_set1_epi8(static_cast<char>(m_first[1]));
    const __m128i l0 = _mm_set1_epi8(static_cast<char>(m_last[0]));
    const __m128i l1 = _mm_set1_epi8(static_cast<char>(m_last[1]));
    while (i + 16 <= lastStart + 1) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + m - 1));
        const __m128i firstOk = _mm_or_si128(_mm_cmpeq_epi8(a, f0), _mm_cmpeq_epi8(a, f1));
        const __m128i lastOk = _mm_or_si128(_mm_cmpeq_epi8(b, l0), _mm_cmpeq_epi8(b, l1));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(firstOk, lastOk)));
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

} // namespace qiv
