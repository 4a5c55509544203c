#pragma once
// The records of the catalogue files as the program holds them in memory.
// Texts are Windows-1252 byte strings; the whole numbers that the files keep
// as MBF singles (counts, entry numbers, codes) are plain integers here.

#include <array>
#include <cstdint>
#include <string>

namespace qiv {

constexpr int kFieldCount = 21;
constexpr int kFieldNameLen = 14;
constexpr int kHeaderLen = 54;
constexpr int kMaxFieldWidth = 64;
// The last field holds the sound and picture file names, never a text box.
constexpr int kPicSoundField = 20;

// Field attribute codes, as stored in the setup file.
enum FieldAttr : int16_t {
    AttrPlain = 2,
    AttrKey = 3,
    AttrSum = 4,
    AttrKeySum = 5,
};

// Entry status codes, as stored (MBF) at the start of every slot.
enum EntryStatus : int {
    StatusBlank = 0,
    StatusActive = 5,
    StatusDeleted = 9,
};

// Truth values in memory: -1 true, 0 false.
constexpr int kTrue = -1;
constexpr int kFalse = 0;

struct CatalogHeader
{
    int32_t EntryCount = 0;
    std::array<int16_t, kFieldCount> FieldLen {};
    int16_t RecLen = 0;
    std::string Reserved; // written as 6 NULs, never read
};

struct FieldDef
{
    std::string Name; // 14 characters, blank-padded, Windows code page
    int16_t Attr = AttrPlain;
};

using FieldDefs = std::array<FieldDef, kFieldCount>;

struct EntryRecord
{
    int32_t Status = StatusBlank;
    std::array<std::string, kFieldCount> Text;
    int32_t NextRec = 0;
    int32_t PrevRec = 0;
    int32_t MemoRec = 0;
    std::string Pad;
};

struct CatalogSettings
{
    std::string ReportName;
    int16_t ReportSelected = 0;
    int16_t DashedLine = 0;
    int16_t ColHeadings = 0;
    int16_t PageLength = 60;
    int32_t Sorted = 0;
    int32_t FirstRec = 0;
    int32_t LastRec = 0;
    int16_t TopMargin = 0;
    int16_t QVColWidth = 20;
    int16_t LockTopLine = 0;
    int16_t QVMaxLines = 2000;
    int16_t CaseFlag = 1;
    int16_t Spare1 = 1;
    int16_t Spare2 = 1;
    int16_t PageNumbers = 1;
};

struct LockInfo
{
    std::string Text; // 40 characters in the file, carried unchanged
    int16_t Value1 = 0;
    int16_t SecurityCode = 0; // kReadOnlyCode in memory: the run is read-only
};

// One line of a criteria list: a field and the text sought in it.
struct SearchCriterion
{
    int16_t FieldNo = 0;
    std::string Text;
};

struct KeyIndexSlot
{
    int16_t FieldNo = 0;
    int16_t Handle = -1;
};

// Room for slots 1 to 21; slot 0 is not used.
using KeyIndexSlots = std::array<KeyIndexSlot, kFieldCount + 1>;

// R = max(54, S + 17), S being the sum of the field widths.
int recordLengthFor(const std::array<int16_t, kFieldCount>& fieldLen);
int sumOfWidths(const std::array<int16_t, kFieldCount>& fieldLen);

// Field definitions of a reset catalogue: "Line 1" to "Line 21", plain.
FieldDefs defaultFieldDefs();

} // namespace qiv
