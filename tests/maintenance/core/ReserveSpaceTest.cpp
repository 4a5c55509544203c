// Reserve Space: the size shown, and the blank slots written after the last
// entry.

#include "MaintFixture.h"
#include "MaintTestSupport.h"
#include "maintenance/core/CatMaint.h"
#include "maintenance/core/CatMaintSpace.h"
#include "platform/Files.h"
#include "store/CatalogFiles.h"
#include "store/Records.h"
#include "support/Bytes.h"
#include "support/CatalogFixture.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace qiv::test {
namespace {

// One row of the size table: a slot length in bytes, a number of slots, and the text expected for
// the space they take.
struct SizeCase
{
    const char* name;
    int recLen;
    int count;
    const char* shown;
};

class KilobytesTest : public ::testing::TestWithParam<SizeCase>
{
};

TEST_P(KilobytesTest, SizeIsShownInTheFourHashPointHashPattern)
{
    // The rows trace the arithmetic. 54 × 100 = 5400 bytes, and 5400 / 1024 ≈ 5.27, which shows as
    // "5.3". 1297 × 9999 = 12968703 bytes, which is about 12664.74 K and shows as "12664.7". There
    // is no leading zero, so 512 bytes shows as ".5". A whole number keeps its point, as in
    // "100.".
    EXPECT_EQ(GetParam().shown, formatKilobytes(reserveKilobytes(GetParam().recLen, GetParam().count)));
}

// Each test case is named from the row's name field, so a failure names the row.
INSTANTIATE_TEST_SUITE_P(Table, KilobytesTest,
    ::testing::Values(SizeCase {"Nothing", 54, 0, "."}, SizeCase {"Hundred54ByteSlots", 54, 100, "5.3"},
        SizeCase {"HalfAKilobyte", 512, 1, ".5"}, SizeCase {"TwoAndAHalf", 1280, 2, "2.5"},
        SizeCase {"WholeHundred", 1024, 100, "100."}, SizeCase {"JustBelowAHundred", 1023, 100, "99.9"},
        SizeCase {"RoundsUpToWhole", 1023, 1024, "1023."}, SizeCase {"BelowAHalfTenth", 50, 1, "."},
        SizeCase {"Largest", 1297, 9999, "12664.7"}),
    [](const auto& row) { return std::string(row.param.name); });

// Blank input counts as zero. Five digits, or any character that is not a digit, gives no count at
// all.
TEST(ReserveCount, FourDigitsAtMostBlankIsZero)
{
    EXPECT_EQ(0, reserveCountOf(""));
    EXPECT_EQ(9999, reserveCountOf("9999"));
    EXPECT_EQ(std::nullopt, reserveCountOf("10000"));
    EXPECT_EQ(std::nullopt, reserveCountOf("1a"));
}

class ReserveSpaceTest : public ::testing::Test
{
protected:
    // Sets up BOOKS with two fields of lengths 10 and 20. Entry 1 links on to entry 2, and entry 2
    // is deleted, so the entries file has something after its last entry to keep intact.
    ReserveSpaceTest()
        : cat(dir.path(), "BOOKS", {10, 20})
    {
        EntryRecord first = cat.entry({"Dune", "Herbert"});
        first.NextRec = 2;
        EXPECT_TRUE(cat.write({first, cat.entry({"Emma", "Austen"}, StatusDeleted)}, ts.catalog));
    }

