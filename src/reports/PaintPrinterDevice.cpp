#include "PaintPrinterDevice.h"

#include "platform/CodePage.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>

namespace qiv {

namespace {

constexpr int kDefaultPointSize = 10;

// The printable ASCII characters, whose advances give the column step.
QString printableAscii()
{
    QString s;
    for (char16_t c = 0x20; c < 0x7F; ++c)
        s += QChar(c);
    return s;
}

} // namespace

PaintPrinterDevice::PaintPrinterDevice(Job job)
    : m_job(std::move(job))
    , m_font(defaultFont())
{
}

PaintPrinterDevice::~PaintPrinterDevice() = default;

PaintPrinterDevice::Job PaintPrinterDevice::ownJob(QPaintDevice* device)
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
        const bool ended = !*painter || !(*painter)->isActive() || (*painter)->end();
        painter->reset();
        return ended;
    };
    job.columns = [device](const QFont& font) { return columnsAcross(*device, font); };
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

QFont PaintPrinterDevice::fontOf(const PrinterFont& font)
{
    if (font.Name.empty())
        return defaultFont();
    QFont f(fromAnsi(font.Name));
    if (font.Size > 0)
        f.setPointSize(font.Size);
    f.setBold(font.Bold);
    f.setItalic(font.Italic);
    f.setUnderline(font.Underline);
    return f;
}

QRectF PaintPrinterDevice::textArea(const QPaintDevice& device)
{
    const double perMmX = device.logicalDpiX() / 25.4;
    const double perMmY = device.logicalDpiY() / 25.4;
    // The margins wanted, in device pixels from the paper's edges.
    QMarginsF want(kMarginMm * perMmX, kMarginMm * perMmY, kMarginMm * perMmX, kMarginMm * perMmY);
    // The margins the device already keeps outside its painter's origin and
    // size: a paged device's page margins, unless it paints the full page.
    QMarginsF kept;
    if (const auto* paged = dynamic_cast<const QPagedPaintDevice*>(&device)) {
        const QPageLayout layout = paged->pageLayout();
        if (layout.mode() == QPageLayout::FullPageMode) {
            QPageLayout least = layout;
            least.setMode(QPageLayout::StandardMode);
            least.setMargins(layout.minimumMargins());
            const QMargins floor = least.marginsPixels(device.logicalDpiX());
            want = QMarginsF(std::max(want.left(), double(floor.left())), std::max(want.top(), double(floor.top())),
                std::max(want.right(), double(floor.right())), std::max(want.bottom(), double(floor.bottom())));
        } else {
            kept = QMarginsF(layout.marginsPixels(device.logicalDpiX()));
        }
    }
    const QMarginsF extra(std::max(0.0, want.left() - kept.left()), std::max(0.0, want.top() - kept.top()),
        std::max(0.0, want.right() - kept.right()), std::max(0.0, want.bottom() - kept.bottom()));
    return QRectF(0, 0, device.width(), device.height()).marginsRemoved(extra);
}

double PaintPrinterDevice::columnStep(const QFontMetricsF& fm)
{
    static const QString sample = printableAscii();
    return fm.horizontalAdvance(sample) / static_cast<double>(sample.size());
}

int PaintPrinterDevice::columnsAcross(const QPaintDevice& device, const QFont& font)
{
    const double step = columnStep(QFontMetricsF(font, &device));
    if (!(step > 0))
        return 0;
    // A hair of slack, so that a width of exactly n steps holds n columns.
    return static_cast<int>(std::floor(textArea(device).width() / step + 1e-6));
}

int PaintPrinterDevice::pageColumns(const PrinterFont& font) const
{
    return m_job.columns ? m_job.columns(fontOf(font)) : 0;
}

std::string PaintPrinterDevice::outputFile() const
{
    return m_job.file ? m_job.file() : std::string();
}

QPainter* PaintPrinterDevice::painter()
{
    QPainter* p = m_job.active ? m_job.active() : nullptr;
    if (p == nullptr) {
        // A new job (the last one was ended, by Eject Page for one): the
        // first sheet is fresh.
        m_painter = nullptr;
        p = m_job.begin ? m_job.begin() : nullptr;
        if (p == nullptr) {
            m_failure = m_job.failure ? m_job.failure() : std::string();
            return nullptr;
        }
    }
    m_failure.clear();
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
    const QRectF area = textArea(*p->device());
    const double lineHeight = fm.lineSpacing();
    if (m_y > 0 && m_y + lineHeight > area.height() && !nextSheet(p))
        return false;
    const double column = columnStep(fm);
    const double gap = fm.horizontalAdvance(QLatin1Char(' '));
    const double baseline = area.top() + m_y + fm.ascent();
    // Each run of characters starts at its own column, so the columns of a
    // report line up from line to line. In a proportional font a run may be
    // wider than its columns: the next run then starts one blank after it
    // rather than over it.
    double runEnd = area.left();
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        const size_t end = line.find(' ', i);
        const size_t n = (end == std::string::npos ? line.size() : end) - i;
        const QString run = fromAnsi(std::string_view(line).substr(i, n));
        double x = area.left() + static_cast<double>(i) * column;
        if (i > 0 && x < runEnd + gap)
            x = runEnd + gap;
        p->drawText(QPointF(x, baseline), run);
        runEnd = x + fm.horizontalAdvance(run);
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

bool PaintPrinterDevice::endDocument()
{
    const bool ended = !m_job.end || m_job.end();
    // A failure to print a line keeps its account when the end goes well.
    if (!ended)
        m_failure = m_job.failure ? m_job.failure() : std::string();
    m_painter = nullptr;
    m_y = 0;
    m_sheets = 0;
    return ended;
}

bool PaintPrinterDevice::setFont(const PrinterFont& font)
{
    m_font = fontOf(font);
    if (QPainter* p = m_job.active ? m_job.active() : nullptr)
        p->setFont(m_font);
    return true;
}

} // namespace qiv
