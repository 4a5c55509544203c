#pragma once
// The rows both search dialogs show: one line per field, the field's name on
// a label and the text sought in a box beside it (lblFieldName<i> and
// txtFieldData<i>). The rows of unused fields (width 0) are hidden but keep
// their places, so an unused field leaves a gap.
//
// The rows sit in a scrolling area that starts at the window's left edge, one
// pixel above row 0 (room for the boxes' sunken frames). Unscrolled, a row
// stands exactly where the window's design puts it; when the window cannot
// grow enough to show every row, the rest are reached by scrolling.

#include "store/Records.h"

#include <QPoint>
#include <QScrollArea>

#include <vector>

class QLabel;

namespace qiv {

class FilteredLineEdit;
struct CatalogSession;
struct FontMeasures;

class CriteriaRows : public QScrollArea
{
    Q_OBJECT
public:
    // The rows show the fields of cat and are laid out in font's measures;
    // both are read at every call and must outlive the rows.
    CriteriaRows(const CatalogSession& cat, const FontMeasures& font, int rowCount, QWidget* window);

    // Lays the rows out from the window's design: labels at labelLeftTw, row 0
    // at row0TopTw, labels labelWidthTw wide; the box of a row starts 3
    // pixels right of its label and is 40 average characters (plus 2 pixels
    // each) wide. Shows the rows of the fields in use with their names and
    // hides the others.
    void LayOut(int labelLeftTw, int row0TopTw, int labelWidthTw);

    // Puts each entry's text into the box of its field.
    void Fill(const std::vector<SearchCriterion>& list);
    // One criterion per used field whose box is not empty, in field order,
    // the text exactly as typed.
    std::vector<SearchCriterion> Collect() const;
    // Empties the boxes of the used fields.
    void ClearUsed();

    int rowCount() const { return static_cast<int>(m_labels.size()); }
    bool used(int row) const;
    QLabel* label(int row) const { return m_labels[static_cast<size_t>(row)]; }
    FilteredLineEdit* box(int row) const { return m_boxes[static_cast<size_t>(row)]; }
    FilteredLineEdit* firstUsedBox() const;

    int boxHeight() const { return m_boxHeight; }
    int pitch() const { return m_boxHeight + 3; }
    // The lower right corner, in window pixels, of the used rows with their
    // frames, as they stand unscrolled; (0, 0) when no field is in use.
    QPoint usedExtent() const { return m_extent; }
    // Sets the area's size: it reaches right and down to these window pixels.
    void placeArea(int right, int bottom);

private:
    const CatalogSession& m_cat;
    const FontMeasures& m_font;
    QWidget* m_panel;
    std::vector<QLabel*> m_labels;
    std::vector<FilteredLineEdit*> m_boxes;
    int m_areaTop = 0;
    int m_boxHeight = 0;
    QPoint m_extent;
};

// The font measures the rows are laid out in: the main window's (font),
// taken at start-up, or, before that, those of the given window's own font.
struct RowMeasures
{
    int CharMaxWidthTw = 0;
    int CharAvgWidthTw = 0;
    int LineHeightTw = 0;
};
RowMeasures rowMeasures(const FontMeasures& font, const QWidget* window);

} // namespace qiv
