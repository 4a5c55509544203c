#pragma once
// The printer font dialog of the report set-up (Fonts...). The font chosen
// holds for the rest of the program's run and is never stored.

class QWidget;

namespace qiv {

struct PrinterFont;

// Shows the font dialog, starting from the last choice (the fixed-pitch
// default the first time). Cancelled: nothing changes. Chosen: font (the
// printer font of the reports) takes face, size, bold, italic and
// underline, and is handed to the printer at once.
void ChoosePrinterFont(QWidget* owner, PrinterFont& font);

} // namespace qiv
