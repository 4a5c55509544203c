// The printer device on real paint devices: reports printed to PDF files,
// checked by their number of pages, through the program's printer as Print
// Setup leaves it, and single lines painted on an image, checked by where
// their ink lies.

#include "dialogs/Printer.h"
#include "reports/PaintPrinterDevice.h"
#include "reports/ReportCommands.h"
#include "reports/core/Printing.h"
#include "reports/core/ReportRun.h"
#include "reports/core/ReportState.h"

#include "store/BrowseCursor.h"
#include "store/CatalogFiles.h"
#include "store/CatalogSession.h"
#include "store/ProgramSettings.h"
#include "support/CatalogFixture.h"
#include "support/ChildProcess.h"
#include "support/KillPoints.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/TestState.h"
#include "support/WriteFailure.h"

#include "support/DialogDriver.h"
#include "support/ParamNames.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cerrno>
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

PrintSettings toFile(const QString& path)
{
    PrintSettings s;
    s.toFile = true;
    s.fileName = path;
    return s;
}

class PdfPrint : public ::testing::Test
{
protected:
    PdfPrint()
        : cat(dir.path(), "BOOKS", {30})
    {
        setProgramDir(s.program, s.catalog, dir.path());
        pdfPath = QString::fromStdString(dir.file("out.pdf"));
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(pdfPath);
        reports.Output.Printer = &device;
        EXPECT_TRUE(cat.write({}, s.catalog));
        s.catalog.DatFile = OpenCatalog(s.catalog, dir.path(), "BOOKS");
        s.catalog.CatName = "BOOKS";
        s.catalog.CurReportName = "LIST";
        s.program.ReportDest = DestPrinter;
        ReportFormat& f = reports.Current;
        for (ReportField& r : f.Fields)
            r.Lines = 1;
        f.Fields[0] = {std::string(2, '\0'), 30, 1, 1, 1, std::string(2, '\0')};
    }
    ~PdfPrint() override { EndDoc(mainPrinter); }

    // The program's printer as the main window installs it, with the title
    // asked through the scripted interface.
    void installProgramPrinter()
    {
        installed = InstallReportWindows(nullptr, s.program, mainPrinter, reports.Output, {});
        reports.Output.TitlePrompt = {};
    }

    // A report run of count entries; pdfFile: the file the closing message
    // names, empty when it names none.
    void printEntries(int count, const std::string& pdfFile = {})
    {
        ReportRun run(reports, s.catalog, s.program);
        ui.expectName("Report Title", std::nullopt);
        ASSERT_TRUE(run.start());
        for (int i = 1; i <= count; ++i)
            ASSERT_TRUE(run.addEntry(i, cat.entry({"Entry number " + std::to_string(i)})));
        ui.expectBox("Printed " + std::to_string(count) + " entries"
                + (pdfFile.empty() ? "" : " to the PDF file " + pdfFile) + ".",
            AnsOK);
        ASSERT_TRUE(run.finish());
    }

    test::TempProgramDir dir;
    test::ScriptedUi ui;
    test::CatalogFixture cat;
    QPrinter pdf {QPrinter::HighResolution};
    QString pdfPath;
    PaintPrinterDevice device {PaintPrinterDevice::ownJob(&pdf)};
    test::TestState s;
    ReportState reports; // printing on device until the program's printer is installed
    ProgramPrinter mainPrinter; // the program's printer, as the main window owns it
    InstalledPrinterDevice installed; // its report device in reports, once installed
};

TEST_F(PdfPrint, ThePageLengthBreaksThePages)
{
    s.catalog.CatSettings.PageLength = 20;
    printEntries(50);
    EXPECT_EQ(3, pdfPages(pdfPath)) << "20, 20 and 10 entries with the totals";
}

