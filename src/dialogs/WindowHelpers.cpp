/*
 * Shared layout and painting helpers for the dialogs: the bold dialog font and grey palette,
 * placement at designed twips through the twips conversions, fitting and centring on the screen,
 * the hand-drawn sunken frame, and a list delegate that draws item text with tab stops. Controls
 * made here are parented to the window passed in, and SetTabStops gives its delegate to the list
 * as parent.
 */
#include "WindowHelpers.h"

#include "Palette.h"
#include "Twips.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTextOption>
#include <QWidget>

#include <algorithm>

namespace qiv {

QFont DialogFont(double pointSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setBold(true);
    return font;
}

void ApplyDialogLook(QWidget* window)
{
    // Setting Base as well as Window makes the text boxes that inherit the palette grey too;
    // auto-fill has the background painted from the palette.
    window->setFont(DialogFont());
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, kGrey);
    pal.setColor(QPalette::Base, kGrey);
    SetDisabledTextColours(pal);
    window->setPalette(pal);
    window->setAutoFillBackground(true);
}

void SetDisabledTextColours(QPalette& palette)
{
    // Dark enough for a contrast above 3:1 on #C0C0C0, light enough to tell
    // from the black of enabled texts.
    const QColor disabled(0x60, 0x60, 0x60);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabled);
}

void PlaceTw(QWidget* control, int left, int top, int width, int height)
{
    control->setGeometry(twipsRect(left, top, width, height));
}

void FixFormSizeTw(QWidget* window, int width, int height)
{
    window->setFixedSize(twipsSize(width, height));
}

QPushButton* MakeButtonTw(
    QWidget* parent, const char* name, const QString& text, int left, int top, int width, int height)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    PlaceTw(button, left, top, width, height);
    return button;
}

QLabel* MakeLabelTw(QWidget* parent, const char* name, const QString& text, int left, int top, int width, int height)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    PlaceTw(label, left, top, width, height);
    return label;
}

QPoint GrowWithinScreen(const QWidget* window, const QSize& form, int wantX, int wantY)
{
    // What the window frame takes around the client area, so that the whole
    // window stays on the screen.
    constexpr int kFrameAllowanceW = 16;
    constexpr int kFrameAllowanceH = 48;
    // Negative wants mean no growth. Example: a form of 400 by 300 on an available 1920 by 1040
    // with wantY 900 gives maxH 992. Since 300 plus 900 exceeds it, dy becomes 692 and dx takes a
    // scroll bar's extent, say 16. maxW is 1904, so dx stays 16.
    int dx = std::max(0, wantX);
    int dy = std::max(0, wantY);
    if (const QScreen* scr = window->screen()) {
        const QRect avail = scr->availableGeometry();
        // Taking the larger of form and screen keeps maxW and maxH at least the form size, so
        // neither result goes negative even on a small screen.
        const int maxW = std::max(form.width(), avail.width() - kFrameAllowanceW);
        const int maxH = std::max(form.height(), avail.height() - kFrameAllowanceH);
        if (form.height() + dy > maxH) {
            dy = maxH - form.height();
            dx = std::max(0, wantX + window->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
        }
        dx = std::min(dx, maxW - form.width());
    }
    return {dx, dy};
}

void CenterForm(QWidget* window)
{
    QScreen* screen = window->screen();
    if (!screen)
        return;
    // This is the whole screen geometry, not the available area, so space taken by panels is not
    // allowed for.
    const QRect area = screen->geometry();
    // Before the first show the frame is not known: the client size stands in.
    const QSize size = window->isVisible() ? window->frameGeometry().size() : window->size();
    window->move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
}

void DrawSunkenBorder(QWidget* window, QWidget* control, QPainter& painter)
{
    // A control inside a nested widget is mapped into window coordinates, because the painter
    // draws on the window.
    const QPoint at = control->parentWidget() == window ? control->pos() : control->mapTo(window, QPoint(0, 0));
    const int l = at.x() - 3;
    const int r = at.x() + control->width() + 3;
    const int t = at.y() - 1;
    const int b = at.y() + control->height();

    painter.save();
    QPen pen = painter.pen();
    pen.setColor(Qt::black);
    painter.setPen(pen);
    // Black top and left with white bottom and right give the sunken look; save and restore leave
    // the caller's pen as it was.
    painter.drawLine(l, t, r, t);
    pen.setColor(Qt::white);
    painter.setPen(pen);
    painter.drawLine(l, b, r, b);
    pen.setColor(Qt::black);
    painter.setPen(pen);
    painter.drawLine(l, t, l, b);
    pen.setColor(Qt::white);
    painter.setPen(pen);
    painter.drawLine(r, t, r, b);
    painter.restore();
}

void SetReadOnly(QLineEdit* box)
{
    box->setReadOnly(true);
}

std::vector<double> TabStopPixels(const std::vector<int32_t>& stops, const QFont& font)
{
    // Example: an average character width of 6 pixels gives 1.5 pixels per unit, so a stop of 32
    // lands at 48 pixels.
    const double unit = QFontMetricsF(font).averageCharWidth() / 4.0;
    std::vector<double> px;
    px.reserve(stops.size());
    for (int32_t s : stops)
        px.push_back(s * unit);
    return px;
}

namespace {

// Paints an item's text with the list's tab stops; the rest (background,
// selection, focus) is the style's.
class TabStopDelegate : public QStyledItemDelegate
{
public:
    TabStopDelegate(std::vector<int32_t> stops, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_stops(std::move(stops))
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The style draws background, selection and focus from a copy whose text is removed; the
        // text is then drawn here with the tab settings.
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : nullptr;
        // Without a widget there is no style to draw with, so the base delegate paints the item
        // and the tab stops are ignored.
        if (!style) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
        textRect.adjust(1, 0, -1, 0);
        QTextOption to(Qt::AlignLeft | Qt::AlignVCenter);
        to.setWrapMode(QTextOption::NoWrap);
        // No stops means every 32 units. One stop repeats at its own distance, and a distance of
        // zero or less is raised to one pixel. Several stops become fixed left stops.
        const std::vector<int32_t> stops = m_stops.empty() ? std::vector<int32_t> {32} : m_stops;
        const std::vector<double> px = TabStopPixels(stops, opt.font);
        if (px.size() == 1) {
            to.setTabStopDistance(px[0] > 0 ? px[0] : 1);
        } else {
            QList<QTextOption::Tab> tabs;
            for (double p : px)
                tabs.append(QTextOption::Tab(p, QTextOption::LeftTab));
            to.setTabs(tabs);
        }
        painter->save();
        painter->setFont(opt.font);
        const bool selected = opt.state & QStyle::State_Selected;
        // The text colour follows the item's enabled state and its selection, taken from the
        // palette's normal or disabled group.
        painter->setPen(opt.palette.color(opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled,
            selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(QRectF(textRect), text, to);
        painter->restore();
    }

private:
    std::vector<int32_t> m_stops;
};

} // namespace

void SetTabStops(QListWidget* list, const std::vector<int32_t>& stops)
{
    // The delegate it replaces stays with the list, which may still own it.
    list->setItemDelegate(new TabStopDelegate(stops, list));
    // The repaint makes the items already shown take the new stops.
    list->viewport()->update();
}

} // namespace qiv
