/*
 * Implements the report layout editor dialog, which works on the copy m_work through the
 * LayoutEditor m_layout. The constructor sets the grid size m_colTw and m_lineTw first, then
 * builds a band of character cells (LayoutArea) holding one hidden label per item, and a panel of
 * readouts and buttons below it, all placed in twips. Each handler asks m_layout for a change and
 * redraws only when the change is accepted. The redraw goes through UpdateFieldPosition for the
 * chosen item, SetReportEnd for the line count, or DrawLayout for everything. OK copies m_work
 * into the caller's format; Cancel never touches it.
 */
#include "frmRptSetup.h"

#include "dialogs/QtUi.h"
#include "dialogs/Twips.h"
#include "dialogs/WindowHelpers.h"

#include "platform/CodePage.h"
#include "platform/Progress.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>

namespace qiv {

namespace {

// Fixed form width in twips; the panel spans it, and the hint and page-edge lines are inset 120
// twips on each side.
constexpr int kFormWidthTw = 9600;
// Height of the control panel in twips, added below the band's area to give the form's height.
constexpr int kPanelHeightTw = 2160;
constexpr int kGridMark = 10; // every tenth column line is drawn darker

// The layout area: the band of the entry's print lines, drawn as a framed
// grid of character cells, one row per line; clicks on it place the
// selected item.
class LayoutArea : public QWidget
{
public:
    // Keeps the form so painting can read its grid size and scroll offset and so clicks can be
    // passed to it.
    LayoutArea(frmRptSetup* form)
        : QWidget(form)
        , m_form(form)
    {
        setObjectName("layoutArea");
        setCursor(Qt::CrossCursor);
    }

protected:
    // Forwards presses of any button in the band's own pixel coordinates; Form_MouseDown drops all
    // but the left button and clicks below the lines.
    void mousePressEvent(QMouseEvent* event) override
    {
        const QPointF at = event->position();
        m_form->Form_MouseDown(event->button(), at.x(), at.y());
    }

    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter p(this);
        const int col = m_form->columnPx();
        const int line = m_form->linePx();
        const int bottom = height() - 1;
        // White like the paper, so the band stands out from the grey form.
        p.fillRect(rect(), Qt::white);
        const QColor light(0xB0, 0xB0, 0xB0);
        const QColor mark(0x80, 0x80, 0x80);
        // Ticks are a fifth of a line high but at least 2 pixels: a 16-pixel line gives 16 / 5 =
        // 3.
        const int tick = std::max(2, line / 5);
        // A short tick under every character cell, and a full line every
        // tenth column; the lines keep their place in the format while it
        // scrolls, so they fall after columns 10, 20, 30, ...
        const int offset = m_form->layout().scrollOffset();
        // Starts at 1 because the frame already draws the left edge; x = i * col is the boundary
        // after view column i.
        for (int i = 1; i * col < width(); ++i) {
            // i - offset is the format's column at that boundary; adding kGridMark and taking %
            // again keeps the remainder non-negative when it is negative, e.g. i 3, offset 5: (-2
            // % 10 + 10) % 10 = 8, so no dark line.
            if (((i - offset) % kGridMark + kGridMark) % kGridMark == 0) {
                p.setPen(mark);
                p.drawLine(i * col, 0, i * col, bottom);
                // A dark line runs the full height, so that column gets no ticks.
                continue;
            }
            p.setPen(light);
            for (int y = line; y <= bottom + 1; y += line)
                p.drawLine(i * col, y - tick, i * col, y - 1);
        }
        p.setPen(light);
        // Row separators stop short of the bottom, where the frame's edge lies.
        for (int y = line; y < bottom; y += line)
            p.drawLine(0, y, width() - 1, y);
        p.setPen(palette().color(QPalette::Dark));
        p.drawRect(0, 0, width() - 1, bottom);
    }

private:
    frmRptSetup* m_form;
};

// Tool button showing an arrow, placed in twips; with NoFocus it never takes keyboard focus from
// the combo box or the dialog buttons.
QToolButton* makeArrow(QWidget* parent, const char* name, Qt::ArrowType arrow, int left, int top, int w, int h)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setArrowType(arrow);
    b->setFocusPolicy(Qt::NoFocus);
    PlaceTw(b, left, top, w, h);
    return b;
}