TEST_F(PdfPrint, ALongPageStartsANewSheetInsteadOfCuttingLinesOff)
{
    s.catalog.CatSettings.PageLength = 500;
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

TEST_F(PdfPrint, EjectPageEndsWhatTheProgramsPrinterDrew)
{
    // The program's printer, writing a PDF instead of paper.
    installProgramPrinter();
    const QString first = QString::fromStdString(dir.file("first.pdf"));
    mainPrinter.setSettings(toFile(first));
    s.cursor.CurEntry = cat.entry({"Printed alone"});
    s.cursor.CurEntryNo = 1;
    s.catalog.CatHeader.EntryCount = 1;
    PrintCurrentEntry(reports, s.catalog, s.program, s.cursor);
    ASSERT_NE(nullptr, mainPrinter.activeJob()) << "the entry waits on the open sheet";
    EndDoc(mainPrinter); // File > Eject Page
    EXPECT_EQ(1, pdfPages(first));

    // The next print begins a new job at the top of a new sheet.
    const QString second = QString::fromStdString(dir.file("second.pdf"));
    mainPrinter.setSettings(toFile(second));
    PrintCurrentEntry(reports, s.catalog, s.program, s.cursor);
    EXPECT_TRUE(EndPrintJob(reports));
    EXPECT_EQ(nullptr, mainPrinter.activeJob());
    EXPECT_EQ(1, pdfPages(second));
}

TEST_F(PdfPrint, AFirstPrintWithoutAPrinterSaysWhatToDoAndPrintToFileThenWorks)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "a printer is set up on this machine";
    installProgramPrinter(); // no print settings kept yet
    s.catalog.CatSettings.PageLength = 20;
    ReportRun failed(reports, s.catalog, s.program);
    ui.expectName("Report Title", "T");
    ui.expectBox("No printer is set up. Choose a printer, or Print to File (PDF) with a file name, in File > Print "
                 "Setup, then print again.",
        AnsOK);
    EXPECT_FALSE(failed.start());

    const QString path = QString::fromStdString(dir.file("report.pdf"));
    {
        test::ModalScript script("PrintSetup", [path](QWidget* w) { test::choosePrintToFile(w, path); });
        EXPECT_EQ(QDialog::Accepted, PrintSetup(nullptr, mainPrinter, s.program));
    }
    EXPECT_TRUE(mainPrinter.settings().toFile);
    EXPECT_EQ(path, mainPrinter.settings().fileName);
    EXPECT_EQ(mainPrinter.settings(), loadPrintSettings(s.program.IniPath)) << "kept in QIV.INI";

    printEntries(50, path.toStdString());
    EXPECT_EQ(3, pdfPages(path)) << "20, 20 and 10 entries with the totals";

    // Print Setup offers the file chosen.
    test::ModalScript again("PrintSetup", [path](QWidget* w) {
        auto* fileName = w->findChild<QLineEdit*>(QStringLiteral("filename"));
        ASSERT_NE(nullptr, fileName);
        EXPECT_EQ(path, fileName->text());
        static_cast<QDialog*>(w)->reject();
    });
    EXPECT_EQ(QDialog::Rejected, PrintSetup(nullptr, mainPrinter, s.program));
}

// A page left open by Print Current Entry was begun for the file chosen
// then. Choosing another file in Print Setup finishes it there, says where
// it went, and the next report goes into the file now chosen, whose closing
// message names it. Choosing the same file again leaves the page open.
TEST_F(PdfPrint, ChoosingAnotherFileEndsTheOpenPageWhereItBeganAndTheNextPrintGoesToTheNewFile)
{
    installProgramPrinter();
    const QString first = QString::fromStdString(dir.file("first.pdf"));
    const QString second = QString::fromStdString(dir.file("second.pdf"));
    mainPrinter.setSettings(toFile(first));
    s.cursor.CurEntry = cat.entry({"Printed alone"});
    s.cursor.CurEntryNo = 1;
    s.catalog.CatHeader.EntryCount = 1;
    PrintCurrentEntry(reports, s.catalog, s.program, s.cursor);
    ASSERT_NE(nullptr, mainPrinter.activeJob());
    {
        test::ModalScript same("PrintSetup", [first](QWidget* w) { test::choosePrintToFile(w, first); });
        EXPECT_EQ(QDialog::Accepted, PrintSetup(nullptr, mainPrinter, s.program));
    }
    EXPECT_NE(nullptr, mainPrinter.activeJob()) << "the same choice: the page stays open, no message";

    ui.expectBox("The page printed so far was finished and went to the PDF file " + first.toStdString()
            + ". What is printed next goes to the PDF file " + second.toStdString() + ".",
        AnsOK);
    {
        test::ModalScript other("PrintSetup", [second](QWidget* w) { test::choosePrintToFile(w, second); });
        EXPECT_EQ(QDialog::Accepted, PrintSetup(nullptr, mainPrinter, s.program));
    }
    EXPECT_EQ(nullptr, mainPrinter.activeJob());
    EXPECT_EQ(1, pdfPages(first)) << "the entry, finished in the file it began in";

    s.catalog.CatSettings.PageLength = 20;
    printEntries(30, second.toStdString());
    EXPECT_EQ(2, pdfPages(second)) << "the report alone, not after the entry";
    EXPECT_EQ(1, pdfPages(first));
}

