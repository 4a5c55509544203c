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

void OpenReportSetup(QWidget* parent)
{
    if (g_opener)
        g_opener(parent);
    else
        ShowReportSetup(parent);
}

void wireReportSetupButton(QPushButton* button, QWidget* parent)
{
    button->setEnabled(true);
    QObject::connect(button, &QPushButton::clicked, button, [parent] { OpenReportSetup(parent); });
}

} // namespace qiv
