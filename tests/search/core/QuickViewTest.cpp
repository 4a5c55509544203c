// The quick view's contents and its write-back: columns of the used fields,
// rows of the hits, and each edited cell written into its entry with the
// key index kept in step, all or nothing.

#include "RunFixture.h"

#include "platform/Files.h"
#include "platform/IndexEngine.h"
#include "reports/core/ReportState.h"
#include "reports/core/Totals.h"
#include "search/core/QuickView.h"
#include "store/KeyIndex.h"
#include "support/WriteFailure.h"

#include <algorithm>
#include <cerrno>

namespace qiv {
namespace {

using test::RunTest;
using test::TempProgramDir;

class QuickViewGrid : public RunTest
{
protected:
    // Each test starts from the eight-book catalogue unless it reopens another one.
    void SetUp() override { open(test::eightBooks()); }

    // A grid holding the given entries, as a run fills it.
    QuickView gridOf(std::initializer_list<int32_t> entries)
    {
        // The grid adds each row's sum fields into rs.FieldTotals, so the totals depend on which
        // rows were added.
        QuickView grid(st, st, rs.FieldTotals);
        for (const int32_t n : entries)
            EXPECT_TRUE(grid.AddQuickViewRow(n, readBack(n)));
        return grid;
    }

    // The entries file as it should read with entry n's field f made text.
    std::string expectedBytes(int32_t n, int f, const std::string& text)
    {
        // The file is read before any write, so the expected bytes are built from the entry as it
        // stands now.
        std::string bytes = datBytes();
        EntryRecord e = readBack(n);
        e.Text[static_cast<size_t>(f)] = text;
        const std::string slot = EntrySlotBytes(e, st.CatHeader);
        // Entry n's slot starts at n × RecLen bytes, so entry 1 lies one record length into the
        // file.
        bytes.replace(static_cast<size_t>(n) * static_cast<size_t>(st.CatHeader.RecLen), slot.size(), slot);
        return bytes;
    }