struct StartFailure
{
    const char* name;
    PrintSettings settings; // a file name "@" stands for one in the test's folder
    const char* message; // "@" likewise
};

class PrintStartFailure : public PdfPrint, public ::testing::WithParamInterface<StartFailure>
{
};

TEST_P(PrintStartFailure, SaysWhyOnceAndLeavesTheNextPrintUnharmed)
{
    installProgramPrinter();
    PrintSettings bad = GetParam().settings;
    bad.fileName.replace(QLatin1Char('@'), QString::fromStdString(dir.path()));
    mainPrinter.setSettings(bad);
    s.cursor.CurEntry = cat.entry({"Printed alone"});
    s.cursor.CurEntryNo = 1;
    s.catalog.CatHeader.EntryCount = 1;
    ui.expectBox(QString::fromLatin1(GetParam().message)
                     .replace(QLatin1Char('@'), QString::fromStdString(dir.path()))
                     .toStdString(),
        AnsOK);
    PrintCurrentEntry(reports, s.catalog, s.program, s.cursor); // File > Print Current Entry
    EXPECT_EQ(nullptr, mainPrinter.activeJob());

    const QString good = QString::fromStdString(dir.file("good.pdf"));
    mainPrinter.setSettings(toFile(good));
    PrintCurrentEntry(reports, s.catalog, s.program, s.cursor);
    EndDoc(mainPrinter);
    EXPECT_EQ(1, pdfPages(good));
}

PrintSettings fileSettings(const char* name)
{
    PrintSettings s;
    s.toFile = true;
    s.fileName = QString::fromLatin1(name);
    return s;
}

PrintSettings namedPrinter(const char* name)
{
    PrintSettings s;
    s.printerName = QString::fromLatin1(name);
    return s;
}

INSTANTIATE_TEST_SUITE_P(Cases, PrintStartFailure,
    ::testing::Values(StartFailure {"NoFileName", fileSettings(""),
                          "Print to File (PDF) has no file name. Give one in File > Print Setup, then print again."},
        StartFailure {"FolderMissing", fileSettings("@/gone/out.pdf"),
            "The PDF file @/gone/out.pdf could not be written: the folder of out.pdf is missing. Choose another file "
            "name for Print to File (PDF) in File > Print Setup, then print again."},
        StartFailure {"PrinterGone", namedPrinter("QIV no such printer"),
            "The printer QIV no such printer is not set up. Choose a printer, or Print to File (PDF) with a file "
            "name, in File > Print Setup, then print again."}),
    [](const ::testing::TestParamInfo<StartFailure>& row) { return test::rowName(row.index, {row.param.name}); });

// A PDF that cannot be completed once the job is under way: the disk fills
// as its last bytes are written, or its folder goes away before it is put
// in place. The one message names the file and the cause, nothing says it
// was printed, and an older PDF of that name is kept as it was.
struct FinishFailure
{
    const char* name;
    bool ejectPage; // ended by File > Eject Page rather than by a report run
    bool removeFolder; // else the disk fills
    const char* cause; // "@" stands for the PDF's path
};

