/*
 * Builds the search window from twip positions, fills the criteria rows from the search settings
 * and the key field list from the catalogue and cursor, then grows the window so the used rows
 * fit. The two order buttons enable or disable the key field controls and recolour the rows: every
 * used row is reset to a black label on grey, and in alphabetical order the rows whose label
 * matches the chosen key field turn red. OK collects the rows into SearchCriteria, takes the key
 * field into the cursor, sets DlgCancelled to 0 and stores and saves the search mode, asking first
 * when an alphabetical search has no text on the key field's line. The frames are painted by hand
 * on each paint from edges fitWindow and the constructor computed, so both must run before the
 * first paint.
 */
#include "frmSearch.h"

#include "CriteriaRows.h"
#include "KeyFieldList.h"
#include "ReportSetupButton.h"
#include "frmCriteria.h"

#include "dialogs/FilteredLineEdit.h"
#include "dialogs/Palette.h"
#include "dialogs/Twips.h"
#include "dialogs/WindowHelpers.h"

#include "platform/UserInterface.h"
#include "search/core/SearchSettings.h"
#include "store/BrowseCursor.h"
#include "store/CatalogSession.h"
#include "store/ProgramSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace qiv {

namespace {

// Designed client size in twips; fitWindow adds the pixel growth to it, so the final width is
// twipsToPx(9030) + dx.
constexpr int kFormWidthTw = 9030;
constexpr int kFormHeightTw = 6780;
// The left edge of the help texts' frame, which the rows must not cross.
constexpr int kHelpFrameLeftTw = 6825;
// The help frame's designed bottom; m_helpBottom is never above it.
constexpr int kHelpFrameBottomTw = 5400;
// The top of the controls below the rows (the case box, then the buttons).
constexpr int kBottomControlsTopTw = 5880;

// The \r marks are its line breaks in MsgBox; any answer other than Yes keeps the window open.
const char* const kNoKeyTextQuestion = "There is no search text in the Key Field.\r"
                                       "This will search the entire catalog and may take awhile.\r\r"
                                       "Do you want continue the search anyway?";

const char* const kHelpText
    = "If you are doing an alphabetical search, the line used to set the alphabetical order for the search is "
      "highlighted in red. If no information is entered for this line, the search may take a long time. When "
      "information is entered on this line , the software searches for exact matches. For example, enter \"Love\" "
      "on the Song Title line to find all songs that start with the word \"Love\"";

// Changes one colour role in a copy of the widget's palette and sets the copy back, so every other
// role keeps its value.
void setTextColor(QWidget* w, QPalette::ColorRole role, const QColor& color)
{
    QPalette pal = w->palette();
    pal.setColor(role, color);
    w->setPalette(pal);
}

// A hand-drawn sunken frame: black along the top and left, white along the
// bottom and right.
void drawSunkenFrame(QPainter& painter, const QRect& r)
{
    painter.setPen(Qt::black);
    painter.drawLine(r.left(), r.top(), r.right(), r.top());
    painter.drawLine(r.left(), r.top(), r.left(), r.bottom());
    painter.setPen(Qt::white);
    painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
}

// Each edge converts on its own and QRect's corner-pair constructor keeps right and bottom
// inclusive, so adjacent frames meet where their twip edges meet.
QRect frameTw(int left, int right, int top, int bottom)
{
    return QRect(QPoint(twipsToPx(left), twipsToPx(top)), QPoint(twipsToPx(right), twipsToPx(bottom)));
}

// A one-line text wider than its designed place in this font is given the
// width it needs rather than being cut off.
void widenToText(QWidget* w)
{
    // sizeHint follows the widget's current font and text; the width only grows, never shrinks.
    const int needed = w->sizeHint().width();
    if (needed > w->width())
        w->resize(needed, w->height());
}

} // namespace

