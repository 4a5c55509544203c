// Entries gathered for consecutive slots and written many at a time land
// exactly where one write per entry would have put them.

#include "MaintFixture.h"

#include "maintenance/core/EntryBatch.h"
#include "store/SafeOpen.h"

#include <gtest/gtest.h>

namespace qiv {
namespace {

using test::CatalogFixture;
using test::TempProgramDir;

TEST(EntryBatchTest, WritesRunsAndGapsAsSingleWritesWould)
{
    TempProgramDir dir;
    test::TestState ts = test::stateIn(dir); // the pieces a run owns, its program directory dir
    CatalogFixture one(dir.path(), "ONE", {6, 3});
    CatalogFixture many(dir.path(), "MANY", {6, 3});
    std::vector<EntryRecord> blank(40, one.entry({"-", "-"}));
    ASSERT_TRUE(one.write(blank, ts.catalog));
    ASSERT_TRUE(many.write(blank, ts.catalog));

    // Runs broken by gaps, and one long enough to fill several batches.
    std::vector<int32_t> numbers = {1, 2, 3, 7, 8, 20, 5};
    const int fileOne = SafeOpen(one.datPath(), FileBinary);
    const int fileMany = SafeOpen(many.datPath(), FileBinary);
    {
        EntryBatch batch(many.header, fileMany);
        for (const int32_t r : numbers) {
            const EntryRecord e = one.entry({"E" + std::to_string(r), std::to_string(r % 7)});
            ASSERT_TRUE(WriteEntry(e, one.header, r, fileOne));
            ASSERT_TRUE(batch.add(e, r));
        }
        for (int32_t r = 41; r <= 30000; ++r) {
            const EntryRecord e = one.entry({"L" + std::to_string(r % 1000), "x"});
            ASSERT_TRUE(WriteEntry(e, one.header, r, fileOne));
            ASSERT_TRUE(batch.add(e, r));
        }
        ASSERT_TRUE(batch.flush());
        EXPECT_EQ(batch.failedAt(), 0);
    }
    files::close(fileOne);
    files::close(fileMany);
    EXPECT_EQ(TempProgramDir::readFile(many.datPath()), TempProgramDir::readFile(one.datPath()));
}

TEST(EntryBatchTest, AFailedWriteNamesItsFirstEntryAndTakesNoMore)
{
    TempProgramDir dir;
    test::TestState ts = test::stateIn(dir); // the pieces a run owns, its program directory dir
    CatalogFixture cat(dir.path(), "CAT", {6});
    ASSERT_TRUE(cat.write({cat.entry({"a"})}, ts.catalog));
    const int readOnly = SafeOpen(cat.datPath(), FileInput);
    EntryBatch batch(cat.header, readOnly);
    EXPECT_TRUE(batch.add(cat.entry({"b"}), 4));
    EXPECT_TRUE(batch.add(cat.entry({"c"}), 5));
    EXPECT_FALSE(batch.add(cat.entry({"d"}), 9)); // the gap writes 4 and 5
    EXPECT_EQ(batch.failedAt(), 4);
    EXPECT_FALSE(batch.add(cat.entry({"e"}), 10));
    EXPECT_FALSE(batch.flush());
    files::close(readOnly);
}

} // namespace
} // namespace qiv
