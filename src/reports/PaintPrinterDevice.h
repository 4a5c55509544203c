#pragma once
// The printer as a report device: finished report lines drawn on a Qt paged
// paint device (a QPrinter for a real printer or a PDF file). A column is
// the font's average character width, so each run of characters is drawn
// where its first column lies; the default font is the system's fixed-pitch
// font, in which the columns line up exactly. When a line would fall below
// the printable area the device starts a new sheet by itself, so nothing is
// ever cut off at the bottom of a page, whatever the report's page length.

#include "reports/core/ReportDevice.h"

#include <QFont>

#include <functional>

class QPagedPaintDevice;
class QPainter;

namespace qiv {

class PaintPrinterDevice : public ReportDevice
{
public:
    // How the device reaches the print job: the painter of the job in
    // progress (nullptr: none), one that begins a job when none is in
    // progress (nullptr: the printer failed), and the end of the job. The
    // program's printer keeps one job that File > Eject Page also ends.
    struct Job
    {
        std::function<QPainter*()> active;
        std::function<QPainter*()> begin;
        std::function<void()> end;
    };

    explicit PaintPrinterDevice(Job job);
    ~PaintPrinterDevice() override;

    // A job with a painter of its own on device (a PDF printer in the tests).
    static Job ownJob(QPagedPaintDevice* device);

    // The font used when none was chosen: the system's fixed-pitch font.
    static QFont defaultFont();

    bool open() override;
    bool printLine(const std::string& line) override;
    bool newPage() override;
    void endDocument() override;
    bool setFont(const PrinterFont& font) override;

    // Sheets begun in the current job (the first counts as 1).
    int sheets() const { return m_sheets; }

private:
    QPainter* painter();
    bool nextSheet(QPainter* p);

    Job m_job;
    QFont m_font;
    QPainter* m_painter = nullptr; // the job last drawn on
    double m_y = 0; // top of the next line on the sheet
    int m_sheets = 0;
};

} // namespace qiv
