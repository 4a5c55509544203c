#pragma once
// The pieces of the program a run works on, handed to it by whoever starts
// it (the main window): the open catalogue, where the user is, what the
// search dialogs left, the program's settings (read-only run, program
// directory, report destination) and the reports' state (the format printed
// and the totals added up).

#include "reports/core/ReportState.h"
#include "search/core/SearchSettings.h"
#include "store/BrowseCursor.h"
#include "store/CatalogSession.h"
#include "store/ProgramSettings.h"

namespace qiv {

struct RunContext
{
    CatalogSession& cat;
    BrowseCursor& cursor;
    SearchSettings& search;
    const ProgramSettings& program;
    ReportState& report;
};

} // namespace qiv
