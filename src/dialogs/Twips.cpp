/*
 * Converts designed twips to pixels at 15 to one, rounding halves away from zero; rects and sizes
 * convert field by field, so 2805 twips becomes 187 pixels.
 */
#include "Twips.h"

#include <cmath>

namespace qiv {

int twipsToPx(double twips)
{
    return static_cast<int>(std::lround(twips / TwipsPerPixel));
}

double pxToTwips(double px)
{
    return px * TwipsPerPixel;
}

QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twipsToPx(left), twipsToPx(top), twipsToPx(width), twipsToPx(height));
}

QSize twipsSize(int width, int height)
{
    return QSize(twipsToPx(width), twipsToPx(height));
}

} // namespace qiv
