#include "ReportSetupButton.h"

#include <QPushButton>

namespace qiv {

namespace {
ReportSetupOpener g_opener;
}

void setReportSetupOpener(ReportSetupOpener opener)
{
    g_opener = std::move(opener);
}

void wireReportSetupButton(QPushButton* button, QWidget* parent)
{
    button->setEnabled(static_cast<bool>(g_opener));
    QObject::connect(button, &QPushButton::clicked, button, [parent] {
        if (g_opener)
            g_opener(parent);
    });
}

} // namespace qiv
