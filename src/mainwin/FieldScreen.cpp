/*
 * Builds and lays out the column of field rows and paints their frames and marks. createRows makes
 * one label and one FieldBox per field, all hidden; the other members dereference those pointers,
 * so it runs first. FieldScreenSetup shows and sizes the rows a catalogue uses, records where the
 * key and sum marks go and links the tab order; hideAllRows hides every row. Each layout change
 * ends in placePictureArea, which moves the two picture labels and sets the widget's least size.
 * paintEvent draws from the IconPos arrays filled during setup, and the four pixmaps are built
 * once and kept.
 */
#include "FieldScreen.h"

#include "dialogs/Palette.h"
#include "dialogs/Twips.h"
#include "dialogs/WindowHelpers.h"
#include "platform/CodePage.h"
#include "store/CatalogFiles.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>

namespace qiv {

namespace {

// Design of row 0, in twips on the window. The button row above the field
// screen takes the first 252 twips, which the screen leaves out.
constexpr int kButtonRowTw = 252;
// Row 0's top in the window's design; the screen's own top is kButtonRowTw lower, so rowTopPx
// subtracts it.
constexpr int kRowTopTw = 480;
constexpr int kLabelLeftTw = 360;
// Boxes are never wider than 35 characters, but setMaxLength keeps the full field length, so a
// 60-character field shows 35 and scrolls.
constexpr int kMaxBoxChars = 35;
constexpr int kImage1LeftTw = 7320;
constexpr int kImage2LeftTw = 8400;
constexpr int kImageTopTw = 5280;
// Pixels, not twips: both picture labels and their pixmaps are this fixed size.
constexpr int kImageSizePx = 48;

// The field boxes' caret: a solid block 4 pixels wide.
class BlockCaretStyle : public QProxyStyle
{
public:
    // Only the caret width changes; every other metric comes from the base style.
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_TextCursorWidth)
            return 4;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

QStyle* blockCaretStyle()
{
    // One style object, made on the first call and kept for the whole run, shared by every
    // FieldBox.
    static BlockCaretStyle* style = new BlockCaretStyle;
    return style;
}

// Rows sit one box height plus 3 pixels apart: with a 20-pixel box, row 2 starts 46 pixels below
// row 0.
int rowTopPx(int row, int boxHeight)
{
    return twipsToPx(kRowTopTw - kButtonRowTw) + row * (boxHeight + 3);
}

} // namespace

FieldBox::FieldBox(int index, QWidget* parent)
    : FilteredLineEdit(parent)
    , m_index(index)
{
    // Control codes below 32 and code 127 are refused.
    setCharFilter([](int code) { return code >= 32 && code != 127; });
    setObjectName(QStringLiteral("txtFieldData%1").arg(index));
    setFrame(false);
    setStyle(blockCaretStyle());
    QPalette pal = palette();
    pal.setColor(QPalette::Base, kGrey);
    pal.setColor(QPalette::Text, Qt::black);
    setPalette(pal);
}

// The index goes out with the signal so the owner can ask nextShownBox where to go.
void FieldBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter inserts nothing and makes no sound: it moves the focus.
        emit enterPressed(m_index);
        event->accept();
        return;
    }
    FilteredLineEdit::keyPressEvent(event);
}

void FieldBox::focusInEvent(QFocusEvent* event)
{
    // The base handler runs first, so the box already holds the focus when focused is emitted.
    FilteredLineEdit::focusInEvent(event);
    emit focused(m_index);
}

