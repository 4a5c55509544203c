/*
 * Holds the engine's single shared state and its start. DbInit builds the table slots, lowering
 * their number until memory allows them, checks the file-handle grant and reads the short-date
 * settings once; later code reads them through dbEngine(). The setters replace the start limits,
 * the short-date pattern, the clock and the lock-retry hook. DbReset returns the state to
 * unstarted, so the next DbInit starts again with the settings then in force. Error texts come
 * from two fixed tables, and the engine's own table is searched first.
 */
#include "DbEngine.h"

#include "DbText.h"
#include "platform/Endian.h"
#include "platform/Files.h"
#include "platform/UserInterface.h"

#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace qiv {

namespace {

DbEngineState g_engine;
std::optional<std::string> g_shortDateOverride;
std::function<QDate()> g_clock;
DbStartLimits g_limits;
std::function<void(int16_t&)> g_retryHook;
// Counts the tries of the default retry rule since it last gave up, since a hook was set, or since
// DbReset; it is not cleared when a retry succeeds.
int g_lockTries = 0;

constexpr int kWantedSlots = 10;
constexpr int kWantedFields = 256;
constexpr int kRequestedHandles = 40;
// The default retry rule: this many tries, this far apart, then give up.
constexpr int kLockTries = 10;
constexpr auto kLockPause = std::chrono::milliseconds(100);

struct ErrorRow
{
    int16_t number;
    const char* text;
};

constexpr ErrorRow kErrorTexts[] = {
    {70, "Record or file locking error"},
    {100, "Internal error; no more file Handles"},
    {101, "Internal error; no more database pool storage space"},
    {103, "Invalid file or field type"},
    {104, "Invalid file Handle"},
    {105, "Invalid file mode for operation"},
    {106, "Invalid field name"},
    {107, "Invalid field(s) defined; none defined"},
    {108, "Invalid field(s) defined; field number too high"},
    {109, "Invalid field name; already in use"},
    {110, "Invalid field length"},
    {111, "Invalid number of decimal places"},
    {112, "Invalid record length; Record size is greater than 4096 bytes"},
    {113, "Invalid DBF record number or DBT sector number"},
    {114, "Invalid record length; doesn't match header"},
    {115, "Invalid file type; file is not a DBF"},
    {116, "Invalid field number; too high"},
    {117, "Invalid mode request"},
    {118, "Internal error; pool invalid"},
    {139, "Expression macro corrupted"},
    {146, "Invalid date string"},
};

// Texts of the file errors that platform/Files.h reports.
constexpr ErrorRow kPlatformTexts[] = {
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {57, "Disk full"},
    {58, "File already exists"},
    {59, "Bad record length"},
    {62, "Input past end of file"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {71, "Disk not ready"},
    {75, "Path/File access error"},
    {76, "Path not found"},
};

void fatalStart(const char* why)
{
    MsgBox(std::string("Unexpected Application Error") + "\r\n" + why, MsgButtons::OK, MsgIcon::Exclamation,
        "Internal Error");
    // std::_Exit ends the process without running destructors or atexit handlers. When a replaced
    // endProgram returns, the caller returns too and the engine stays unstarted.
    if (g_limits.endProgram)
        g_limits.endProgram();
    else
        std::_Exit(EXIT_FAILURE);
}

// The short-date pattern in force, trimmed of blanks.
std::string shortDatePattern()
{
    const std::string p
        = g_shortDateOverride ? *g_shortDateOverride : QLocale::system().dateFormat(QLocale::ShortFormat).toStdString();
    return dbinternal::trimBlanks(p);
}

// The separator of a short-date pattern: its first character that is not a
// letter, a quote or a blank; "/" when it has none.
char separatorOf(const std::string& pattern)
{
    for (const char c : pattern) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        // Bytes at 0x80 and above are skipped, so a multi-byte character in the pattern is never
        // taken as the separator. "dd.MM.yyyy" gives "." and "M/d/yy" gives "/".
        if (!letter && c != '\'' && c != ' ' && static_cast<unsigned char>(c) < 0x80)
            return c;
    }
    return '/';
}

} // namespace

DbEngineState& dbEngine()
{
    return g_engine;
}

