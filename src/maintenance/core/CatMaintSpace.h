#pragma once
// Reserve Space: blank entry slots written after the last entry of a
// catalogue, taken by new entries as they are saved.

#include <cstdint>
#include <optional>
#include <string>

namespace qiv {

// The most slots reserved at one time (four digits).
constexpr int kMaxReserve = 9999;

// The size in the form the question shows it: the whole kilobytes without
// leading zeros (nothing when below 1), the point, and one decimal left out
// when it is 0. 5.2734 -> "5.3", 100 -> "100.", 0.5 -> ".5", 0 -> ".".
std::string formatKilobytes(float kilobytes);

// R x N / 1024 in single precision, as the question computes it.
float reserveKilobytes(int recLen, int count);

// The number typed: 0 to 9999 (blank is 0), nullopt for anything else.
std::optional<int> reserveCountOf(const std::string& typed);

// Asks the number of slots and, showing their size, whether to go on; then
// writes that many blank entries (status 0, every line blank, no links)
// after entry EntryCount of NAME.DAT in dir. The entry count stays. A write
// that fails leaves the file as it was, after a box that says so. True when
// the slots were written (or none were asked for).
bool ReserveSpace(const std::string& dir, const std::string& name);

} // namespace qiv
