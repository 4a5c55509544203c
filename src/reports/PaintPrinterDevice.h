#pragma once
// The printer as a report device: finished report lines drawn on a Qt paint
// device (a QPrinter for a real printer or a PDF file). Column n of a line
// lies n - 1 character advances of the font from the left edge of the text
// area, measured from the glyphs themselves, so the default fixed-pitch font
// prints each character in its own column and a blank as wide as any other
// character. The text area keeps a margin of at least 15 mm from the paper's
// edges, more where the printer's own margins are wider. When a line would
// fall below the text area the device starts a new sheet by itself, so
// nothing is ever cut off at the bottom of a page, whatever the report's
// page length.

#include "reports/core/ReportDevice.h"

#include <QFont>
#include <QRectF>

#include <functional>

class QFontMetricsF;
class QPaintDevice;
class QPainter;

namespace qiv {

class PaintPrinterDevice : public ReportDevice
{
public:
    // How the device reaches the print job: the painter of the job in
    // progress (nullptr: none), one that begins a job when none is in
    // progress (nullptr: the printer failed), the end of the job (false:
    // the document could not be finished), why the last begin or end
    // failed (a whole message; empty: not known), how many columns of a
    // font fit across the page of the job in progress or else of the next
    // one (columnsAcross on that page), and the PDF file the job writes
    // (empty for a printer). The program's printer keeps one job that
    // File > Eject Page also ends.
    struct Job
    {
        std::function<QPainter*()> active;
        std::function<QPainter*()> begin;
        std::function<bool()> end;
        std::function<std::string()> failure;
        std::function<int(const QFont&)> columns;
        std::function<std::string()> file;
    };

    static constexpr double kMarginMm = 15;

    explicit PaintPrinterDevice(Job job);
    ~PaintPrinterDevice() override;

    // A job with a painter of its own on device (a PDF printer or an image
    // in the tests).
    static Job ownJob(QPaintDevice* device);

    // The font used when none was chosen: the system's fixed-pitch font.
    static QFont defaultFont();
    // The font a printer font stands for: the default when none is named.
    static QFont fontOf(const PrinterFont& font);

    // Where lines go on device, in its painter's coordinates: the area
    // inside margins of kMarginMm, or the paged device's own where they are
    // wider.
    static QRectF textArea(const QPaintDevice& device);
    // The step from one column to the next in the font as measured on a
    // device: the mean advance of the printable ASCII characters, which in
    // a fixed-pitch font is the advance of every one of them.
    static double columnStep(const QFontMetricsF& fm);
    // How many columns of font fit across the text area of device, each
    // column's character wholly inside it: the page's right edge for the
    // report lines, the one measure that the layout editor shows and the
    // print checks against.
    static int columnsAcross(const QPaintDevice& device, const QFont& font);

    bool open() override;
    bool printLine(const std::string& line) override;
    bool newPage() override;
    bool endDocument() override;
    bool setFont(const PrinterFont& font) override;
    std::string failureText() const override { return m_failure; }
    int pageColumns(const PrinterFont& font) const override;
    std::string outputFile() const override;

    // Sheets begun in the current job (the first counts as 1).
    int sheets() const { return m_sheets; }

private:
    QPainter* painter();
    bool nextSheet(QPainter* p);

    Job m_job;
    QFont m_font;
    QPainter* m_painter = nullptr; // the job last drawn on
    double m_y = 0; // top of the next line, from the top of the text area
    int m_sheets = 0;
    std::string m_failure;
};

} // namespace qiv
