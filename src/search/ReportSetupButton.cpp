#include "ReportSetupButton.h"

#include "reports/frmReportDest.h"

#include <QPushButton>

namespace qiv {

namespace {
ReportSetupOpener g_opener;
}

void setReportSetupOpener(ReportSetupOpener opener)
{
    g_opener = std::move(opener);
}

void OpenReportSetup(QWidget* parent, const ReportSetupPieces& pieces)
{
    if (g_opener)
        g_opener(parent);
    else
        ShowReportSetup(parent, pieces.cat, pieces.program, pieces.font);
}

void wireReportSetupButton(QPushButton* button, QWidget* parent, const ReportSetupPieces& pieces)
{
    button->setEnabled(true);
    QObject::connect(button, &QPushButton::clicked, button, [parent, pieces] { OpenReportSetup(parent, pieces); });
}

} // namespace qiv
