#pragma once
// The program-wide state block: the open catalogue, the current entry and the
// settings every window reads and writes. One instance for the whole run.

#include "Records.h"

#include <array>
#include <string>
#include <vector>

namespace qiv {

// How Next and Previous move, and what the status bar shows.
enum BrowseModeCode {
    BrowseEdit = 0,
    BrowseMakeEntries = 1,
    BrowseSeqSearch = 2,
    BrowseAlphaSearch = 3,
    BrowseGlobalSearch = 4,
    BrowseSeqList = 5,
    BrowseAlphaList = 6,
    BrowseFindDeleted = 7,
};

// Alt-key macros: 30 slots, of which the first 29 belong to keys.
constexpr int kMacroSlots = 30;

// A key table with no key bound: -1 in every place.
template <size_t N> constexpr std::array<int16_t, N> unboundMacroKeys()
{
    std::array<int16_t, N> t {};
    t.fill(-1);
    return t;
}

struct ProgramState
{
    // Directories and files. Paths use "/" between names.
    std::string ProgDir; // program directory: QIV.INI, QIVLOCK.SET, formats, exports
    std::string IniPath; // ProgDir + "/QIV.INI"
    std::string DataDir; // catalogue directory
    std::string CatName; // open catalogue, empty = none
    int DatFile = 0; // its entries file, 0 = none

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

    // Browsing: how Next and Previous move, and the index the alphabetical
    // runs leave open for them (-1 = none).
    int BrowseMode = 1;
    int16_t IndexHandle = -1;
    int KeyField = 0;

    // Criteria filled by the search and list dialogs.
    std::vector<SearchCriterion> SearchCriteria;
    std::vector<SearchCriterion> AlphaStartCriteria;
    std::vector<SearchCriterion> AlphaEndCriteria;
    int CriteriaKind = 0; // list frmCriteria edits: 0 starting point, 1 ending point
    std::string FindText;
    int32_t ListStartRec = 0;
    int32_t ListEndRec = 0;

    // Printing and sound.
    int PaperType = 0;
    bool SoundEnabled = true;

    // Measures of the main window's font, taken once at start-up.
    int CharMaxWidthPx = 0;
    int CharMaxWidthTw = 0;
    int CharAvgWidthTw = 0;
    int CharHeightTw = 0;
    int LineHeightTw = 0;
    int DlgBaseUnitX = 0;

    // Alt-key macros: each slot's text in its stored form (empty = none), and
    // the slot of Alt+digit (0 to 9) and Alt+letter (A = 0 to Z = 25), -1 for
    // a key without one. The key tables are filled by InitMacroKeys.
    std::array<std::string, kMacroSlots> MacroText;
    std::array<int16_t, 10> MacroDigitSlot = unboundMacroKeys<10>();
    std::array<int16_t, 26> MacroLetterSlot = unboundMacroKeys<26>();

    // Dialog result: -1 cancelled, 0 confirmed.
    int DlgCancelled = 0;
    // Full path of the file last confirmed in the file-open dialog.
    std::string SelectedFile;
};

// The files of one catalogue besides its key indexes, in the order delete
// and rename take them: the journal of a change cut short (store/
// EntryUpdate.h) goes with the entries it belongs to.
inline const char* const CatalogExtensions[5] = {".DAT", ".SET", ".MCR", ".MEM", ".JNL"};

ProgramState& state();

// A read-only run is marked by the security code -1 in memory.
inline bool isReadOnlyRun()
{
    return state().LockData.SecurityCode == -1;
}

// Back to a fresh state (tests, and a clean start).
void resetState();

// Sets ProgDir, IniPath and DataDir from a program directory.
void setProgramDir(const std::string& dir);

// Field definitions of a reset catalogue: "Line 1" to "Line 21", plain.
FieldDefs defaultFieldDefs();

} // namespace qiv
