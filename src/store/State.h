#pragma once
// The state of the whole run, made of the pieces each part of the program
// owns. Code that has been given its pieces takes them as parameters; the
// single instance behind state() serves the rest until it has.

#include "BrowseCursor.h"
#include "CatalogNames.h"
#include "CatalogSession.h"
#include "FontMeasures.h"
#include "MacroTable.h"
#include "ProgramSettings.h"
#include "Records.h"
#include "SearchSettings.h"

#include <string>

namespace qiv {

struct ProgramState : ProgramSettings, CatalogSession, BrowseCursor, SearchSettings, FontMeasures, MacroTable
{
    // Dialog result: -1 cancelled, 0 confirmed.
    int DlgCancelled = 0;
    // Full path of the file last confirmed in the file-open dialog.
    std::string SelectedFile;
};

ProgramState& state();

// A read-only run is marked by the security code -1 in memory.
inline bool isReadOnlyRun()
{
    return isReadOnlyRun(state());
}

// Back to a fresh state (tests, and a clean start).
void resetState();

// Transitional: for callers not yet given their pieces; goes with state().
// setProgramDir(ProgramSettings&, CatalogSession&, dir) on state().
void setProgramDir(const std::string& dir);

} // namespace qiv