FieldScreen::FieldScreen(const FontMeasures& fonts, QWidget* parent)
    : QWidget(parent)
    , m_fonts(fonts)
{
    setObjectName(QStringLiteral("fieldScreen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kGrey);
    setPalette(pal);

    // Only Image1 gets a one-pixel frame; Image2 has none.
    m_image1 = new QLabel(this);
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->setFrameShape(QFrame::Box);
    m_image1->setLineWidth(1);
    m_image1->setScaledContents(true);
    m_image1->setFixedSize(kImageSizePx, kImageSizePx);
    m_image1->setPixmap(defaultPicture());
    m_image2 = new QLabel(this);
    m_image2->setObjectName(QStringLiteral("Image2"));
    m_image2->setScaledContents(true);
    m_image2->setFixedSize(kImageSizePx, kImageSizePx);
    m_image2->setPixmap(defaultPicture());
}

void FieldScreen::createRows()
{
    for (int i = 0; i < kFieldCount; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("lblFieldName%1").arg(i));
        label->hide();
        auto* box = new FieldBox(i, this);
        box->hide();
        m_labels[static_cast<size_t>(i)] = label;
        m_boxes[static_cast<size_t>(i)] = box;
    }
    // The least height the toolkit keeps for a one-line box in this font.
    m_boxHeight = m_boxes[0]->minimumSizeHint().height();
    const FontMeasures& s = m_fonts;
    const int labelLeft = twipsToPx(kLabelLeftTw);
    // The label column is 14 of the font's widest characters, with a 3-pixel gap before the boxes.
    const int labelWidth = twipsToPx(14 * s.CharMaxWidthTw);
    const int boxLeft = labelLeft + labelWidth + 3;
    for (int i = 0; i < kFieldCount; ++i) {
        const int top = rowTopPx(i, m_boxHeight);
        m_labels[static_cast<size_t>(i)]->setGeometry(labelLeft, top, labelWidth, twipsToPx(s.LineHeightTw));
        // This width is a placeholder; FieldScreenSetup resizes every shown box to its field
        // length.
        m_boxes[static_cast<size_t>(i)]->setGeometry(boxLeft, top, twipsToPx(200), m_boxHeight);
    }
    placePictureArea();
}

void FieldScreen::hideAllRows()
{
    for (int i = 0; i < kFieldCount; ++i) {
        m_labels[static_cast<size_t>(i)]->hide();
        m_boxes[static_cast<size_t>(i)]->hide();
        m_keyIcon[static_cast<size_t>(i)].Shown = false;
        m_sumIcon[static_cast<size_t>(i)].Shown = false;
    }
    placePictureArea();
    update();
}

std::vector<int> FieldScreen::FieldScreenSetup(const CatalogSession& catalog)
{
    std::vector<int> speedFields;
    QWidget* previous = nullptr;
    // The last field is left out here and hidden after the loop.
    for (int i = 0; i < kFieldCount - 1; ++i) {
        const auto idx = static_cast<size_t>(i);
        QLabel* label = m_labels[idx];
        FieldBox* box = m_boxes[idx];
        m_keyIcon[idx].Shown = false;
        m_sumIcon[idx].Shown = false;
        const int len = catalog.CatHeader.FieldLen[idx];
        // A field of length 0 or less has no row, and its box stays out of the tab chain because
        // previous is not updated.
        if (len <= 0) {
            label->hide();
            box->hide();
            continue;
        }
        label->setFixedHeight(twipsToPx(m_fonts.LineHeightTw));
        label->setText(fromAnsi(catalog.Fields[idx].Name));
        // A 10-character field with an 8-pixel widest character gets an 80-pixel box.
        const int width = std::min(len, kMaxBoxChars) * m_fonts.CharMaxWidthPx;
        box->resize(width, m_boxHeight);
        box->setMaxLength(len);
        label->show();
        box->show();
        const int attr = catalog.Fields[idx].Attr;
        if (IsKeyField(attr)) {
            // The key mark's X works out to 3 pixels; it shares the label's top.
            m_keyIcon[idx] = IconPos {(40 + 7) / 15, label->y(), true};
            // Only the first three key fields in field order get speed searches; later key fields
            // still show the mark.
            if (speedFields.size() < 3)
                speedFields.push_back(i);
        }
        if (IsSumField(attr))
            m_sumIcon[idx] = IconPos {box->x() + box->width() + twipsToPx(80), label->y(), true};
        // The shown boxes come first in the tab order, in field order.
        if (previous)
            setTabOrder(previous, box);
        previous = box;
    }
    m_labels[kPicSoundField]->hide();
    m_boxes[kPicSoundField]->hide();
    placePictureArea();
    update();
    return speedFields;
}

FieldBox* FieldScreen::firstShownBox() const
{
    for (int i = 0; i < kFieldCount - 1; ++i)
        if (m_boxes[static_cast<size_t>(i)]->isVisibleTo(this))
            return m_boxes[static_cast<size_t>(i)];
    return nullptr;
}

// Walks forward and wraps: with boxes 0, 2 and 5 shown, from 5 it returns 0. With no other box
// shown it answers i itself.
int FieldScreen::nextShownBox(int i) const
{
    for (int step = 1; step <= kFieldCount; ++step) {
        const int j = (i + step) % kFieldCount;
        if (j == i)
            break;
        if (m_boxes[static_cast<size_t>(j)]->isVisibleTo(this))
            return j;
    }
    return i;
}

void FieldScreen::placePictureArea()
{
    // The thumbnail and the sound icon keep their design place unless the
    // shown rows reach down to it; then they move below the rows, so a long
    // catalogue never hides them or is hidden by them.
    int rowsBottom = 0;
    // The least width always takes in the second picture plus 8 pixels; a box reaching further
    // widens it by room for a sum mark.
    int rowsRight = twipsToPx(kImage2LeftTw) + kImageSizePx + 8;
    for (int i = 0; i < kFieldCount; ++i) {
        const QLineEdit* b = m_boxes[static_cast<size_t>(i)];
        if (b && b->isVisibleTo(this)) {
            rowsBottom = std::max(rowsBottom, b->geometry().bottom());
            rowsRight = std::max(rowsRight, b->geometry().right() + twipsToPx(80) + 20);
        }
    }
    int top = twipsToPx(kImageTopTw - kButtonRowTw);
    const int left1 = twipsToPx(kImage1LeftTw);
    const QRect designed(left1, top, twipsToPx(kImage2LeftTw) - left1 + kImageSizePx, kImageSizePx);
    for (int i = 0; i < kFieldCount; ++i) {
        const QLineEdit* b = m_boxes[static_cast<size_t>(i)];
        // Each box is grown by 4 pixels sideways and 2 up and down before the test, so a row that
        // only nearly touches the pictures still pushes them below all rows.
        if (b && b->isVisibleTo(this) && b->geometry().adjusted(-4, -2, 4, 2).intersects(designed))
            top = std::max(top, rowsBottom + 8);
    }
    m_image1->move(left1, top);
    m_image2->move(twipsToPx(kImage2LeftTw), top);
    // Sets the least size to the lowest picture plus an 8-pixel margin, so the window does not
    // shrink over the moved pictures.
    setMinimumSize(rowsRight, top + kImageSizePx + 8);
}

// The boxes are frameless, so their sunken borders are painted here on the screen itself, after
// the base paint.
void FieldScreen::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    for (int i = 0; i < kFieldCount; ++i) {
        const QLineEdit* b = m_boxes[static_cast<size_t>(i)];
        if (b && b->isVisibleTo(this))
            DrawSunkenBorder(this, const_cast<QLineEdit*>(b), painter);
    }
    for (int i = 0; i < kFieldCount; ++i) {
        const IconPos& k = m_keyIcon[static_cast<size_t>(i)];
        if (k.Shown)
            painter.drawPixmap(k.X, k.Y, keyMark());
        const IconPos& sm = m_sumIcon[static_cast<size_t>(i)];
        if (sm.Shown)
            painter.drawPixmap(sm.X, sm.Y - 1, sumMark());
    }
}

