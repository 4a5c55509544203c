// The arrays that long commands map straight from the system: zero at
// first, filled as asked, their values kept when they grow, small and huge
// alike (a huge one lies in huge pages where the system offers them).

#include "platform/SystemMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace qiv {
namespace {

class SystemArraySizes : public ::testing::TestWithParam<size_t>
{
};

TEST_P(SystemArraySizes, HoldsWhatIsWrittenAndKeepsItWhenGrown)
{
    const size_t n = GetParam();
    SystemArray<int32_t> a;
    a.assign(n, 0);
    ASSERT_EQ(n, a.size());
    for (size_t i = 0; i < n; i += 997)
        ASSERT_EQ(0, a[i]) << "a new array is zero";
    for (size_t i = 0; i < n; ++i)
        a[i] = static_cast<int32_t>(i * 3);
    a.resize(n + 5000, -7);
    ASSERT_EQ(n + 5000, a.size());
    for (size_t i = 0; i < n; i += 997)
        ASSERT_EQ(static_cast<int32_t>(i * 3), a[i]);
    EXPECT_EQ(n == 0 ? -7 : static_cast<int32_t>((n - 1) * 3), a[n == 0 ? 0 : n - 1]);
    for (size_t i = n; i < a.size(); ++i)
        ASSERT_EQ(-7, a[i]);
    a.resize(1, 9); // smaller: nothing changes
    EXPECT_EQ(n + 5000, a.size());
    a.assign(n + 1, 4);
    EXPECT_EQ(4, a[0]);
    EXPECT_EQ(4, a[n]);
}

// Empty, one page, below and above one huge page (2 MiB), and past two.
INSTANTIATE_TEST_SUITE_P(Sizes, SystemArraySizes, ::testing::Values(0, 1, 1000, 500000, 600000, 1100000));

TEST(SystemBlock, MovesItsMemoryAlong)
{
    SystemBlock a(3 * 1024 * 1024);
    auto* bytes = static_cast<unsigned char*>(a.data());
    ASSERT_NE(nullptr, bytes);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(bytes) % (2 * 1024 * 1024)) << "a huge block starts a huge page";
    bytes[3 * 1024 * 1024 - 1] = 42;
    SystemBlock b(std::move(a));
    EXPECT_EQ(nullptr, a.data());
    ASSERT_EQ(bytes, b.data());
    EXPECT_EQ(42, bytes[3 * 1024 * 1024 - 1]);
    a = std::move(b);
    EXPECT_EQ(bytes, a.data());
    EXPECT_EQ(nullptr, b.data());
}

} // namespace
} // namespace qiv
