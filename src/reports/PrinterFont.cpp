#include "PrinterFont.h"

#include "PaintPrinterDevice.h"

#include "dialogs/Printer.h"
#include "reports/core/Printing.h"
#include "reports/core/ReportState.h"

namespace qiv {

namespace {
// What the last font dialog ended with, offered again by the next one.
LogFont g_logFont;
int32_t g_pointSize = 0;
} // namespace

void ChoosePrinterFont(QWidget* owner, PrinterFont& font)
{
    if (g_logFont.FaceName.empty()) {
        const QFont start = PaintPrinterDevice::defaultFont();
        g_logFont = logFontFrom(start);
        g_pointSize = start.pointSize();
    }
    int32_t nameLength = 0;
    GetFont(nullptr, owner, g_logFont, g_pointSize, nameLength);
    if (g_pointSize == 0) {
        // Cancelled: the next dialog starts from the font in force.
        g_pointSize = font.Size > 0 ? font.Size : PaintPrinterDevice::defaultFont().pointSize();
        return;
    }
    font.Name = g_logFont.FaceName.substr(0, static_cast<size_t>(std::max(nameLength, 0)));
    font.Size = static_cast<int16_t>(g_pointSize);
    font.Bold = g_logFont.Weight == 700;
    font.Italic = g_logFont.Italic;
    font.Underline = g_logFont.Underline;
    ApplyPrinterFont(font);
}

} // namespace qiv
