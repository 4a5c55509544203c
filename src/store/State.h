#pragma once
// The program-wide state block: the open catalogue, the current entry and the
// settings every window reads and writes. One instance for the whole run.

#include "Records.h"

#include <string>

namespace qiv {

struct ProgramState
{
    // Directories and files. Paths use "/" between names.
    std::string ProgDir;   // program directory: QIV.INI, QIVLOCK.SET, formats, exports
    std::string IniPath;   // ProgDir + "/QIV.INI"
    std::string DataDir;   // catalogue directory
    std::string CatName;   // open catalogue, empty = none
    int DatFile = 0;       // its entries file, 0 = none

    // The open catalogue.
    CatalogHeader CatHeader;
    FieldDefs Fields;
    CatalogSettings CatSettings;
    std::string CurReportName;
    bool CaseSensitive = false;

    // Settings read at start-up.
    int SearchMode = 1; // 0 alphabetical, 1 sequential
    int ReportDest = 0;
    LockInfo LockData;

    // Key index slots in use by the current command.
    int KeyIndexCount = 0;

    // Current entry.
    EntryRecord CurEntry;
    int32_t CurEntryNo = 0;

    // Dialog result: -1 cancelled, 0 confirmed.
    int DlgCancelled = 0;
};

ProgramState& state();
// Back to a fresh state (tests, and a clean start).
void resetState();

// Sets ProgDir, IniPath and DataDir from a program directory.
void setProgramDir(const std::string& dir);

// Field definitions of a reset catalogue: "Line 1" to "Line 21", plain.
FieldDefs defaultFieldDefs();

} // namespace qiv
