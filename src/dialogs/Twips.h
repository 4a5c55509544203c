#pragma once
// The windows are laid out in twips, the unit of their designed positions.
// The screen is taken at 96 dots per inch: 15 twips to the pixel.

#include <QRect>
#include <QSize>

namespace qiv {

inline constexpr int TwipsPerPixel = 15;

// Twips to whole pixels, rounded to the nearest.
int twipsToPx(double twips);
double pxToTwips(double px);

QRect twipsRect(int left, int top, int width, int height);
QSize twipsSize(int width, int height);

} // namespace qiv
