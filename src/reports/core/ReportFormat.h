#pragma once
// Report formats: where each field of an entry goes when entries are printed
// or written to an ASCII file. A format has one item per catalogue field
// (0 to 20) and one for the entry number (21), each with a printed width, a
// line within the entry's block and a starting column, plus the number of
// lines one entry takes and whether each value is preceded by its field name.
//
// NAME.FMT in the program directory, shared by all catalogues: 23 records of
// 12 bytes (276 bytes), no header. Record n (1 to 23) starts at byte
// (n - 1) x 12: records 1 to 21 are items 0 to 20, record 22 the entry
// number, record 23 the options record (its Width is ShowTitles). A record:
//   0-1   Tag1 (reserved, carried unchanged)
//   2-3   Width   16-bit little-endian
//   4-5   Row     16-bit little-endian, 0 = not placed
//   6-7   Col     16-bit little-endian, 0 = not placed
//   8-9   Lines   16-bit little-endian, 1 to 21, the same in all 22 items
//   10-11 Tag2 (reserved, carried unchanged)

#include "store/CatalogSession.h"
#include "store/Records.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qiv {

constexpr int kReportItems = 22; // the 21 fields, then the entry number
constexpr int kEntryNoItem = 21;
constexpr int kFormatRecordLen = 12;
constexpr int kFormatRecords = 23;
constexpr int kFormatFileLen = kFormatRecords * kFormatRecordLen; // 276
constexpr int kMaxReportLines = 21;
constexpr int kPrintLineLen = 255; // columns of one print line
constexpr int kEntryNoMaxWidth = 11; // widest entry number the editor allows
constexpr int kEntryNoDefaultWidth = 6;
constexpr int kTitlePrefixLen = 16; // field name (14) and ": "
constexpr int kMaxReportNameLen = 8;
constexpr const char* kEntryNoName = "Entry #";

struct ReportField
{
    std::string Tag1 = std::string(2, '\0'); // reserved
    int16_t Width = 0; // printed width; in the options record: ShowTitles
    int16_t Row = 0; // line of the entry's block, 1-based; 0 = not placed
    int16_t Col = 0; // first print column, 1-based; 0 = not placed
    int16_t Lines = 0; // print lines per entry
    std::string Tag2 = std::string(2, '\0'); // reserved

    bool placed() const { return Row != 0 && Col != 0; }
    bool operator==(const ReportField&) const = default;
};

struct ReportFormat
{
    std::array<ReportField, kReportItems> Fields;
    ReportField Options; // only Width is used, as ShowTitles

    // The lines one entry takes: item 0's (saving copies it into the others).
    int lines() const { return Fields[0].Lines; }
    bool showTitles() const { return Options.Width == 1; }
    bool operator==(const ReportFormat&) const = default;
};

// Why a format file was not taken.
enum class FormatProblem {
    None, // read
    BadName, // not a name a format file can have
    Missing, // no such file
    Empty, // a file of 0 bytes
    Unreadable, // could not be opened or read
    BadLines, // an item's Lines is outside 1 to 21
};

// 1 to 8 ASCII letters and digits: the names the user can give a format.
bool isValidReportName(std::string_view name);
// The names a format file in the program directory can have: ASCII letters
// and digits, any number of them (formats named by hand may be longer).
bool isReportFileStem(std::string_view name);

// progDir/NAME.FMT.
std::string reportFormatPath(const std::string& progDir, const std::string& name);

// The 276 bytes of a format, every item written with its own Lines.
std::string encodeReportFormat(const ReportFormat& format);

// Reads a format out of the bytes of a file. Bytes missing from a short file
// read as zeros, so a file of fewer than 22 records has an item with Lines 0
// and is refused; bytes past 276 are ignored. On BadLines, badItem (when
// given) is the first item whose Lines is out of range. format is only
// changed when the answer is None; the values are then put into range
// (clampReportFormat).
FormatProblem decodeReportFormat(std::string_view bytes, ReportFormat& format, int* badItem = nullptr);

// Puts a format read from a file into the ranges the layout and printing
// work in: negative widths become 0 and widths above 255 become 255; an item
// whose Row is not 1 to 21 or whose Col is not 1 to 255 is taken out of the
// layout (Row and Col 0, its width kept).
void clampReportFormat(ReportFormat& format);

// Reads progDir/NAME.FMT (progDir: the program directory) into format. format is replaced only when the whole
// file was read and is valid; on any failure it is left exactly as it was.
// Shows no message of its own (an open failure may show the "File Error"
// box); callers that get false say "Report is invalid." or their own text.
FormatProblem ReadReportFormat(const std::string& progDir, const std::string& name, ReportFormat& format);
bool LoadReportFormat(const std::string& progDir, const std::string& name, ReportFormat& format);

// Writes format as progDir/NAME.FMT, first copying item 0's Lines into the
// other 21 items (of format itself). The file is replaced whole or not at
// all; false after one message when it could not be written.
bool SaveReportFormat(const std::string& progDir, const std::string& name, ReportFormat& format);

// Cuts the widths of items 0 to 20 to the field lengths of the catalogue
// (0 for a field the catalogue does not use). The entry number is not
// touched.
void ClampReportWidths(ReportFormat& format, const CatalogHeader& header);

// The format a new report starts from: each field as wide as the catalogue
// makes it, the entry number 6 wide, nothing placed, one line per entry, no
// titles. The reserved bytes and the options record's other members are
// kept.
void InitReportFormat(ReportFormat& format, const CatalogHeader& header);

// Start-up and catalogue selection: loads the catalogue's selected format
// (CurReportName, from progDir) as current. When one is named and cannot be
// loaded: beep, "Report NAME is missing or invalid. No report selected."
// with the normal pointer (a busy start-up's comes back after it), and
// CurReportName emptied. Answers whether a format is
// selected and loaded afterwards.
bool CheckSelectedReportFormat(CatalogSession& catalog, const std::string& progDir, ReportFormat& current);

} // namespace qiv