// Widgets are built and connected before Form_Load runs, so its setChecked and list filling fire
// the handlers below and set up enabling and colours.
frmSearch::frmSearch(
    const CriteriaPieces& pieces, BrowseCursor& cursor, const ReportSetupPieces& setup, QWidget* parent)
    : ValueDialog(parent)
    , m_pieces(pieces)
    , m_cursor(cursor)
    , m_setup(setup)
    , m_program(setup.program)
{
    setObjectName("frmSearch");
    setWindowTitle(tr("Search"));
    ApplyDialogLook(this);
    FixFormSizeTw(this, kFormWidthTw, kFormHeightTw);

    Label3 = MakeLabelTw(this, "Label3", tr("Search Order"), 240, 30, 1515, 210);
    optAlpha = new QRadioButton(tr("&Alphabetically By Key Field"), this);
    optAlpha->setObjectName("optAlpha");
    PlaceTw(optAlpha, 360, 360, 2670, 255);
    optSequential = new QRadioButton(tr("Entire Catalog Se&quentially"), this);
    optSequential->setObjectName("optSequential");
    PlaceTw(optSequential, 375, 630, 2730, 255);

    Label2 = MakeLabelTw(this, "Label2", tr("Alphabetical Search Order Setup"), 3720, 45, 2805, 195);
    cmdSetStart = MakeButtonTw(this, "cmdSetStart", tr("Set &Start"), 3870, 495, 972, 372);
    cmdSetEnd = MakeButtonTw(this, "cmdSetEnd", tr("Set &End"), 5085, 495, 972, 372);
    Label1 = MakeLabelTw(this, "Label1", tr("Key Field:"), 6375, 360, 840, 195);
    setTextColor(Label1, QPalette::WindowText, kRed);
    cboKeyFields = new QComboBox(this);
    cboKeyFields->setObjectName("cboKeyFields");
    // Not editable, so currentText is always one of the listed field names, which
    // cboKeyFields_Click matches against row labels.
    cboKeyFields->setEditable(false);
    PlaceTw(cboKeyFields, 6405, 570, 1815, 300);
    setTextColor(cboKeyFields, QPalette::Text, kRed);
    setTextColor(cboKeyFields, QPalette::ButtonText, kRed);

    Label6 = MakeLabelTw(this, "Label6", tr("Field Search Criteria"), 495, 1050, 1980, 195);
    // The rows get their place and contents later in Form_Load.
    rows = new CriteriaRows(m_pieces.cat, m_pieces.font, kRows, this);

    QFont normal = font();
    normal.setBold(false);
    Label5 = MakeLabelTw(
        this, "Label5", tr("Enter text to search for on the appropriate line(s)."), 6945, 1485, 1920, 480);
    Label7 = MakeLabelTw(this, "Label7", QString::fromLatin1(kHelpText), 6930, 2040, 1845, 3285);
    for (QLabel* label : {Label5, Label7}) {
        label->setFont(normal);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }

    chkCaseSense = new QCheckBox(tr("Case Sensiti&ve"), this);
    chkCaseSense->setObjectName("chkCaseSense");
    PlaceTw(chkCaseSense, 6630, 5880, 1812, 252);
    // Starts disabled and optAlpha_Click disables it again; it only shows the catalogue's
    // CaseSensitive value.
    chkCaseSense->setEnabled(false);

    cmdClear = MakeButtonTw(this, "cmdClear", tr("Clear"), 105, 6360, 1575, 375);
    cmdRptSetup = MakeButtonTw(this, "cmdRptSetup", tr("&Report/Output Setup"), 1800, 6360, 2130, 375);
    cmdOK = MakeButtonTw(this, "cmdOK", tr("&OK"), 5385, 6375, 1305, 375);
    cmdOK->setDefault(true);
    cmdCancel = MakeButtonTw(this, "cmdCancel", tr("&Cancel"), 7050, 6375, 1305, 375);

    // Widened before m_orderFrameRight is taken, so the order frame encloses the widened option
    // buttons.
    for (QWidget* w :
        std::initializer_list<QWidget*> {Label3, optAlpha, optSequential, Label2, Label1, Label6, chkCaseSense})
        widenToText(w);
    // The search order's frame takes in its option buttons.
    m_orderFrameRight
        = std::max(twipsToPx(3120), std::max(optAlpha->geometry().right(), optSequential->geometry().right()) + 4);

    // toggled also fires for the button turning off; only the one turning on runs its handler, so
    // each switch runs one handler.
    connect(optAlpha, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            optAlpha_Click();
    });
    connect(optSequential, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            optSequential_Click();
    });
    // An index of -1 comes with an emptied list; it is skipped so no empty key name is matched.
    connect(cboKeyFields, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            cboKeyFields_Click();
    });
    connect(cmdSetStart, &QPushButton::clicked, this, [this] { cmdSetStart_Click(); });
    connect(cmdSetEnd, &QPushButton::clicked, this, [this] { cmdSetEnd_Click(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
    connect(cmdRptSetup, &QPushButton::clicked, this, [this] { cmdRptSetup_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    Form_Load();
}

QLabel* frmSearch::lblFieldName(int i) const
{
    return rows->label(i);
}

FilteredLineEdit* frmSearch::txtFieldData(int i) const
{
    return rows->box(i);
}

void frmSearch::Form_Load()
{
    const RowMeasures m = rowMeasures(m_pieces.font, this);
    // The third measure is fourteen widest characters less 800 twips, e.g. a CharMaxWidthTw of 120
    // gives 14 × 120 − 800 = 880.
    rows->LayOut(135, 1260, 14 * m.CharMaxWidthTw - 800);
    rows->Fill(m_pieces.search.SearchCriteria);
    // The window is grown before CenterForm, so centring uses the final size.
    fitWindow();

    CenterForm(this);

    FillKeyFieldList(cboKeyFields, m_pieces.cat, m_cursor);
    // With no key field the alphabetical order is impossible, and SearchMode in the shared program
    // settings is forced to sequential so the else branch below is taken.
    if (cboKeyFields->count() == 0) {
        optAlpha->setEnabled(false);
        m_program.SearchMode = SearchSequential;
    }

    chkCaseSense->setChecked(m_pieces.cat.CaseSensitive);

    // Neither button is checked yet, so setChecked always fires the toggled handler connected in
    // the constructor.
    if (m_program.SearchMode == SearchAlphabetical) {
        optAlpha->setChecked(true);
    } else {
        optSequential->setChecked(true);
        cmdSetStart->setEnabled(false);
        cmdSetEnd->setEnabled(false);
        cboKeyFields->setEnabled(false);
    }
}

void frmSearch::fitWindow()
{
    const int formW = twipsToPx(kFormWidthTw);
    const int formH = twipsToPx(kFormHeightTw);
    const int helpLeft = twipsToPx(kHelpFrameLeftTw);
    const int bottomTop = twipsToPx(kBottomControlsTopTw);
    const QPoint extent = rows->usedExtent();

    // The help texts take the height their wrapped lines need, and their
    // frame grows with them.
    const int helpBottom = twipsToPx(kHelpFrameBottomTw);
    const int width5 = Label5->width();
    // heightForWidth gives the wrapped text's height at the fixed width; the designed height is
    // kept when it is larger.
    Label5->resize(width5, std::max(Label5->height(), Label5->heightForWidth(width5)));
    const int width7 = Label7->width();
    // Label7 starts at least 75 twips below Label5's bottom, so a taller Label5 pushes it down.
    Label7->move(Label7->x(), std::max(Label7->y(), Label5->geometry().bottom() + 1 + twipsToPx(75)));
    Label7->resize(width7, std::max(Label7->height(), Label7->heightForWidth(width7)));
    // The help frame ends 75 twips below Label7, but never above its designed bottom.
    m_helpBottom = std::max(helpBottom, Label7->geometry().bottom() + 1 + twipsToPx(75));

    // Never larger than the screen: rows that do not fit then scroll.
    const QPoint grow = GrowWithinScreen(this, QSize(formW, formH), extent.x() + kGapPx - helpLeft,
        std::max(extent.y() + kGapPx - bottomTop, m_helpBottom - helpBottom));
    // Growth asked across is how far the rows' right edge plus kGapPx passes the help frame's left
    // edge; down, the larger of the rows' overshoot past the bottom controls and the help frame's
    // growth. GrowWithinScreen may grant less.
    const int dx = grow.x();
    const int dy = grow.y();
    // Kept for paintEvent, which moves the help frame by the same dx.
    m_dx = dx;
    m_dy = dy;

    // The help texts move right; the controls below the rows move down (and
    // those on the right also across).
    for (QWidget* w : {static_cast<QWidget*>(Label5), static_cast<QWidget*>(Label7)})
        w->move(w->x() + dx, w->y());
    for (QWidget* w :
        {static_cast<QWidget*>(chkCaseSense), static_cast<QWidget*>(cmdOK), static_cast<QWidget*>(cmdCancel)})
        w->move(w->x() + dx, w->y() + dy);
    for (QWidget* w : {static_cast<QWidget*>(cmdClear), static_cast<QWidget*>(cmdRptSetup)})
        w->move(w->x(), w->y() + dy);

    // A fixed size, so the user cannot resize the window.
    setFixedSize(formW + dx, formH + dy);
    // The rows' area ends one pixel left of the moved help frame and kGapPx above the moved bottom
    // controls; rows outside it scroll.
    rows->placeArea(helpLeft + dx - 1, bottomTop + dy - kGapPx);
}

// Recolours through cboKeyFields_Click, so the current key field's rows turn red at once.
void frmSearch::optAlpha_Click()
{
    cmdSetStart->setEnabled(true);
    cmdSetEnd->setEnabled(true);
    cboKeyFields->setEnabled(true);
    chkCaseSense->setEnabled(false);
    cboKeyFields_Click();
}

// Every used row is reset to black on grey and none is marked red, since no key field applies.
void frmSearch::optSequential_Click()
{
    cmdSetStart->setEnabled(false);
    cmdSetEnd->setEnabled(false);
    cboKeyFields->setEnabled(false);
    for (int i = 0; i < kRows; ++i) {
        if (!rows->used(i))
            continue;
        setTextColor(lblFieldName(i), QPalette::WindowText, Qt::black);
        setTextColor(txtFieldData(i), QPalette::Base, kGrey);
    }
}

// Two passes: reset every used row, then mark the matches; unused rows are left as they are.
void frmSearch::cboKeyFields_Click()
{
    for (int i = 0; i < kRows; ++i) {
        if (!rows->used(i))
            continue;
        setTextColor(lblFieldName(i), QPalette::WindowText, Qt::black);
        setTextColor(txtFieldData(i), QPalette::Base, kGrey);
    }
    // By name: two fields of the same name are both marked.
    const QString key = cboKeyFields->currentText();
    for (int i = 0; i < kRows; ++i) {
        // Compares by label text, so a row is marked whatever its field number.
        if (!rows->used(i) || lblFieldName(i)->text() != key)
            continue;
        setTextColor(lblFieldName(i), QPalette::WindowText, kRed);
        setTextColor(txtFieldData(i), QPalette::Base, kRed);
    }
}

void frmSearch::cmdSetStart_Click()
{
    showCriteriaDialog(this, CriteriaAlphaStart, m_pieces);
}

void frmSearch::cmdSetEnd_Click()
{
    showCriteriaDialog(this, CriteriaAlphaEnd, m_pieces);
}

// Only the rows are cleared; the search settings change only on OK.
void frmSearch::cmdClear_Click()
{
    rows->ClearUsed();
}

void frmSearch::cmdRptSetup_Click()
{
    OpenReportSetup(this, m_setup);
}

// Criteria and key field are written before the question, so a No answer leaves them taken with
// the window still open.
void frmSearch::cmdOK_Click()
{
    std::vector<SearchCriterion>& criteria = m_pieces.search.SearchCriteria;
    criteria = rows->Collect();
    // Set before the question, so a No answer leaves it at 0 while the window stays open.
    DlgCancelled = 0;
    // The item's data is the field number; with no selection the cursor keeps its key field.
    if (cboKeyFields->count() > 0 && cboKeyFields->currentIndex() >= 0)
        m_cursor.KeyField = cboKeyFields->currentData().toInt();

    if (optAlpha->isChecked()) {
        m_program.SearchMode = SearchAlphabetical;
        const int keyField = m_cursor.KeyField;
        // Key text exists when any criterion on the key field's number has non-empty text.
        const bool keyText = std::any_of(criteria.begin(), criteria.end(),
            [&](const SearchCriterion& c) { return c.FieldNo == keyField && !c.Text.empty(); });
        // Without text on the key field's line the whole index is read:
        // the user may go back and give one.
        if (!keyText && MsgBox(kNoKeyTextQuestion, MsgButtons::YesNo, MsgIcon::Question) != AnsYes)
            return;
    } else {
        m_program.SearchMode = SearchSequential;
    }
    // QIV.INI is replaced whole or not at all: on failure it keeps the mode
    // saved before, and this one holds until the program ends.
    if (const IoResult r = SaveSearchMode(m_program, m_program.SearchMode); !r && !r.reported)
        MsgBox(failureMessage("The search mode could not be saved", r, "It holds until the program ends."),
            MsgButtons::OK, MsgIcon::Exclamation);
    // Reached even when saving failed; the mode set above still holds for this run.
    confirm();
}

void frmSearch::cmdCancel_Click()
{
    cancel();
}

QWidget* frmSearch::focusOnShow() const
{
    return rows->firstUsedBox();
}

// The base paints first so the frames are drawn over it.
void frmSearch::paintEvent(QPaintEvent* event)
{
    // The boxes' own frames are drawn by the rows, so they scroll with them.
    ValueDialog::paintEvent(event);
    QPainter painter(this);
    // The designed frame's right edge is replaced by the one computed from the widened option
    // buttons.
    QRect order = frameTw(240, 3120, 240, 975);
    order.setRight(m_orderFrameRight);
    drawSunkenFrame(painter, order);
    drawSunkenFrame(painter, frameTw(3750, 8865, 255, 975));
    // Shifted right by m_dx like the help labels, with its bottom taken from m_helpBottom.
    QRect help = frameTw(kHelpFrameLeftTw, 8910, 1350, kHelpFrameBottomTw).translated(m_dx, 0);
    help.setBottom(m_helpBottom);
    drawSunkenFrame(painter, help);
}

bool showSearchDialog(
    QWidget* parent, const CriteriaPieces& pieces, BrowseCursor& cursor, const ReportSetupPieces& setup)
{
    // The form lives on the stack and is destroyed on return.
    frmSearch form(pieces, cursor, setup, parent);
    // A confirmed window needs both an accepted exec and DlgCancelled of 0.
    return form.exec() == QDialog::Accepted && form.DlgCancelled == 0;
}

} // namespace qiv
