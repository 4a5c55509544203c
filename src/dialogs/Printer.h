#pragma once
// The program's printer: one printer object for the run, set up by
// File > Print Setup and used by every print job.

#include <cstdint>
#include <string>

class QFont;
class QPainter;
class QPrinter;
class QWidget;

namespace qiv {

QPrinter& programPrinter();

// The print job in progress, nullptr when none. A job begins at its first
// page and lasts until EndDoc.
QPainter* activePrintJob();
QPainter* beginPrintJob();
// Ends the job in progress, sending its last page out. No job: nothing.
void EndDoc();

// The printer set-up dialog; its answer is not used by the caller.
int PrintSetup(QWidget* owner);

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
