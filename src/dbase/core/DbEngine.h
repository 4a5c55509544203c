#pragma once
// The dBase III engine's common ground: its start on first use, its limits
// and table slots, the texts of its error numbers, the retry rule for locked
// files, and the date and short-date settings it reads once at start.
//
// Every operation of the engine reports through an error-number argument
// (0 = success; the numbers below, or a file error number of
// platform/Files.h passed through) and shows no message itself. Handles are
// slot numbers 1 to MaxDbfs.

#include <QDate>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qiv {

// The engine's own error numbers.
enum DbError : int16_t {
    DbErrLocked = 70,
    DbErrNoFileHandles = 100,
    DbErrNoSlot = 101,
    DbErrFieldType = 103,
    DbErrHandle = 104,
    DbErrFileMode = 105,
    DbErrFieldName = 106,
    DbErrNoFields = 107,
    DbErrFieldNumberHigh = 108,
    DbErrFieldNameInUse = 109,
    DbErrFieldLength = 110,
    DbErrDecimals = 111,
    DbErrRecordTooLong = 112,
    DbErrRecordNumber = 113,
    DbErrRecordLength = 114,
    DbErrNotDbf = 115,
    DbErrFieldNumber = 116,
    DbErrModeRequest = 117,
    DbErrPoolInvalid = 118,
    DbErrExpression = 139,
    DbErrDate = 146,
};

// Platform numbers that the engine passes through from its own checks.
constexpr int16_t DbErrFileNotFound = 53;
constexpr int16_t DbErrFileExists = 58;

// Mode words: a base plus flags.
enum DbMode : int16_t {
    DbModeOpen = 0,
    DbModeCreateNew = 1,
    DbModeCreate = 2,
    DbModeHeaderOnly = 3,
    DbModeHoldHeader = 4,
    DbModeReadOnly = 8,
};

// Version bytes (header byte 0).
constexpr unsigned char kDbfVersion3 = 0x03;
constexpr unsigned char kDbfVersion3Memo = 0x83;
constexpr unsigned char kDbfVersion4Memo = 0x8B;
constexpr unsigned char kDbfVersion4Sql = 0x63;

constexpr unsigned char kDbfHeaderEnd = 0x0D;
constexpr unsigned char kDbfEof = 0x1A;
constexpr int kDbfHeaderLen = 32;
constexpr int kDbfFieldDescLen = 32;
constexpr int kDbfNameLen = 10;
// The longest record a level-3 table may have, and the longest the engine reads.
constexpr int kDbfMaxRecordLen = 4096;
// Appended records gathered before they are written.
constexpr size_t kDbfAppendBuffer = 64 * 1024;
// Header byte 29: the language driver, naming the code page of the texts.
constexpr int kDbfLanguageDriverPos = 29;

// The 32-byte header as the file holds it.
struct DBF3Header
{
    unsigned char Version = 0;
    std::array<unsigned char, 3> LastUpdate {}; // years since 1900, month, day
    int32_t RecordCount = 0;
    uint16_t HeaderLength = 0;
    uint16_t RecordLength = 0;
    std::array<unsigned char, 20> Reserved {}; // bytes 12-31, kept as read
};

struct DbfFieldDef
{
    char FieldType = 0;
    std::string Name; // the 10 stored bytes, NULs included
    int16_t Length = 0;
    int16_t Decimals = 0;
    int16_t Position = 0; // 1-based place in the record string
};

struct DbfTable
{
    DBF3Header Header;
    bool HeaderHeld = false;
    int16_t Mode = 0;
    int16_t Level = 3;
    int16_t FileNum = -1; // -1: the slot is free
    int16_t FieldCount = 0;
    int32_t CurRec = 0;
    bool Dirty = false;
    std::vector<DbfFieldDef> Fields; // 1 to MaxFlds; element 0 unused
    // With the header held, appended records are gathered here and written
    // in one go (before any other access to the file, and at the close);
    // they belong at byte PendingPos.
    std::string Pending;
    int64_t PendingPos = 0;
};

struct DbEngineState
{
    bool DbInitialised = false;
    int16_t MaxDbfs = 0;
    int16_t MaxFlds = 0;
    int16_t MaxOpenFiles = 0;
    std::string DbDateFormat;
    bool DbDayFirst = false;
    char DateSeparator = '/';
    std::string ShortDateFormat; // as read at start, trimmed
    std::vector<DbfTable> Tables; // 1 to MaxDbfs; element 0 unused
};

DbEngineState& dbEngine();

// Starts the engine once: slots, limits, date settings. A start that cannot
// allocate one slot or enough file handles is fatal (a box, then the
// program ends).
void DbInit();

// "Error <n>" CR LF and the number's text.
void DbErrorText(int16_t err, std::string& text);

// Called with 70 when a file step met a lock. Sets err to 0 to have the step
// tried again, or to a number above 0 to give up with it. The default tries
// a few times with a short pause, then gives up with 70.
void DbLockRetryHook(int16_t& err);

// ---- settings for the start and for tests --------------------------------

// The short-date pattern that the engine reads at start (Qt notation, such
// as "M/d/yy" or "dd.MM.yyyy"). Without an override it is the system
// locale's short date format.
void setDbShortDateFormat(std::optional<std::string> pattern);
// Today's date for the header; without a clock, the system date.
void setDbClock(std::function<QDate()> clock);
QDate dbToday();

// What a start may meet: the slots that memory allows and the file handles
// that the platform grants. Tests lower them; nullopt = no limit of its own.
struct DbStartLimits
{
    std::optional<int> slotsAllocatable;
    std::optional<int> handleGrant;
    // Ends the program after a fatal start; tests replace it.
    std::function<void()> endProgram;
};
void setDbStartLimits(DbStartLimits limits);
// Replaces the retry hook (nullptr = the default).
void setDbLockRetryHook(std::function<void(int16_t&)> hook);

// Closes every table without writing and forgets the start, so that the
// next operation starts the engine again with the settings then in force.
void DbReset();

// ---- for the engine's own files ------------------------------------------

// The slot of a handle, or the error 104 / 105.
DbfTable* dbSlot(int16_t handle, int16_t& err);
// The platform's text for a file error number.
std::string dbPlatformErrorText(int16_t err);

} // namespace qiv
