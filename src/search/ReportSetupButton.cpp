/*
 * Opens report setup for the search dialogs' button: a supplied opener comes first, otherwise
 * ShowReportSetup gets the catalogue, program and reports.
 */
#include "ReportSetupButton.h"

#include "reports/frmReportDest.h"

#include <QPushButton>

namespace qiv {

void OpenReportSetup(QWidget* parent, const ReportSetupPieces& pieces)
{
    if (pieces.opener)
        pieces.opener(parent);
    else
        ShowReportSetup(parent, pieces.cat, pieces.program, pieces.reports);
}

void wireReportSetupButton(QPushButton* button, QWidget* parent, const ReportSetupPieces& pieces)
{
    button->setEnabled(true);
    QObject::connect(button, &QPushButton::clicked, button, [parent, pieces] { OpenReportSetup(parent, pieces); });
}

} // namespace qiv