    // Makes every later write of the entries file fail.
    void makeEntriesFileReadOnly()
    {
        test::TestState& s = st;
        // The file is reopened for input only, so any later write to it fails.
        files::close(s.DatFile);
        ASSERT_EQ(0, files::open(s.DatFile, cat->datPath(), files::Input));
    }
};

TEST_F(QuickViewGrid, ColumnsFollowTheUsedFieldsAndTheirWidths)
{
    open({});
    test::TestState& s = st;
    // The name is 13 characters long, wider than the 4-character field, so the column takes the
    // name's width.
    s.Fields[0].Name = "A very long n";
    s.CatHeader.FieldLen = {};
    s.CatHeader.FieldLen[0] = 4;
    s.CatHeader.FieldLen[1] = 40;
    s.CatHeader.FieldLen[3] = 10;
    // Field 1 is 40 wide but shows at 20; field 2 has length 0 and gets no column; field 3 is 10,
    // under the limit, so it keeps 10.
    s.CatSettings.QVColWidth = 20;
    const QuickView grid(s, s, rs.FieldTotals);
    ASSERT_EQ(3, grid.columnCount());
    EXPECT_EQ((std::vector<int> {0, 1, 3}), (std::vector<int> {grid.fieldOf(0), grid.fieldOf(1), grid.fieldOf(2)}));
    EXPECT_EQ(13, grid.widthChars(0)) << "as wide as the field's name";
    EXPECT_EQ(20, grid.widthChars(1)) << "the quick-view column width";
    EXPECT_EQ(40, grid.colLen(1)) << "but the whole field can be typed";
    EXPECT_EQ(10, grid.widthChars(2));
}

TEST_F(QuickViewGrid, RowsTakeTheTextsAndAddTheSumFields)
{
    // The totals are reset first, so the 11.0 below is the sum of entries 4 and 8 alone.
    InitTotals(rs.FieldTotals);
    const QuickView grid = gridOf({4, 8});
    EXPECT_EQ(2, grid.rowCount());
    EXPECT_EQ(8, grid.entryNo(1));
    EXPECT_EQ("SMILAX", grid.text(1, 0));
    EXPECT_EQ("song.wav", grid.text(1, 3)) << "the 21st field is a column when it has a width";
    EXPECT_DOUBLE_EQ(11.0, rs.FieldTotals[2]);
}

TEST_F(QuickViewGrid, AnEditedCellIsWrittenIntoItsFieldPaddedToTheWidth)
{
    QuickView grid = gridOf({1, 2});
    // The author field is 8 wide, so "Miller" is stored padded with two blanks.
    const std::string expected = expectedBytes(2, 1, "Miller  ");
    ASSERT_TRUE(grid.writeBack(1, 1, "Miller"));
    EXPECT_EQ(expected, datBytes());
    EXPECT_EQ("Miller", grid.text(1, 1));
    // The same text again writes nothing.
    EXPECT_FALSE(grid.writeBack(1, 1, "Miller"));
}

TEST_F(QuickViewGrid, AChangedKeyMovesInTheIndexOnce)
{
    QuickView grid = gridOf({2});
    // The index already holds the new key for this entry (a stale copy):
    // it is not doubled.
    {
        // A stale key for entry 2 is put in the index by hand before the write.
        const int16_t h = OpenFieldIndex(st, 0, st.CatHeader, "BOOKS", NdxOpenOrCreate);
        ASSERT_TRUE(NdxAddKey(h, "ZINNIA", 2, 0));
        EXPECT_TRUE(NdxClose(h));
    }
    ASSERT_TRUE(grid.writeBack(0, 0, "ZINNIA"));
    const std::vector<std::string> keys = indexKeys();
    // The old key is gone and the new one is there once, even though it was present before the
    // write.
    EXPECT_EQ(0, std::count(keys.begin(), keys.end(), "BEGONIA:2"));
    EXPECT_EQ(1, std::count(keys.begin(), keys.end(), "ZINNIA:2"));
    EXPECT_EQ(6u, keys.size());
}

TEST_F(QuickViewGrid, ADeletedEntryStaysDeletedAndOutOfTheIndex)
{
    QuickView grid = gridOf({3});
    const std::vector<std::string> before = indexKeys();
    // The deleted entry's text still changes, but its status stays deleted.
    ASSERT_TRUE(grid.writeBack(0, 0, "MAPLE TREE"));
    const EntryRecord e = readBack(3);
    EXPECT_EQ(StatusDeleted, e.Status);
    EXPECT_EQ("MAPLE TREE", e.Text[0]);
    EXPECT_EQ(before, indexKeys()) << "confirming a deleted entry's row puts no key back";
}

TEST_F(QuickViewGrid, TheForcedWriteOfOkKeepsTheEntryAsItIs)
{
    QuickView grid = gridOf({1});
    const std::string before = datBytes();
    const std::vector<std::string> keys = indexKeys();
    // With the last argument false, unchanged text still returns true, yet neither the file nor
    // the index changes.
    ASSERT_TRUE(grid.writeBack(0, 0, "ORCHID", false));
    EXPECT_EQ(before, datBytes());
    EXPECT_EQ(keys, indexKeys());
}

TEST_F(QuickViewGrid, AReadOnlyRunShowsRowsButWritesNothing)
{
    // With the read-only security code, rows are still added but the grid refuses every write.
    st.LockData.SecurityCode = kReadOnlyCode;
    QuickView grid = gridOf({1});
    const std::string before = datBytes();
    EXPECT_FALSE(grid.editable());
    EXPECT_FALSE(grid.writeBack(0, 0, "CHANGED", false));
    EXPECT_EQ(before, datBytes());
}

TEST_F(QuickViewGrid, AnEmptyGridCannotBeEdited)
{
    QuickView empty(st, st, rs.FieldTotals);
    EXPECT_FALSE(empty.editable());
    EXPECT_FALSE(empty.writeBack(0, 0, "x", false));
    open({});
    // Every field length is zero, so the grid has no columns; a row is still accepted, but there
    // is nothing to edit.
    st.CatHeader.FieldLen = {};
    QuickView noColumns(st, st, rs.FieldTotals);
    EXPECT_TRUE(noColumns.AddQuickViewRow(1, EntryRecord {}));
    EXPECT_FALSE(noColumns.editable());
}

TEST_F(QuickViewGrid, AFailedWriteChangesNothingAndSaysSoOnce)
{
    QuickView grid = gridOf({2});
    const std::string before = datBytes();
    const std::vector<std::string> keys = indexKeys();
    // Every write fails with ENOSPC; the message names the .JNL file, so the failure comes through
    // the journal and the entry and index are rolled back.
    test::FailWrite full(1, ENOSPC, test::FailWrite::Persist::Yes);
    ui.expectBox("Entry 2 could not be saved: the disk holding BOOKS.JNL is full. Nothing was changed.", AnsOK);
    EXPECT_FALSE(grid.writeBack(0, 0, "ZINNIA"));
    EXPECT_EQ(before, datBytes());
    EXPECT_EQ(keys, indexKeys()) << "the old key is back, the new one never stayed";
    EXPECT_EQ("BEGONIA", grid.text(0, 0)) << "the cell keeps its text";
}

TEST_F(QuickViewGrid, AnIndexThatCannotBeOpenedStopsTheWriteBeforeTheFile)
{
    QuickView grid = gridOf({2});
    const std::string before = datBytes();
    CloseAllIndexes();
    // After all indexes are closed, 600 bytes of 'x' overwrite the key index, so opening it fails
    // before the entries file is touched.
    TempProgramDir::writeFile(dir.file("BOOKSX00.WDX"), std::string(600, 'x'));
    ui.expectBox(std::nullopt, AnsOK); // the index's own box, and no second one
    EXPECT_FALSE(grid.writeBack(0, 0, "ZINNIA"));
    EXPECT_EQ(before, datBytes());
}

TEST_F(QuickViewGrid, TheRowLimitComesFromTheSettingsWithinTwoThousand)
{
    CatalogSettings& c = st.CatSettings;
    // Values from 1 to 2000 are kept as they are; zero, negative values and anything above 2000
    // fall back to 2000.
    for (const auto& [stored, limit] :
        std::vector<std::pair<int, int>> {{1, 1}, {2000, 2000}, {0, 2000}, {-3, 2000}, {2500, 2000}, {17, 17}}) {
        c.QVMaxLines = static_cast<int16_t>(stored);
        EXPECT_EQ(limit, QuickView::RowLimit(c)) << stored;
    }
    // With a limit of 2, two rows fill the grid and a third is refused.
    c.QVMaxLines = 2;
    QuickView grid = gridOf({1, 2});
    EXPECT_TRUE(grid.full());
    EXPECT_FALSE(grid.AddQuickViewRow(3, readBack(3)));
    EXPECT_EQ(2, grid.rowCount());
}

} // namespace
} // namespace qiv
