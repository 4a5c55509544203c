/*
 * Fills the main window's pieces from the program-wide state objects.
 */
#include "MainPieces.h"

#include "store/State.h"

namespace qiv {

MainPieces programWidePieces()
{
    ProgramState& run = state();
    return {run, run, run, run, run, run, reportState()};
}

} // namespace qiv
