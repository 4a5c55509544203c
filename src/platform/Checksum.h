#pragma once
// The checksum that closes the program's small records (the entry journal,
// the switch-over record, the sort-order record): FNV-1a over every byte
// before it, stored as four little-endian bytes at the end. Stored in
// files, so it never changes.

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

// The record's bytes with their checksum after them.
inline std::string sealRecord(std::string bytes)
{
    const uint32_t sum = recordChecksum(bytes, bytes.size());
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<char>((sum >> shift) & 0xFFu));
    return bytes;
}

// True when the last four bytes are the checksum of the bytes before them.
inline bool isSealedRecord(const std::string& bytes)
{
    if (bytes.size() < 4)
        return false;
    const size_t n = bytes.size() - 4;
    uint32_t stored = 0;
    for (int i = 3; i >= 0; --i)
        stored = (stored << 8) | static_cast<unsigned char>(bytes[n + static_cast<size_t>(i)]);
    return stored == recordChecksum(bytes, n);
}

} // namespace qiv
