/*
 * The report set-up dialog. It builds radio buttons, check boxes and four digit-only boxes, then
 * Form_Load fills them from the ReportSetupForm that OpenReportSetup returns for the catalogue and
 * program settings. cmdOK_Click copies every control back into that form and hands it to
 * ConfirmReportSetup, which decides whether the dialog closes. On refusal the dialog stays open
 * and focus moves to the box ConfirmReportSetup names. The Fonts button passes the PrinterFont
 * reference given to the constructor to ChoosePrinterFont.
 */
#include "frmReportDest.h"

#include "PrinterFont.h"

#include "dialogs/FilteredLineEdit.h"
#include "dialogs/QtUi.h"
#include "dialogs/WindowHelpers.h"

#include "platform/UserInterface.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace qiv {

namespace {

QRadioButton* makeOption(QWidget* parent, const char* name, const QString& text, int top)
{
    auto* o = new QRadioButton(text, parent);
    o->setObjectName(QLatin1String(name));
    // All options of a group share left edge and size; only the top differs.
    PlaceTw(o, 180, top, 2040, 270);
    return o;
}

QCheckBox* makeCheck(QWidget* parent, const char* name, const QString& text, int left, int top)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    // The width is 3000 minus the left edge, so every check box ends at the same right edge
    // whatever its indent.
    PlaceTw(c, left, top, 3000 - left, 270);
    return c;
}

bool isDigitKey(int key)
{
    // Key 8 passes along with the digits 0 to 9; the same test serves as the boxes' character
    // filter and in txtBox_KeyPress.
    return key == 8 || (key >= '0' && key <= '9');
}

} // namespace