// Sunken, centred, 270-twip-high label for a number that the handlers fill in.
QLabel* makeReadout(QWidget* parent, const char* name, int left, int top, int width)
{
    QLabel* l = MakeLabelTw(parent, name, QString(), left, top, width, 270);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

} // namespace

// m_layout is built on m_work, not on format; this relies on m_work being declared before
// m_layout, because members are initialised in declaration order.
frmRptSetup::frmRptSetup(ReportFormat& format, const std::string& captionSuffix, const CatalogSession& catalog,
    const FontMeasures& fonts, int pageColumns, QWidget* parent)
    : ValueDialog(parent)
    , m_target(format)
    , m_work(format)
    , m_layout(m_work, catalog.CatHeader, catalog.Fields, pageColumns)
{
    // The busy pointer while the layout is built, the normal one once the
    // editor is up.
    const BusyRun loading;
    setObjectName("frmRptSetup");
    setWindowTitle(tr("Edit Report Format") + fromAnsi(captionSuffix));
    ApplyDialogLook(this);

    // One column is the average character width and one line the
    // character height of the main window's font (this window's, when the
    // main window has not measured its own).
    const QFontMetrics fm(font());
    // A measure of 0 or less counts as not measured. In that case a 7-pixel average width becomes
    // 7 * TwipsPerPixel twips.
    m_colTw = fonts.CharAvgWidthTw > 0 ? fonts.CharAvgWidthTw : fm.averageCharWidth() * TwipsPerPixel;
    m_lineTw = fonts.CharHeightTw > 0 ? fonts.CharHeightTw : fm.height() * TwipsPerPixel;

    // The band's area holds kMaxReportLines lines plus 120 twips; the panel starts right below it.
    const int areaHeightTw = kMaxReportLines * m_lineTw + 120;
    FixFormSizeTw(this, kFormWidthTw, areaHeightTw + kPanelHeightTw);

    layoutArea = new LayoutArea(this);
    // One label per report item, all hidden until DrawLayout shows those with a Row above 0. The
    // event filter lets eventFilter turn a press on a label into choosing that item. The arrow
    // cursor sets labels apart from the band's cross cursor.
    for (int i = 0; i < kReportItems; ++i) {
        auto* l = new QLabel(layoutArea);
        l->setObjectName(QStringLiteral("lblField%1").arg(i));
        l->setTextFormat(Qt::PlainText);
        l->setAutoFillBackground(true);
        l->setCursor(Qt::ArrowCursor);
        l->installEventFilter(this);
        l->hide();
        lblField[static_cast<size_t>(i)] = l;
    }
    // Marks the bottom of the entry's lines; SetReportEnd moves it.
    linRptEnd = new QFrame(this);
    linRptEnd->setObjectName("linRptEnd");
    linRptEnd->setFrameShape(QFrame::HLine);
    linRptEnd->setFrameShadow(QFrame::Plain);

    Panel3D3 = new QFrame(this);
    Panel3D3->setObjectName("Panel3D3");
    Panel3D3->setFrameShape(QFrame::Panel);
    Panel3D3->setFrameShadow(QFrame::Raised);
    PlaceTw(Panel3D3, 0, areaHeightTw, kFormWidthTw, kPanelHeightTw);

    lblLines = MakeLabelTw(Panel3D3, "lblLines", tr("# Lines:"), 120, 150, 720, 240);
    panNumLines = makeReadout(Panel3D3, "panNumLines", 840, 135, 480);
    Spin1Up = makeArrow(Panel3D3, "Spin1Up", Qt::UpArrow, 1320, 105, 255, 165);
    Spin1Down = makeArrow(Panel3D3, "Spin1Down", Qt::DownArrow, 1320, 270, 255, 165);
    Label1 = MakeLabelTw(Panel3D3, "Label1", tr(" Width:"), 1800, 150, 720, 240);
    panFieldLength = makeReadout(Panel3D3, "panFieldLength", 2520, 135, 480);
    Spin2Up = makeArrow(Panel3D3, "Spin2Up", Qt::UpArrow, 3000, 105, 255, 165);
    Spin2Down = makeArrow(Panel3D3, "Spin2Down", Qt::DownArrow, 3000, 270, 255, 165);
    lblFieldList = MakeLabelTw(Panel3D3, "lblFieldList", tr("Name:"), 3480, 150, 720, 240);
    cboFieldName = new QComboBox(Panel3D3);
    cboFieldName->setObjectName("cboFieldName");
    PlaceTw(cboFieldName, 4200, 105, 2400, 315);

    cmdLeft = makeArrow(Panel3D3, "cmdLeft", Qt::LeftArrow, 120, 600, 330, 330);
    cmdUp = makeArrow(Panel3D3, "cmdUp", Qt::UpArrow, 480, 600, 330, 330);
    cmdDown = makeArrow(Panel3D3, "cmdDown", Qt::DownArrow, 840, 600, 330, 330);
    cmdRight = makeArrow(Panel3D3, "cmdRight", Qt::RightArrow, 1200, 600, 330, 330);
    Label2 = MakeLabelTw(Panel3D3, "Label2", tr("Col:"), 1800, 645, 480, 240);
    lblXCoord = makeReadout(Panel3D3, "lblXCoord", 2280, 630, 600);
    Label4 = MakeLabelTw(Panel3D3, "Label4", tr("Row:"), 3120, 645, 480, 240);
    lblYCoord = makeReadout(Panel3D3, "lblYCoord", 3600, 630, 600);
    // Not auto-default, so Enter keeps pressing OK (the default) even after Remove was clicked.
    cmdRemove = MakeButtonTw(Panel3D3, "cmdRemove", tr("&Remove"), 4440, 600, 1092, 345);
    cmdRemove->setAutoDefault(false);

    Label3 = MakeLabelTw(Panel3D3, "Label3", tr("Scroll Page:"), 120, 1125, 1080, 240);
    cmdScrLeft = makeArrow(Panel3D3, "cmdScrLeft", Qt::LeftArrow, 1200, 1080, 330, 330);
    cmdScrRight = makeArrow(Panel3D3, "cmdScrRight", Qt::RightArrow, 1560, 1080, 330, 330);
    chkTitles = new QCheckBox(tr("Show Titles"), Panel3D3);
    chkTitles->setObjectName("chkTitles");
    PlaceTw(chkTitles, 2160, 1110, 1680, 270);
    cmdOK = MakeButtonTw(Panel3D3, "cmdOK", tr("&OK"), 6840, 1080, 1092, 345);
    cmdOK->setDefault(true);
    cmdCancel = MakeButtonTw(Panel3D3, "cmdCancel", tr("&Cancel"), 8160, 1080, 1092, 345);
    cmdCancel->setAutoDefault(false);
    lblHint = MakeLabelTw(Panel3D3, "lblHint",
        tr("Click in the framed band to place the field chosen in Name; arrows move it, Width sizes it."), 120, 1500,
        kFormWidthTw - 240, 300);
    // Left empty here; UpdateFieldPosition writes the page-width note.
    lblPageEdge = MakeLabelTw(Panel3D3, "lblPageEdge", QString(), 120, 1800, kFormWidthTw - 240, 300);
    // A child of the band, so it is placed in band coordinates and clipped to the band; its plain
    // line is drawn in the red WindowText colour.
    linPageEdge = new QFrame(layoutArea);
    linPageEdge->setObjectName("linPageEdge");
    linPageEdge->setFrameShape(QFrame::VLine);
    linPageEdge->setFrameShadow(QFrame::Plain);
    QPalette edge = linPageEdge->palette();
    edge.setColor(QPalette::WindowText, Qt::red);
    linPageEdge->setPalette(edge);
    // Clicks go through it to the label or the band beneath.
    linPageEdge->setAttribute(Qt::WA_TransparentForMouseEvents);
    linPageEdge->hide();

    // The combo box reports -1 when it has no current item; only a real index selects.
    connect(cboFieldName, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            cboFieldName_Click();
    });
    connect(cmdUp, &QToolButton::clicked, this, [this] { cmdUp_Click(); });
    connect(cmdDown, &QToolButton::clicked, this, [this] { cmdDown_Click(); });
    connect(cmdLeft, &QToolButton::clicked, this, [this] { cmdLeft_Click(); });
    connect(cmdRight, &QToolButton::clicked, this, [this] { cmdRight_Click(); });
    connect(Spin1Up, &QToolButton::clicked, this, [this] { Spin1_SpinUp(); });
    connect(Spin1Down, &QToolButton::clicked, this, [this] { Spin1_SpinDown(); });
    connect(Spin2Up, &QToolButton::clicked, this, [this] { Spin2_SpinUp(); });
    connect(Spin2Down, &QToolButton::clicked, this, [this] { Spin2_SpinDown(); });
    connect(cmdRemove, &QPushButton::clicked, this, [this] { cmdRemove_Click(); });
    // toggled also fires on setChecked, so Form_Load and chkTitles_Click block the box's signals
    // when they set it themselves.
    connect(chkTitles, &QCheckBox::toggled, this, [this] { chkTitles_Click(); });
    connect(cmdScrLeft, &QToolButton::clicked, this, [this] { cmdScrLeft_Click(); });
    connect(cmdScrRight, &QToolButton::clicked, this, [this] { cmdScrRight_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    setFocusOnShow(cboFieldName);
    // Runs last because it selects item 0 through the combo box's signal, which needs the
    // connections above.
    Form_Load();
}

int frmRptSetup::columnPx() const
{
    // At least 1 pixel, so the paint loops (i * col < width(), y += line) always advance even when
    // a measure rounds to 0 pixels.
    return std::max(1, twipsToPx(m_colTw));
}

int frmRptSetup::linePx() const
{
    return std::max(1, twipsToPx(m_lineTw));
}

void frmRptSetup::Form_Load()
{
    // SetReportEnd comes before any drawing, because DrawPageEdge reads the band's height.
    CenterForm(this);
    SetReportEnd();
    {
        const QSignalBlocker block(cboFieldName);
        for (int i = 0; i < kReportItems; ++i)
            cboFieldName->addItem(fromAnsi(m_layout.itemName(i)));
        // Adding to an empty combo box makes the first item current; resetting to -1 makes
        // setCurrentIndex(0) below a real change that emits, so SelectFieldLabel fills the
        // readouts for item 0.
        cboFieldName->setCurrentIndex(-1);
    }
    DrawLayout();
    cboFieldName->setCurrentIndex(0);
    if (m_work.showTitles()) {
        const QSignalBlocker block(chkTitles);
        chkTitles->setChecked(true);
        // The handler is called once directly, while the signal is blocked for setChecked.
        chkTitles_Click();
    }
}

void frmRptSetup::DrawFieldLabel(int item, bool selected)
{
    QLabel* l = lblField[static_cast<size_t>(item)];
    const ReportField& f = m_layout.item(item);
    l->setText(fromAnsi(m_layout.itemName(item)));
    // x counts Col - 1 + scrollOffset columns and y counts Row - 1 lines, so Col 1, Row 1 with no
    // scroll sits at (0, 0). Positions are multiplied in twips before converting, so rounding
    // happens once. The width is labelColumns columns, at least 1 pixel.
    l->setGeometry(twipsToPx((f.Col - 1 + m_layout.scrollOffset()) * m_colTw), twipsToPx((f.Row - 1) * m_lineTw),
        std::max(1, twipsToPx(m_layout.labelColumns(item) * m_colTw)), linePx());
    // Starts from the dialog's palette each time, so a label that loses the selection also loses
    // its black fill.
    QPalette pal = palette();
    if (selected) {
        pal.setColor(QPalette::Window, Qt::black);
        pal.setColor(QPalette::WindowText, Qt::white);
    }
    l->setPalette(pal);
}

void frmRptSetup::DrawLayout()
{
    layoutArea->update(); // the grid's marks follow the scrolling
    for (int i = 0; i < kReportItems; ++i) {
        // Every label is redrawn, and the current one is marked; the visibility rule is the same
        // as in UpdateFieldPosition.
        DrawFieldLabel(i, i == m_layout.curItem());
        lblField[static_cast<size_t>(i)]->setVisible(m_layout.item(i).Row > 0);
    }
    DrawPageEdge();
}

void frmRptSetup::DrawPageEdge()
{
    // The edge falls after the last column that fits, and scrolls with the
    // layout; it stands over the labels, so a field that crosses it shows.
    const int columns = m_layout.pageColumns();
    // With 80 columns, no scroll and 8-pixel columns, x is 640; the line is 3 pixels wide, from x
    // - 1 to x + 1.
    const int x = (columns + m_layout.scrollOffset()) * columnPx();
    linPageEdge->setGeometry(x - 1, 0, 3, layoutArea->height());
    // Hidden when the page width is unknown (0) or when scrolling puts the edge outside the band.
    linPageEdge->setVisible(columns > 0 && x >= 0 && x < layoutArea->width());
    linPageEdge->raise();
}

void frmRptSetup::SelectFieldLabel(int item)
{
    // The old item is unmarked before choose() changes curItem; after that, curItem() would name
    // the new one.
    DrawFieldLabel(m_layout.curItem(), false);
    m_layout.choose(item);
    DrawFieldLabel(item, true);
    UpdateFieldPosition();
}

void frmRptSetup::UpdateFieldPosition()
{
    const ReportField& f = m_layout.item(m_layout.curItem());
    lblXCoord->setText(QString::number(f.Col));
    lblYCoord->setText(QString::number(f.Row));
    // The readouts always show the current item's Col, Row and Width.
    panFieldLength->setText(QString::number(f.Width));
    lblField[static_cast<size_t>(m_layout.curItem())]->setVisible(f.Row > 0);
    DrawFieldLabel(m_layout.curItem(), true);

    const int columns = m_layout.pageColumns();
    const int past = m_layout.columnsPastEdge(m_layout.curItem());
    QString text;
    // Three cases: a warning when the item runs past a known edge (e.g. past 1 gives "1 column",
    // past 3 gives "3 columns"), a plain column count when it fits, and empty text when the page
    // width is 0.
    if (columns > 0 && past > 0)
        text = tr("%1 runs %2 past the page's edge (the red line): the page holds %3 columns in the printer's font.")
                   .arg(fromAnsi(std::string(rtrim(m_layout.itemName(m_layout.curItem())))),
                       past == 1 ? tr("1 column") : tr("%1 columns").arg(past))
                   .arg(columns);
    else if (columns > 0)
        text = tr("The page holds %1 columns in the printer's font, up to the red line.").arg(columns);
    lblPageEdge->setText(text);
    // Takes the panel's palette, so the text goes back to the normal colour once the item fits
    // again.
    QPalette pal = Panel3D3->palette();
    if (past > 0)
        pal.setColor(QPalette::WindowText, Qt::red);
    lblPageEdge->setPalette(pal);
}

void frmRptSetup::SetReportEnd()
{
    // The band is exactly lines() lines high, e.g. 3 lines of 16 pixels give 48, and the end line
    // sits at pixel 48.
    const int endPx = m_layout.lines() * linePx();
    panNumLines->setText(QString::number(m_layout.lines()));
    layoutArea->setGeometry(0, 0, width(), endPx);
    linRptEnd->setGeometry(0, endPx, width(), 1);
    // The page edge is redone because its height follows the band's.
    DrawPageEdge();
}

void frmRptSetup::cboFieldName_Click()
{
    SelectFieldLabel(cboFieldName->currentIndex());
}

void frmRptSetup::Form_MouseDown(Qt::MouseButton button, double x, double y)
{
    if (button != Qt::LeftButton)
        return;
    // Clicks are converted to twips, so that inLayoutArea and gridAt work in the same units as
    // m_colTw and m_lineTw.
    const double xTw = x * TwipsPerPixel;
    const double yTw = y * TwipsPerPixel;
    if (!m_layout.inLayoutArea(yTw, m_lineTw))
        return;
    const GridPos at = LayoutEditor::gridAt(xTw, yTw, m_colTw, m_lineTw, m_layout.scrollOffset());
    // placeAt moves the current item; the screen changes only when it accepts the cell.
    if (m_layout.placeAt(at.col, at.row))
        UpdateFieldPosition();
}

bool frmRptSetup::eventFilter(QObject* watched, QEvent* event)
{
    // A left click on an item's label chooses that item.
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (int i = 0; i < kReportItems; ++i) {
            if (watched == lblField[static_cast<size_t>(i)]) {
                cboFieldName->setCurrentIndex(i);
                return true;
            }
        }
    }
    return ValueDialog::eventFilter(watched, event);
}

