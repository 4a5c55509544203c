#include "frmCatSetup.h"

#include "dialogs/FilteredLineEdit.h"
#include "dialogs/Twips.h"
#include "dialogs/WindowHelpers.h"
#include "platform/CodePage.h"
#include "platform/Progress.h"
#include "platform/UserInterface.h"
#include "store/CatalogFiles.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace qiv {

namespace {

constexpr int kFormWidthTw = 7680;
constexpr int kFormHeightTw = 6795;
constexpr int kFirstRowTopTw = 480;
constexpr int kKeyMarkXTw = 2760;
constexpr int kSumMarkXTw = 3240;
constexpr int kSampleTopTw = 6240;
constexpr int kMarkPx = 16;

// The key mark: a small key, bow on the left, bit on the right.
QPixmap keyImage()
{
    QPixmap image(kMarkPx, kMarkPx);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x80, 0x60, 0x00), 1.5));
    p.setBrush(QColor(0xE0, 0xB0, 0x20));
    p.drawEllipse(QRectF(1.5, 4.5, 6, 6));
    p.drawRect(QRectF(7.5, 6.5, 7, 2));
    p.drawRect(QRectF(11.5, 8.5, 1.5, 3));
    p.drawRect(QRectF(13.5, 8.5, 1.5, 2));
    return image;
}

// The sum mark: a sigma.
QPixmap sumImage()
{
    QPixmap image(kMarkPx, kMarkPx);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x00, 0x00, 0x80), 2.0));
    QPainterPath sigma;
    sigma.moveTo(12.5, 2.5);
    sigma.lineTo(3.5, 2.5);
    sigma.lineTo(8.5, 8.0);
    sigma.lineTo(3.5, 13.5);
    sigma.lineTo(12.5, 13.5);
    p.drawPath(sigma);
    return image;
}

// The average character width of the main window's font in twips, as
// measured at start-up; the dialog's own font when it was not.
int averageCharWidthTw(const FontMeasures& fonts, const QWidget* window)
{
    const int measured = fonts.CharAvgWidthTw;
    return measured > 0 ? measured : QFontMetrics(window->font()).averageCharWidth() * TwipsPerPixel;
}

// Switches a row on when one of its boxes gets the focus (a click or the
// keyboard), so Add, Subtract and the marks act on the line being edited.
class RowFocus : public QObject
{
public:
    RowFocus(QRadioButton* option, QObject* parent)
        : QObject(parent)
        , m_option(option)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn && !m_option->isChecked())
            m_option->setChecked(true);
        return QObject::eventFilter(watched, event);
    }

private:
    QRadioButton* m_option;
};

} // namespace

