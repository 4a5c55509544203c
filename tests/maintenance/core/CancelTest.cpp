// The gauge's Cancel on every long command of catalogue maintenance:
// pressed part way, the command stops with one message and leaves every
// file of the folder byte for byte as it was, with nothing of its own left
// behind; left alone, the same gauge runs from its start to its end.

#include "MaintFixture.h"
#include "MaintTestSupport.h"

#include "dbase/core/DbfFixture.h"
#include "maintenance/core/CatMaintImport.h"
#include "maintenance/core/CatSetup.h"
#include "maintenance/core/CopyEntries.h"
#include "maintenance/core/Purge.h"
#include "maintenance/core/SortLevels.h"
#include "maintenance/core/SortRun.h"
#include "platform/IndexEngine.h"
#include "support/CatalogCheck.h"
#include "support/ScriptedUi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace qiv::test {
namespace {

constexpr int32_t kEntries = 1000; // a gauge of 100 steps of 10 entries
constexpr int kCancelTurn = 40; // the turn of the message loop, in the gauge named, at which Cancel is pressed
constexpr const char* kPurgeQuestion = "This operation will PERMANENTLY erase all\rrecords marked as deleted. Proceed?";
constexpr const char* kSortAborted = "Sorting aborted. The index files and the sort order were left as they were.";

// BOOKS, sorted on its Title, with its key indexes and some entries
// deleted; MUSIC, with slots reserved after its entries; and COINS.DBF, a
// table to import.
class CancelFixture : public DbfTest
{
public:
    CancelFixture() { InitIndexes(); }
    ~CancelFixture() override { CloseAllIndexes(); }

    void SetUp() override
    {
        books.setField(0, "Title", 10, AttrKey).setField(1, "Author", 12, AttrKey).setField(2, "Year", 4);
        std::vector<EntryRecord> entries;
        for (int32_t r = 1; r <= kEntries; ++r)
            entries.push_back(books.entry(
                {"T" + std::to_string(r * 7919 % 1009), "A" + std::to_string(r % 37), std::to_string(1900 + r % 100)},
                r % 7 == 3 ? StatusDeleted : StatusActive));
        ASSERT_TRUE(books.write(entries, ts.catalog));
        ASSERT_TRUE(openAsCurrent(ts.catalog, books));
        ASSERT_TRUE(writeKeyIndexes(ts.catalog, books.fields, books.header, entries));
        {
            ScriptedUi ui;
            ASSERT_EQ(SortCatalog(ts.catalog, levelsOn(0)), SortOutcome::Sorted);
        }

        CatalogFixture music(dir.path(), "MUSIC", {10, 12, 4});
        ASSERT_TRUE(music.write(std::vector<EntryRecord>(30, music.entry({"Song", "Singer", "1970"})), ts.catalog));
        // Room reserved after the last entry, holding what it holds.
        TempProgramDir::writeFile(music.datPath(),
            TempProgramDir::readFile(music.datPath())
                + std::string(40 * static_cast<size_t>(music.header.RecLen), 'r'));

        const std::vector<FieldSpec> columns = {{"NAME", 'C', 10}, {"YEAR", 'C', 4}};
        DbfSpec table {columns, {}};
        for (int r = 1; r <= kEntries; ++r)
            table.records.push_back(dbfRecord(columns, {"Coin " + std::to_string(r), std::to_string(1800 + r % 200)}));
        write("COINS.DBF", dbfBytes(table));
    }

    std::string folder() const { return dir.path(); }

    static SortSetupState levelsOn(int16_t field)
    {
        SortSetupState levels;
        AddSortLevel(levels, field);
        return levels;
    }

    // Every file of the folder, the index files' logs written into them.
    std::map<std::string, std::string> filesNow() const
    {
        FlushIndexes();
        return folderBytes(dir.path());
    }

