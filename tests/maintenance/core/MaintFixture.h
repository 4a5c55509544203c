#pragma once
// What the maintenance tests share: the pieces a test owns, a catalogue
// opened into them as Select opens it, raw reads of its files, the entry numbers of an
// index in key order, and a run in a child process under a file-size limit
// for the disk-full cases.

#include "platform/Files.h"
#include "platform/IndexEngine.h"
#include "platform/UserInterface.h"
#include "store/CatalogFiles.h"
#include "store/CatalogSession.h"
#include "store/CatalogSettings.h"
#include "store/ProgramSettings.h"
#include "support/CatalogCheck.h"
#include "support/CatalogFixture.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"
#include "support/TestState.h"

#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qiv::test {

// The pieces of a run that a test owns, with dir as the program directory
// (and the catalogue directory), as the main window sets them at start.
inline TestState stateIn(const TempProgramDir& dir)
{
    TestState s;
    setProgramDir(s.program, s.catalog, dir.path());
    return s;
}

// Makes the fixture's catalogue the open one of the session: its files,
// header, definitions and settings, as Select opens it.
inline bool openAsCurrent(CatalogSession& s, const CatalogFixture& cat)
{
    s.DataDir = cat.dir;
    s.CatName = cat.name;
    s.DatFile = OpenCatalog(s, cat.dir, cat.name);
    return s.DatFile != 0 && ReadCatalogSettings(s, cat.name, s.CatSettings);
}

// A whole number from 1 to 2^23 in MBF, worked out here rather than taken
// from the program: exponent byte 129 + the highest bit's place, then the
// bits below it, high to low, in bytes 2, 1, 0 (the sign bit of byte 2
// clear).
inline std::string mbfWhole(uint32_t v)
{
    if (v == 0)
        return std::string(4, '\0');
    int top = 31;
    while (!(v & (1u << top)))
        --top;
    const uint32_t mantissa = (v << (23 - top)) & 0x7FFFFF;
    return {static_cast<char>(mantissa & 0xFF), static_cast<char>((mantissa >> 8) & 0xFF),
        static_cast<char>((mantissa >> 16) & 0x7F), static_cast<char>(129 + top)};
}

// The bytes of slot n of an entries file.
inline std::string slotBytes(const std::string& dat, const CatalogHeader& h, int32_t n)
{
    const auto start = static_cast<size_t>(n) * static_cast<size_t>(h.RecLen);
    return start < dat.size() ? dat.substr(start, static_cast<size_t>(h.RecLen)) : std::string();
}

inline int textBytes(const CatalogHeader& h)
{
    int s = 0;
    for (const int16_t w : h.FieldLen)
        s += w;
    return s;
}

// NextRec, PrevRec and MemoRec of slot n, as their raw MBF bytes.
inline std::string nextBytes(const std::string& dat, const CatalogHeader& h, int32_t n)
{
    return slotBytes(dat, h, n).substr(static_cast<size_t>(4 + textBytes(h)), 4);
}
inline std::string prevBytes(const std::string& dat, const CatalogHeader& h, int32_t n)
{
    return slotBytes(dat, h, n).substr(static_cast<size_t>(8 + textBytes(h)), 4);
}

// Runs fn in a child process whose files cannot grow past limit bytes (a
// write past it fails as on a full disk) and answers the child's exit
// code, -1 when it did not exit normally. Every index file and file number
// is closed first, so the child starts with none of the parent's.
inline int runWithFileLimit(rlim_t limit, const std::function<int()>& fn)
{
    CloseAllIndexes();
    files::closeAll();
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit rl {limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &rl);
        ::_exit(fn());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace qiv::test
