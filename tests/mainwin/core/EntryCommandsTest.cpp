// The checks the entry commands make on the test's own catalogue and cursor
// before anything is read or written: the typed entry number of Go To and
// Copy Any Previous, and the screens that Delete and Undelete refuse.

#include "mainwin/core/EntryCommands.h"
#include "mainwin/core/MainLogic.h"
#include "store/CatalogFormat.h"
#include "support/ParamNames.h"
#include "support/ScriptedUi.h"
#include "support/TestState.h"

#include <gtest/gtest.h>

namespace qiv::test {
namespace {

struct TypedNumber
{
    const char* typed;
    std::optional<int32_t> expected; // for a catalogue of 12 entries
};

void PrintTo(const TypedNumber& c, std::ostream* os)
{
    *os << '"' << c.typed << '"';
}

class EntryNumberInRange : public ::testing::TestWithParam<TypedNumber>
{
};

TEST_P(EntryNumberInRange, TakesOnlyANumberOfAnEntry)
{
    TestState s;
    s.catalog.CatHeader.EntryCount = 12;
    EXPECT_EQ(GetParam().expected, entryNumberInRange(s.catalog, GetParam().typed));
}

const TypedNumber kTyped[] = {
    {"1", 1},
    {"12", 12},
    {"13", std::nullopt},
    {"0", std::nullopt},
    {"000", std::nullopt},
    {"", std::nullopt},
    {"007", 7},
    {"0000000000012", 12}, // leading zeros do not count as digits
    {"4294967308", std::nullopt}, // 12 once cut to 32 bits
    {"99999999999999999999", std::nullopt},
    {"1a", std::nullopt},
    {"-1", std::nullopt},
    {" 5", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Typed, EntryNumberInRange, ::testing::ValuesIn(kTyped),
    [](const ::testing::TestParamInfo<TypedNumber>& row) { return rowName(row.index, {row.param.typed}); });

// The new-entry screen (one past the count) has no record: Delete and
// Undelete leave it alone, without a message and without touching a file.
TEST(EntryCommands, TheNewEntryScreenIsNeitherDeletedNorUndeleted)
{
    ScriptedUi ui;
    TestState s;
    s.catalog.CatHeader.EntryCount = 3;
    s.catalog.DatFile = 1; // never used: the checks come first
    s.cursor.CurEntryNo = 4;
    s.cursor.CurEntry.Status = StatusDeleted;
    EXPECT_TRUE(isNewEntry(s.catalog, s.cursor));
    EXPECT_EQ(DeleteOutcome::NotApplicable, DeleteCurrentEntry(s.catalog, s.cursor));
    EXPECT_FALSE(UndeleteCurrentEntry(s.catalog, s.cursor));
    EXPECT_EQ(StatusDeleted, s.cursor.CurEntry.Status);
    s.cursor.CurEntryNo = 3;
    EXPECT_FALSE(isNewEntry(s.catalog, s.cursor));
    EXPECT_TRUE(ui.shown.empty());
}

// A catalogue holding the most entries it can has no new entry to offer:
// Save says so, naming the catalogue and the limit, before any file is
// touched (the entries file here is not even open), and the count stays.
TEST(EntryCommands, ANewEntryInAFullCatalogueIsRefusedNamingTheLimit)
{
    ScriptedUi ui;
    TestState s;
    s.catalog.CatName = "BOOKS";
    s.catalog.DatFile = 1; // never used: the check comes first
    s.catalog.CatHeader.EntryCount = kMaxWholeSingle;
    s.catalog.CatHeader.FieldLen[0] = 10;
    s.cursor.CurEntryNo = kMaxWholeSingle + 1;
    ui.expectBox("Catalog BOOKS is full: it holds 16,777,216 entries, the most a catalog can hold, so the new entry "
                 "was not saved. Nothing was changed.",
        AnsOK);
    ScreenTexts typed;
    typed[0] = "Steel";
    EXPECT_EQ(SaveOutcome::Failed, SaveCurrentEntry(s.catalog, s.cursor, typed));
    EXPECT_EQ(kMaxWholeSingle, s.catalog.CatHeader.EntryCount);
    EXPECT_EQ("", s.cursor.CurEntry.Text[0]) << "the current entry is as it was";
    EXPECT_EQ("CATALOG FULL", entryPanelText(s.cursor.CurEntryNo)) << "no number that cannot be stored";
    EXPECT_EQ("Entry # 16777216", entryPanelText(kMaxWholeSingle));
}

} // namespace
} // namespace qiv::test