void frmRptSetup::cmdUp_Click()
{
    // Each of these handlers redraws only when the core reports a change, so a refused step leaves
    // the screen as it was.
    if (m_layout.moveUp())
        UpdateFieldPosition();
}

void frmRptSetup::cmdDown_Click()
{
    if (m_layout.moveDown())
        UpdateFieldPosition();
}

void frmRptSetup::cmdLeft_Click()
{
    if (m_layout.moveLeft())
        UpdateFieldPosition();
}

void frmRptSetup::cmdRight_Click()
{
    if (m_layout.moveRight())
        UpdateFieldPosition();
}

void frmRptSetup::Spin1_SpinUp()
{
    // The line count changes the band's size, so SetReportEnd redraws rather than
    // UpdateFieldPosition.
    if (m_layout.moreLines())
        SetReportEnd();
}

void frmRptSetup::Spin1_SpinDown()
{
    if (m_layout.fewerLines())
        SetReportEnd();
}

void frmRptSetup::Spin2_SpinUp()
{
    if (m_layout.widen())
        UpdateFieldPosition();
}

void frmRptSetup::Spin2_SpinDown()
{
    if (m_layout.narrow())
        UpdateFieldPosition();
}

void frmRptSetup::cmdRemove_Click()
{
    if (m_layout.remove())
        UpdateFieldPosition();
}

