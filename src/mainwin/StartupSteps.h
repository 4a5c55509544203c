#pragma once
// Steps of the program's start that need nothing of the main window but its
// font: the program's paths and the character measures of the screen font.
// The security gate and Set Security Code are store/SecurityCode.h's.

#include "core/MainLogic.h"
#include "media/core/MacroTable.h"
#include "store/CatalogSession.h"
#include "store/FontMeasures.h"
#include "store/ProgramSettings.h"
#include "store/SecurityCode.h"

class QFont;

namespace qiv {

// The program and data directories, the key-index engine and the macro keys
// of `macros`. A program directory already in `program` is kept; the data
// directory of `catalog` starts as the program directory.
void InitPaths(ProgramSettings& program, CatalogSession& catalog, MacroTable& macros);
// The widths and heights of the window's font that layouts are made from.
void InitFontMetrics(FontMeasures& fonts, const QFont& windowFont);

} // namespace qiv
