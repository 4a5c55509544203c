/*
 * Builds the List Range dialog: two number boxes that accept only digits and backspace, plus
 * Report Setup, OK and Cancel. Form_Load fills the boxes from ListStartRec and ListEndRec when
 * those are above 0. OK converts both texts to ANSI and passes them, with the catalogue and the
 * search settings, to CheckListRange. On failure, the check's focus value picks the box at fault.
 * The check may also supply text to put into that box, after which the message is shown and the
 * box gets the focus. Only a passing check confirms the dialog.
 */
#include "frmListRange.h"

#include "ReportSetupButton.h"
#include "core/RunDialogs.h"

#include "dialogs/FilteredLineEdit.h"
#include "dialogs/WindowHelpers.h"
#include "platform/CodePage.h"
#include "platform/UserInterface.h"
#include "search/core/SearchSettings.h"

#include <QLabel>
#include <QPushButton>

namespace qiv {

namespace {

// 8 is the backspace character code, so deleting stays possible.
bool digitOrBackspace(int key)
{
    return key == 8 || (key >= '0' && key <= '9');
}

FilteredLineEdit* numberBox(QWidget* parent, const char* name)
{
    auto* box = new FilteredLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setFrame(false);
    // The character filter and the key handler both apply the same test.
    box->setCharFilter(digitOrBackspace);
    // A refused key is changed to 0 and beeps.
    box->setKeyPressHandler([](int& key) {
        if (!digitOrBackspace(key)) {
            key = 0;
            Beep();
        }
    });
    return box;
}

} // namespace

frmListRange::frmListRange(SearchSettings& search, const ReportSetupPieces& setup, QWidget* parent)
    : ValueDialog(parent)
    , m_search(search)
    , m_setup(setup)
{
    setObjectName("frmListRange");
    setWindowTitle(tr("List Range"));
    ApplyDialogLook(this);
    FixFormSizeTw(this, 5355, 1665);

    Label1 = MakeLabelTw(this, "Label1", tr("Start #"), 120, 360, 615, 195);
    txtStartRec = numberBox(this, "txtStartRec");
    PlaceTw(txtStartRec, 840, 360, 972, 288);
    Label2 = MakeLabelTw(this, "Label2", tr("End #"), 2400, 360, 615, 195);
    txtEndRec = numberBox(this, "txtEndRec");
    PlaceTw(txtEndRec, 3120, 360, 972, 288);
    cmdRptSetup = MakeButtonTw(this, "cmdRptSetup", tr("&Report Setup"), 120, 1080, 1332, 372);
    cmdOK = MakeButtonTw(this, "cmdOK", tr("&OK"), 2400, 1080, 1092, 372);
    cmdOK->setDefault(true);
    cmdCancel = MakeButtonTw(this, "cmdCancel", tr("&Cancel"), 3840, 1080, 1092, 372);
    for (QPushButton* b : {cmdRptSetup, cmdCancel})
        b->setAutoDefault(false);

    // Tab runs start, end, Report Setup, OK, Cancel, whatever order the widgets were created in.
    setTabOrder(txtStartRec, txtEndRec);
    setTabOrder(txtEndRec, cmdRptSetup);
    setTabOrder(cmdRptSetup, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    addSunkenBorder(txtStartRec);
    addSunkenBorder(txtEndRec);
    setFocusOnShow(txtStartRec);

    wireReportSetupButton(cmdRptSetup, this, m_setup);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    Form_Load();
}

void frmListRange::Form_Load()
{
    const SearchSettings& s = m_search;
    // The first List Range of a run shows empty boxes.
    if (s.ListStartRec > 0)
        txtStartRec->setText(QString::number(s.ListStartRec));
    // A value of 0 or below leaves the box empty rather than showing 0.
    if (s.ListEndRec > 0)
        txtEndRec->setText(QString::number(s.ListEndRec));
    CenterForm(this);
}

void frmListRange::cmdOK_Click()
{
    // The catalogue is passed so the end number can be checked against its entry count.
    const DialogCheck check
        = CheckListRange(m_setup.cat, m_search, toAnsi(txtStartRec->text()), toAnsi(txtEndRec->text()));
    if (check.ok()) {
        confirm();
        return;
    }
    // A focus of 0 means the start box; any other value means the end box.
    FilteredLineEdit* box = check.focus == 0 ? txtStartRec : txtEndRec;
    // The replacement goes into the box before the message, so it is visible while the message is
    // open.
    if (check.replace)
        box->setText(fromAnsi(check.replaceText));
    MsgBox(check.message);
    box->setFocus();
}

void frmListRange::cmdCancel_Click()
{
    cancel();
}

bool showListRangeDialog(QWidget* parent, SearchSettings& search, const ReportSetupPieces& setup)
{
    frmListRange form(search, setup, parent);
    // Confirmed only if exec accepted and DlgCancelled is still 0.
    return form.exec() == QDialog::Accepted && form.DlgCancelled == 0;
}

} // namespace qiv
