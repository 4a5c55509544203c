#pragma once
// The colours and the spacing that several windows share, so that they look
// alike and change together.

#include <QColor>

namespace qiv {

// The windows' grey: their background, the thumbnail placeholders and the
// text boxes drawn on it.
inline constexpr QColor kGrey(0xC0, 0xC0, 0xC0);

// What wants the user's eye: the search's key field, a text that a copy cuts.
inline constexpr QColor kRed(0xFF, 0, 0);

// Room in pixels kept between the criteria rows and the controls beside and
// below them.
inline constexpr int kGapPx = 6;

} // namespace qiv
