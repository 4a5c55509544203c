#pragma once
// The program's printer. What File > Print Setup chose is kept as plain
// settings (a printer, or a PDF file; paper and orientation), and every print
// job makes a new Qt printer from them. A job that could not start leaves
// nothing behind: Qt keeps a printer whose start failed "active" and refuses
// any later change to it, so one object for the whole run would turn the
// first failure into a failure of every later print. A Print to File job
// writes its PDF through PdfJobFile, laid out as a PDF printer would lay it
// out, and puts it in place only when it is complete.

#include "platform/IoResult.h"
#include "store/ProgramSettings.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QFont;
class QPainter;
class QPrinter;
class QWidget;

namespace qiv {

struct PrintSettings
{
    QString printerName; // empty: the system's default printer
    bool toFile = false; // Print to File (PDF)
    QString fileName; // the PDF file when toFile
    int paper = -1; // a QPageSize::PageSizeId; -1: the printer's own
    bool landscape = false;

    bool operator==(const PrintSettings&) const = default;
};

// The settings kept in section [Print] of the settings file at iniPath;
// defaults for what is missing or unreadable.
PrintSettings loadPrintSettings(const std::string& iniPath);
IoResult savePrintSettings(const PrintSettings& s, const std::string& iniPath);

class PdfJobFile;

class ProgramPrinter
{
public:
    ProgramPrinter();
    ~ProgramPrinter();
    ProgramPrinter(const ProgramPrinter&) = delete;
    ProgramPrinter& operator=(const ProgramPrinter&) = delete;

    const PrintSettings& settings() const { return m_settings; }
    // Taken by the next job; a job in progress goes on as it began (Print
    // Setup ends it first, PrintSetup below).
    void setSettings(const PrintSettings& s) { m_settings = s; }

    // Where the job in progress goes, else where the next one will go:
    // "the PDF file PATH" or "the printer NAME" (Windows-1252).
    std::string outputText() const;
    // The PDF file of the job in progress, else of the next job; empty when
    // it goes to a printer. Windows-1252, as the user knows the path.
    std::string outputFile() const;

    // Called with true when a job begins and with false when it ends, so
    // that the window can show while a page is open. Empty: nobody told.
    void setJobListener(std::function<void(bool open)> listener) { m_listener = std::move(listener); }

    // A new Qt printer set up from s.
    static std::unique_ptr<QPrinter> makePrinter(const PrintSettings& s);
    // What a Qt printer was set to, as settings (after the set-up dialog).
    static PrintSettings settingsOf(const QPrinter& printer);

    // The painter of the job in progress, nullptr when none.
    QPainter* activeJob();
    // The job in progress, or a new one on a new printer; nullptr when it
    // could not start (failure() then says why and what to do).
    QPainter* beginJob();
    // Ends the job in progress, sending its last page out (a PDF file put
    // in place). No job: nothing. False when the document could not be
    // finished; failure() then says why, naming the file or the printer.
    bool endJob();
    // Why the last beginJob or endJob failed, as a whole message in the
    // Windows code page; empty once a job began.
    const std::string& failure() const { return m_failure; }

private:
    std::string whyNotStarted(const IoResult& fileFailure) const;
    std::string whyNotFinished(const IoResult& fileFailure, bool targetExisted) const;

    PrintSettings m_settings;
    std::unique_ptr<QPrinter> m_printer; // of a printer's job in progress
    std::unique_ptr<PdfJobFile> m_pdf; // of a Print to File job in progress
    std::unique_ptr<QPainter> m_painter;
    std::string m_failure;
    std::function<void(bool open)> m_listener;
};

// File > Eject Page, and the end of the program: ends the job in progress
// on printer, sending its last page out. No job: nothing. When the document
// could not be finished, one message says why (ProgramPrinter::failure) and
// the answer is false.
bool EndDoc(ProgramPrinter& printer);

// The printer set-up dialog, on a printer made from printer's settings. OK
// keeps the choice in printer for the next print jobs and writes it to
// QIV.INI (one message when that fails; the choice then holds for this
// run). A choice that differs from the one in force ends a job still in
// progress first, so that nothing printed from then on goes to the old
// printer or file: one message says where that job's pages went (or why
// they could not be finished). Answers the dialog's result.
int PrintSetup(QWidget* owner, ProgramPrinter& printer, const ProgramSettings& program);

// The parts of a font description the program uses: face, weight (700 =
// bold), italic and underline. Texts are Windows-1252.
struct LogFont
{
    std::string FaceName;
    int Weight = 400;
    bool Italic = false;
    bool Underline = false;
};

QFont fontFromLogFont(const LogFont& lf, int pointSize);
LogFont logFontFrom(const QFont& font);

// The font dialog for printing: starts from lf and pointSize; on OK fills
// them with the choice and faceNameLen with the face's length. A point size
// of 0 afterwards means the user cancelled. The answer is not used.
int32_t GetFont(QPrinter* printer, QWidget* owner, LogFont& lf, int32_t& pointSize, int32_t& faceNameLen);

} // namespace qiv
