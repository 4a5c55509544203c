#pragma once
// Bytes written out by hand in the golden-byte tests, independently of the
// store's own writers.

#include <cstddef>
#include <initializer_list>
#include <string>

namespace qiv::test {

inline std::string le16(int v)
{
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

inline std::string raw(std::initializer_list<int> bytes)
{
    std::string s;
    for (const int b : bytes)
        s.push_back(static_cast<char>(b));
    return s;
}

inline std::string nuls(size_t n)
{
    return std::string(n, '\0');
}

inline std::string padded(std::string s, size_t n)
{
    s.resize(n, ' ');
    return s;
}

} // namespace qiv::test
