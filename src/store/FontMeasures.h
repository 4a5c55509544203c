#pragma once
// Measures of the main window's font, taken once at start-up; the windows
// lay out their rows and columns by them.

namespace qiv {

struct FontMeasures
{
    int CharMaxWidthPx = 0;
    int CharMaxWidthTw = 0;
    int CharAvgWidthTw = 0;
    int CharHeightTw = 0;
    int LineHeightTw = 0;
    int DlgBaseUnitX = 0;
};

} // namespace qiv
