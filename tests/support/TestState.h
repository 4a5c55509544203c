#pragma once
// The pieces of a run's state, owned by one test. A TestState converts to
// whichever piece a function takes (CatalogSession&, BrowseCursor&, ...), so
// a test declares one and passes it where the window would pass its own.

#include "store/State.h"

namespace qiv::test {

using TestState = ProgramState;

} // namespace qiv::test
