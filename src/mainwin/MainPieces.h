#pragma once
// The pieces of the run's state the main window works on. Whoever creates
// the window owns them and hands them over; the window passes each of its
// commands the pieces that command reads or writes.

#include "dialogs/Printer.h"
#include "media/core/MacroTable.h"
#include "reports/core/ReportState.h"
#include "search/core/SearchSettings.h"
#include "store/BrowseCursor.h"
#include "store/CatalogSession.h"
#include "store/FontMeasures.h"
#include "store/ProgramSettings.h"

namespace qiv {

struct MainPieces
{
    CatalogSession& catalog;
    ProgramSettings& program;
    BrowseCursor& cursor;
    SearchSettings& search;
    FontMeasures& fonts;
    MacroTable& macros;
    ReportState& reports;
    ProgramPrinter& printer;
};

// The run's state as one owner holds it: the program's start keeps one for
// the main window, a test one for each window it builds. Not copied: the
// window keeps references to its members.
struct MainState
{
    MainState() = default;
    MainState(const MainState&) = delete;
    MainState& operator=(const MainState&) = delete;

    ProgramSettings program;
    CatalogSession catalog;
    BrowseCursor cursor;
    SearchSettings search;
    FontMeasures fonts;
    MacroTable macros;
    ReportState reports;
    // The print settings of the run and the print job that stays open from
    // command to command until File > Eject Page or the program's end.
    ProgramPrinter printer;

    // References to every member, for the window built on this state.
    MainPieces pieces() { return {catalog, program, cursor, search, fonts, macros, reports, printer}; }
};

} // namespace qiv
