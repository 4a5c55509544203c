#pragma once
// What outlives one run of the program: the settings file QIV.INI (the last
// catalogue, the search mode, the report destination) and the security file
// QIVLOCK.SET (the user's security code), both in the program directory.
//
// QIVLOCK.SET: bytes 0 to 41 are never read or written; 42 to 81 hold the
// carried Text (Windows code page), 82 to 83 Value1 and 84 to 85 the
// security code, both 16-bit little-endian.

#include "CatalogSession.h"
#include "Records.h"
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
constexpr int16_t kReadOnlyCode = -1; // in memory only: a read-only run
constexpr int16_t kNoLockCode = 999; // no password asked
constexpr int kLockDataOffset = 42;
constexpr int kLockTextLen = 40;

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

// A read-only run is marked by the security code -1 in memory.
inline bool isReadOnlyRun(const ProgramSettings& program)
{
    return program.LockData.SecurityCode == kReadOnlyCode;
}

// Sets the program's ProgDir and IniPath, and the session's DataDir, from
// a program directory (trailing "/" dropped).
void setProgramDir(ProgramSettings& program, CatalogSession& session, const std::string& dir);

// The last catalogue's name from [Database] CurrentDB of the program's
// IniPath, empty when there is none or its entries file is gone. A path with
// a directory sets the session's DataDir to that directory; a bare name (or
// a relative path) is taken in the program directory.
std::string GetCurrentCatalog(const ProgramSettings& program, CatalogSession& session);

// Opens the last catalogue into the session with its settings, or leaves
// the session's CatName empty (no message) when there is none or it is
// refused. Answers the name of a last catalogue that was there but refused
// (the session's OpenRefusal says why), empty otherwise.
std::string OpenCurrentCatalog(const ProgramSettings& program, CatalogSession& session);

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

// Fills the program's LockData from QIVLOCK.SET in its ProgDir, which is created empty (owner
// read and write only) when missing. Bytes missing from a short file read
// as blanks in Text and as zeros in the numbers, so a missing file gives
// code 0. False when the file could not be opened (LockData then holds the
// values of an empty file).
bool LoadLockFile(ProgramSettings& program);

// Writes the program's LockData at bytes 42 to 85 of QIVLOCK.SET, leaving bytes 0
// to 41 alone; a write that fails part way is put back. The read-only mark
// -1 is never written: with it nothing is written and the answer is a
// failure (kErrRefused).
IoResult SaveLockFile(const ProgramSettings& program);

// A fresh security file at path that asks for no password (code 999),
// written only when no file of that name exists (kErrRefused, with EEXIST's
// meaning, when one does). Done when it was written.
IoResult writeDefaultLockFile(const std::string& path);

} // namespace qiv
