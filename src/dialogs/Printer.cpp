#include "Printer.h"

#include "PdfJobFile.h"

#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/UserInterface.h"

#include <QFileInfo>
#include <QFontDialog>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <cerrno>
#include <unistd.h>

namespace qiv {

namespace {

constexpr const char* kSection = "Print";
constexpr const char* kThenAgain = " in File > Print Setup, then print again.";

// Why a file could not be written where the printer failed to open it: the
// errno of a write test on the file, or on its folder while it does not
// exist; 0 when no cause shows.
int fileWriteError(const QString& path)
{
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir())
        return ENOENT;
    const QByteArray probe = QFile::encodeName(file.exists() ? file.absoluteFilePath() : folder.absoluteFilePath());
    return ::access(probe.constData(), W_OK) == 0 ? 0 : errno;
}

// err: the cause when known, else 0 (the file is then probed for one).
std::string fileFailure(const QString& path, int err)
{
    const std::string name = toAnsi(QFileInfo(path).absoluteFilePath());
    std::string text = "The PDF file " + name + " could not be written";
    if (err == 0)
        err = fileWriteError(path);
    if (err != 0)
        text += ": " + writeFailureText(IoResult::failed(err, name));
    return text + ". Choose another file name for Print to File (PDF)" + kThenAgain;
}

// Whether two choices send the print to the same place on the same paper.
// They are compared as the printers they set up, so that a printer left
// empty (the default printer) or paper left to the printer (-1) equals the
// one the print dialog names, and a file name the path it stands for.
bool sameChoice(const PrintSettings& a, const PrintSettings& b)
{
    auto effective = [](const PrintSettings& s) {
        PrintSettings e = ProgramPrinter::settingsOf(*ProgramPrinter::makePrinter(s));
        if (e.toFile)
            e.fileName = QFileInfo(e.fileName).absoluteFilePath();
        return e;
    };
    return effective(a) == effective(b);
}

} // namespace

PrintSettings loadPrintSettings(const std::string& iniPath)
{
    PrintSettings s;
    s.toFile = GetProfileString(kSection, "ToFile", "0", iniPath) == "1";
    s.fileName = QFile::decodeName(QByteArray::fromStdString(GetProfileString(kSection, "File", "", iniPath)));
    s.printerName = QString::fromUtf8(GetProfileString(kSection, "Printer", "", iniPath));
    bool ok = false;
    const int paper = QString::fromStdString(GetProfileString(kSection, "Paper", "-1", iniPath)).toInt(&ok);
    s.paper = ok && paper >= 0 && paper <= QPageSize::LastPageSize ? paper : -1;
    s.landscape = GetProfileString(kSection, "Orientation", "", iniPath) == "Landscape";
    return s;
}

IoResult savePrintSettings(const PrintSettings& s, const std::string& iniPath)
{
    // Each key is written on its own; the first failure stops the rest, and
    // the keys written before it are as good as the old ones.
    IoResult r = WriteProfileString(kSection, "ToFile", s.toFile ? "1" : "0", iniPath);
    if (r)
        r = WriteProfileString(kSection, "File", QFile::encodeName(s.fileName).toStdString(), iniPath);
    if (r)
        r = WriteProfileString(kSection, "Printer", s.printerName.toStdString(), iniPath);
    if (r)
        r = WriteProfileString(kSection, "Paper", std::to_string(s.paper), iniPath);
    if (r)
        r = WriteProfileString(kSection, "Orientation", s.landscape ? "Landscape" : "Portrait", iniPath);
    return r;
}

ProgramPrinter::ProgramPrinter() = default;

ProgramPrinter::~ProgramPrinter()
{
    endJob();
}

std::unique_ptr<QPrinter> ProgramPrinter::makePrinter(const PrintSettings& s)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (s.toFile) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(s.fileName);
    } else if (!s.printerName.isEmpty()) {
        printer->setPrinterName(s.printerName);
    }
    if (s.paper >= 0 && s.paper <= QPageSize::LastPageSize)
        printer->setPageSize(QPageSize(static_cast<QPageSize::PageSizeId>(s.paper)));
    printer->setPageOrientation(s.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    return printer;
}

PrintSettings ProgramPrinter::settingsOf(const QPrinter& printer)
{
    PrintSettings s;
    s.toFile = printer.outputFormat() == QPrinter::PdfFormat;
    if (s.toFile)
        s.fileName = printer.outputFileName();
    else
        s.printerName = printer.printerName();
    const QPageLayout layout = printer.pageLayout();
    s.paper = layout.pageSize().id() == QPageSize::Custom ? -1 : static_cast<int>(layout.pageSize().id());
    s.landscape = layout.orientation() == QPageLayout::Landscape;
    return s;
}

std::string ProgramPrinter::outputFile() const
{
    if (m_pdf)
        return toAnsi(QFile::decodeName(QByteArray::fromStdString(m_pdf->targetPath())));
    if (m_printer || !m_settings.toFile || m_settings.fileName.trimmed().isEmpty())
        return {};
    return toAnsi(QFileInfo(m_settings.fileName).absoluteFilePath());
}

std::string ProgramPrinter::outputText() const
{
    if (const std::string file = outputFile(); !file.empty())
        return "the PDF file " + file;
    if (!m_printer && m_settings.toFile)
        return "a PDF file without a name";
    const QString chosen = m_printer ? m_printer->printerName() : m_settings.printerName;
    const QString name = chosen.isEmpty() ? QPrinterInfo::defaultPrinterName() : chosen;
    return name.isEmpty() ? std::string("the printer") : "the printer " + toAnsi(name);
}

