#pragma once
// What the run tests share: a program directory of their own, a scripted
// user interface, a recording printer, a small catalogue opened as the
// program opens one (with its key index), and a main window stand-in that
// records what the runs ask of it. The test owns the pieces the runs take
// (st) and hands them over through ctx().

#include "search/core/QuickView.h"
#include "search/core/RunContext.h"
#include "search/core/RunHost.h"

#include "reports/core/ReportDevice.h"
#include "reports/core/ReportState.h"
#include "store/CatalogFiles.h"
#include "store/Records.h"
#include "support/CatalogFixture.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/TestState.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qiv::test {

// The main window as the runs see it, recording every request. Erase Screen
// does to the test's state what the window's does to its own.
class RecordingHost : public RunHost
{
public:
    explicit RecordingHost(TestState& st)
        : m_st(st)
    {
    }

    void setMainWindowEnabled(bool on) override;
    void eraseScreen() override;
    void showHandedOver() override;
    void showQuickView(QuickView& grid) override;

    bool enabled = true;
    int disables = 0;
    int erases = 0;
    int handOvers = 0;
    int grids = 0;
    // The grid as shown: each row's entry number, and each row's texts.
    std::vector<int32_t> gridEntries;
    std::vector<std::vector<std::string>> gridTexts;
    int16_t indexHandleAtGrid = 0;
    // Runs while the grid is "open" (edits, say).
    std::function<void(QuickView&)> onGrid;

private:
    TestState& m_st;
};

// One entry of the test catalogue: title (key), author, price (sum), and
// the picture-and-sound field.
struct Book
{
    Book(std::string t, std::string a, std::string p, int32_t st = StatusActive, std::string pics = {})
        : title(std::move(t))
        , author(std::move(a))
        , price(std::move(p))
        , status(st)
        , pictures(std::move(pics))
    {
    }

    std::string title;
    std::string author;
    std::string price;
    int32_t status;
    std::string pictures;
};

class RunTest : public ::testing::Test
{
protected:
    RunTest();
    ~RunTest() override;

    // The pieces of st and rs, as the main window hands its own to a run.
    RunContext ctx();

    // Writes BOOKS (Title 10 key, Author 8, Price 6 sum, the 21st field 12)
    // with the books, builds its key index (the keys of every book, or of
    // the active ones) and opens it as the current catalogue.
    void open(const std::vector<Book>& books, bool indexDeleted = false);
    // A catalogue of n books "B0001"... by "Auth", price 1; book n has
    // author "LAST".
    void openMany(int n);
    // Entry numbers in the order of the title's key index.
    std::vector<int32_t> indexOrder() const;
    // The keys of the title index as "KEY:n".
    std::vector<std::string> indexKeys() const;
    EntryRecord readBack(int32_t n) const;
    std::string datBytes() const;
    // A report format printing the title at column 1 and the author at 12,
    // made rs's current format and the catalogue's selected one (SIMPLE).
    void useSimpleFormat();

    TempProgramDir dir;
    TestState st;
    ReportState rs; // the report format and totals the runs are given
    ScriptedUi ui;
    LineRecorder printer;
    RecordingHost host {st};
    std::unique_ptr<CatalogFixture> cat;
};

// The eight books most tests use.
const std::vector<Book>& eightBooks();

} // namespace qiv::test
