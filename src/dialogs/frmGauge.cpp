/*
 * Builds the gauge window: three percent labels over a bar without text, the operation's message
 * and Cancel. setUp prepares it for each operation, setting the bar's range, emptying it and
 * greying Cancel when the operation cannot be cancelled. Cancel and Escape both lead to
 * CancelProgress, and closeEvent ignores every close request, so neither the user nor the window
 * frame can dismiss it.
 */
#include "frmGauge.h"

#include "WindowHelpers.h"

#include "platform/Progress.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace qiv {

frmGauge::frmGauge()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("frmGauge");
    setModal(false);
    ApplyDialogLook(this);
    FixFormSizeTw(this, 4695, 2340);

    Label1 = new QLabel(QStringLiteral("0%"), this);
    Label1->setObjectName("Label1");
    PlaceTw(Label1, 600, 240, 264, 192);
    Label2 = new QLabel(QStringLiteral("50%"), this);
    Label2->setObjectName("Label2");
    PlaceTw(Label2, 2040, 240, 360, 192);
    Label3 = new QLabel(QStringLiteral("100%"), this);
    Label3->setObjectName("Label3");
    PlaceTw(Label3, 3720, 240, 456, 192);
    // The design sizes of the percent labels are tight for this font.
    for (QLabel* l : {Label1, Label2, Label3})
        l->resize(l->sizeHint().width(), l->height() > l->sizeHint().height() ? l->height() : l->sizeHint().height());

    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName("Gauge1");
    Gauge1->setTextVisible(false);
    PlaceTw(Gauge1, 600, 600, 3495, 375);

    lblMessage = new QLabel(this);
    lblMessage->setObjectName("lblMessage");
    lblMessage->setTextFormat(Qt::PlainText);
    lblMessage->setAlignment(Qt::AlignCenter);
    PlaceTw(lblMessage, 600, 1200, 3495, 255);

    cmdCancel = new QPushButton(tr("&Cancel"), this);
    cmdCancel->setObjectName("cmdCancel");
    PlaceTw(cmdCancel, 1680, 1680, 1092, 372);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    Form_Load();
}

void frmGauge::Form_Load()
{
    CenterForm(this);
}

void frmGauge::setUp(int upperBound, const QString& message, bool cancelEnabled)
{
    // The lower bound is 1; an upper bound of 0 or 1 gives the range 1..1, so the range is never
    // empty.
    Gauge1->setRange(1, upperBound > 1 ? upperBound : 1);
    // reset() empties the bar, so a gauge used again starts with no progress shown.
    Gauge1->reset();
    lblMessage->setText(message);
    cmdCancel->setEnabled(cancelEnabled);
}

void frmGauge::cmdCancel_Click()
{
    CancelProgress();
}

// QDialog::reject is not called, since it would hide the dialog and end it.
void frmGauge::reject()
{
    // Escape presses Cancel when it can be pressed; the window stays up.
    if (cmdCancel->isEnabled())
        cmdCancel_Click();
}

void frmGauge::closeEvent(QCloseEvent* event)
{
    // Only the operation removes its gauge.
    event->ignore();
}

} // namespace qiv
