#include "Printer.h"

#include "platform/CodePage.h"

#include <QFontDialog>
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

QFont fontFromLogFont(const LogFont& lf, int pointSize)
{
    QFont f(fromAnsi(lf.FaceName));
    if (pointSize > 0)
        f.setPointSize(pointSize);
    f.setBold(lf.Weight >= 700);
    f.setItalic(lf.Italic);
    f.setUnderline(lf.Underline);
    return f;
}

LogFont logFontFrom(const QFont& font)
{
    LogFont lf;
    lf.FaceName = toAnsi(font.family());
    lf.Weight = font.bold() ? 700 : 400;
    lf.Italic = font.italic();
    lf.Underline = font.underline();
    return lf;
}

int32_t GetFont(QPrinter* /*printer*/, QWidget* owner, LogFont& lf, int32_t& pointSize, int32_t& faceNameLen)
{
    // The desktop's font dialog offers the fonts the printer prints with;
    // there is no separate list of printer fonts here.
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, fontFromLogFont(lf, pointSize), owner, QStringLiteral("Font"));
    if (!ok) {
        pointSize = 0;
        return 0;
    }
    lf = logFontFrom(chosen);
    pointSize = chosen.pointSize() > 0 ? chosen.pointSize() : 10;
    faceNameLen = static_cast<int32_t>(lf.FaceName.size());
    return 0;
}

} // namespace qiv
