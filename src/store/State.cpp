#include "State.h"

namespace qiv {

namespace {
ProgramState g_state;
}

ProgramState& state()
{
    return g_state;
}

void resetState()
{
    g_state = ProgramState {};
}

// Transitional: for callers not yet given their pieces; goes with state().
// (ProgramSettings.h cannot include this header, which includes it.)
void setProgramDir(const std::string& dir)
{
    setProgramDir(state(), state(), dir);
}
std::string GetCurrentCatalog()
{
    return GetCurrentCatalog(state(), state());
}
std::string OpenCurrentCatalog()
{
    return OpenCurrentCatalog(state(), state());
}
int16_t GetSearchMode()
{
    return GetSearchMode(state());
}
IoResult SaveSearchMode(int mode)
{
    return SaveSearchMode(state(), mode);
}
int16_t GetReportDest()
{
    return GetReportDest(state());
}
IoResult SaveReportDest(int dest)
{
    return SaveReportDest(state(), dest);
}
IoResult SaveCurrentDB(const std::string& pathNoExt)
{
    return SaveCurrentDB(state(), pathNoExt);
}
bool LoadLockFile()
{
    return LoadLockFile(state());
}
IoResult SaveLockFile()
{
    return SaveLockFile(state());
}

} // namespace qiv
