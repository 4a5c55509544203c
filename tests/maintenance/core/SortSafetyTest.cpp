// Sorting when a write fails: every level's index is built as a new file
// and put in place only when all are complete, so a failure at any write
// leaves the key indexes whole, and a failure during the builds leaves
// every file as it was; one message names the cause and the file.

#include "SortSafety.h"
#include "MaintFixture.h"
#include "MaintTestSupport.h"

#include "maintenance/core/SortLevels.h"
#include "maintenance/core/SortRun.h"
#include "platform/IndexEngine.h"
#include "platform/IoResult.h"
#include "store/KeyIndex.h"
#include "store/SwitchOver.h"
#include "support/ScriptedUi.h"
#include "support/WriteFailure.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace qiv::test {
namespace {

constexpr const char* kLeft = " The index files and the sort order were left as they were.";

// The message of a build that met err on the first level's new index file
// (the least significant level is built first).
std::string buildFailure(int err, const std::string& indexName)
{
    return "Sorting failed: " + writeFailureText(IoResult::failed(err, indexName)) + "." + kLeft;
}

class SortSafetyTest : public SortCatalogTest
{
};

// ---- a write that fails -----------------------------------------------------------

struct FailureCase
{
    const char* name;
    int err;
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class SortWriteFailureTest : public SortSafetyTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(SortWriteFailureTest, FirstWriteFailingLeavesEveryFileWithOneMessageNamingTheCause)
{
    ASSERT_NO_FATAL_FAILURE(makeSorted(40));
    const auto before = filesNow();
    ScriptedUi ui;
    // The first write is the sort's record, before any new index file.
    ui.expectBox(buildFailure(GetParam().err, "BOOKS.SW$"), AnsOK);
    {
        FailWrite fail(1, GetParam().err, FailWrite::Persist::Yes);
        sortOn(levels, {0, 1, 2});
        EXPECT_EQ(SortCatalog(ts.catalog, levels), SortOutcome::BuildStopped);
    }
    EXPECT_EQ(ts.catalog.CatSettings.Sorted, 1);
    EXPECT_EQ(filesNow(), before);
}

INSTANTIATE_TEST_SUITE_P(Causes, SortWriteFailureTest,
    ::testing::Values(FailureCase {"DiskFull", ENOSPC}, FailureCase {"ReadOnlyDisk", EROFS},
        FailureCase {"NoPermission", EACCES}, FailureCase {"InputOutput", EIO}),
    [](const auto& row) { return std::string(row.param.name); });

// Every write of a sort, failing in turn on a disk that stays full: the
// key indexes stay whole and the chain is old, new or marked unsorted.
TEST_F(SortSafetyTest, AFailureAtAnyWriteLeavesAConsistentCatalogueAndOneMessage)
{
    ASSERT_NO_FATAL_FAILURE(makeSorted(30));
    const auto before = filesNow();
    int total = 0;
    {
        ScriptedUi ui;
        CountWrites count;
        sortOn(levels, {0, 1, 2});
        ASSERT_EQ(SortCatalog(ts.catalog, levels), SortOutcome::Sorted);
        total = count.writes();
    }
    newChain = chainOnDisk();
    ASSERT_GT(total, 3);
    for (int n = 1; n <= total; ++n) {
        SCOPED_TRACE("failing write " + std::to_string(n));
        ASSERT_NO_FATAL_FAILURE(restore(before));
        ScriptedUi ui;
        ui.expectBox(std::nullopt, AnsOK);
        SortOutcome outcome;
        {
            FailWrite fail(n, ENOSPC, FailWrite::Persist::Yes);
            outcome = SortCatalog(ts.catalog, levels);
        }
        EXPECT_NE(outcome, SortOutcome::Sorted);
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_NE(ui.shown[0].prompt.find(" is full."), std::string::npos) << ui.shown[0].prompt;
        EXPECT_EQ(checkSortState(), "");
        // A failure before any index was put in place changes nothing.
        if (ui.shown[0].prompt.ends_with(kLeft)) {
            EXPECT_TRUE(filesNow() == before);
        }
    }
}

// ---- a full disk and a folder that may not be written, in a child -------------------

class SortFileLimitTest : public SortSafetyTest, public ::testing::WithParamInterface<rlim_t>
{
};

TEST_P(SortFileLimitTest, FullDiskKeepsEveryIndexAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(makeSorted(2000));
    const auto before = filesNow();
    const int rc = runInChild(
        [this] {
            RecordingUi ui;
            setUi(&ui);
            sortOn(levels, {0, 1, 2});
            if (SortCatalog(ts.catalog, levels) != SortOutcome::BuildStopped)
                return 1;
            if (ui.prompts.size() != 1)
                return 2;
            const std::string& said = ui.prompts[0];
            return said.starts_with("Sorting failed: ") && said.find(IndexFileName(2, "BOOKS")) != std::string::npos
                    && said.ends_with(kLeft)
                ? 0
                : 3;
        },
        GetParam());
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(filesNow(), before);
}

INSTANTIATE_TEST_SUITE_P(Limits, SortFileLimitTest, ::testing::Values(rlim_t(4096), rlim_t(32768)),
    [](const auto& row) { return std::to_string(row.param / 1024) + "K"; });

TEST_F(SortSafetyTest, FolderThatMayNotBeWrittenGivesOneMessageAndChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(makeSorted(20));
    const auto before = filesNow();
    letOthersThrough(dir.path());
    const std::string expected = buildFailure(EACCES, "BOOKS.SW$");
    const int rc = runInChild(
        [&] {
            RecordingUi ui;
            setUi(&ui);
            sortOn(levels, {0, 1, 2});
            if (SortCatalog(ts.catalog, levels) != SortOutcome::BuildStopped)
                return 1;
            return ui.prompts == std::vector<std::string> {expected} ? 0 : 2;
        },
        0, dir.path());
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(filesNow(), before);
}

TEST_F(SortSafetyTest, CancelDuringABuildLeavesEveryIndexAndTheChain)
{
    ASSERT_NO_FATAL_FAILURE(makeSorted(1000));
    const auto before = filesNow();
    ScriptedUi ui;
    ui.cancelAtDoEvents(101 + 3); // early in the second build
    ui.expectBox(std::string("Sorting aborted.") + kLeft, AnsOK);
    sortOn(levels, {0, 1});
    EXPECT_EQ(SortCatalog(ts.catalog, levels), SortOutcome::BuildStopped);
    ASSERT_EQ(ui.gauges.size(), 2u);
    EXPECT_EQ(ui.gauges[1].message, "Building Title Index....");
    EXPECT_EQ(filesNow(), before);
}

// A new index file that a sort stopped by a kill left beside an index file,
// under the sort's record, is removed by the next open, and never taken for
// the index. One that no record names is someone's: the sort leaves it and
// says it is in the way.
TEST_F(SortSafetyTest, ANewIndexFileLeftByAStoppedSortIsRemovedByTheNextOpen)
{
    ASSERT_NO_FATAL_FAILURE(makeSorted(20));
    const std::string leaf = IndexFileName(2, "BOOKS") + ".tmp";
    const std::string left = dir.file(leaf);
    TempProgramDir::writeFile(left, "half a file");
    TempProgramDir::writeFile(left + "-journal", "its journal");
    const auto withLeftover = filesNow();
    {
        ScriptedUi ui;
        ui.expectBox(
            "Sorting failed: a file named " + leaf + " is in the way (the program did not make it)." + kLeft, AnsOK);
        sortOn(levels, {0, 2});
        EXPECT_EQ(SortCatalog(ts.catalog, levels), SortOutcome::BuildStopped);
        EXPECT_EQ(filesNow(), withLeftover);
    }
    ASSERT_TRUE(WriteSwitchRecord(dir.path(), "BOOKS", SwitchRecord {SwitchCommand::Sort, "BOOKS", {leaf}, {}}));
    {
        ScriptedUi ui;
        ui.expectBox(std::nullopt, AnsOK);
        CloseAllIndexes();
        files::closeAll();
        ASSERT_TRUE(openAsCurrent(ts.catalog, cat));
        EXPECT_NE(ui.shown.at(0).prompt.find(leaf), std::string::npos) << ui.shown[0].prompt;
    }
    ScriptedUi ui;
    sortOn(levels, {0, 2});
    EXPECT_EQ(SortCatalog(ts.catalog, levels), SortOutcome::Sorted);
    newChain = chainOnDisk();
    EXPECT_EQ(checkSortState(), "");
    for (const auto& [name, bytes] : filesNow())
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

} // namespace
} // namespace qiv::test
