/*
 * Runs the printer font dialog and keeps its state between runs in reports.FontDialog, seeding
 * that state from the printer device's default font the first time. The dialog works on a copy,
 * and whatever it returns is written back to the memory. Only a chosen font is copied into
 * reports.Font and handed to the printer through ApplyPrinterFont.
 */
#include "PrinterFont.h"

#include "PaintPrinterDevice.h"

#include "dialogs/Printer.h"
#include "reports/core/Printing.h"
#include "reports/core/ReportState.h"

namespace qiv {

namespace {

LogFont logFontOf(const FontDialogMemory& m)
{
    return LogFont {m.FaceName, m.Weight, m.Italic, m.Underline};
}

void remember(FontDialogMemory& m, const LogFont& lf, int32_t pointSize)
{
    m.FaceName = lf.FaceName;
    m.Weight = lf.Weight;
    m.Italic = lf.Italic;
    m.Underline = lf.Underline;
    m.PointSize = pointSize;
}

} // namespace

void ChoosePrinterFont(QWidget* owner, ReportState& reports)
{
    FontDialogMemory& memory = reports.FontDialog;
    PrinterFont& font = reports.Font;
    if (memory.FaceName.empty()) {
        const QFont start = PaintPrinterDevice::defaultFont();
        remember(memory, logFontFrom(start), start.pointSize());
    }
    LogFont lf = logFontOf(memory);
    int32_t pointSize = memory.PointSize;
    int32_t nameLength = 0;
    GetFont(nullptr, owner, lf, pointSize, nameLength);
    // This is stored even on cancel, so the face and style last shown survive; only the point size
    // is reset below.
    remember(memory, lf, pointSize);
    if (pointSize == 0) {
        // Cancelled: the next dialog starts from the font in force.
        memory.PointSize = font.Size > 0 ? font.Size : PaintPrinterDevice::defaultFont().pointSize();
        return;
    }
    // A negative nameLength keeps none of the face name. An empty name makes ApplyPrinterFont
    // leave the printer's font alone.
    font.Name = lf.FaceName.substr(0, static_cast<size_t>(std::max(nameLength, 0)));
    font.Size = static_cast<int16_t>(pointSize);
    // Only a weight of exactly 700 counts as bold; heavier weights do not.
    font.Bold = lf.Weight == 700;
    font.Italic = lf.Italic;
    font.Underline = lf.Underline;
    ApplyPrinterFont(reports);
}

} // namespace qiv
