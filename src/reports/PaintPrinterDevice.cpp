#include "PaintPrinterDevice.h"

#include "platform/CodePage.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <memory>

namespace qiv {

namespace {
constexpr int kDefaultPointSize = 10;
}

PaintPrinterDevice::PaintPrinterDevice(Job job)
    : m_job(std::move(job))
    , m_font(defaultFont())
{
}

PaintPrinterDevice::~PaintPrinterDevice() = default;

PaintPrinterDevice::Job PaintPrinterDevice::ownJob(QPagedPaintDevice* device)
{
    auto painter = std::make_shared<std::unique_ptr<QPainter>>();
    Job job;
    job.active = [painter]() -> QPainter* { return *painter && (*painter)->isActive() ? painter->get() : nullptr; };
    job.begin = [painter, device]() -> QPainter* {
        if (*painter && (*painter)->isActive())
            return painter->get();
        *painter = std::make_unique<QPainter>();
        if (!(*painter)->begin(device)) {
            painter->reset();
            return nullptr;
        }
        return painter->get();
    };
    job.end = [painter] {
        if (*painter && (*painter)->isActive())
            (*painter)->end();
        painter->reset();
    };
    return job;
}

QFont PaintPrinterDevice::defaultFont()
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setPointSize(kDefaultPointSize);
    return f;
}

QPainter* PaintPrinterDevice::painter()
{
    QPainter* p = m_job.active ? m_job.active() : nullptr;
    if (p == nullptr) {
        // A new job (the last one was ended, by Eject Page for one): the
        // first sheet is fresh.
        m_painter = nullptr;
        p = m_job.begin ? m_job.begin() : nullptr;
        if (p == nullptr)
            return nullptr;
    }
    if (p != m_painter) {
        m_painter = p;
        m_y = 0;
        m_sheets = 1;
    }
    p->setFont(m_font);
    return p;
}

bool PaintPrinterDevice::nextSheet(QPainter* p)
{
    auto* paged = dynamic_cast<QPagedPaintDevice*>(p->device());
    if (paged == nullptr || !paged->newPage())
        return false;
    m_y = 0;
    ++m_sheets;
    return true;
}

bool PaintPrinterDevice::open()
{
    return painter() != nullptr;
}

bool PaintPrinterDevice::printLine(const std::string& line)
{
    QPainter* p = painter();
    if (p == nullptr)
        return false;
    const QFontMetricsF fm(m_font, p->device());
    const double lineHeight = fm.lineSpacing();
    const double pageHeight = p->device()->height();
    if (m_y > 0 && m_y + lineHeight > pageHeight && !nextSheet(p))
        return false;
    const double column = fm.averageCharWidth();
    const double baseline = m_y + fm.ascent();
    // Each run of characters starts at its own column.
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        const size_t end = line.find(' ', i);
        const size_t n = (end == std::string::npos ? line.size() : end) - i;
        p->drawText(QPointF(static_cast<double>(i) * column, baseline), fromAnsi(std::string_view(line).substr(i, n)));
        i += n;
    }
    m_y += lineHeight;
    return true;
}

bool PaintPrinterDevice::newPage()
{
    QPainter* p = painter();
    return p != nullptr && nextSheet(p);
}

void PaintPrinterDevice::endDocument()
{
    if (m_job.end)
        m_job.end();
    m_painter = nullptr;
    m_y = 0;
    m_sheets = 0;
}

bool PaintPrinterDevice::setFont(const PrinterFont& font)
{
    QFont f(fromAnsi(font.Name));
    if (font.Size > 0)
        f.setPointSize(font.Size);
    f.setBold(font.Bold);
    f.setItalic(font.Italic);
    f.setUnderline(font.Underline);
    m_font = f;
    if (QPainter* p = m_job.active ? m_job.active() : nullptr)
        p->setFont(m_font);
    return true;
}

} // namespace qiv
