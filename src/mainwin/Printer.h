#pragma once
// The program's printer: one printer object for the run, set up by
// File > Print Setup and used by every print job.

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

} // namespace qiv
