/*
 * Builds the List Alphabetically dialog. Form_Load fills the key-field list from the catalogue and
 * the browse cursor and records whether any field exists. showListAlphaDialog reads that flag
 * before exec and never shows a window with nothing to choose. Set Start and Set End open
 * frmCriteria on the same CriteriaPieces, so they edit the search settings directly. OK stores the
 * chosen field's item data in the cursor's KeyField. paintEvent draws a sunken frame around the
 * key field and the two criteria buttons.
 */
#include "frmListAlpha.h"

#include "KeyFieldList.h"
#include "ReportSetupButton.h"
#include "frmCriteria.h"

#include "dialogs/Twips.h"
#include "dialogs/WindowHelpers.h"
#include "platform/UserInterface.h"
#include "store/BrowseCursor.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace qiv {

frmListAlpha::frmListAlpha(
    const CriteriaPieces& pieces, BrowseCursor& cursor, const ReportSetupPieces& setup, QWidget* parent)
    : ValueDialog(parent)
    , m_pieces(pieces)
    , m_cursor(cursor)
    , m_setup(setup)
{
    setObjectName("frmListAlpha");
    setWindowTitle(tr("List Alphabetically"));
    ApplyDialogLook(this);
    FixFormSizeTw(this, 6420, 2415);

    Label1 = MakeLabelTw(this, "Label1", tr("Key Field:"), 600, 600, 840, 192);
    cboKeyFields = new QComboBox(this);
    cboKeyFields->setObjectName("cboKeyFields");
    cboKeyFields->setEditable(false);
    PlaceTw(cboKeyFields, 1560, 600, 1815, 315);
    cmdSetStart = MakeButtonTw(this, "cmdSetStart", tr("Set &Start"), 3960, 480, 972, 372);
    cmdSetEnd = MakeButtonTw(this, "cmdSetEnd", tr("Set &End"), 3960, 1080, 972, 372);
    cmdRptSetup = MakeButtonTw(this, "cmdRptSetup", tr("&Report Setup"), 840, 1920, 1332, 372);
    cmdOK = MakeButtonTw(this, "cmdOK", tr("&OK"), 2880, 1920, 972, 372);
    cmdOK->setDefault(true);
    cmdCancel = MakeButtonTw(this, "cmdCancel", tr("&Cancel"), 4200, 1920, 972, 372);
    // Only OK stays the default button, so Enter confirms wherever the focus is.
    for (QPushButton* b : {cmdSetStart, cmdSetEnd, cmdRptSetup, cmdCancel})
        b->setAutoDefault(false);
    setFocusOnShow(cboKeyFields);

    wireReportSetupButton(cmdRptSetup, this, m_setup);
    connect(cmdSetStart, &QPushButton::clicked, this, [this] { cmdSetStart_Click(); });
    connect(cmdSetEnd, &QPushButton::clicked, this, [this] { cmdSetEnd_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    Form_Load();
}

void frmListAlpha::Form_Load()
{
    CenterForm(this);
    // Each item's data holds the field number that OK copies into KeyField.
    FillKeyFieldList(cboKeyFields, m_pieces.cat, m_cursor);
    m_hasKeyField = cboKeyFields->count() > 0;
    // With no key field, DlgCancelled is set to -1 here, at load time. showListAlphaDialog then
    // returns false without calling exec, so the message is the only thing the user sees.
    if (!m_hasKeyField) {
        Beep();
        MsgBox("You must define at least on index field to list alphabetically.");
        DlgCancelled = -1;
    }
}

void frmListAlpha::cmdSetStart_Click()
{
    // The lists set here stay set even when this dialog is then cancelled.
    showCriteriaDialog(this, CriteriaAlphaStart, m_pieces);
}

void frmListAlpha::cmdSetEnd_Click()
{
    // The result is ignored, because frmCriteria has already changed the list itself when OK was
    // pressed there.
    showCriteriaDialog(this, CriteriaAlphaEnd, m_pieces);
}

void frmListAlpha::cmdOK_Click()
{
    // Index -1 (nothing chosen) leaves KeyField as it was.
    if (cboKeyFields->currentIndex() >= 0)
        m_cursor.KeyField = cboKeyFields->currentData().toInt();
    confirm();
}

void frmListAlpha::cmdCancel_Click()
{
    cancel();
}

void frmListAlpha::paintEvent(QPaintEvent* event)
{
    // The base paint comes first, so the frame is drawn on top of it.
    ValueDialog::paintEvent(event);
    // The sunken frame around the key field and the two buttons.
    QPainter painter(this);
    // The rectangle, from 480,360 to 5640,1560 twips, encloses the label, the combo box and both
    // criteria buttons. A dark top and left edge with a light bottom and right edge gives the
    // sunken look.
    const QRect r(QPoint(twipsToPx(480), twipsToPx(360)), QPoint(twipsToPx(5640), twipsToPx(1560)));
    painter.setPen(Qt::black);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(Qt::white);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

bool showListAlphaDialog(
    QWidget* parent, const CriteriaPieces& pieces, BrowseCursor& cursor, const ReportSetupPieces& setup)
{
    frmListAlpha form(pieces, cursor, setup, parent);
    // This dialog is never shown; Form_Load has already beeped and told the user why.
    if (!form.hasKeyField())
        return false;
    return form.exec() == QDialog::Accepted && form.DlgCancelled == 0;
}

} // namespace qiv
