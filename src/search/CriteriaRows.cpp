/*
 * Builds and lays out the search dialogs' field rows inside a scroll area. The constructor creates
 * rowCount label and box pairs on a RowPanel, all hidden. LayOut places every pair from twips
 * values, shows only the rows of used fields and records their extent for the caller, which then
 * sizes the visible area with placeArea. Fill, Collect and ClearUsed move criteria in and out of
 * the boxes by field number. Whether a row is used is decided by used(), from the catalogue's
 * field widths, read at each call.
 */
#include "CriteriaRows.h"

#include "dialogs/FilteredLineEdit.h"
#include "dialogs/Twips.h"
#include "dialogs/WindowHelpers.h"

#include "platform/CodePage.h"
#include "store/CatalogSession.h"
#include "store/FontMeasures.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace qiv {

namespace {

// The surface the rows stand on. It draws the sunken frame around every
// shown box, so the frames scroll with their boxes.
class RowPanel : public QWidget
{
public:
    // Holds a reference to the vector, not a copy, so boxes added after the panel is built are
    // still framed.
    RowPanel(const std::vector<FilteredLineEdit*>& boxes, QWidget* parent)
        : QWidget(parent)
        , m_boxes(boxes)
    {
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The frames are painted after the base paint and only around boxes that are shown.
        QWidget::paintEvent(event);
        QPainter painter(this);
        for (FilteredLineEdit* box : m_boxes)
            if (!box->isHidden())
                DrawSunkenBorder(this, box, painter);
    }

private:
    const std::vector<FilteredLineEdit*>& m_boxes;
};

} // namespace

RowMeasures rowMeasures(const FontMeasures& font, const QWidget* window)
{
    // Returned unchanged when all three measures are positive; each measure of 0 or less is
    // replaced on its own.
    RowMeasures m {font.CharMaxWidthTw, font.CharAvgWidthTw, font.LineHeightTw};
    if (m.CharMaxWidthTw > 0 && m.CharAvgWidthTw > 0 && m.LineHeightTw > 0)
        return m;
    // Not measured yet: the window's own font, measured the way start-up
    // measures the main window's.
    const QFontMetrics fm(window->font());
    if (m.CharMaxWidthTw <= 0) {
        int widest = 0;
        // The widest printable character among codes 0x20 to 0xFF of the code page, converted
        // through fromAnsi.
        for (int c = 0x20; c < 0x100; ++c) {
            const QString ch = fromAnsi(std::string(1, static_cast<char>(c)));
            if (ch[0].isPrint())
                widest = std::max(widest, fm.horizontalAdvance(ch));
        }
        m.CharMaxWidthTw = widest * TwipsPerPixel;
    }
    if (m.CharAvgWidthTw <= 0)
        m.CharAvgWidthTw = fm.averageCharWidth() * TwipsPerPixel;
    if (m.LineHeightTw <= 0)
        m.LineHeightTw = (fm.height() + 4) * TwipsPerPixel;
    return m;
}

