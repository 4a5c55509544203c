#pragma once
// The pieces of the run's state the main window works on. Whoever creates
// the window owns them and hands them over; the window passes each of its
// commands the pieces that command reads or writes.

#include "reports/core/ReportState.h"
#include "store/BrowseCursor.h"
#include "store/CatalogSession.h"
#include "store/FontMeasures.h"
#include "store/MacroTable.h"
#include "store/ProgramSettings.h"
#include "store/SearchSettings.h"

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
};

} // namespace qiv
