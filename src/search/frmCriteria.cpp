/*
 * Builds and runs the window that edits one alphabetical criteria list. The constructor creates
 * the rows and the OK and Cancel buttons, then calls Form_Load. Form_Load reads CriteriaKind once
 * into m_kind, lays the rows out, fills them from the chosen list and grows the window to fit.
 * Because chosenList() goes by m_kind, OK writes back to the same list the rows were filled from.
 * showCriteriaDialog must set CriteriaKind before the window is built, since loading happens
 * inside the constructor.
 */
#include "frmCriteria.h"

#include "CriteriaRows.h"

#include "dialogs/FilteredLineEdit.h"
#include "dialogs/Palette.h"
#include "dialogs/Twips.h"
#include "dialogs/WindowHelpers.h"

#include "search/core/SearchSettings.h"

#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace qiv {

namespace {

// Base size in twips; fitWindow only ever adds to it, and the buttons' top of 5520 matches
// kButtonsTopTw.
constexpr int kFormWidthTw = 8310;
constexpr int kFormHeightTw = 6150;
// The top of the buttons below the rows.
constexpr int kButtonsTopTw = 5520;

} // namespace

frmCriteria::frmCriteria(const CriteriaPieces& pieces, QWidget* parent)
    : ValueDialog(parent)
    , m_pieces(pieces)
{
    setObjectName("frmCriteria");
    setWindowTitle(tr("Criteria"));
    ApplyDialogLook(this);
    FixFormSizeTw(this, kFormWidthTw, kFormHeightTw);

    // The rows need the catalogue and the font measures, so they are built from m_pieces, which is
    // already set here.
    rows = new CriteriaRows(m_pieces.cat, m_pieces.font, kRows, this);
    cmdOK = MakeButtonTw(this, "cmdOK", tr("&OK"), 3000, 5520, 972, 372);
    cmdOK->setDefault(true);
    cmdCancel = MakeButtonTw(this, "cmdCancel", tr("&Cancel"), 4320, 5520, 972, 372);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    Form_Load();
}

QLabel* frmCriteria::lblFieldName(int i) const
{
    return rows->label(i);
}

FilteredLineEdit* frmCriteria::txtFieldData(int i) const
{
    return rows->box(i);
}

std::vector<SearchCriterion>& frmCriteria::chosenList() const
{
    SearchSettings& search = m_pieces.search;
    // Until Form_Load sets m_kind, this is the starting-point list.
    return m_kind == CriteriaAlphaEnd ? search.AlphaEndCriteria : search.AlphaStartCriteria;
}

void frmCriteria::Form_Load()
{
    CenterForm(this);

    // Any code but the ending point's edits the starting point.
    m_kind = m_pieces.search.CriteriaKind == CriteriaAlphaEnd ? CriteriaAlphaEnd : CriteriaAlphaStart;
    setWindowTitle(m_kind == CriteriaAlphaEnd ? tr("Setup Alpha Ending Point") : tr("Setup Alpha Starting Point"));

    const RowMeasures m = rowMeasures(m_pieces.font, this);
    // The third value is 14 of the font's widest character, so the layout follows the main font's
    // size.
    rows->LayOut(120, 120, 14 * m.CharMaxWidthTw);
    rows->Fill(chosenList());
    // A window grown for its rows is centred again at its new size.
    if (fitWindow())
        CenterForm(this);
}

bool frmCriteria::fitWindow()
{
    const int formW = twipsToPx(kFormWidthTw);
    const int formH = twipsToPx(kFormHeightTw);
    const int buttonsTop = twipsToPx(kButtonsTopTw);
    const QPoint extent = rows->usedExtent();

    // How far the used rows, plus a gap, reach past the right edge and past the buttons' top. For
    // example, rows ending 30 px below the buttons' top ask for 30 + kGapPx more height. A
    // negative value means they already fit.
    const QPoint grow
        = GrowWithinScreen(this, QSize(formW, formH), extent.x() + kGapPx - formW, extent.y() + kGapPx - buttonsTop);
    const int dx = grow.x();
    const int dy = grow.y();
    // The buttons keep their place relative to the bottom edge, so they stay below the rows.
    for (QPushButton* b : {cmdOK, cmdCancel})
        b->move(b->x(), b->y() + dy);
    setFixedSize(formW + dx, formH + dy);
    // The row area ends one gap above the buttons' new top.
    rows->placeArea(formW + dx, buttonsTop + dy - kGapPx);
    // Only actual growth calls for centring again.
    return dx > 0 || dy > 0;
}

void frmCriteria::cmdOK_Click()
{
    // The whole list is replaced, so rows left empty are not kept from the old list.
    chosenList() = rows->Collect();
    confirm();
}

void frmCriteria::cmdCancel_Click()
{
    cancel();
}

QWidget* frmCriteria::focusOnShow() const
{
    return rows->firstUsedBox();
}

bool showCriteriaDialog(QWidget* parent, int kind, const CriteriaPieces& pieces)
{
    // Set before construction, because the constructor's Form_Load reads it.
    pieces.search.CriteriaKind = kind;
    frmCriteria form(pieces, parent);
    // Confirmed only if exec accepted and OK left DlgCancelled at 0.
    return form.exec() == QDialog::Accepted && form.DlgCancelled == 0;
}

} // namespace qiv
