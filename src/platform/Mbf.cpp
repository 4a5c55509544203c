/*
 * Converts between IEEE singles and Microsoft Binary Format by moving the 23-bit mantissa
 * unchanged, the sign from bit 31 to bit 7 of byte 2, and the exponent up by two. For example,
 * 1.0f has IEEE exponent 127 and mantissa 0, so it becomes bytes 00 00 00 81. The in-place and
 * whole-number forms are built on floatToMbf and mbfToFloat.
 */
#include "Mbf.h"

#include <cmath>
#include <cstring>

namespace qiv {

namespace {

uint32_t bitsOf(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

float floatOf(uint32_t u)
{
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

} // namespace

void floatToMbf(float value, unsigned char out[4])
{
    const uint32_t ieee = bitsOf(value);
    const uint32_t sign = ieee >> 31;
    const uint32_t exp = (ieee >> 23) & 0xFF;
    uint32_t mant = ieee & 0x7FFFFF;
    uint32_t mexp;
    if (exp == 0 || std::isnan(value)) {
        // Zero, denormals (below MBF's range) and NaN have no MBF form.
        std::memset(out, 0, 4);
        return;
    }
    // Only IEEE exponents 254 and 255 overflow the one-byte MBF exponent after adding 2.
    if (exp + 2 > 0xFF) {
        // Infinity or the top two IEEE binades: the largest MBF magnitude.
        mexp = 0xFF;
        mant = 0x7FFFFF;
    } else {
        mexp = exp + 2;
    }
    out[0] = static_cast<unsigned char>(mant & 0xFF);
    out[1] = static_cast<unsigned char>((mant >> 8) & 0xFF);
    out[2] = static_cast<unsigned char>(((mant >> 16) & 0x7F) | (sign << 7));
    out[3] = static_cast<unsigned char>(mexp);
}

float mbfToFloat(const unsigned char in[4])
{
    const uint32_t mexp = in[3];
    // Subtracting 2 from these would leave an IEEE exponent of zero or below.
    if (mexp <= 2)
        return 0.0f; // 0 is zero; 1 and 2 lie below IEEE's normal range
    const uint32_t sign = in[2] >> 7;
    const uint32_t mant = (static_cast<uint32_t>(in[2] & 0x7F) << 16) | (static_cast<uint32_t>(in[1]) << 8) | in[0];
    return floatOf((sign << 31) | ((mexp - 2) << 23) | mant);
}

// Afterwards the float holds MBF bytes, so its value as a float means nothing until MSBIN2IEEE
// turns it back.
void IEEE2MSBIN(float& value)
{
    unsigned char b[4];
    floatToMbf(value, b);
    std::memcpy(&value, b, 4);
}

void MSBIN2IEEE(float& value)
{
    unsigned char b[4];
    std::memcpy(b, &value, 4);
    value = mbfToFloat(b);
}

bool mbfToWhole(const unsigned char in[4], int32_t& out)
{
    const float f = mbfToFloat(in);
    // The floor test rejects fractions such as 2.5 even inside the range.
    if (!(f >= -16777216.0f && f <= 16777216.0f) || std::floor(f) != f) {
        out = 0;
        return false;
    }
    out = static_cast<int32_t>(f);
    return true;
}

void wholeToMbf(int32_t value, unsigned char out[4])
{
    floatToMbf(static_cast<float>(value), out);
}

} // namespace qiv
