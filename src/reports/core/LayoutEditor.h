#pragma once
// The logic of the report layout editor: one report format laid out on a
// grid of print columns and lines, edited in place. The window shows the
// items as labels and calls these operations from the mouse, the arrow and
// spin buttons, Remove, Show Titles and the scroll buttons.
//
// Placed items on one line keep apart: without titles at least one blank
// column lies between two items; with titles (16 more columns each) their
// printed extents may touch but never overlap.

#include "ReportFormat.h"
#include "store/Records.h"

#include <string>

namespace qiv {

struct GridPos
{
    int col = 1;
    int row = 1;
};

class LayoutEditor
{
public:
    static constexpr int kMinScroll = -90; // the farthest the layout scrolls left
    static constexpr int kLastArrowCol = 91; // the right arrow stops here
    static constexpr int kTopMarginTw = 50; // the layout area starts below this

    // format is changed in place by every operation; widths are limited by
    // the catalogue's field lengths and names come from fields. pageColumns:
    // how many columns fit across the printer's page (PageColumns); 0 when
    // not known.
    LayoutEditor(ReportFormat& format, const CatalogHeader& header, const FieldDefs& fields, int pageColumns = 0);

    const ReportFormat& format() const { return m_format; }
    int curItem() const { return m_curItem; }
    int scrollOffset() const { return m_scroll; }
    int lines() const { return m_format.Fields[0].Lines; }
    const ReportField& item(int i) const { return m_format.Fields[static_cast<size_t>(i)]; }

    // The list's text of an item: the field name as stored (14 characters),
    // "Entry #" for item 21.
    std::string itemName(int i) const;
    // The widest an item may be made: the field's length, 11 for the entry
    // number.
    int maxWidth(int i) const;
    // Columns an item's label covers: its width, 16 more with titles.
    int labelColumns(int i) const;
    // The item the editor highlights when it opens: the first placed one,
    // -1 when none is.
    int firstPlacedItem() const;

    // The page's right edge: the columns that fit across it (0: not known).
    int pageColumns() const { return m_pageColumns; }
    // How many columns a placed item reaches past that edge (with titles,
    // its name too); 0 when it fits, is not placed or the edge is not known.
    int columnsPastEdge(int item) const;

    // Whether item, placed at col and row, would come too close to another
    // placed item on that line. Row 0 never clashes.
    bool fieldOverlaps(int item, int col, int row) const;

    // The grid position under a point of the window, in twips (negative
    // values count as 0).
    static GridPos gridAt(double xTw, double yTw, int charWidthTw, int charHeightTw, int scrollOffset);
    // Whether a point's height lies in the layout area: more than 50 twips
    // below the top and above the report end.
    bool inLayoutArea(double yTw, int charHeightTw) const;

    // Makes item the selected one.
    void choose(int item);
    // Places the selected item at col and row (moving it when it was placed
    // already). False, and nothing changes, when it would clash.
    bool placeAt(int col, int row);

    // Steps of one for the selected item, only when it is placed. False when
    // refused: at the edge (line 1, the last line of the block, column 1,
    // column 91) or when it would clash.
    bool moveUp();
    bool moveDown();
    bool moveLeft();
    bool moveRight();

    // The selected item's width, placed or not: up to its maxWidth and not
    // into a clash; down to 1.
    bool widen();
    bool narrow();

    // Lines per entry, 1 to 21. Items below a lowered end stay where they
    // are (and are not printed while they lie below it).
    bool moreLines();
    bool fewerLines();

    // Takes the selected item out of the layout (its width stays). False
    // when it was not placed.
    bool remove();

    // Titles on: refused, after a beep and "NAME is too close to another
    // field. Increase spacing." naming the first item that would clash, and
    // titles stay off. Off: always taken.
    bool setTitles(bool on);

    // One column at a time, between offset 0 and -90; at the limit a beep
    // and false.
    bool scrollLeft();
    bool scrollRight();

private:
    bool moveTo(int col, int row);

    ReportFormat& m_format;
    const CatalogHeader& m_header;
    const FieldDefs& m_fields;
    int m_pageColumns;
    int m_curItem = 0;
    int m_scroll = 0;
};

} // namespace qiv
