/*
 * A modal prompt for the report title, with one frameless line limited to kMaxTitleLen characters
 * and two buttons, OK and No Title. OK keeps the window open with a message while the line is
 * empty; No Title cancels. AskReportTitleWindow tells the two apart by DlgCancelled after exec and
 * returns the text converted to Windows-1252.
 */
#include "frmRTitle.h"

#include "dialogs/QtUi.h"
#include "dialogs/WindowHelpers.h"

#include "platform/CodePage.h"
#include "platform/UserInterface.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qiv {

frmRTitle::frmRTitle(QWidget* parent)
    : ValueDialog(parent)
{
    setObjectName("frmRTitle");
    setWindowTitle(tr("Report Title"));
    ApplyDialogLook(this);
    FixFormSizeTw(this, 6480, 1800);

    Label1 = MakeLabelTw(this, "Label1", tr("Enter Report Title:"), 240, 180, 3000, 240);
    txtRptTitle = new QLineEdit(this);
    txtRptTitle->setObjectName("txtRptTitle");
    txtRptTitle->setFrame(false);
    txtRptTitle->setMaxLength(kMaxTitleLen);
    PlaceTw(txtRptTitle, 240, 480, 6000, 288);

    cmdOK = MakeButtonTw(this, "cmdOK", tr("&OK"), 1560, 1140, 1332, 372);
    cmdOK->setDefault(true);
    cmdCancel = MakeButtonTw(this, "cmdCancel", tr("&No Title"), 3480, 1140, 1332, 372);
    cmdCancel->setAutoDefault(false);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    setFocusOnShow(txtRptTitle);
    addSunkenBorder(txtRptTitle);
    Form_Load();
}

void frmRTitle::Form_Load()
{
    CenterForm(this);
}

void frmRTitle::cmdOK_Click()
{
    // Only an empty line is refused; a title made only of blanks passes.
    if (txtRptTitle->text().isEmpty()) {
        MsgBox("Please enter a title. Press CANCEL for no title.");
        return;
    }
    confirm();
}

void frmRTitle::cmdCancel_Click()
{
    cancel();
}

std::optional<std::string> AskReportTitleWindow(QWidget* parent)
{
    frmRTitle prompt(parent ? parent : QtUi::dialogParent());
    prompt.exec();
    if (prompt.DlgCancelled != 0)
        return std::nullopt;
    // The text is read after exec returns, while the dialog object still exists on the stack.
    return toAnsi(prompt.txtRptTitle->text());
}

} // namespace qiv