void PrintTo(const FinishFailure& c, std::ostream* os)
{
    *os << c.name;
}

class PdfFinishFailure : public PdfPrint, public ::testing::WithParamInterface<FinishFailure>
{
protected:
    // The PDF's folder, holding an older PDF of the same name.
    PdfFinishFailure()
    {
        folder = dir.file("pdfs");
        QDir().mkpath(QString::fromStdString(folder));
        target = folder + "/out.pdf";
        test::TempProgramDir::writeFile(target, "%PDF an older print");
        installProgramPrinter();
        mainPrinter.setSettings(toFile(QString::fromStdString(target)));
    }

    std::string folder;
    std::string target;
};

TEST_P(PdfFinishFailure, SaysWhyOnceNamingTheFileAndKeepsTheOlderPdf)
{
    const FinishFailure& c = GetParam();
    ReportRun run(reports, s.catalog, s.program);
    if (c.ejectPage) {
        s.cursor.CurEntry = cat.entry({"Printed alone"});
        s.cursor.CurEntryNo = 1;
        s.catalog.CatHeader.EntryCount = 1;
        PrintCurrentEntry(reports, s.catalog, s.program, s.cursor);
    } else {
        ui.expectName("Report Title", "Stamps");
        ASSERT_TRUE(run.start());
        for (int i = 1; i <= 30; ++i)
            ASSERT_TRUE(run.addEntry(i, cat.entry({"Entry number " + std::to_string(i)})));
    }
    ASSERT_NE(nullptr, mainPrinter.activeJob());

    std::optional<test::FailWrite> diskFull;
    if (c.removeFolder)
        ASSERT_TRUE(QDir(QString::fromStdString(folder)).removeRecursively());
    else
        diskFull.emplace(1, ENOSPC, test::FailWrite::Persist::Yes);
    const std::string message
        = QString::fromLatin1(c.cause).replace(QLatin1Char('@'), QString::fromStdString(target)).toStdString();
    ui.expectBox(message, AnsOK);
    if (c.ejectPage)
        EXPECT_FALSE(EndDoc(mainPrinter));
    else
        EXPECT_FALSE(run.finish()) << "no closing text";
    diskFull.reset();
    EXPECT_EQ(nullptr, mainPrinter.activeJob());

    if (c.removeFolder) {
        EXPECT_FALSE(QFile::exists(QString::fromStdString(target)));
    } else {
        EXPECT_EQ("%PDF an older print", test::TempProgramDir::readFile(target));
        EXPECT_EQ(QStringList {QStringLiteral("out.pdf")},
            QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden))
            << "the unfinished file is removed";
    }

    // Once the cause is put right, the same print makes the PDF.
    QDir().mkpath(QString::fromStdString(folder));
    printEntries(3, target);
    EXPECT_EQ(1, pdfPages(QString::fromStdString(target)));
}

INSTANTIATE_TEST_SUITE_P(Cases, PdfFinishFailure,
    ::testing::Values(
        FinishFailure {"DiskFillsAtTheRunsEnd", false, false,
            "The PDF file @ could not be written: the disk holding out.pdf is full. The file of that name "
            "is as it was before this print."},
        FinishFailure {"DiskFillsAtEjectPage", true, false,
            "The PDF file @ could not be written: the disk holding out.pdf is full. The file of that name is as it "
            "was before this print."},
        FinishFailure {"FolderRemovedBeforeTheRunsEnd", false, true,
            "The PDF file @ could not be written: the folder of out.pdf is missing. No file was made."}),
    [](const ::testing::TestParamInfo<FinishFailure>& row) { return test::rowName(row.index, {row.param.name}); });

