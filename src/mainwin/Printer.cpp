/*
 * Holds one high-resolution printer for the whole run and at most one painter job on it:
 * beginPrintJob reuses a job that is still active, EndDoc ends and drops it, and PrintSetup edits
 * the printer that later jobs use.
 */
#include "Printer.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <memory>

namespace qiv {

namespace {
std::unique_ptr<QPainter> g_job;
}

QPrinter& programPrinter()
{
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

QPainter* activePrintJob()
{
    return g_job && g_job->isActive() ? g_job.get() : nullptr;
}

QPainter* beginPrintJob()
{
    if (QPainter* job = activePrintJob())
        return job;
    g_job = std::make_unique<QPainter>();
    // A failed begin drops the painter, so no inactive job is left behind and the next call tries
    // again.
    if (!g_job->begin(&programPrinter())) {
        g_job.reset();
        return nullptr;
    }
    return g_job.get();
}

void EndDoc()
{
    if (g_job) {
        if (g_job->isActive())
            g_job->end();
        g_job.reset();
    }
}

int PrintSetup(QWidget* owner)
{
    QPrintDialog dialog(&programPrinter(), owner);
    dialog.setWindowTitle(QStringLiteral("Print Setup"));
    return dialog.exec();
}

} // namespace qiv
