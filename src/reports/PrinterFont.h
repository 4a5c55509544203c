#pragma once
// The printer font dialog of the report set-up (Fonts...). The font chosen
// holds for the rest of the program's run and is never stored.

class QWidget;

namespace qiv {

struct ReportState;

// Shows the font dialog, starting from what the last one ended with
// (reports.FontDialog; the fixed-pitch default the first time). Cancelled:
// the font in force stays. Chosen: reports.Font (the printer font of the
// reports) takes face, size, bold, italic and underline, and is handed to
// the printer (reports.Output) at once.
void ChoosePrinterFont(QWidget* owner, ReportState& reports);

} // namespace qiv