// The same on a real file: a file-size limit makes the system refuse the
// PDF's bytes, as a disk of that size would.
TEST_F(PdfPrint, APdfTheSystemRefusesToCompleteIsNeverReportedAsPrinted)
{
    installProgramPrinter();
    const std::string target = dir.file("big.pdf");
    test::TempProgramDir::writeFile(target, "%PDF an older print");
    mainPrinter.setSettings(toFile(QString::fromStdString(target)));
    const std::string expected = "The PDF file " + target
        + " could not be written: big.pdf has grown to the largest size allowed. The file of that name is as it was "
          "before this print.";
    const int seen = test::runInChild(
        [&] {
            test::ScriptedUi child;
            child.expectName("Report Title", "Stamps");
            child.expectBox(std::nullopt, AnsOK);
            ReportRun run(reports, s.catalog, s.program);
            if (!run.start())
                return 1;
            for (int i = 1; i <= 200; ++i)
                if (!run.addEntry(i, cat.entry({"Entry number " + std::to_string(i)})))
                    return 2;
            if (run.finish())
                return 3;
            return child.shown.size() == 1 && child.shown[0].prompt == expected ? 0 : 4;
        },
        4096);
    EXPECT_EQ(0, seen) << "1, 2: the print failed too early; 3: success was reported; 4: another message";
    EXPECT_EQ("%PDF an older print", test::TempProgramDir::readFile(target));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file(".big.pdf.part"))));
}

// Killed at any moment of a print to file, the program leaves the older
// PDF of that name as it was; only a print that ran to its end replaces it.
TEST_F(PdfPrint, AKillAtAnyMomentLeavesTheOlderPdfOrTheWholeNewOne)
{
    installProgramPrinter();
    const std::string target = dir.file("kill.pdf");
    const std::string older = "%PDF an older print";
    test::TempProgramDir::writeFile(target, older);
    mainPrinter.setSettings(toFile(QString::fromStdString(target)));
    const std::function<int()> print = [this, &target] {
        test::ScriptedUi child;
        child.expectName("Report Title", "Stamps");
        child.expectBox("Printed 40 entries to the PDF file " + target + ".", AnsOK);
        ReportRun run(reports, s.catalog, s.program);
        if (!run.start())
            return 1;
        for (int i = 1; i <= 40; ++i)
            if (!run.addEntry(i, cat.entry({"Entry number " + std::to_string(i)})))
                return 2;
        return run.finish() ? 0 : 3;
    };
    const int changes = test::countChanges(print);
    ASSERT_GT(changes, 1) << "the PDF's bytes and its rename";
    EXPECT_GT(pdfPages(QString::fromStdString(target)), 0) << "a whole run makes the new PDF";

    for (int n = 1; n <= changes; ++n) {
        test::TempProgramDir::writeFile(target, older);
        const test::ChildRun killed = test::runKilledAt(n, print);
        ASSERT_TRUE(killed.killed) << "at change " << n;
        EXPECT_EQ(older, test::TempProgramDir::readFile(target)) << "killed before " << killed.lastChange;
    }
}

TEST_F(PdfPrint, ThePrintSettingsComeBackFromQivIni)
{
    EXPECT_EQ(PrintSettings {}, loadPrintSettings(s.program.IniPath)) << "nothing kept yet";
    PrintSettings settings = toFile(QString::fromStdString(dir.file("Blue Stamp.pdf")));
    settings.paper = QPageSize::A5;
    settings.landscape = true;
    ASSERT_TRUE(savePrintSettings(settings, s.program.IniPath));
    EXPECT_EQ(settings, loadPrintSettings(s.program.IniPath));
    const std::unique_ptr<QPrinter> printer = ProgramPrinter::makePrinter(settings);
    EXPECT_EQ(QPrinter::PdfFormat, printer->outputFormat());
    EXPECT_EQ(QPageSize::A5, printer->pageLayout().pageSize().id());
    EXPECT_EQ(settings, ProgramPrinter::settingsOf(*printer));
}

// A line drawn on an image, where the ink shows where each glyph went.
class PaintedLine : public ::testing::Test
{
protected:
    PaintedLine()
    {
        constexpr int kDotsPerMeter = 11811; // 300 dpi
        image.setDotsPerMeterX(kDotsPerMeter);
        image.setDotsPerMeterY(kDotsPerMeter);
        image.fill(Qt::white);
    }

    void print(const std::string& line)
    {
        PaintPrinterDevice device {PaintPrinterDevice::ownJob(&image)};
        ASSERT_TRUE(device.printLine(line));
        ASSERT_TRUE(device.endDocument());
    }