CriteriaRows::CriteriaRows(const CatalogSession& cat, const FontMeasures& font, int rowCount, QWidget* window)
    : QScrollArea(window)
    , m_cat(cat)
    , m_font(font)
{
    setObjectName(QStringLiteral("fraRows"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setBackgroundRole(QPalette::Window);
    setWidgetResizable(false);

    m_labels.reserve(static_cast<size_t>(rowCount));
    m_boxes.reserve(static_cast<size_t>(rowCount));
    // Created before the rows are pushed; it sees them through its reference to m_boxes.
    m_panel = new RowPanel(m_boxes, this);
    m_panel->setObjectName(QStringLiteral("pnlRows"));
    for (int i = 0; i < rowCount; ++i) {
        auto* label = new QLabel(m_panel);
        label->setObjectName(QStringLiteral("lblFieldName%1").arg(i));
        label->setTextFormat(Qt::PlainText);
        label->hide();
        auto* box = new FilteredLineEdit(m_panel);
        box->setObjectName(QStringLiteral("txtFieldData%1").arg(i));
        // No built-in frame, because RowPanel draws the frames so that they scroll with the boxes.
        box->setFrame(false);
        QPalette pal = box->palette();
        pal.setColor(QPalette::Text, Qt::black);
        box->setPalette(pal);
        box->hide();
        m_labels.push_back(label);
        m_boxes.push_back(box);
    }
    // widgetResizable is false, so the panel keeps the size LayOut gives it and the area scrolls
    // over it.
    setWidget(m_panel);
}

bool CriteriaRows::used(int row) const
{
    // Rows outside 0 to kFieldCount - 1 and fields of width 0 are unused.
    return row >= 0 && row < kFieldCount && m_cat.CatHeader.FieldLen[static_cast<size_t>(row)] > 0;
}

void CriteriaRows::LayOut(int labelLeftTw, int row0TopTw, int labelWidthTw)
{
    const RowMeasures m = rowMeasures(m_font, window());

    const int row0Top = twipsToPx(row0TopTw);
    m_areaTop = row0Top - 1;
    move(0, m_areaTop);

    // The least height the toolkit keeps for a one-line box in this font; the
    // rows follow each other 3 pixels apart.
    m_boxHeight = m_boxes.front()->minimumSizeHint().height();
    const int labelLeft = twipsToPx(labelLeftTw);
    const int labelWidth = std::max(0, twipsToPx(labelWidthTw));
    const int labelHeight = twipsToPx(m.LineHeightTw);
    const int boxLeft = labelLeft + labelWidth + 3;
    // 40 average characters of 2 extra pixels each.
    const int boxWidth = twipsToPx(40.0 * (m.CharAvgWidthTw + 2 * TwipsPerPixel));

    // Reset so rows used in an earlier layout no longer count; it stays (0, 0) when no field is
    // used.
    m_extent = QPoint();
    for (int i = 0; i < rowCount(); ++i) {
        QLabel* lbl = label(i);
        FilteredLineEdit* txt = box(i);
        // Relative to the area, row 0 sits 1 pixel down; with a 20-pixel box (pitch 23), row 2 is
        // at 1 + 46 = 47. Hidden rows get their place too, which leaves the gap.
        const int top = (row0Top - m_areaTop) + i * pitch();
        lbl->setGeometry(labelLeft, top, labelWidth, labelHeight);
        txt->setGeometry(boxLeft, top, boxWidth, m_boxHeight);
        if (!used(i)) {
            lbl->hide();
            txt->hide();
            continue;
        }
        lbl->setText(fromAnsi(m_cat.Fields[static_cast<size_t>(i)].Name));
        lbl->show();
        txt->show();
        // The frame reaches 3 pixels right of the box and lies on its bottom
        // edge.
        m_extent.setX(std::max(m_extent.x(), boxLeft + boxWidth + 4));
        // Adding m_areaTop turns the area-relative top back into window pixels.
        m_extent.setY(std::max(m_extent.y(), m_areaTop + top + m_boxHeight + 1));
    }
    // The panel is sized in area coordinates, at least 1 by 1.
    m_panel->resize(std::max(1, m_extent.x()), std::max(1, m_extent.y() - m_areaTop));
}

void CriteriaRows::placeArea(int right, int bottom)
{
    // bottom is in window pixels, so the height is measured from m_areaTop: a bottom of 300 with
    // m_areaTop 40 gives 260.
    resize(std::max(1, right), std::max(1, bottom - m_areaTop));
}

void CriteriaRows::Fill(const std::vector<SearchCriterion>& list)
{
    // Out-of-range field numbers are skipped; other boxes keep their text, and a later entry for
    // the same field overwrites an earlier one.
    for (const SearchCriterion& c : list)
        if (c.FieldNo >= 0 && c.FieldNo < rowCount())
            box(c.FieldNo)->setText(fromAnsi(c.Text));
}

std::vector<SearchCriterion> CriteriaRows::Collect() const
{
    std::vector<SearchCriterion> list;
    for (int i = 0; i < rowCount(); ++i) {
        const QString text = box(i)->text();
        // Text in the box of an unused row is left out even if present.
        if (used(i) && !text.isEmpty())
            list.push_back(SearchCriterion {static_cast<int16_t>(i), toAnsi(text)});
    }
    return list;
}

void CriteriaRows::ClearUsed()
{
    for (int i = 0; i < rowCount(); ++i)
        if (used(i))
            box(i)->clear();
}

// nullptr when no field is used.
FilteredLineEdit* CriteriaRows::firstUsedBox() const
{
    for (int i = 0; i < rowCount(); ++i)
        if (used(i))
            return box(i);
    return nullptr;
}

} // namespace qiv
