#pragma once
// What outlives one run of the program: the settings file QIV.INI (the last
// catalogue, the search mode, the report destination) in the program
// directory. The security code read from QIVLOCK.SET is kept here too; its
// file, its gate and the read-only mark are SecurityCode.h's. Opening the
// last catalogue at start-up is StartupCatalog.h's.

#include "CatalogSession.h"
#include "Records.h"
#include "SecurityCode.h"
#include "platform/IoResult.h"

#include <cstdint>
#include <string>

namespace qiv {

// The order View > Search walks in ([Search] SearchMode, stored as this
// number in QIV.INI).
enum SearchModeCode : int {
    SearchAlphabetical = 0, // by the key index
    SearchSequential = 1, // by entry number, or the sort chain of a sorted catalogue
};

// Where the results of a run go ([Reports] ReportDest, stored as this number
// in QIV.INI).
enum ReportDestCode : int {
    DestMainWindow = 0,
    DestPrinter = 1,
    DestQuickView = 2,
    DestAsciiFile = 3,
    DestDBase = 4,
};

constexpr int16_t kDefaultSearchMode = SearchSequential;
constexpr int16_t kDefaultReportDest = DestMainWindow;

// The settings of this run of the program: where its own files are, what
// QIV.INI and QIVLOCK.SET said at start-up, and the choices that last until
// it ends.
struct ProgramSettings
{
    std::string ProgDir; // QIV.INI, QIVLOCK.SET, formats, exports; "/" between names
    std::string IniPath; // ProgDir + "/QIV.INI"
    int SearchMode = kDefaultSearchMode; // a SearchModeCode
    int ReportDest = kDefaultReportDest; // a ReportDestCode
    LockInfo LockData;
    int PaperType = 0; // never stored
    bool SoundEnabled = true;
};

// Sets the program's ProgDir and IniPath, and the session's DataDir, from
// a program directory (trailing "/" dropped).
void setProgramDir(ProgramSettings& program, CatalogSession& session, const std::string& dir);

// [Search] SearchMode: a SearchModeCode; sequential when missing, empty or
// out of range; a text that is not a number reads as alphabetical (0).
int16_t GetSearchMode(const ProgramSettings& program);
IoResult SaveSearchMode(const ProgramSettings& program, int mode);

// [Reports] ReportDest: a ReportDestCode; the main window when missing,
// empty, not a number or out of range.
int16_t GetReportDest(const ProgramSettings& program);
IoResult SaveReportDest(const ProgramSettings& program, int dest);

// [Database] CurrentDB := the catalogue's directory, "/" and its name.
IoResult SaveCurrentDB(const ProgramSettings& program, const std::string& pathNoExt);

} // namespace qiv
