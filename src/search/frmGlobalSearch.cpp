/*
 * Builds the Global Search dialog and runs it modally. Form_Load shows the catalogue's case choice
 * and the current FindText, converted from the ANSI code page. A click on the case box goes
 * straight to SetCaseSensitive, outside OK and Cancel. OK converts the typed text back to ANSI and
 * hands it with the search settings to CheckGlobalSearch. It confirms only when that check passes;
 * otherwise it shows the check's message and returns the focus to the text box.
 */
#include "frmGlobalSearch.h"

#include "ReportSetupButton.h"
#include "core/RunDialogs.h"

#include "dialogs/WindowHelpers.h"
#include "platform/CodePage.h"
#include "platform/UserInterface.h"
#include "search/core/SearchSettings.h"
#include "store/CatalogSession.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace qiv {

frmGlobalSearch::frmGlobalSearch(SearchSettings& search, const ReportSetupPieces& setup, QWidget* parent)
    : ValueDialog(parent)
    , m_search(search)
    , m_setup(setup)
{
    setObjectName("frmGlobalSearch");
    setWindowTitle(tr("Global Search"));
    ApplyDialogLook(this);
    FixFormSizeTw(this, 6030, 1950);

    txtGlobalString = new QLineEdit(this);
    txtGlobalString->setObjectName("txtGlobalString");
    txtGlobalString->setFrame(false);
    PlaceTw(txtGlobalString, 240, 240, 5652, 288);
    chkCaseSense = new QCheckBox(tr("Case Sensiti&ve"), this);
    chkCaseSense->setObjectName("chkCaseSense");
    PlaceTw(chkCaseSense, 240, 720, 1812, 252);
    cmdRptSetup = MakeButtonTw(this, "cmdRptSetup", tr("&Report Setup"), 240, 1320, 1332, 372);
    cmdOK = MakeButtonTw(this, "cmdOK", tr("&OK"), 3360, 1320, 1092, 372);
    cmdOK->setDefault(true);
    cmdCancel = MakeButtonTw(this, "cmdCancel", tr("&Cancel"), 4680, 1320, 1092, 372);
    // With auto-default off, Enter keeps going to OK even while one of these buttons has the
    // focus.
    for (QPushButton* b : {cmdRptSetup, cmdCancel})
        b->setAutoDefault(false);
    addSunkenBorder(txtGlobalString);
    setFocusOnShow(txtGlobalString);

    wireReportSetupButton(cmdRptSetup, this, m_setup);
    connect(chkCaseSense, &QCheckBox::clicked, this, [this] { chkCaseSense_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    Form_Load();
}

void frmGlobalSearch::Form_Load()
{
    CenterForm(this);
    {
        // The stored choice is shown without letting the box emit any signal while it is set.
        const QSignalBlocker quiet(chkCaseSense);
        chkCaseSense->setChecked(m_setup.cat.CaseSensitive);
    }
    txtGlobalString->setText(fromAnsi(m_search.FindText));
}

void frmGlobalSearch::chkCaseSense_Click()
{
    // Takes effect at once; a later Cancel does not undo it.
    SetCaseSensitive(m_setup.cat, m_setup.program, chkCaseSense->isChecked());
}

void frmGlobalSearch::cmdOK_Click()
{
    // The text goes to the check exactly as typed, with no trimming.
    const DialogCheck check = CheckGlobalSearch(m_search, toAnsi(txtGlobalString->text()));
    if (!check.ok()) {
        MsgBox(check.message);
        txtGlobalString->setFocus();
        return;
    }
    confirm();
}

void frmGlobalSearch::cmdCancel_Click()
{
    cancel();
}

bool showGlobalSearchDialog(QWidget* parent, SearchSettings& search, const ReportSetupPieces& setup)
{
    frmGlobalSearch form(search, setup, parent);
    // Both conditions are needed: exec must accept, and DlgCancelled must still be 0.
    return form.exec() == QDialog::Accepted && form.DlgCancelled == 0;
}

} // namespace qiv
