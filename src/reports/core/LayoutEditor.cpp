/*
 * Edits one report format in place. The selected item (m_curItem) is the target of the move,
 * widen, narrow and remove steps. Every placement goes through moveTo, which refuses any position
 * that fieldOverlaps reports as a clash. The block's line count lives only in Fields[0].Lines. The
 * scroll offset changes nothing in the format; it only shifts the grid that gridAt maps window
 * points onto.
 */
#include "LayoutEditor.h"

#include "PageEdge.h"

#include "platform/CodePage.h"
#include "platform/UserInterface.h"

#include <algorithm>
#include <cmath>

namespace qiv {

namespace {
// When titles are shown, this is added to both items' widths in the overlap test.
constexpr int kTitleExtra = 15; // the overlap test's allowance for titles
}

LayoutEditor::LayoutEditor(ReportFormat& format, const CatalogHeader& header, const FieldDefs& fields, int pageColumns)
    : m_format(format)
    , m_header(header)
    , m_fields(fields)
    , m_pageColumns(std::max(pageColumns, 0))
{
}

std::string LayoutEditor::itemName(int i) const
{
    if (i == kEntryNoItem)
        return kEntryNoName;
    return m_fields[static_cast<size_t>(i)].Name;
}

int LayoutEditor::maxWidth(int i) const
{
    if (i == kEntryNoItem)
        return kEntryNoMaxWidth;
    // A negative stored length gives 0, so widen refuses any width that is 0 or more.
    return std::max<int>(m_header.FieldLen[static_cast<size_t>(i)], 0);
}

int LayoutEditor::labelColumns(int i) const
{
    return item(i).Width + (m_format.showTitles() ? kTitlePrefixLen : 0);
}

int LayoutEditor::firstPlacedItem() const
{
    for (int i = 0; i < kReportItems; ++i)
        if (item(i).Row > 0)
            return i;
    return -1;
}

int LayoutEditor::columnsPastEdge(int it) const
{
    if (m_pageColumns == 0)
        return 0;
    return std::max(itemLastColumn(m_format, it) - m_pageColumns, 0);
}

bool LayoutEditor::fieldOverlaps(int it, int col, int row) const
{
    if (row == 0)
        return false;
    const int extra = m_format.showTitles() ? kTitleExtra : 0;
    const int w = item(it).Width + extra;
    for (int j = 0; j < kReportItems; ++j) {
        const ReportField& other = item(j);
        // The item itself and unplaced items (row 0 or less) never clash.
        if (j == it || other.Row <= 0 || other.Row != row)
            continue;
        const int c = other.Col;
        const int v = other.Width + extra;
        // The spans [col, col+w] and [c, c+v] are closed, so touching ends clash. Without titles,
        // an item at column 10 with width 5 clashes with a start at 15 but not at 16, so column 15
        // stays blank. A width-3 item clashes at column 7 (7+3 = 10) but not at 6.
        if ((c <= col + w && col + w <= c + v) || (c <= col && col <= c + v) || (col <= c && c <= col + w))
            return true;
    }
    return false;
}

GridPos LayoutEditor::gridAt(double xTw, double yTw, int charWidthTw, int charHeightTw, int scrollOffset)
{
    const double x = std::max(xTw, 0.0);
    const double y = std::max(yTw, 0.0);
    GridPos p;
    // With 120-twip columns, x = 300 and scroll -5: floor(2.5) = 2, then 2 + 5 + 1 gives column 8.
    // A cell size below 1 counts as 1, so there is no division by zero.
    p.col = static_cast<int>(std::floor(x / std::max(charWidthTw, 1))) - scrollOffset + 1;
    p.row = static_cast<int>(std::floor(y / std::max(charHeightTw, 1))) + 1;
    return p;
}

bool LayoutEditor::inLayoutArea(double yTw, int charHeightTw) const
{
    return yTw > kTopMarginTw && yTw < static_cast<double>(lines()) * charHeightTw;
}

void LayoutEditor::choose(int it)
{
    // An index outside 0..kReportItems-1 is ignored and the selection stays.
    if (it >= 0 && it < kReportItems)
        m_curItem = it;
}

bool LayoutEditor::placeAt(int col, int row)
{
    // Only placeAt checks the grid bounds. moveTo relies on the arrow steps' own edge checks.
    if (col < 1 || col > kPrintLineLen || row < 1 || row > kMaxReportLines)
        return false;
    return moveTo(col, row);
}

bool LayoutEditor::moveTo(int col, int row)
{
    if (fieldOverlaps(m_curItem, col, row))
        return false;
    ReportField& f = m_format.Fields[static_cast<size_t>(m_curItem)];
    f.Col = static_cast<int16_t>(col);
    f.Row = static_cast<int16_t>(row);
    return true;
}

bool LayoutEditor::moveUp()
{
    const ReportField& f = item(m_curItem);
    if (!f.placed() || f.Row <= 1)
        return false;
    return moveTo(f.Col, f.Row - 1);
}

bool LayoutEditor::moveDown()
{
    const ReportField& f = item(m_curItem);
    if (!f.placed() || f.Row >= lines())
        return false;
    return moveTo(f.Col, f.Row + 1);
}

bool LayoutEditor::moveLeft()
{
    const ReportField& f = item(m_curItem);
    if (!f.placed() || f.Col <= 1)
        return false;
    return moveTo(f.Col - 1, f.Row);
}

bool LayoutEditor::moveRight()
{
    const ReportField& f = item(m_curItem);
    if (!f.placed() || f.Col >= kLastArrowCol)
        return false;
    return moveTo(f.Col + 1, f.Row);
}

bool LayoutEditor::widen()
{
    ReportField& f = m_format.Fields[static_cast<size_t>(m_curItem)];
    if (f.Width >= maxWidth(m_curItem))
        return false;
    ++f.Width;
    // The test runs with the width already raised and takes the step back on a clash. An unplaced
    // item is on row 0, so it can always be widened up to maxWidth.
    if (fieldOverlaps(m_curItem, f.Col, f.Row)) {
        --f.Width;
        return false;
    }
    return true;
}

bool LayoutEditor::narrow()
{
    ReportField& f = m_format.Fields[static_cast<size_t>(m_curItem)];
    if (f.Width <= 1)
        return false;
    // A narrower span cannot newly overlap another, so no test is needed.
    --f.Width;
    return true;
}

bool LayoutEditor::moreLines()
{
    int16_t& l = m_format.Fields[0].Lines;
    if (l >= kMaxReportLines)
        return false;
    ++l;
    return true;
}

bool LayoutEditor::fewerLines()
{
    int16_t& l = m_format.Fields[0].Lines;
    if (l <= 1)
        return false;
    --l;
    return true;
}

bool LayoutEditor::remove()
{
    ReportField& f = m_format.Fields[static_cast<size_t>(m_curItem)];
    if (!f.placed())
        return false;
    // The width is left as it was, so placing the item again restores its former size.
    f.Row = 0;
    f.Col = 0;
    return true;
}

bool LayoutEditor::setTitles(bool on)
{
    m_format.Options.Width = on ? 1 : 0;
    if (!on)
        return true;
    for (int i = 0; i < kReportItems; ++i) {
        // Every item is tested, but unplaced ones sit on row 0 and pass. The first clash found is
        // the one the message names.
        if (fieldOverlaps(i, item(i).Col, item(i).Row)) {
            Beep();
            MsgBox(std::string(rtrim(itemName(i))) + " is too close to another field. Increase spacing.",
                MsgButtons::OK, MsgIcon::Exclamation);
            m_format.Options.Width = 0;
            return false;
        }
    }
    return true;
}

bool LayoutEditor::scrollLeft()
{
    // The offset runs from 0 down to kMinScroll, and a negative offset moves gridAt's columns
    // right.
    if (m_scroll <= kMinScroll) {
        Beep();
        return false;
    }
    --m_scroll;
    return true;
}

bool LayoutEditor::scrollRight()
{
    if (m_scroll >= 0) {
        Beep();
        return false;
    }
    ++m_scroll;
    return true;
}

} // namespace qiv
