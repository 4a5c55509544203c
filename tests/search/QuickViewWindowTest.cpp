// The quick-view window driven by keys: the edit box on the current cell,
// Tab, Shift+Tab and the arrows, the write-back when a changed cell is left,
// OK, Escape and the window frame, a read-only run and an empty grid.

#include "SearchFixture.h"

#include "search/core/QuickView.h"
#include "search/frmQView.h"

#include "platform/CodePage.h"
#include "platform/Files.h"
#include "store/KeyIndex.h"
#include "support/CatalogCheck.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPixmapCache>
#include <QPointer>

namespace qiv {
namespace {

using test::ModalScript;

// The grid and its window run on a BOOKS catalogue of three entries, numbered from 1. Title (width
// 10) is the key and Author has width 8.
class QuickViewWindow : public test::SearchDialogTest
{
protected:
    void SetUp() override
    {
        test::CatalogFixture cat(dir.path(), "BOOKS", {});
        cat.setField(0, "Title", 10, AttrKey);
        cat.setField(1, "Author", 8);
        std::vector<EntryRecord> records;
        for (const auto& [t, a] : std::vector<std::pair<std::string, std::string>> {
                 {"ORCHID", "Smith"}, {"BEGONIA", "Jones"}, {"MAPLE", "Brown"}})
            records.push_back(cat.entry({t, a}));
        ASSERT_TRUE(cat.write(records, s));
        datPath = cat.datPath();
        // The grid is given the test's catalogue and settings; the window
        // itself is given only the font measures.
        s.CatName = "BOOKS";
        s.DataDir = dir.path();
        // OpenCatalog returns 0 on failure. The file number is kept in s and closed in TearDown.
        s.DatFile = OpenCatalog(s, dir.path(), "BOOKS");
        ASSERT_NE(0, s.DatFile);
        // Key indexes are written as well as the data.
        ASSERT_TRUE(test::writeKeyIndexes(s, s.Fields, s.CatHeader, records));
    }

    void TearDown() override { files::close(s.DatFile); }

    // Reads each numbered entry from the data file and adds it as a row, in the order given.
    QuickView gridOf(std::initializer_list<int32_t> entries)
    {
        QuickView grid(s, s, totals);
        for (const int32_t n : entries) {
            EntryRecord e;
            EXPECT_TRUE(ReadEntry(e, s.CatHeader, n, s.DatFile));
            grid.AddQuickViewRow(n, e);
        }
        return grid;
    }

    // Reads the entry afresh from the file, so a check sees what was written, padded to the field
    // width (e.g. "LILY" as ten characters).
    std::string field(int32_t n, int f) const
    {
        EntryRecord e;
        ReadEntry(e, s.CatHeader, n, s.DatFile);
        return e.Text[static_cast<size_t>(f)];
    }

    void show(QuickView& grid, const std::function<void(frmQView*)>& script)
    {
        // The driver must exist before showQuickView blocks; it hands the window to the script.
        ModalScript driver("frmQView", [&](QWidget* w) { script(static_cast<frmQView*>(w)); });
        showQuickView(grid, s, nullptr);
    }

    // Null when the window shows no edit box.
    static QLineEdit* box(frmQView* f) { return qobject_cast<QLineEdit*>(f->editBox()); }
    static QModelIndex at(frmQView* f) { return f->grdQV->currentIndex(); }