frmReportDest::frmReportDest(CatalogSession& catalog, ProgramSettings& program, PrinterFont& font, QWidget* parent)
    : ValueDialog(parent)
    , m_catalog(catalog)
    , m_program(program)
    , m_font(font)
{
    setObjectName("frmReportDest");
    setWindowTitle(tr("Report Setup"));
    ApplyDialogLook(this);
    FixFormSizeTw(this, 6480, 4560);

    Frame3D1 = new QGroupBox(tr("Report Destination"), this);
    Frame3D1->setObjectName("Frame3D1");
    PlaceTw(Frame3D1, 120, 120, 2400, 2040);
    optMonitor = makeOption(Frame3D1, "optMonitor", tr("&Monitor"), 300);
    optPrinter = makeOption(Frame3D1, "optPrinter", tr("&Printer"), 630);
    optQuickView = makeOption(Frame3D1, "optQuickView", tr("&Quick View"), 960);
    optASCIIFile = makeOption(Frame3D1, "optASCIIFile", tr("&ASCII File"), 1290);
    optDBase = makeOption(Frame3D1, "optDBase", tr("d&Base File"), 1620);

    Frame3D3 = new QGroupBox(tr("Paper Options"), this);
    Frame3D3->setObjectName("Frame3D3");
    PlaceTw(Frame3D3, 120, 2280, 2400, 1380);
    optContinuous = makeOption(Frame3D3, "optContinuous", tr("Contin&uous"), 300);
    optSingle = makeOption(Frame3D3, "optSingle", tr("Single Sh&eet"), 630);
    optLabels = makeOption(Frame3D3, "optLabels", tr("&Labels"), 960);

    Frame3D2 = new QGroupBox(tr("Report Format"), this);
    Frame3D2->setObjectName("Frame3D2");
    PlaceTw(Frame3D2, 2640, 120, 3720, 1920);
    chkDashed = makeCheck(Frame3D2, "chkDashed", tr("&Dashed Line"), 180, 300);
    chkColHeadings = makeCheck(Frame3D2, "chkColHeadings", tr("Column &Headings"), 180, 600);
    chkPageNum = makeCheck(Frame3D2, "chkPageNum", tr("Page Numbers"), 180, 900);
    chkLockTop = makeCheck(Frame3D2, "chkLockTop", tr("Loc&k Top Line"), 180, 1200);
    chkNoSpace = makeCheck(Frame3D2, "chkNoSpace", tr("&No Space"), 480, 1500);

    struct BoxDef
    {
        QLabel** label;
        FilteredLineEdit** box;
        const char* labelName;
        const char* boxName;
        const char* text;
        int maxLength;
    };
    // Each entry makes one label and its box. The last number is the box's maximum length: up to
    // three digits for page length and two for the top margin.
    const BoxDef boxes[] = {
        {&lblPageLength, &txtPageLength, "lblPageLength", "txtPageLength", "Page Length:", 3},
        {&lblTopMargin, &txtTopMargin, "lblTopMargin", "txtTopMargin", "Top Margin", 2},
        {&lblQVMaxLines, &txtQVMaxLines, "lblQVMaxLines", "txtQVMaxLines", "QV Max # Lines:", 4},
        {&lblQVColWidth, &txtQVColWidth, "lblQVColWidth", "txtQVColWidth", "QV Max Col Width:", 2},
    };
    // The rows are 360 apart from 2220, so the four boxes sit at 2220, 2580, 2940 and 3300.
    int top = 2220;
    for (const BoxDef& d : boxes) {
        *d.label = MakeLabelTw(this, d.labelName, tr(d.text), 2760, top + 30, 1920, 240);
        auto* b = new FilteredLineEdit(this);
        b->setObjectName(QLatin1String(d.boxName));
        b->setFrame(false);
        b->setMaxLength(d.maxLength);
        PlaceTw(b, 4800, top, 720, 288);
        // The key handler and the character filter are both installed; the handler zeroes a
        // refused key and beeps.
        b->setKeyPressHandler([this](int& key) { txtBox_KeyPress(key); });
        b->setCharFilter(isDigitKey);
        addSunkenBorder(b);
        *d.box = b;
        top += 360;
    }

    cmdFonts = MakeButtonTw(this, "cmdFonts", tr("Fonts..."), 240, 3960, 1332, 372);
    cmdFonts->setAutoDefault(false);
    cmdOK = MakeButtonTw(this, "cmdOK", tr("&OK"), 2760, 3960, 1332, 372);
    cmdOK->setDefault(true);
    cmdCancel = MakeButtonTw(this, "cmdCancel", tr("&Cancel"), 4560, 3960, 1332, 372);
    cmdCancel->setAutoDefault(false);

    connect(chkLockTop, &QCheckBox::toggled, this, [this] { chkLockTop_Click(); });
    connect(cmdFonts, &QPushButton::clicked, this, [this] { cmdFonts_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    Form_Load();
}

QRadioButton* frmReportDest::destOption(int dest) const
{
    QRadioButton* const options[] = {optMonitor, optPrinter, optQuickView, optASCIIFile, optDBase};
    // A destination outside DestMainWindow to DestDBase falls back to the Monitor button, so some
    // destination is checked.
    return dest >= DestMainWindow && dest <= DestDBase ? options[dest] : optMonitor;
}

QRadioButton* frmReportDest::paperOption(int paper) const
{
    QRadioButton* const options[] = {optContinuous, optSingle, optLabels};
    // A paper code outside 0 to 2 falls back to Continuous.
    return paper >= 0 && paper < 3 ? options[paper] : optContinuous;
}

FilteredLineEdit* frmReportDest::box(SetupBox b) const
{
    switch (b) {
    case SetupBox::PageLength: return txtPageLength;
    case SetupBox::TopMargin: return txtTopMargin;
    case SetupBox::QVMaxLines: return txtQVMaxLines;
    case SetupBox::QVColWidth: return txtQVColWidth;
    // None names no box; cmdOK_Click then moves no focus.
    case SetupBox::None: break;
    }
    return nullptr;
}

void frmReportDest::Form_Load()
{
    CenterForm(this);
    // The controls are filled from m_form, and cmdOK_Click writes back into the same object.
    // Fields the window does not show, such as editable and catalogueOptions, therefore stay as
    // OpenReportSetup set them.
    m_form = OpenReportSetup(m_catalog, m_program);
    // Without printerAndFile, Printer and ASCII File cannot be picked, though a stored one of them
    // is still checked below.
    if (!m_form.printerAndFile) {
        optASCIIFile->setEnabled(false);
        optPrinter->setEnabled(false);
    }
    // A chosen destination stays chosen even when its button is disabled.
    destOption(m_form.dest)->setChecked(true);
    paperOption(m_form.paper)->setChecked(true);
    chkDashed->setChecked(m_form.dashed);
    chkColHeadings->setChecked(m_form.headings);
    chkLockTop->setChecked(m_form.lockTop);
    chkNoSpace->setChecked(m_form.noSpace);
    // No Space is usable only while Lock Top Line is checked, as chkLockTop_Click keeps it
    // afterwards.
    chkNoSpace->setEnabled(m_form.lockTop);
    chkPageNum->setChecked(m_form.pageNumbers);
    txtPageLength->setText(QString::fromStdString(m_form.pageLength));
    txtQVMaxLines->setText(QString::fromStdString(m_form.qvMaxLines));
    txtQVColWidth->setText(QString::fromStdString(m_form.qvColWidth));
    txtTopMargin->setText(QString::fromStdString(m_form.topMargin));

    FilteredLineEdit* const boxes[] = {txtPageLength, txtTopMargin, txtQVMaxLines, txtQVColWidth};
    if (!m_form.catalogueOptions) {
        // The options belong to a catalogue: without one there is nothing
        // to set them for.
        Frame3D2->setEnabled(false);
        for (FilteredLineEdit* b : boxes)
            b->setEnabled(false);
    }
    // A form that cannot be edited disables the three groups, Fonts and OK, and makes the boxes
    // read-only. Cancel is left as the default button and the focus target.
    if (!m_form.editable) {
        for (QWidget* w : std::initializer_list<QWidget*> {Frame3D1, Frame3D2, Frame3D3, cmdFonts, cmdOK})
            w->setEnabled(false);
        for (FilteredLineEdit* b : boxes)
            SetReadOnly(b);
        cmdCancel->setDefault(true);
    }
    setFocusOnShow(m_form.editable ? static_cast<QWidget*>(cmdOK) : static_cast<QWidget*>(cmdCancel));
}

void frmReportDest::chkLockTop_Click()
{
    // Unchecking Lock Top Line also clears No Space, so a No Space left from a lock now turned off
    // is not confirmed.
    if (chkLockTop->isChecked()) {
        chkNoSpace->setEnabled(true);
    } else {
        chkNoSpace->setChecked(false);
        chkNoSpace->setEnabled(false);
    }
}

void frmReportDest::txtBox_KeyPress(int& keyAscii)
{
    if (!isDigitKey(keyAscii)) {
        // Setting the key to 0 marks it refused for the box.
        keyAscii = 0;
        Beep();
    }
}

void frmReportDest::cmdFonts_Click()
{
    ChoosePrinterFont(this, m_font);
}

void frmReportDest::cmdOK_Click()
{
    // The last checked button wins; with none checked, m_form.dest keeps its earlier value.
    for (int d = 0; d < 5; ++d)
        if (destOption(d)->isChecked())
            m_form.dest = d;
    for (int p = 0; p < 3; ++p)
        if (paperOption(p)->isChecked())
            m_form.paper = p;
    m_form.dashed = chkDashed->isChecked();
    m_form.headings = chkColHeadings->isChecked();
    m_form.pageNumbers = chkPageNum->isChecked();
    m_form.lockTop = chkLockTop->isChecked();
    m_form.noSpace = chkNoSpace->isChecked();
    m_form.pageLength = txtPageLength->text().toStdString();
    m_form.topMargin = txtTopMargin->text().toStdString();
    m_form.qvMaxLines = txtQVMaxLines->text().toStdString();
    m_form.qvColWidth = txtQVColWidth->text().toStdString();

    // ConfirmReportSetup checks the texts and keeps the settings; only an accepted form closes the
    // dialog.
    const SetupResult r = ConfirmReportSetup(m_form, m_catalog, m_program);
    if (r.accepted) {
        confirm();
        return;
    }
    // The QV max lines box is reshown from m_form as ConfirmReportSetup left it, before focus goes
    // to the box r.focus names.
    txtQVMaxLines->setText(QString::fromStdString(m_form.qvMaxLines));
    if (FilteredLineEdit* b = box(r.focus))
        b->setFocus();
}

void frmReportDest::cmdCancel_Click()
{
    cancel();
}

bool ShowReportSetup(QWidget* parent, CatalogSession& catalog, ProgramSettings& program, PrinterFont& font)
{
    frmReportDest dialog(catalog, program, font, parent ? parent : QtUi::dialogParent());
    dialog.exec();
    return dialog.DlgCancelled == 0;
}

} // namespace qiv