    // The leftmost inked column at or right of x; -1 when none.
    int inkFrom(int x) const
    {
        for (; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (qGray(image.pixel(x, y)) < 128)
                    return x;
        return -1;
    }
    // The first blank column at or right of x.
    int blankFrom(int x) const
    {
        for (; x < image.width(); ++x) {
            bool blank = true;
            for (int y = 0; y < image.height() && blank; ++y)
                blank = qGray(image.pixel(x, y)) >= 128;
            if (blank)
                return x;
        }
        return image.width();
    }
    int inkTop() const
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    return y;
        return -1;
    }

    QImage image {1400, 500, QImage::Format_RGB32};
};

TEST_F(PaintedLine, ColumnsStepByTheGlyphsAdvanceNotTheAverageWidth)
{
    const QFontMetricsF fm(PaintPrinterDevice::defaultFont(), &image);
    const double advance = fm.horizontalAdvance(QLatin1Char('M'));
    ASSERT_NEAR(advance, PaintPrinterDevice::columnStep(fm), 0.01) << "a fixed-pitch font";
    print("M" + std::string(29, ' ') + "M");
    const int first = inkFrom(0);
    ASSERT_GE(first, 0);
    const int second = inkFrom(blankFrom(first));
    ASSERT_GT(second, first);
    EXPECT_NEAR(30 * advance, second - first, 2.0);
}

// The columns the page edge is drawn and checked at are those the printer
// really fills: as many as fit print inside the text area, and one more
// would not fit.
TEST_F(PaintedLine, TheColumnsThatFitPrintInsideTheTextArea)
{
    const QFont font = PaintPrinterDevice::defaultFont();
    const int columns = PaintPrinterDevice::columnsAcross(image, font);
    const QRectF area = PaintPrinterDevice::textArea(image);
    const double step = PaintPrinterDevice::columnStep(QFontMetricsF(font, &image));
    ASSERT_GT(columns, 10);
    EXPECT_LE(columns * step, area.width());
    EXPECT_GT((columns + 1) * step, area.width());
    print(std::string(static_cast<size_t>(columns), 'M'));
    int right = -1;
    for (int x = image.width() - 1; x >= 0 && right < 0; --x)
        for (int y = 0; y < image.height() && right < 0; ++y)
            if (qGray(image.pixel(x, y)) < 128)
                right = x;
    EXPECT_LE(right, area.right() + 1) << "the last column's ink ends inside the area";
}

TEST_F(PaintedLine, TextKeepsFifteenMillimetresFromTheEdges)
{
    print("Blue Stamp");
    const double margin = PaintPrinterDevice::kMarginMm * image.logicalDpiX() / 25.4;
    EXPECT_GE(inkFrom(0), margin - 1);
    EXPECT_GE(inkTop(), margin - 1);
}

TEST(PrinterTextArea, WidensThePrintersOwnMarginsToFifteenMillimetresButNeverNarrowsThem)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageMargins(QMarginsF(20, 5, 3.5, 15), QPageLayout::Millimeter);
    const double perMm = printer.logicalDpiX() / 25.4;
    const double within = 0.1 * perMm; // Qt rounds margins on their way to pixels
    // The painter's origin already lies inside the printer's own margins.
    const QRectF area = PaintPrinterDevice::textArea(printer);
    EXPECT_NEAR(0, area.left(), within) << "20 mm of the printer's own";
    EXPECT_NEAR(10 * perMm, area.top(), within) << "5 mm widened to 15";
    EXPECT_NEAR(printer.width() - 11.5 * perMm, area.right(), within) << "3.5 mm widened to 15";
    EXPECT_NEAR(printer.height(), area.bottom(), within) << "15 mm already";

    printer.setFullPage(true); // the origin at the paper's corner
    const QRectF full = PaintPrinterDevice::textArea(printer);
    EXPECT_NEAR(15 * perMm, full.left(), within);
    EXPECT_NEAR(15 * perMm, full.top(), within);
}

} // namespace
} // namespace qiv
