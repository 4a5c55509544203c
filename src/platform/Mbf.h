#pragma once
// Microsoft Binary Format single-precision values: byte 3 is the exponent
// (bias 129, 0 means zero), bit 7 of byte 2 the sign, the rest the mantissa.

#include <cstdint>

namespace qiv {

// In place, as the support library's conversions do. Values too large for MBF
// are clamped to its largest magnitude; values too small become 0.
void IEEE2MSBIN(float& value);
void MSBIN2IEEE(float& value);

void floatToMbf(float value, unsigned char out[4]);
float mbfToFloat(const unsigned char in[4]);

// A whole number stored as MBF (entry numbers, counts, codes). Answers false
// when the stored value is not a whole number within +-16,777,216, the range
// in which a single carries whole numbers exactly.
bool mbfToWhole(const unsigned char in[4], int32_t& out);
void wholeToMbf(int32_t value, unsigned char out[4]);

} // namespace qiv
