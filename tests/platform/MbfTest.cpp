/*
 * Checks conversion between IEEE single floats and four-byte MBF values, and the little-endian
 * byte reader and writer. Conversion goes both through the byte-array functions and through the
 * in-place macros that rewrite a float's own storage. Each golden row must convert exactly in both
 * directions, and further tests cover values outside MBF's range and whole-number reads.
 */
#include "platform/Mbf.h"
#include "platform/Endian.h"

#include "support/ParamNames.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qiv {
namespace {

struct MbfCase
{
    float value;
    unsigned char bytes[4];
};

class MbfGolden : public ::testing::TestWithParam<MbfCase>
{
};

TEST_P(MbfGolden, ConvertsBothWays)
{
    const MbfCase c = GetParam();
    unsigned char out[4];
    floatToMbf(c.value, out);
    EXPECT_EQ(0, std::memcmp(out, c.bytes, 4));
    EXPECT_EQ(c.value, mbfToFloat(c.bytes));

    float inPlace = c.value;
    // The in-place form reuses the float's own four bytes, so after conversion they are compared
    // directly with the golden MBF bytes, and converting back must restore the exact value.
    IEEE2MSBIN(inPlace);
    EXPECT_EQ(0, std::memcmp(&inPlace, c.bytes, 4));
    MSBIN2IEEE(inPlace);
    EXPECT_EQ(c.value, inPlace);
}

INSTANTIATE_TEST_SUITE_P(Values, MbfGolden,
    ::testing::Values(MbfCase {0.0f, {0x00, 0x00, 0x00, 0x00}}, MbfCase {1.0f, {0x00, 0x00, 0x00, 0x81}},
        MbfCase {5.0f, {0x00, 0x00, 0x20, 0x83}}, MbfCase {9.0f, {0x00, 0x00, 0x10, 0x84}},
        MbfCase {1000.0f, {0x00, 0x00, 0x7A, 0x8A}}, MbfCase {-1.0f, {0x00, 0x00, 0x80, 0x81}},
        MbfCase {0.5f, {0x00, 0x00, 0x00, 0x80}}, MbfCase {16777216.0f, {0x00, 0x00, 0x00, 0x99}}),
    [](const auto& row) { return test::rowName(row.index, {test::numberWord(row.param.value)}); });

TEST(Mbf, OutOfRangeValuesClampOrVanish)
{
    unsigned char out[4];
    floatToMbf(3.0e38f, out); // beyond MBF's largest value
    EXPECT_EQ(0xFF, out[3]);
    EXPECT_GT(mbfToFloat(out), 1.0e38f);
    floatToMbf(1.0e-45f, out); // an IEEE denormal
    EXPECT_EQ(0.0f, mbfToFloat(out));
    const unsigned char tiny[4] = {0x12, 0x34, 0x56, 0x02};
    EXPECT_EQ(0.0f, mbfToFloat(tiny));
}

TEST(Mbf, WholeNumbersAreCheckedOnRead)
{
    // n starts at -7 so the first check shows mbfToWhole really wrote 9; the half and the huge
    // pattern must both be refused.
    int32_t n = -7;
    const unsigned char nine[4] = {0x00, 0x00, 0x10, 0x84};
    EXPECT_TRUE(mbfToWhole(nine, n));
    EXPECT_EQ(9, n);
    const unsigned char half[4] = {0x00, 0x00, 0x00, 0x80};
    EXPECT_FALSE(mbfToWhole(half, n));
    const unsigned char huge[4] = {0xFF, 0xFF, 0x7F, 0xFF};
    EXPECT_FALSE(mbfToWhole(huge, n));
}

TEST(ByteReader, ShortReadIsFlaggedAndYieldsZeros)
{
    const unsigned char data[3] = {0x34, 0x12, 0x99};
    ByteReader r(data, sizeof data);
    EXPECT_EQ(0x1234, r.le16());
    EXPECT_TRUE(r.ok());
    // Only one byte is left, so the read fails, returns 0 and clears ok(); a later bytes(2) also
    // yields zeros instead of reading past the end.
    EXPECT_EQ(0, r.le16());
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(std::string(2, '\0'), r.bytes(2));
}

TEST(ByteWriter, FixedCutsAndPads)
{
    ByteWriter w;
    w.fixed("ABCDEF", 4);
    w.fixed("AB", 4);
    // The first string is cut to four bytes and the second padded with blanks to four; -2 then
    // goes out little-endian as two's complement, giving FE FF.
    w.le16(-2);
    EXPECT_EQ(std::string("ABCDAB  \xFE\xFF", 10), w.data());
}

} // namespace
} // namespace qiv
