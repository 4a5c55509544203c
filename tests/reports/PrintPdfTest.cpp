// The printer device on a real paged paint device: a report printed to a
// PDF file, checked by its number of pages.

#include "reports/PaintPrinterDevice.h"
#include "reports/core/ReportRun.h"
#include "reports/core/ReportState.h"

#include "store/CatalogFiles.h"
#include "store/State.h"
#include "support/CatalogFixture.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>

namespace qiv {
namespace {

// Pages of a PDF: its page objects.
int pdfPages(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QString text = QString::fromLatin1(f.readAll());
    return static_cast<int>(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

class PdfPrint : public ::testing::Test
{
protected:
    PdfPrint()
        : cat(dir.path(), "BOOKS", {30})
    {
        resetReportState();
        pdfPath = QString::fromStdString(dir.file("out.pdf"));
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(pdfPath);
        old = setPrinterDevice(&device);
        EXPECT_TRUE(cat.write());
        state().DatFile = OpenCatalog(dir.path(), "BOOKS");
        state().CatName = "BOOKS";
        state().ReportDest = DestPrinter;
        ReportFormat& f = reportState().Current;
        for (ReportField& r : f.Fields)
            r.Lines = 1;
        f.Fields[0] = {std::string(2, '\0'), 30, 1, 1, 1, std::string(2, '\0')};
    }
    ~PdfPrint() override
    {
        setPrinterDevice(old);
        resetReportState();
    }

    void printEntries(int count)
    {
        ReportRun run;
        ui.expectName("Report Title", std::nullopt);
        ASSERT_TRUE(run.start());
        for (int i = 1; i <= count; ++i)
            ASSERT_TRUE(run.addEntry(i, cat.entry({"Entry number " + std::to_string(i)})));
        ui.expectBox("Printed " + std::to_string(count) + " entries.", AnsOK);
        ASSERT_TRUE(run.finish());
    }

    test::TempProgramDir dir;
    test::ScriptedUi ui;
    test::CatalogFixture cat;
    QPrinter pdf {QPrinter::HighResolution};
    QString pdfPath;
    PaintPrinterDevice device {PaintPrinterDevice::ownJob(&pdf)};
    ReportDevice* old = nullptr;
};

TEST_F(PdfPrint, ThePageLengthBreaksThePages)
{
    state().CatSettings.PageLength = 20;
    printEntries(50);
    EXPECT_EQ(3, pdfPages(pdfPath)) << "20, 20 and 10 entries with the totals";
}

TEST_F(PdfPrint, ALongPageStartsANewSheetInsteadOfCuttingLinesOff)
{
    state().CatSettings.PageLength = 500;
    // How many lines one sheet holds in the default font.
    QPainter probe(&pdf);
    const QFontMetricsF fm(PaintPrinterDevice::defaultFont(), &pdf);
    const int perSheet = static_cast<int>(std::floor(pdf.height() / fm.lineSpacing()));
    probe.end();
    ASSERT_GT(perSheet, 20);
    const int entries = perSheet * 2 + 5;
    const int lines = entries + 3; // and the totals block
    printEntries(entries);
    EXPECT_EQ((lines + perSheet - 1) / perSheet, pdfPages(pdfPath));
}

} // namespace
} // namespace qiv