void frmRptSetup::chkTitles_Click()
{
    // When the core refuses titles, the box is unchecked quietly, without calling this handler
    // again; the layout is redrawn in either case.
    if (!m_layout.setTitles(chkTitles->isChecked())) {
        const QSignalBlocker block(chkTitles);
        chkTitles->setChecked(false);
    }
    DrawLayout();
    UpdateFieldPosition();
}

void frmRptSetup::cmdScrLeft_Click()
{
    // Scrolling shifts every label, the grid's marks and the page edge, so the whole layout is
    // redrawn.
    if (m_layout.scrollLeft()) {
        DrawLayout();
        UpdateFieldPosition();
    }
}

void frmRptSetup::cmdScrRight_Click()
{
    if (m_layout.scrollRight()) {
        DrawLayout();
        UpdateFieldPosition();
    }
}

void frmRptSetup::cmdOK_Click()
{
    // The titles flag is stored in Options.Width as 1 or 0 before the working copy replaces the
    // caller's format.
    m_work.Options.Width = chkTitles->isChecked() ? 1 : 0;
    m_target = m_work;
    confirm();
}

void frmRptSetup::cmdCancel_Click()
{
    cancel();
}

bool EditReportLayout(QWidget* parent, ReportFormat& format, const std::string& captionSuffix,
    const CatalogSession& catalog, const FontMeasures& fonts, int pageColumns)
{
    // Falls back to the application's dialog parent when none is given; exec() blocks until OK or
    // Cancel.
    frmRptSetup editor(format, captionSuffix, catalog, fonts, pageColumns, parent ? parent : QtUi::dialogParent());
    editor.exec();
    // The result is taken from DlgCancelled; a value of 0 means the dialog was closed with OK.
    return editor.DlgCancelled == 0;
}

} // namespace qiv
