#pragma once
// The pieces of the program a run works on, handed to it by whoever starts
// it (the main window): the open catalogue, where the user is, what the
// search dialogs left, and the program's settings (read-only run, program
// directory, report destination).

#include "store/BrowseCursor.h"
#include "store/CatalogSession.h"
#include "store/ProgramSettings.h"
#include "store/SearchSettings.h"
#include "store/State.h"

namespace qiv {

struct RunContext
{
    CatalogSession& cat;
    BrowseCursor& cursor;
    SearchSettings& search;
    const ProgramSettings& program;
};

// Transitional: for callers not yet given their pieces; goes with state().
inline RunContext stateRunContext()
{
    return RunContext {state(), state(), state(), state()};
}

} // namespace qiv