    TestState ts = stateIn(dir); // the pieces a run owns, its program directory dir
    CatalogFixture books {dir.path(), "BOOKS", {}};
};

// How a command ended, as its result says.
enum class Ended { Done, Cancelled, Otherwise };

Ended endedAs(bool done, bool cancelled)
{
    return done ? Ended::Done : (cancelled ? Ended::Cancelled : Ended::Otherwise);
}

struct CancelCase
{
    const char* name;
    const char* gauge; // the caption of the gauge whose Cancel is pressed
    const char* aborted; // the one message after Cancel
    std::optional<std::string> done; // the message at the end of a whole run
    // The boxes the command shows before that gauge, answered to go on.
    void (*before)(ScriptedUi& ui);
    Ended (*run)(CancelFixture& f);
};

void PrintTo(const CancelCase& c, std::ostream* os)
{
    *os << c.name;
}

void nothingBefore(ScriptedUi&) { }

// Field 2 from 4 characters to 6: every entry is rebuilt.
bool widenYear(CatalogFormat& format, const std::string&)
{
    std::array<SetupLine, kFieldCount> lines;
    for (size_t i = 0; i < lines.size(); ++i)
        lines[i] = SetupLine {format.Fields[i].Name, format.Header.FieldLen[i], format.Fields[i].Attr};
    lines[2].Length = 6;
    return applySetupLines(lines, format);
}

CopyMapArray identityMap()
{
    CopyMapArray map {};
    for (int16_t i = 0; i < kFieldCount; ++i)
        map[static_cast<size_t>(i)] = i;
    return map;
}

const CancelCase kCases[] = {
    {"EliminateDeleted", "Purging deleted entries....", "Purging aborted. The catalog was left as it was.",
        std::nullopt, [](ScriptedUi& ui) { ui.expectBox(kPurgeQuestion, AnsYes); },
        [](CancelFixture& f) {
            const PurgeOutcome o = EliminateDeleted(f.ts.catalog);
            return endedAs(o == PurgeOutcome::Purged, o == PurgeOutcome::Cancelled);
        }},
    {"CopyEntriesOverReservedSlots", "Copying Entries....", "Copying aborted. MUSIC was left as it was.",
        "1000 entries were copied from BOOKS to MUSIC.", nothingBefore,
        [](CancelFixture& f) {
            const CopyOutcome o = CopyEntries(f.ts.catalog, "BOOKS", "MUSIC", identityMap());
            return endedAs(o == CopyOutcome::Copied, o == CopyOutcome::Cancelled);
        }},
    {"ChangeFormatRebuild", "Rebuilding Catalog....", "Change Format aborted. Catalog BOOKS was left as it was.",
        std::nullopt,
        [](ScriptedUi& ui) { ui.expectBox("Field lengths were changed. About to rebuild catalog.", AnsOK); },
        [](CancelFixture& f) {
            const bool changed = ChangeFormat(f.ts.catalog, f.folder(), "BOOKS", widenYear);
            return endedAs(changed, !changed);
        }},
    {"SortDuringItsBuild", "Building Author Index....", kSortAborted, std::nullopt, nothingBefore,
        [](CancelFixture& f) {
            const SortOutcome o = SortCatalog(f.ts.catalog, CancelFixture::levelsOn(1));
            return endedAs(o == SortOutcome::Sorted, o == SortOutcome::BuildStopped);
        }},
    {"SortDuringItsWalk", "SORTING....", kSortAborted, std::nullopt, nothingBefore,
        [](CancelFixture& f) {
            const SortOutcome o = SortCatalog(f.ts.catalog, CancelFixture::levelsOn(1));
            return endedAs(o == SortOutcome::Sorted, o == SortOutcome::WalkCancelled);
        }},
    {"ImportDBase", "Importing Records....", "Import aborted. Nothing was imported.", std::nullopt,
        [](ScriptedUi& ui) { ui.expectBox("DBASE contains 1000 Records", AnsOK); },
        [](CancelFixture& f) {
            const bool made = ImportDBaseCatalog(f.ts.catalog, f.file("COINS.DBF"), "COINS", f.folder());
            return endedAs(made, !made);
        }},
};

class CancelTest : public CancelFixture, public ::testing::WithParamInterface<CancelCase>
{
};

TEST_P(CancelTest, CancelPartWayLeavesEveryFileAsItWasWithOneMessage)
{
    const CancelCase& c = GetParam();
    const auto before = filesNow();
    const CatalogSettings settingsBefore = ts.catalog.CatSettings;
    const int32_t countBefore = ts.catalog.CatHeader.EntryCount;
    {
        ScriptedUi ui;
        c.before(ui);
        ui.cancelInGauge(c.gauge, kCancelTurn);
        ui.expectBox(c.aborted, AnsOK);
        EXPECT_EQ(c.run(*this), Ended::Cancelled);
        EXPECT_EQ(ui.cancelsPressed, 1);
        const auto shown = std::find_if(
            ui.gauges.begin(), ui.gauges.end(), [&](const ShownGauge& g) { return g.message == c.gauge; });
        ASSERT_NE(shown, ui.gauges.end());
        EXPECT_TRUE(shown->cancelEnabled);
        // The gauge had moved before the Cancel: once per turn after its
        // first.
        EXPECT_GE(ui.gaugeValues.size(), static_cast<size_t>(kCancelTurn - 1));
    }
    const auto after = filesNow();
    EXPECT_EQ(namesOf(after), namesOf(before));
    EXPECT_TRUE(after == before) << "a file's bytes changed";
    EXPECT_EQ(ts.catalog.CatHeader.EntryCount, countBefore);
    EXPECT_EQ(ts.catalog.CatSettings.Sorted, settingsBefore.Sorted);
    EXPECT_EQ(ts.catalog.CatSettings.FirstRec, settingsBefore.FirstRec);
    EXPECT_EQ(ts.catalog.CatSettings.LastRec, settingsBefore.LastRec);
}

TEST_P(CancelTest, LeftAloneTheGaugeRunsFromItsStartToItsEnd)
{
    const CancelCase& c = GetParam();
    ScriptedUi ui;
    c.before(ui);
    if (c.done)
        ui.expectBox(*c.done, AnsOK);
    EXPECT_EQ(c.run(*this), Ended::Done);
    const auto shown
        = std::find_if(ui.gauges.begin(), ui.gauges.end(), [&](const ShownGauge& g) { return g.message == c.gauge; });
    ASSERT_NE(shown, ui.gauges.end());
    EXPECT_TRUE(shown->cancelEnabled);
    EXPECT_NE(std::find(ui.gaugeValues.begin(), ui.gaugeValues.end(), 1), ui.gaugeValues.end());
    EXPECT_NE(std::find(ui.gaugeValues.begin(), ui.gaugeValues.end(), shown->upperBound), ui.gaugeValues.end());
    EXPECT_EQ(ui.cancelsPressed, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CancelTest, ::testing::ValuesIn(kCases), [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace qiv::test
