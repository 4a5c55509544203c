#pragma once
// The output devices a report is written to. The page engine builds every
// line itself (titles, headings, separators, page numbers, totals) and hands
// finished lines to a device, which only puts them on paper or in a file.
//
// Three devices stand behind this interface: the program's printer (drawn on
// a Qt paged paint device by the windows layer, which puts it in the
// ReportOutput of its ReportState), the ASCII export file (AsciiFileDevice),
// and a recorder that keeps a transcript for the tests (LineRecorder).

#include "ReportState.h"

#include <string>
#include <vector>

namespace qiv {

class ReportDevice
{
public:
    virtual ~ReportDevice() = default;

    // Opens the document and its first page when none is open; an open
    // document is kept. False when the device failed.
    virtual bool open() = 0;
    // One line of text (Windows-1252, no line end), from column 1 of the
    // next line; column n lies n - 1 average character widths from the left
    // edge. The device opens itself when needed.
    virtual bool printLine(const std::string& line) = 0;
    // Ends the page and starts the next one.
    virtual bool newPage() = 0;
    // Ends the document: its pages are released. No open document: nothing.
    // False when the document could not be finished (a PDF file that could
    // not be completed, a print job the printer refused at its end): what
    // was printed did not come out, and failureText() says why.
    [[nodiscard]] virtual bool endDocument() = 0;
    // The font for the lines that follow (printers only).
    virtual bool setFont(const PrinterFont& font) = 0;
    // Why the last call that failed did so, when the device knows: a whole
    // message (Windows-1252) that says what to do. Empty: nothing known.
    virtual std::string failureText() const { return {}; }
    // How many columns of font fit across the page the next lines go on,
    // inside its margins; 0 when not known (no edge is then checked).
    virtual int pageColumns(const PrinterFont& /*font*/) const { return 0; }
    // The file the document goes to, as the user knows its path
    // (Windows-1252); empty when it goes to a printer or is not known.
    virtual std::string outputFile() const { return {}; }
};

// An ASCII export: each line written with CR LF, in the Windows code page
// as it is held. Pages and fonts mean nothing to a file.
class AsciiFileDevice : public ReportDevice
{
public:
    explicit AsciiFileDevice(int fileNo)
        : m_fileNo(fileNo)
    {
    }

    bool open() override { return true; }
    bool printLine(const std::string& line) override;
    bool newPage() override { return true; }
    bool endDocument() override { return true; }
    bool setFont(const PrinterFont&) override { return true; }

private:
    int m_fileNo;
};

// Records what a report sends to a printer, for the tests. The transcript
// holds each line as printed and a marker for every other call:
//   "<open>" (only when a document was opened), "<page>", "<end>" (only when
//   a document was open), "<font NAME SIZE>".
// A recorder can be told to fail from a given line on.
class LineRecorder : public ReportDevice
{
public:
    bool open() override;
    bool printLine(const std::string& line) override;
    bool newPage() override;
    bool endDocument() override;
    bool setFont(const PrinterFont& font) override;

    // The transcript, one entry per line, each followed by "\n".
    std::string text() const;
    // The printed lines of each page, in order (a page break starts the next
    // list; the end of a document too).
    std::vector<std::vector<std::string>> pages() const;

    // Every print from the n-th line on (1 = the next) fails; 0 = none.
    void failFromLine(int n) { m_failFrom = n <= 0 ? 0 : m_lines + n; }
    bool failOpen = false;
    bool failNewPage = false;
    bool failSetFont = false;
    // The end of the document fails (the document is closed all the same).
    bool failEnd = false;
    // What failureText() answers.
    std::string reason;
    // What pageColumns() answers, whatever the font, and what outputFile()
    // answers.
    int columns = 0;
    std::string file;

    std::string failureText() const override { return reason; }
    int pageColumns(const PrinterFont&) const override { return columns; }
    std::string outputFile() const override { return file; }

    std::vector<std::string> transcript;
    bool documentOpen = false;

private:
    int m_lines = 0;
    int m_failFrom = 0;
};

} // namespace qiv
