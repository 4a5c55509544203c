/*
 * Builds the blank field definitions of a reset catalogue and derives a record's length from its
 * field widths, where a width below zero counts as none.
 */
#include "Records.h"

#include <numeric>

namespace qiv {

FieldDefs defaultFieldDefs()
{
    FieldDefs defs;
    for (int i = 0; i < kFieldCount; ++i) {
        std::string name = "Line " + std::to_string(i + 1);
        name.resize(kFieldNameLen, ' ');
        defs[static_cast<size_t>(i)] = FieldDef {name, AttrPlain};
    }
    return defs;
}

int sumOfWidths(const std::array<int16_t, kFieldCount>& fieldLen)
{
    return std::accumulate(
        fieldLen.begin(), fieldLen.end(), 0, [](int acc, int16_t w) { return acc + (w > 0 ? w : 0); });
}

int recordLengthFor(const std::array<int16_t, kFieldCount>& fieldLen)
{
    const int s = sumOfWidths(fieldLen);
    // The header length is a floor: widths summing to 30 give 54, and widths summing to 40 give
    // 57.
    return s + 17 > kHeaderLen ? s + 17 : kHeaderLen;
}

} // namespace qiv