    TempProgramDir dir;
    test::TestState ts = test::stateIn(dir); // the pieces a run owns, its program directory dir
    CatalogFixture cat;
};

TEST_F(ReserveSpaceTest, AppendsBlankEntriesAfterTheLastAndKeepsTheCount)
{
    ScriptedUi ui;
    const std::string before = TempProgramDir::readFile(cat.datPath());
    // The entries file holds three 54-byte slots before any space is reserved.
    ASSERT_EQ(3u * 54, before.size());
    ui.expectNumber("Reserve Space", "100");
    // The size check: 100 slots × 54 bytes = 5400 bytes, shown as 5.3 K.
    ui.expectBox("5.3 K will be used. Proceed?", AnsYes);
    EXPECT_TRUE(ReserveSpace(dir.path(), "BOOKS"));
    EXPECT_EQ("Enter the number of additional entries for which to reserve space.", ui.numbers[0].prompt);
    // The prompt's limit of four characters matches the four digits that reserveCountOf accepts.
    EXPECT_EQ(4, ui.numbers[0].maxLength);
    EXPECT_EQ(MsgIcon::Question, ui.shown[0].icon);

    const std::string after = TempProgramDir::readFile(cat.datPath());
    // 100 blank slots follow the 3 slots already there, making 103. The first 3 slots must come
    // through byte for byte.
    ASSERT_EQ(103u * 54, after.size());
    EXPECT_EQ(before, after.substr(0, before.size()));
    // A blank slot: status 0, 30 blanks, three links of 0, 8 NULs.
    const std::string blank = nuls(4) + std::string(30, ' ') + nuls(12) + nuls(8);
    for (int n = 3; n <= 102; ++n)
        ASSERT_EQ(blank, after.substr(static_cast<size_t>(n) * 54, 54)) << "slot " << n;
    FieldDefs f;
    CatalogHeader h;
    ASSERT_TRUE(ReadCatalogFormat(dir.path(), "BOOKS", f, h));
    // Reserved slots are not counted as entries: the header still says 2.
    EXPECT_EQ(2, h.EntryCount);
}

TEST_F(ReserveSpaceTest, ZeroShowsThePointAloneAndWritesNothing)
{
    ScriptedUi ui;
    const auto before = snapshot(dir.path());
    ui.expectNumber("Reserve Space", "0");
    // Zero slots take zero bytes, which shows as the point alone, as in the "Nothing" row.
    ui.expectBox(". K will be used. Proceed?", AnsYes);
    EXPECT_TRUE(ReserveSpace(dir.path(), "BOOKS"));
    EXPECT_EQ(before, snapshot(dir.path()));
}

TEST_F(ReserveSpaceTest, NoAndCancelWriteNothing)
{
    ScriptedUi ui;
    const auto before = snapshot(dir.path());
    // Cancelling at the number prompt returns false before anything is asked. Answering No at the
    // confirmation also returns false. The snapshot shows that neither run changed any file.
    ui.expectNumber("Reserve Space", ScriptedUi::Cancel);
    EXPECT_FALSE(ReserveSpace(dir.path(), "BOOKS"));
    ui.expectNumber("Reserve Space", "10");
    // 10 slots × 54 bytes = 540 bytes, about 0.53 K, shown as ".5".
    ui.expectBox(".5 K will be used. Proceed?", AnsNo);
    EXPECT_FALSE(ReserveSpace(dir.path(), "BOOKS"));
    EXPECT_EQ(before, snapshot(dir.path()));
}

TEST_F(ReserveSpaceTest, ReservedSlotsAfterEarlierOnesOverwriteOnlyBlankSlots)
{
    ScriptedUi ui;
    ui.expectNumber("Reserve Space", "5");
    ui.expectBox(std::nullopt, AnsYes);
    // After the first run the file holds 3 + 5 = 8 slots.
    ASSERT_TRUE(ReserveSpace(dir.path(), "BOOKS"));
    ui.expectNumber("Reserve Space", "2");
    ui.expectBox(std::nullopt, AnsYes);
    ASSERT_TRUE(ReserveSpace(dir.path(), "BOOKS"));
    // The count did not move, so the second run starts after entry 2 again.
    EXPECT_EQ(8u * 54, TempProgramDir::readFile(cat.datPath()).size());
}

TEST_F(ReserveSpaceTest, AFullDiskLeavesTheEntriesFileByteForByte)
{
    ScriptedUi ui;
    const auto before = snapshot(dir.path());
    const int result = runInChild(
        [&] {
            ui.expectNumber("Reserve Space", "100");
            ui.expectBox(std::nullopt, AnsYes);
            ui.expectBox(std::nullopt, AnsOK);
            const bool ok = ReserveSpace(dir.path(), "BOOKS");
            // Packs both outcomes into one int: 1 if ReserveSpace returned true, plus 2 if the
            // last box mentions "could not be reserved".
            return (ok ? 1 : 0) + (ui.shown.back().prompt.find("could not be reserved") != std::string::npos ? 2 : 0);
        },
        1000);
    EXPECT_EQ(2, result); // refused, with the box that says so
    // After the refusal every file in the folder must match the snapshot taken before the run.
    EXPECT_EQ(before, snapshot(dir.path()));
}

} // namespace
} // namespace qiv::test
