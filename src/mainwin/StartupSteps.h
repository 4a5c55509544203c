#pragma once
// Steps of the program's start that need nothing of the main window but its
// font: the program's paths, the character measures of the screen font, and
// the security code's prompts.

#include "core/MainLogic.h"
#include "media/core/MacroTable.h"
#include "store/CatalogSession.h"
#include "store/FontMeasures.h"
#include "store/ProgramSettings.h"

class QFont;

namespace qiv {

// The program and data directories, the key-index engine and the macro keys
// of `macros`. A program directory already in `program` is kept; the data
// directory of `catalog` starts as the program directory.
void InitPaths(ProgramSettings& program, CatalogSession& catalog, MacroTable& macros);
// The widths and heights of the window's font that layouts are made from.
void InitFontMetrics(FontMeasures& fonts, const QFont& windowFont);
// Asks for the password when the security code in `program` wants one, and
// answers what the run may do (NoQuestion when nothing was asked).
GateResult askSecurityGate(const ProgramSettings& program);
// Utilities > Set Security Code: asks for a new code and stores it in
// `program` and its file.
void SetSecurityCode(ProgramSettings& program);

} // namespace qiv
