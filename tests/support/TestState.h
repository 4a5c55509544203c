#pragma once
// The pieces of a run's state, owned by one test and named as MainState
// names them. A test passes the piece a function takes (s.catalog,
// s.program, s.cursor, ...), so each call shows which piece it hands over.

#include "media/core/MacroTable.h"
#include "search/core/SearchSettings.h"
#include "store/BrowseCursor.h"
#include "store/CatalogSession.h"
#include "store/FontMeasures.h"
#include "store/ProgramSettings.h"

namespace qiv::test {

struct TestState
{
    ProgramSettings program;
    CatalogSession catalog;
    BrowseCursor cursor;
    SearchSettings search;
    FontMeasures fonts;
    MacroTable macros;
};

} // namespace qiv::test
