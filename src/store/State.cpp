#include "State.h"

#include <numeric>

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

FieldDefs defaultFieldDefs()
{
    FieldDefs defs;
    for (int i = 0; i < kFieldCount; ++i) {
        std::string name = "Line " + std::to_string(i + 1);
        name.resize(kFieldNameLen, ' ');
        defs[static_cast<size_t>(i)] = FieldDef {name, AttrPlain};
    }
    return defs;
}

int sumOfWidths(const std::array<int16_t, kFieldCount>& fieldLen)
{
    return std::accumulate(
        fieldLen.begin(), fieldLen.end(), 0, [](int acc, int16_t w) { return acc + (w > 0 ? w : 0); });
}

int recordLengthFor(const std::array<int16_t, kFieldCount>& fieldLen)
{
    const int s = sumOfWidths(fieldLen);
    return s + 17 > kHeaderLen ? s + 17 : kHeaderLen;
}

} // namespace qiv