QPainter* ProgramPrinter::activeJob()
{
    return m_painter && m_painter->isActive() ? m_painter.get() : nullptr;
}

std::string ProgramPrinter::whyNotStarted(const IoResult& fileFailed) const
{
    const PrintSettings& s = m_settings;
    if (s.toFile)
        return s.fileName.trimmed().isEmpty()
            ? std::string("Print to File (PDF) has no file name. Give one") + kThenAgain
            : fileFailure(s.fileName, fileFailed.err > 0 ? fileFailed.err : 0);
    const QStringList available = QPrinterInfo::availablePrinterNames();
    if (!s.printerName.isEmpty() && !available.contains(s.printerName))
        return "The printer " + toAnsi(s.printerName)
            + " is not set up. Choose a printer, or Print to File (PDF) with a file name," + kThenAgain;
    if (available.isEmpty())
        return std::string("No printer is set up. Choose a printer, or Print to File (PDF) with a file name,")
            + kThenAgain;
    const QString name = s.printerName.isEmpty() ? QPrinterInfo::defaultPrinterName() : s.printerName;
    return "The printer " + toAnsi(name)
        + " could not start printing. Check it, or choose another printer or Print to File (PDF)," + kThenAgain;
}

std::string ProgramPrinter::whyNotFinished(const IoResult& fileFailed, bool targetExisted) const
{
    if (m_pdf)
        return "The PDF file " + toAnsi(QFile::decodeName(QByteArray::fromStdString(m_pdf->targetPath())))
            + " could not be written: " + writeFailureText(fileFailed) + "."
            + (targetExisted ? " The file of that name is as it was before this print." : " No file was made.");
    const QString name
        = m_printer->printerName().isEmpty() ? QPrinterInfo::defaultPrinterName() : m_printer->printerName();
    return "The printer " + toAnsi(name)
        + " could not finish printing, so what was printed may not come out. Check it, then print again.";
}

QPainter* ProgramPrinter::beginJob()
{
    if (QPainter* job = activeJob())
        return job;
    endJob();
    // A new printer for every job: the one of a job that failed to start is
    // dropped with it. A PDF is laid out as the printer made for it would
    // lay it out, but written by the job's own file.
    std::unique_ptr<QPrinter> printer = makePrinter(m_settings);
    std::unique_ptr<PdfJobFile> pdf;
    IoResult fileFailed;
    auto painter = std::make_unique<QPainter>();
    QPaintDevice* device = printer.get();
    if (m_settings.toFile) {
        if (!m_settings.fileName.trimmed().isEmpty())
            pdf = PdfJobFile::start(m_settings.fileName, printer->pageLayout(), printer->resolution(), fileFailed);
        device = pdf ? pdf->device() : nullptr;
    }
    if (device == nullptr || !painter->begin(device)) {
        painter.reset(); // before the device it may have drawn on
        m_failure = whyNotStarted(fileFailed);
        return nullptr;
    }
    m_failure.clear();
    if (pdf)
        m_pdf = std::move(pdf);
    else
        m_printer = std::move(printer);
    m_painter = std::move(painter);
    if (m_listener)
        m_listener(true);
    return m_painter.get();
}

bool ProgramPrinter::endJob()
{
    const bool hadJob = m_painter || m_pdf || m_printer;
    const bool ended = !m_painter || !m_painter->isActive() || m_painter->end();
    m_painter.reset();
    bool ok = ended;
    if (m_pdf) {
        const bool existed = ::access(files::resolveCase(m_pdf->targetPath()).c_str(), F_OK) == 0;
        // A document the painter could not end is not put in place.
        const IoResult r = ended ? m_pdf->finish() : IoResult::failed(EIO, m_pdf->targetPath());
        ok = static_cast<bool>(r);
        if (!ok)
            m_failure = whyNotFinished(r, existed);
    } else if (m_printer) {
        ok = ended && m_printer->printerState() != QPrinter::Error && m_printer->printerState() != QPrinter::Aborted;
        if (!ok)
            m_failure = whyNotFinished({}, false);
    }
    m_pdf.reset();
    m_printer.reset();
    if (hadJob && m_listener)
        m_listener(false);
    return ok;
}

bool EndDoc(ProgramPrinter& printer)
{
    if (printer.endJob())
        return true;
    MsgBox(printer.failure());
    return false;
}

int PrintSetup(QWidget* owner, ProgramPrinter& current, const ProgramSettings& program)
{
    const std::unique_ptr<QPrinter> printer = ProgramPrinter::makePrinter(current.settings());
    QPrintDialog dialog(printer.get(), owner);
    dialog.setObjectName(QStringLiteral("PrintSetup"));
    dialog.setWindowTitle(QStringLiteral("Print Setup"));
    const int answer = dialog.exec();
    if (answer != QDialog::Accepted)
        return answer;
    const PrintSettings chosen = ProgramPrinter::settingsOf(*printer);
    // A job in progress was begun for the old choice. It is finished there
    // now, so that what is printed next goes where the user has just chosen
    // rather than after the old pages.
    const bool endOpenJob = current.activeJob() != nullptr && !sameChoice(chosen, current.settings());
    const std::string before = endOpenJob ? current.outputText() : std::string();
    const bool ended = !endOpenJob || current.endJob();
    current.setSettings(chosen);
    if (endOpenJob)
        MsgBox(ended ? "The page printed so far was finished and went to " + before + ". What is printed next goes to "
                    + current.outputText() + "."
                     : current.failure());
    if (const IoResult r = savePrintSettings(chosen, program.IniPath); !r)
        MsgBox(failureMessage(
            "The print settings could not be kept for the next start", r, "They hold until the program ends."));
    return answer;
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
