#pragma once
// The checksum of the program's small records (the entry journal, the
// switch-over record, the sort-order record): FNV-1a over the first n bytes.
// Stored in files, so it never changes.

#include <cstddef>
#include <cstdint>
#include <string>

namespace qiv {

inline uint32_t recordChecksum(const std::string& bytes, size_t n)
{
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < n && i < bytes.size(); ++i) {
        h ^= static_cast<unsigned char>(bytes[i]);
        h *= 16777619u;
    }
    return h;
}

} // namespace qiv
