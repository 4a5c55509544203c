// View > Totals and the totals box.

#include "ReportsFixture.h"

#include "platform/Files.h"
#include "reports/core/Totals.h"

namespace qiv {
namespace {

using test::CatalogFixture;

// Each test gets a COINS catalogue whose field 1 is summed (AttrSum) and field 3 is summed as a
// key (AttrKeySum); field 0 has no sum attribute, and the other fields are not set up.
class ViewTotals : public test::ReportsTest
{
protected:
    ViewTotals()
        : cat(dir.path(), "COINS", {})
    {
        cat.setField(0, "Coin", 10);
        cat.setField(1, "Value", 10, AttrSum);
        cat.setField(3, "Weight", 8, AttrKeySum);
    }

    // Receives each value ShowAllTotals passes to its window callback, so a test can check their
    // order: false while totalling, then true afterwards.
    void record(bool enabled) { windowStates.push_back(enabled); }

    CatalogFixture cat;
    std::vector<bool> windowStates;
};

TEST_F(ViewTotals, AddsEveryEntryDeletedOnesIncluded)
{
    // Expected sums: Value 12.50 + 1000 = 1,012.50, with "n/a" adding nothing. Weight 28 + 3.5 +
    // 3.5 = 35.00, which takes in the deleted Penny.
    open(cat,
        {cat.entry({"Thaler", "12.50 EUR", "", "28"}), cat.entry({"Penny", "n/a", "", "3.5"}, StatusDeleted),
            cat.entry({"Ducat", "1000", "", "3.5"})});
    // The box shows 1,012.50 and not 1,111.50, so the totals start again from zero rather than
    // adding to what was left.
    reports.FieldTotals[1] = 99; // left from an earlier run
    ui.expectBox("\r\rTOTALS:\r\rValue         \t\t:\t1,012.50\rWeight        \t\t:\t35.00\r", AnsOK);
    ShowAllTotals(reports.FieldTotals, s.catalog, [this](bool on) { record(on); });
    EXPECT_EQ((std::vector<bool> {false, true}), windowStates);
    EXPECT_FALSE(ui.busy);
}

TEST_F(ViewTotals, NothingHappensWithoutSumFields)
{
    CatalogFixture plain(dir.path(), "PLAIN", {10});
    open(plain, {plain.entry({"x"})});
    ShowAllTotals(reports.FieldTotals, s.catalog, [this](bool on) { record(on); });
    EXPECT_TRUE(windowStates.empty());
    EXPECT_TRUE(ui.shown.empty());
}

// 300 entries, so the run is still totalling when the scripted interface cancels at its first
// event pump.
TEST_F(ViewTotals, CancelEndsQuietly)
{
    std::vector<EntryRecord> many;
    for (int i = 0; i < 300; ++i)
        many.push_back(cat.entry({"c", "1"}));
    open(cat, many);
    ui.cancelAtDoEvents(1);
    ShowAllTotals(reports.FieldTotals, s.catalog, [this](bool on) { record(on); });
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ((std::vector<bool> {false, true}), windowStates);
    ASSERT_EQ(1u, ui.gauges.size());
    EXPECT_EQ("TOTALING ENTRIES....", ui.gauges[0].message);
    EXPECT_TRUE(ui.gauges[0].cancelEnabled);
    EXPECT_FALSE(ui.gaugeUp);
    // A Value total under 300 proves the run stopped before adding every entry. Cancelling shows
    // no box and still re-enables the window.
    EXPECT_LT(reports.FieldTotals[1], 300.0);
}

TEST_F(ViewTotals, AnEntryThatCannotBeReadStopsWithOneMessage)
{
    open(cat, {cat.entry({"a", "1"}), cat.entry({"b", "2"})});
    // The header counts 3 entries and the data file is closed, so reading fails at entry 1. The
    // one expected box is the only message, and no callback is given.
    s.catalog.CatHeader.EntryCount = 3; // the header claims more than there is
    files::close(s.catalog.DatFile);
    ui.expectBox("Entry 1 could not be read. No totals are shown.", AnsOK);
    ShowAllTotals(reports.FieldTotals, s.catalog, {});
}

// With no summed fields, totalsMessage returns the given text unchanged, with no totals appended.
TEST(TotalsMessage, IsTheTextAloneWithoutSumFields)
{
    const FieldDefs fields = defaultFieldDefs();
    const SumTotals totals {};
    EXPECT_EQ("Printed 2 entries.", totalsMessage(fields, totals, "Printed 2 entries."));
}

} // namespace
} // namespace qiv