void DbInit()
{
    // Settings changed after the start take effect only after DbReset.
    if (g_engine.DbInitialised)
        return;
    DbEngineState& e = g_engine;
    e.MaxFlds = kWantedFields;
    e.MaxDbfs = kWantedSlots;

    // The slots and their field tables; with too little memory, fewer slots.
    for (;;) {
        // If even one slot cannot be allocated, the start is fatal, and the return leaves
        // DbInitialised false.
        if (e.MaxDbfs < 1) {
            fatalStart("Insufficient memory to create internal database buffers.");
            return;
        }
        try {
            // A test limit is handled like a failed allocation. With slotsAllocatable at 4, the
            // tries for 10 down to 5 slots fail and 4 slots are kept.
            if (g_limits.slotsAllocatable && e.MaxDbfs > *g_limits.slotsAllocatable)
                throw std::bad_alloc();
            // Each vector has one element more than its count, because handles and field numbers
            // start at 1 and element 0 is unused.
            e.Tables.assign(static_cast<size_t>(e.MaxDbfs) + 1, DbfTable {});
            for (DbfTable& t : e.Tables)
                t.Fields.assign(static_cast<size_t>(e.MaxFlds) + 1, DbfFieldDef {});
            break;
        } catch (const std::bad_alloc&) {
            e.Tables.clear();
            --e.MaxDbfs;
        }
    }

    const int grant = g_limits.handleGrant.value_or(std::min(kRequestedHandles, files::kMaxFiles));
    // Twenty handles are required beyond the slots, so with 10 slots the grant must be at least
    // 30.
    if (grant <= 0 || grant < e.MaxDbfs + 20) {
        fatalStart("Couldn't allocate enough Windows file handles.");
        return;
    }
    e.MaxOpenFiles = static_cast<int16_t>(grant);

    for (DbfTable& t : e.Tables)
        t.FileNum = -1;
    e.DbDateFormat = "A7";
    e.ShortDateFormat = shortDatePattern();
    // Day first holds only when the very first character of the pattern is d or D; a pattern that
    // starts with the year counts as month first.
    e.DbDayFirst = !e.ShortDateFormat.empty() && (e.ShortDateFormat[0] == 'd' || e.ShortDateFormat[0] == 'D');
    e.DateSeparator = separatorOf(e.ShortDateFormat);
    e.DbInitialised = true;
}

void DbErrorText(int16_t err, std::string& text)
{
    std::string row;
    // A number found in neither table gets the generic platform text. For example, 146 gives
    // "Error 146", CR LF, "Invalid date string".
    for (const ErrorRow& r : kErrorTexts)
        if (r.number == err)
            row = r.text;
    if (row.empty())
        row = dbPlatformErrorText(err);
    text = "Error " + std::to_string(err) + "\r\n" + row;
}

std::string dbPlatformErrorText(int16_t err)
{
    for (const ErrorRow& r : kPlatformTexts)
        if (r.number == err)
            return r.text;
    return "Application-defined or object-defined error";
}

void DbLockRetryHook(int16_t& err)
{
    if (g_retryHook) {
        g_retryHook(err);
        return;
    }
    // On the tenth lock report the counter restarts and 70 is returned; before that, each report
    // waits 100 ms and asks for a retry.
    if (++g_lockTries >= kLockTries) {
        g_lockTries = 0;
        err = DbErrLocked;
        return;
    }
    std::this_thread::sleep_for(kLockPause);
    err = 0;
}

void setDbShortDateFormat(std::optional<std::string> pattern)
{
    g_shortDateOverride = std::move(pattern);
}

void setDbClock(std::function<QDate()> clock)
{
    g_clock = std::move(clock);
}

QDate dbToday()
{
    return g_clock ? g_clock() : QDate::currentDate();
}

void setDbStartLimits(DbStartLimits limits)
{
    g_limits = std::move(limits);
}

void setDbLockRetryHook(std::function<void(int16_t&)> hook)
{
    g_retryHook = std::move(hook);
    g_lockTries = 0;
}

void DbReset()
{
    // Open files are closed directly, so pending appended records and header changes are not
    // written.
    for (DbfTable& t : g_engine.Tables)
        if (t.FileNum >= 0)
            files::close(t.FileNum);
    // The values given through the setters are kept; only the engine state and the retry count are
    // cleared.
    g_engine = DbEngineState {};
    g_lockTries = 0;
}

DbfTable* dbSlot(int16_t handle, int16_t& err)
{
    // A handle that is in range but whose slot has no open file gives 105, not 104.
    if (handle < 1 || handle > g_engine.MaxDbfs) {
        err = DbErrHandle;
        return nullptr;
    }
    DbfTable& t = g_engine.Tables[static_cast<size_t>(handle)];
    if (t.FileNum < 0) {
        err = DbErrFileMode;
        return nullptr;
    }
    return &t;
}

} // namespace qiv
