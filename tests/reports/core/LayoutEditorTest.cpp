// The layout editor's rules: how close two items on a line may come (one
// table), the arrows, the width and lines spinners, Show Titles, scrolling
// and the mouse-to-grid arithmetic.

#include "ReportsFixture.h"

#include "reports/core/LayoutEditor.h"

namespace qiv {
namespace {

struct Overlap
{
    const char* name;
    // True shows titles, which adds 16 columns to every item's extent and lets two extents touch.
    bool titles;
    int aWidth, aCol; // item A, placed on line 1
    int bWidth, bCol, bRow; // item B, tried at this place
    bool clash;
};

// Lets a failing row print under its name.
void PrintTo(const Overlap& o, std::ostream* os)
{
    *os << o.name;
}

class OverlapRule : public test::ReportsTest, public ::testing::WithParamInterface<Overlap>
{
};

TEST_P(OverlapRule, DecidesWhetherTheSecondItemMayStandThere)
{
    const Overlap& o = GetParam();
    CatalogHeader h;
    // Every field length is 64, so no width in the table, up to 20, is cut short by its field's
    // length.
    h.FieldLen.fill(64);
    const FieldDefs fields = defaultFieldDefs();
    // A 3-line format with only item A placed; each item spec reads {item, width, line, column}.
    ReportFormat f = format(3, {{0, o.aWidth, 1, o.aCol}}, o.titles);
    // Item B stays unplaced; only its width is set, and that width is what the check uses at the
    // place tried.
    f.Fields[1].Width = static_cast<int16_t>(o.bWidth);
    LayoutEditor ed(f, h, fields);
    EXPECT_EQ(o.clash, ed.fieldOverlaps(1, o.bCol, o.bRow));
    // placeAt moves the chosen item, so B must be chosen first.
    ed.choose(1);
    EXPECT_EQ(!o.clash, ed.placeAt(o.bCol, o.bRow)) << "a click places only where there is no clash";
}

// Worked example: A at column 1, 10 wide, covers 1 to 10; B at 11 touches it and clashes, while at
// 12 it leaves column 11 blank and fits. With titles A covers 1 to 26, so B may start at 27 but
// not at 26.
INSTANTIATE_TEST_SUITE_P(Items, OverlapRule,
    ::testing::Values(
        // Without titles one blank column must stay between two items.
        Overlap {"RightAfterTheEnd", false, 10, 1, 10, 11, 1, true},
        Overlap {"OneBlankColumnBetween", false, 10, 1, 10, 12, 1, false},
        Overlap {"StartsInside", false, 10, 1, 10, 5, 1, true}, Overlap {"SameColumn", false, 10, 1, 3, 1, 1, true},
        Overlap {"EndsOnTheOthersStart", false, 10, 20, 9, 11, 1, true},
        Overlap {"EndsJustBeforeTheOthersStart", false, 10, 20, 8, 11, 1, false},
        Overlap {"CoversTheOtherWhole", false, 2, 10, 20, 5, 1, true},
        Overlap {"AnotherLine", false, 10, 1, 10, 5, 2, false},
        // With titles each item covers 16 more columns; extents may touch.
        Overlap {"TitlesOnTheLastColumn", true, 10, 1, 10, 26, 1, true},
        Overlap {"TitlesTouching", true, 10, 1, 10, 27, 1, false},
        Overlap {"TitlesFromTheLeft", true, 10, 30, 10, 4, 1, false},
        Overlap {"TitlesFromTheLeftOneCloser", true, 10, 30, 10, 5, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

class Editor : public test::ReportsTest
{
protected:
    // Two catalogue fields of length 8 and 20 with names padded to 14 characters, a 5-line format
    // with nothing placed, and widths 5, 10 and 6 for title, author and entry number.
    Editor()
        : fields(defaultFieldDefs())
    {
        header.FieldLen[0] = 8;
        header.FieldLen[1] = 20;
        fields[0].Name = "Title         ";
        fields[1].Name = "Author        ";
        f = format(5, {});
        f.Fields[0].Width = 5;
        f.Fields[1].Width = 10;
        f.Fields[kEntryNoItem].Width = 6;
    }

    CatalogHeader header;
    FieldDefs fields;
    ReportFormat f;
};

TEST_F(Editor, LineZeroNeverClashesButIsNoPlace)
{
    LayoutEditor ed(f, header, fields);
    // Item 0 is the chosen item when the editor starts, so this places the title.
    ASSERT_TRUE(ed.placeAt(1, 1));
    ed.choose(1);
    // Row 0 is the unplaced mark, so nothing is checked against it, yet placeAt refuses it and
    // item 1 stays unplaced.
    EXPECT_FALSE(ed.fieldOverlaps(1, 1, 0));
    EXPECT_FALSE(ed.placeAt(1, 0));
    EXPECT_FALSE(ed.item(1).placed());
}

TEST_F(Editor, ArrowsStopAtTheEdgesOfTheBlockAndAtColumn91)
{
    LayoutEditor ed(f, header, fields);
    EXPECT_FALSE(ed.moveDown()) << "not placed: nothing moves";
    ASSERT_TRUE(ed.placeAt(1, 1));
    EXPECT_FALSE(ed.moveUp());
    EXPECT_FALSE(ed.moveLeft());
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(ed.moveDown());
    EXPECT_FALSE(ed.moveDown()) << "line 5 is the last of the block";
    ASSERT_TRUE(ed.placeAt(90, 1));
    // The right arrow stops at column 91, though a click at 150 is still accepted.
    EXPECT_TRUE(ed.moveRight());
    EXPECT_EQ(91, ed.item(0).Col);
    EXPECT_FALSE(ed.moveRight());
    EXPECT_TRUE(ed.placeAt(150, 1)) << "a click may place it further right";
}

TEST_F(Editor, ArrowsDoNotMoveIntoAnotherItem)
{
    LayoutEditor ed(f, header, fields);
    ed.choose(1);
    ASSERT_TRUE(ed.placeAt(10, 2));
    ed.choose(0);
    ASSERT_TRUE(ed.placeAt(10, 1));
    EXPECT_FALSE(ed.moveDown());
    EXPECT_EQ(1, ed.item(0).Row);
    ASSERT_TRUE(ed.placeAt(21, 2));
    EXPECT_FALSE(ed.moveLeft()) << "column 20 leaves no blank after the author";
    // Column 22 leaves columns 20 and 21 blank after the author.
    EXPECT_TRUE(ed.moveRight());
}

TEST_F(Editor, ItemsBelowALoweredEndStayAndComeBackWithTheUpArrow)
{
    LayoutEditor ed(f, header, fields);
    ASSERT_TRUE(ed.placeAt(1, 5));
    EXPECT_TRUE(ed.fewerLines());
    EXPECT_TRUE(ed.fewerLines());
    EXPECT_EQ(3, ed.lines());
    EXPECT_EQ(5, ed.item(0).Row);
    EXPECT_FALSE(ed.moveDown());
    EXPECT_TRUE(ed.moveUp());
    EXPECT_TRUE(ed.moveUp());
    EXPECT_EQ(3, ed.item(0).Row);
    EXPECT_FALSE(ed.moveDown());
}

TEST_F(Editor, LinesPerEntryRunFromOneToTwentyOne)
{
    f.Fields[0].Lines = 1;
    LayoutEditor ed(f, header, fields);
    EXPECT_FALSE(ed.fewerLines());
    // Twenty steps take the count from 1 to 21, where it stops.
    for (int i = 1; i < 21; ++i)
        EXPECT_TRUE(ed.moreLines());
    EXPECT_FALSE(ed.moreLines());
    // The editor works on the format it was given, not on a copy.
    EXPECT_EQ(21, f.Fields[0].Lines) << "the format itself changes";
}

TEST_F(Editor, WidthsRunFromOneToTheFieldLengthAndElevenForTheEntryNumber)
{
    LayoutEditor ed(f, header, fields);
    // The title widens up to its field length of 8, the entry number up to 11, and narrowing stops
    // at 1.
    while (ed.widen()) { }
    EXPECT_EQ(8, ed.item(0).Width);
    ed.choose(kEntryNoItem);
    while (ed.widen()) { }
    EXPECT_EQ(11, ed.item(kEntryNoItem).Width);
    while (ed.narrow()) { }
    EXPECT_EQ(1, ed.item(kEntryNoItem).Width);
    ed.choose(2); // a field the catalogue does not use
    EXPECT_FALSE(ed.widen());
    // An unused field keeps width 0 and neither arrow changes it.
    EXPECT_EQ(0, ed.item(2).Width);
    EXPECT_FALSE(ed.narrow());
}

TEST_F(Editor, AWiderItemMayNotReachItsNeighbour)
{
    LayoutEditor ed(f, header, fields);
    ed.choose(1);
    ASSERT_TRUE(ed.placeAt(8, 1));
    ed.choose(0);
    // At width 6 the title ends at column 6 and leaves column 7 blank before the author at 8.
    ASSERT_TRUE(ed.placeAt(1, 1)); // 5 wide: columns 1 to 5, a gap at 6 and 7
    EXPECT_TRUE(ed.widen());
    EXPECT_FALSE(ed.widen()) << "7 wide would end next to the author";
    EXPECT_EQ(6, ed.item(0).Width);
}

TEST_F(Editor, RemoveTakesThePlaceAndKeepsTheWidth)
{
    LayoutEditor ed(f, header, fields);
    // With nothing placed there is nothing to remove.
    EXPECT_FALSE(ed.remove());
    ASSERT_TRUE(ed.placeAt(4, 2));
    EXPECT_TRUE(ed.remove());
    EXPECT_FALSE(ed.item(0).placed());
    // Removing sets the row to 0, the unplaced mark, while the width is kept for the next
    // placement.
    EXPECT_EQ(0, ed.item(0).Row);
    EXPECT_EQ(5, ed.item(0).Width);
}

TEST_F(Editor, TitlesAreRefusedNamingTheLowerItemThatWouldClash)
{
    LayoutEditor ed(f, header, fields);
    ed.choose(1);
    ASSERT_TRUE(ed.placeAt(11, 1));
    ed.choose(0);
    ASSERT_TRUE(ed.placeAt(1, 1)); // 5 wide, 10 columns before the author
    ui.expectBox("Title is too close to another field. Increase spacing.", AnsOK);
    // With titles the title would cover columns 1 to 21, past the author at 11, so the switch is
    // refused with a warning box and one beep and the format keeps titles off.
    EXPECT_FALSE(ed.setTitles(true));
    EXPECT_EQ(MsgIcon::Exclamation, ui.shown.back().icon);
    EXPECT_EQ(1, ui.beeps);
    EXPECT_FALSE(f.showTitles());

    ASSERT_TRUE(ed.placeAt(1, 2));
    EXPECT_TRUE(ed.setTitles(true));
    EXPECT_TRUE(f.showTitles());
    // 21 is the width 5 plus the 16 title columns.
    EXPECT_EQ(21, ed.labelColumns(0));
    EXPECT_TRUE(ed.setTitles(false));
    EXPECT_EQ(5, ed.labelColumns(0));
}

TEST_F(Editor, ScrollingGoesNinetyColumnsLeftAndBackToZero)
{
    LayoutEditor ed(f, header, fields);
    // At offset 0 there is nothing more to the right; this refusal and the one at -90 make the two
    // beeps.
    EXPECT_FALSE(ed.scrollRight());
    for (int i = 0; i < 90; ++i)
        ASSERT_TRUE(ed.scrollLeft());
    EXPECT_EQ(-90, ed.scrollOffset());
    EXPECT_FALSE(ed.scrollLeft());
    EXPECT_EQ(2, ui.beeps);
    EXPECT_TRUE(ed.scrollRight());
    EXPECT_EQ(-89, ed.scrollOffset());
}

TEST_F(Editor, TheMouseGivesColumnsAfterTheScrollAndLinesFromOne)
{
    // 100 twips a column, 200 a line.
    EXPECT_EQ(1, LayoutEditor::gridAt(0, 0, 100, 200, 0).col);
    EXPECT_EQ(1, LayoutEditor::gridAt(-40, -40, 100, 200, 0).row);
    EXPECT_EQ(1, LayoutEditor::gridAt(99, 199, 100, 200, 0).col);
    EXPECT_EQ(2, LayoutEditor::gridAt(100, 200, 100, 200, 0).col);
    EXPECT_EQ(2, LayoutEditor::gridAt(100, 200, 100, 200, 0).row);
    // A column is x over the column size plus 1, less the scroll offset: 250/100 is 2, plus 1 is
    // 3, less -10 is 13.
    EXPECT_EQ(13, LayoutEditor::gridAt(250, 0, 100, 200, -10).col);

    LayoutEditor ed(f, header, fields); // 5 lines of 200 twips
    // The area holds 5 lines of 200 twips, so 1000 is past its end; 50 is outside and 51 the first
    // point inside.
    EXPECT_FALSE(ed.inLayoutArea(50, 200));
    EXPECT_TRUE(ed.inLayoutArea(51, 200));
    EXPECT_TRUE(ed.inLayoutArea(999, 200));
    EXPECT_FALSE(ed.inLayoutArea(1000, 200));
}

TEST_F(Editor, NamesAndTheFirstPlacedItem)
{
    LayoutEditor ed(f, header, fields);
    EXPECT_EQ("Title         ", ed.itemName(0));
    EXPECT_EQ("Entry #", ed.itemName(kEntryNoItem));
    // -1 means no item is placed.
    EXPECT_EQ(-1, ed.firstPlacedItem());
    ed.choose(kEntryNoItem);
    ASSERT_TRUE(ed.placeAt(30, 2));
    ed.choose(1);
    ASSERT_TRUE(ed.placeAt(1, 1));
    EXPECT_EQ(1, ed.firstPlacedItem());
}

} // namespace
} // namespace qiv