    std::string datPath;
    SumTotals totals {};
};

TEST_F(QuickViewWindow, TabWritesAChangedCellAndMovesAlongTheRows)
{
    QuickView grid = gridOf({1, 2, 3});
    show(grid, [this](frmQView* f) {
        EXPECT_EQ("3", f->lblEntries->text());
        EXPECT_EQ("Entries", f->lblDesc->text());
        ASSERT_NE(nullptr, box(f));
        EXPECT_EQ(0, at(f).row());
        EXPECT_EQ(0, at(f).column());
        EXPECT_EQ(10, box(f)->maxLength());
        // The whole old text is selected, so typing "LILY" replaces it rather than adding to it.
        EXPECT_EQ("ORCHID", box(f)->selectedText()) << "the whole text is selected";
        test::typeText(box(f), "LILY");
        test::sendKey(box(f), Qt::Key_Tab);
        // The changed cell is written as soon as Tab leaves it, before OK. The next box's length
        // follows Author's width of 8.
        EXPECT_EQ("LILY      ", field(1, 0)) << "written when the cell is left";
        EXPECT_EQ(1, at(f).column());
        ASSERT_NE(nullptr, box(f));
        EXPECT_EQ(8, box(f)->maxLength());
        // Tab in the last column goes on to the first column of the next row.
        test::sendKey(box(f), Qt::Key_Tab);
        EXPECT_EQ(1, at(f).row());
        EXPECT_EQ(0, at(f).column());
        // Shift+Tab in the first column stays.
        test::sendKey(box(f), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(1, at(f).row());
        EXPECT_EQ(0, at(f).column());
        EXPECT_NE(nullptr, box(f));
        test::click(f, "cmdOK");
    });
    EXPECT_EQ("LILY      ", field(1, 0));
    // Row 2 was only visited, not changed, so its title keeps its stored text.
    EXPECT_EQ("BEGONIA   ", field(2, 0));
}

TEST_F(QuickViewWindow, ArrowsStopAtTheEdgesAndTheLastCellKeepsTheBox)
{
    QuickView grid = gridOf({1, 2});
    show(grid, [](frmQView* f) {
        // Up from row 0 and Down from the last row stay put. From (1,0), the first Tab goes to
        // (1,1) and the second stays there.
        test::sendKey(box(f), Qt::Key_Up);
        EXPECT_EQ(0, at(f).row());
        test::sendKey(box(f), Qt::Key_Down);
        EXPECT_EQ(1, at(f).row());
        test::sendKey(box(f), Qt::Key_Down);
        EXPECT_EQ(1, at(f).row());
        test::sendKey(box(f), Qt::Key_Tab);
        test::sendKey(box(f), Qt::Key_Tab);
        EXPECT_EQ(1, at(f).row());
        EXPECT_EQ(1, at(f).column());
        EXPECT_NE(nullptr, box(f)) << "the edit box stays in the last cell";
        test::click(f, "cmdOK");
    });
}

TEST_F(QuickViewWindow, RestoringTheOldTextWritesNothing)
{
    QuickView grid = gridOf({2});
    // Compares the whole data file byte for byte, so any write at all would show.
    const std::string before = test::TempProgramDir::readFile(datPath);
    show(grid, [](frmQView* f) {
        test::typeText(box(f), "X");
        // Setting the text back to the stored value makes the cell unchanged again, so leaving it
        // writes nothing.
        box(f)->setText("BEGONIA");
        test::sendKey(box(f), Qt::Key_Tab);
        f->grdQV->setCurrentIndex(f->model()->index(0, 0));
        test::click(f, "cmdOK");
    });
    EXPECT_EQ(before, test::TempProgramDir::readFile(datPath));
}

TEST_F(QuickViewWindow, EscapeEnterAndTheFrameAllWriteTheCellUnderTheBox)
{
    const std::function<void(frmQView*)> ways[] = {
        [](frmQView* f) { test::sendKey(box(f), Qt::Key_Escape); },
        [](frmQView* f) { test::sendKey(box(f), Qt::Key_Return); },
        [](frmQView* f) { f->close(); },
    };
    int n = 0;
    for (const auto& way : ways) {
        // A one-row grid is built afresh for each way, and each way types its own text (NEW1,
        // NEW2, NEW3), so a write left over from an earlier pass cannot pass the check.
        QuickView grid = gridOf({3});
        const std::string text = "NEW" + std::to_string(++n);
        show(grid, [&](frmQView* f) {
            EXPECT_EQ("Entry", f->lblDesc->text()) << "one row";
            test::typeText(box(f), QString::fromStdString(text));
            way(f);
            EXPECT_FALSE(f->isVisible());
        });
        // rtrim drops the padding to width 10 before the comparison.
        EXPECT_EQ(text, std::string(rtrim(field(3, 0)))) << "way " << n;
    }
}

TEST_F(QuickViewWindow, AReadOnlyRunLetsTheUserLookButNotChange)
{
    // With the read-only code, the box is read-only, typing is ignored and moving still works; the
    // file stays byte for byte the same.
    s.LockData.SecurityCode = kReadOnlyCode;
    QuickView grid = gridOf({1, 2});
    const std::string before = test::TempProgramDir::readFile(datPath);
    show(grid, [](frmQView* f) {
        ASSERT_NE(nullptr, box(f));
        EXPECT_TRUE(box(f)->isReadOnly());
        test::typeText(box(f), "X");
        test::sendKey(box(f), Qt::Key_Down);
        EXPECT_EQ(1, at(f).row());
        test::click(f, "cmdOK");
    });
    EXPECT_EQ(before, test::TempProgramDir::readFile(datPath));
}

TEST_F(QuickViewWindow, ColumnsFollowTheFontMeasuresGiven)
{
    QuickView grid = gridOf({1});
    // The measures the window is given.
    s.CharMaxWidthTw = 300; // 20 pixels
    // The measures are set after the grid is built and before the window, since the window takes
    // them when it is constructed. A column 10 characters wide is 10 × 20 + 6 = 206 pixels, and
    // the entry-number header is 6 × 20 = 120.
    frmQView view(grid, s);
    for (int c = 0; c < grid.columnCount(); ++c)
        EXPECT_EQ(grid.widthChars(c) * 20 + 6, view.grdQV->columnWidth(c)) << "column " << c;
    EXPECT_EQ(120, view.grdQV->verticalHeader()->minimumWidth()) << "six characters for the entry numbers";
}

TEST_F(QuickViewWindow, AnEmptyGridShowsNoEditBox)
{
    // A grid with no rows: the count shows 0, no edit box is made, and Escape on the window still
    // closes it.
    QuickView grid(s, s, totals);
    show(grid, [](frmQView* f) {
        EXPECT_EQ("0", f->lblEntries->text());
        EXPECT_EQ(nullptr, f->editBox());
        test::sendKey(f, Qt::Key_Escape);
    });
}

// Once closed the window is gone with its table and model, and so is what
// the style drew for it into the pixmap cache (keyed by the window's own
// palette, which no later window would use).
TEST_F(QuickViewWindow, GivesTheWindowAndWhatWasDrawnForItBack)
{
    QuickView grid = gridOf({1, 2, 3});
    // QPointer turns null when its object is deleted, so it shows whether the window and model are
    // gone.
    QPointer<frmQView> window;
    QPointer<QuickViewModel> model;
    QPixmapCache::Key drawn;
    show(grid, [&](frmQView* f) {
        window = f;
        model = f->model();
        // Stands in for what the style drew while the window was open; it must be gone from the
        // cache once the window closes.
        drawn = QPixmapCache::insert(QPixmap(16, 16));
        ASSERT_TRUE(QPixmapCache::find(drawn, nullptr));
        f->cmdOK_Click();
    });
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(model.isNull());
    EXPECT_FALSE(QPixmapCache::find(drawn, nullptr));
}

} // namespace
} // namespace qiv