frmCatSetup::frmCatSetup(const FontMeasures& fonts, CatalogFormat& format, QWidget* parent)
    : ValueDialog(parent)
    , m_fonts(fonts)
    , m_format(format)
    , m_keyImage(keyImage())
    , m_sumImage(sumImage())
{
    setObjectName("frmCatSetup");
    setWindowTitle(tr("Catalog Setup"));
    ApplyDialogLook(this);
    FixFormSizeTw(this, kFormWidthTw, kFormHeightTw);

    Label1 = MakeLabelTw(this, "Label1", tr("Field Name"), 720, 120, 1500, 240);
    Label2 = MakeLabelTw(this, "Label2", tr("Options"), 2520, 120, 900, 240);
    Label3 = MakeLabelTw(this, "Label3", tr("Length (1 - 64)"), 3960, 120, 1400, 240);
    Label4 = MakeLabelTw(this, "Label4", tr("Options"), 5280, 720, 900, 240);

    optKey = new QCheckBox(tr("&Key"), this);
    optKey->setObjectName("optKey");
    PlaceTw(optKey, 5460, 1200, 732, 252);
    optSum = new QCheckBox(tr("Su&m"), this);
    optSum->setObjectName("optSum");
    PlaceTw(optSum, 5460, 1680, 732, 252);

    cmdAdd = MakeButtonTw(this, "cmdAdd", tr("&Add"), 5160, 3480, 972, 372);
    cmdSubtract = MakeButtonTw(this, "cmdSubtract", tr("&Subtract"), 6360, 3480, 972, 372);
    cmdCancel = MakeButtonTw(this, "cmdCancel", tr("&Cancel"), 5160, 4080, 975, 375);
    cmdOK = MakeButtonTw(this, "cmdOK", tr("&OK"), 6360, 4080, 975, 375);
    // Enter moves between the boxes: no button takes it.
    for (QPushButton* b : {cmdAdd, cmdSubtract, cmdCancel, cmdOK}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    lblSamp = MakeLabelTw(this, "lblSamp", tr("Sample"), 120, kSampleTopTw, 1400, 240);
    panSample = new QFrame(this);
    panSample->setObjectName("panSample");
    panSample->setFrameShape(QFrame::Panel);
    panSample->setFrameShadow(QFrame::Sunken);
    PlaceTw(panSample, 1680, kSampleTopTw, 4575, 270);
    lblSample = new QLabel(tr("Sample Text"), panSample);
    lblSample->setObjectName("lblSample");
    lblSample->move(2, 1);

    // The least height a text box can have, and the row pitch from it.
    {
        FilteredLineEdit probe;
        probe.setFont(font());
        m_pitchPx = probe.minimumSizeHint().height() + 3;
    }
    const int firstTopPx = twipsToPx(kFirstRowTopTw);
    for (int i = 0; i < kRows; ++i)
        buildRow(i, firstTopPx + i * m_pitchPx);

    // Rows that reach the sample push it, and the window's bottom, down.
    const int rowsBottom = firstTopPx + kRows * m_pitchPx;
    const int overlap = rowsBottom + 6 - twipsToPx(kSampleTopTw);
    if (overlap > 0) {
        lblSamp->move(lblSamp->x(), lblSamp->y() + overlap);
        panSample->move(panSample->x(), panSample->y() + overlap);
        setFixedSize(width(), height() + overlap);
    }

    connect(optKey, &QCheckBox::toggled, this, &frmCatSetup::optKey_Click);
    connect(optSum, &QCheckBox::toggled, this, &frmCatSetup::optSum_Click);
    connect(cmdAdd, &QPushButton::clicked, this, &frmCatSetup::cmdAdd_Click);
    connect(cmdSubtract, &QPushButton::clicked, this, &frmCatSetup::cmdSubtract_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmCatSetup::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmCatSetup::cmdCancel_Click);

    setFocusOnShow(txtFieldName[0]);
    Form_Load();
}

void frmCatSetup::buildRow(int i, int topPx)
{
    const QString n = QString::number(i);
    auto* option = new QRadioButton(this);
    option->setObjectName("optField" + n);
    option->setGeometry(twipsToPx(360), topPx, twipsToPx(252), twipsToPx(252));
    optField[static_cast<size_t>(i)] = option;

    auto* name = new FilteredLineEdit(this);
    name->setObjectName("txtFieldName" + n);
    name->setMaxLength(kFieldNameLen);
    name->setGeometry(twipsToPx(720), topPx, twipsToPx(1680), m_pitchPx - 3);
    txtFieldName[static_cast<size_t>(i)] = name;

    auto* length = new FilteredLineEdit(this);
    length->setObjectName("txtFieldLength" + n);
    length->setMaxLength(2);
    length->setGeometry(twipsToPx(3960), topPx, twipsToPx(375), m_pitchPx - 3);
    length->setCharFilter([](int key) { return key >= '0' && key <= '9'; });
    txtFieldLength[static_cast<size_t>(i)] = length;

    addSunkenBorder(name);
    addSunkenBorder(length);
    name->installEventFilter(new RowFocus(option, name));
    length->installEventFilter(new RowFocus(option, length));

    connect(option, &QRadioButton::toggled, this, [this, i](bool on) {
        if (on)
            optField_Click(i);
    });
    name->setKeyPressHandler([this, i](int& key) { txtFieldName_KeyPress(i, key); });
    length->setKeyPressHandler([this, i](int& key) { txtFieldLength_KeyPress(i, key); });
    // Enter: from a name to its length, from a length to the next name.
    connect(name, &QLineEdit::returnPressed, this, [this, i] { txtFieldLength[static_cast<size_t>(i)]->setFocus(); });
    connect(length, &QLineEdit::returnPressed, this,
        [this, i] { txtFieldName[static_cast<size_t>((i + 1) % kRows)]->setFocus(); });
    connect(length, &QLineEdit::textChanged, this, [this, i] { txtFieldLength_Change(i); });
}

void frmCatSetup::Form_Load()
{
    const BusyRun loading;
    m_loading = true;
    SelectedRow = 0;
    for (int i = 0; i < kRows; ++i) {
        const auto r = static_cast<size_t>(i);
        const FieldDef& def = m_format.Fields[r];
        txtFieldName[r]->setText(fromAnsi(rtrim(def.Name)));
        RowAttr[r] = def.Attr;
        const int top = txtFieldName[r]->y();
        KeyMark[r] = {twipsToPx(kKeyMarkXTw), top, IsKeyField(def.Attr)};
        SumMark[r] = {twipsToPx(kSumMarkXTw), top, IsSumField(def.Attr)};
        setLengthText(i, m_format.Header.FieldLen[r]);
    }
    m_loading = false;
    // The check boxes show row 0's kind; their handlers must not change
    // any row while they are set up.
    {
        const QSignalBlocker keyBlock(optKey);
        const QSignalBlocker sumBlock(optSum);
        optKey->setChecked(IsKeyField(RowAttr[0]));
        optSum->setChecked(IsSumField(RowAttr[0]));
    }
}

void frmCatSetup::setLengthText(int index, int length)
{
    FilteredLineEdit* box = txtFieldLength[static_cast<size_t>(index)];
    if (length > kMaxSetupLength) {
        // A stored length above 64 (a dBase III import): the box cannot hold
        // it, so it shows 64 after the message the typed length would give.
        MsgBox(lengthMaximumMessage());
        length = kMaxSetupLength;
    }
    box->setText(QString::fromStdString(lengthText(length)));
}

int frmCatSetup::rowLength(int index) const
{
    return lengthOfText(txtFieldLength[static_cast<size_t>(index)]->text().toStdString());
}

void frmCatSetup::showEvent(QShowEvent* event)
{
    ValueDialog::showEvent(event);
    Form_Activate();
}

void frmCatSetup::Form_Activate()
{
    CenterForm(this);
    update();
    if (optField[0]->isChecked())
        optField_Click(0);
    else
        optField[0]->setChecked(true);
}

void frmCatSetup::paintEvent(QPaintEvent* event)
{
    ValueDialog::paintEvent(event);
    QPainter painter(this);
    // The frame around the two check boxes.
    const QRect frame(QPoint(twipsToPx(5280), twipsToPx(1080)), QPoint(twipsToPx(6240), twipsToPx(2160)));
    painter.setPen(Qt::black);
    painter.drawRect(frame);
    for (int i = 0; i < kRows; ++i) {
        const auto r = static_cast<size_t>(i);
        if (KeyMark[r].Shown)
            painter.drawPixmap(KeyMark[r].X, KeyMark[r].Y, m_keyImage);
        if (SumMark[r].Shown)
            painter.drawPixmap(SumMark[r].X, SumMark[r].Y, m_sumImage);
    }
}

void frmCatSetup::optField_Click(int index)
{
    SelectedRow = index;
    // The row's kind as it was before the boxes change: each box is set
    // only when it differs, and setting it runs its handler, which rewrites
    // the row's kind from both boxes. Between the two the kind may pass
    // through another value; after both it is the row's own again.
    const int16_t attr = RowAttr[static_cast<size_t>(index)];
    if (optKey->isChecked() != IsKeyField(attr))
        optKey->setChecked(IsKeyField(attr));
    if (optSum->isChecked() != IsSumField(attr))
        optSum->setChecked(IsSumField(attr));
    txtFieldLength_Change(index);
}

void frmCatSetup::optKey_Click(bool value)
{
    const auto r = static_cast<size_t>(SelectedRow);
    KeyMark[r].Shown = value;
    RowAttr[r] = attrFor(value, optSum->isChecked());
    update(KeyMark[r].X, KeyMark[r].Y, kMarkPx, kMarkPx);
}

void frmCatSetup::optSum_Click(bool value)
{
    const auto r = static_cast<size_t>(SelectedRow);
    SumMark[r].Shown = value;
    RowAttr[r] = attrFor(optKey->isChecked(), value);
    update(SumMark[r].X, SumMark[r].Y, kMarkPx, kMarkPx);
}

void frmCatSetup::txtFieldName_KeyPress(int /*index*/, int& /*keyAscii*/)
{
    // Names may hold any character; Enter is taken by the box's return key.
}

void frmCatSetup::txtFieldLength_KeyPress(int /*index*/, int& keyAscii)
{
    if (keyAscii == 8 || (keyAscii >= '0' && keyAscii <= '9'))
        return;
    keyAscii = 0;
    Beep();
}

void frmCatSetup::txtFieldLength_Change(int index)
{
    if (m_loading)
        return;
    FilteredLineEdit* box = txtFieldLength[static_cast<size_t>(index)];
    if (box->text().isEmpty()) {
        panSample->resize(0, panSample->height());
        return;
    }
    int n = lengthOfText(box->text().toStdString());
    if (n > kMaxSetupLength) {
        MsgBox(lengthMaximumMessage());
        n = kMaxSetupLength;
        box->setText(QString::number(n)); // runs this handler again with 64
        return;
    }
    panSample->resize(twipsToPx(static_cast<double>((n + 2) * averageCharWidthTw(m_fonts, this))), panSample->height());
}

void frmCatSetup::cmdAdd_Click()
{
    const int row = SelectedRow;
    txtFieldLength[static_cast<size_t>(row)]->setText(
        QString::fromStdString(lengthText(lengthAfterAdd(rowLength(row)))));
}

void frmCatSetup::cmdSubtract_Click()
{
    const int row = SelectedRow;
    txtFieldLength[static_cast<size_t>(row)]->setText(
        QString::fromStdString(lengthText(lengthAfterSubtract(rowLength(row)))));
}

void frmCatSetup::cmdOK_Click()
{
    std::array<SetupLine, kFieldCount> lines;
    for (int i = 0; i < kRows; ++i) {
        const auto r = static_cast<size_t>(i);
        lines[r].Name = toAnsi(txtFieldName[r]->text());
        lines[r].Length = rowLength(i);
        lines[r].Attr = RowAttr[r];
    }
    if (applySetupLines(lines, m_format))
        confirm();
}

void frmCatSetup::cmdCancel_Click()
{
    cancel();
}

bool showCatalogSetup(QWidget* parent, const FontMeasures& fonts, CatalogFormat& format, const std::string& caption)
{
    frmCatSetup dialog(fonts, format, parent);
    dialog.setWindowTitle(fromAnsi(caption));
    dialog.exec();
    return dialog.DlgCancelled == 0;
}

} // namespace qiv
