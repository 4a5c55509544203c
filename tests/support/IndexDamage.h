#pragma once
// Damages a key index file the way a bad disk would: the first bytes of
// every page in its middle third are overwritten, so its header still reads
// and a walk meets the damage after the first keys. The file must be closed
// (CloseAllIndexes) first.

#include "support/TempDir.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace qiv::test {

// False when the file is too small to have a middle (fewer than 10 pages).
inline bool damageMiddlePages(const std::string& path)
{
    std::string bytes = TempProgramDir::readFile(path);
    const size_t page = 4096;
    const size_t pages = bytes.size() / page;
    if (pages <= 10)
        return false;
    for (size_t p = pages / 3; p < 2 * pages / 3; ++p)
        std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(p * page),
            bytes.begin() + static_cast<std::ptrdiff_t>(p * page + 8), '\xEE');
    TempProgramDir::writeFile(path, bytes);
    return true;
}

} // namespace qiv::test