QPixmap FieldScreen::keyMark()
{
    // Built on the first call only; every later call returns a QPixmap sharing the same image
    // data.
    static const QPixmap pm = [] {
        QPixmap p(16, 16);
        p.fill(Qt::transparent);
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(QPen(QColor(0x80, 0x60, 0x00), 2));
        g.setBrush(QColor(0xE0, 0xC0, 0x20));
        g.drawEllipse(QRectF(1.5, 4.5, 6, 6));
        g.drawLine(QPointF(7.5, 7.5), QPointF(14.5, 7.5));
        g.drawLine(QPointF(12.5, 7.5), QPointF(12.5, 11));
        g.drawLine(QPointF(14.5, 7.5), QPointF(14.5, 10));
        return p;
    }();
    return pm;
}

QPixmap FieldScreen::sumMark()
{
    static const QPixmap pm = [] {
        QPixmap p(16, 16);
        p.fill(Qt::transparent);
        QPainter g(&p);
        g.setPen(QPen(Qt::darkBlue, 2));
        g.drawPolyline(QPolygon({QPoint(12, 3), QPoint(3, 3), QPoint(8, 8), QPoint(3, 13), QPoint(12, 13)}));
        return p;
    }();
    return pm;
}

// The empty picture: a dashed grey rectangle inset 4 pixels, put back on both picture labels when
// the screen is erased.
QPixmap FieldScreen::defaultPicture()
{
    static const QPixmap pm = [] {
        QPixmap p(kImageSizePx, kImageSizePx);
        p.fill(kGrey);
        QPainter g(&p);
        g.setPen(QPen(Qt::gray, 1, Qt::DashLine));
        g.drawRect(4, 4, kImageSizePx - 9, kImageSizePx - 9);
        return p;
    }();
    return pm;
}

// A speaker shape with two arcs, drawn on the same grey as the screen.
QPixmap FieldScreen::soundPicture()
{
    static const QPixmap pm = [] {
        QPixmap p(kImageSizePx, kImageSizePx);
        p.fill(kGrey);
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        g.setBrush(Qt::black);
        g.setPen(Qt::black);
        g.drawRect(10, 18, 8, 12);
        g.drawPolygon(QPolygon({QPoint(18, 18), QPoint(28, 10), QPoint(28, 38), QPoint(18, 30)}));
        g.setBrush(Qt::NoBrush);
        g.drawArc(QRect(26, 14, 10, 20), -60 * 16, 120 * 16);
        g.drawArc(QRect(26, 8, 16, 32), -60 * 16, 120 * 16);
        return p;
    }();
    return pm;
}

} // namespace qiv
