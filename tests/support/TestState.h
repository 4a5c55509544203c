#pragma once
// The pieces of a run's state, owned by one test. A TestState converts to
// whichever piece a function takes (CatalogSession&, BrowseCursor&, ...), so
// a test declares one and passes it where the window would pass its own.

#include "media/core/MacroTable.h"
#include "search/core/SearchSettings.h"
#include "store/BrowseCursor.h"
#include "store/CatalogSession.h"
#include "store/FontMeasures.h"
#include "store/ProgramSettings.h"

namespace qiv::test {

struct TestState : ProgramSettings, CatalogSession, BrowseCursor, SearchSettings, FontMeasures, MacroTable
{
};

} // namespace qiv::test
