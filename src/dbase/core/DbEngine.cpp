#include "DbEngine.h"

#include "DbInternal.h"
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
        if (!letter && c != '\'' && c != ' ' && static_cast<unsigned char>(c) < 0x80)
            return c;
    }
    return '/';
}

void freeSlot(DbfTable& t)
{
    t = DbfTable {};
    t.Fields.assign(static_cast<size_t>(g_engine.MaxFlds) + 1, DbfFieldDef {});
}

} // namespace

DbEngineState& dbEngine()
{
    return g_engine;
}

void DbInit()
{
    if (g_engine.DbInitialised)
        return;
    DbEngineState& e = g_engine;
    e.MaxFlds = kWantedFields;
    e.MaxDbfs = kWantedSlots;

    // The slots and their field tables; with too little memory, fewer slots.
    for (;;) {
        if (e.MaxDbfs < 1) {
            fatalStart("Insufficient memory to create internal database buffers.");
            return;
        }
        try {
            if (g_limits.slotsAllocatable && e.MaxDbfs > *g_limits.slotsAllocatable)
                throw std::bad_alloc();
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
    if (grant <= 0 || grant < e.MaxDbfs + 20) {
        fatalStart("Couldn't allocate enough Windows file handles.");
        return;
    }
    e.MaxOpenFiles = static_cast<int16_t>(grant);

    for (DbfTable& t : e.Tables)
        t.FileNum = -1;
    e.DbDateFormat = "A7";
    e.ShortDateFormat = shortDatePattern();
    e.DbDayFirst = !e.ShortDateFormat.empty() && (e.ShortDateFormat[0] == 'd' || e.ShortDateFormat[0] == 'D');
    e.DateSeparator = separatorOf(e.ShortDateFormat);
    e.DbInitialised = true;
}

void DbErrorText(int16_t err, std::string& text)
{
    std::string row;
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
    for (DbfTable& t : g_engine.Tables)
        if (t.FileNum >= 0)
            files::close(t.FileNum);
    g_engine = DbEngineState {};
    g_lockTries = 0;
}

DbfTable* dbSlot(int16_t handle, int16_t& err)
{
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

namespace dbinternal {

void clearSlot(DbfTable& t)
{
    freeSlot(t);
}

int16_t ioError()
{
    const int err = errno;
    if (err == EFBIG)
        return files::ErrDiskFull;
    return static_cast<int16_t>(files::errorFromErrno(err, false));
}

int16_t readBytes(int16_t fileNo, int64_t pos, void* buf, size_t n)
{
    return withRetry([&]() -> int16_t {
        errno = 0;
        const int64_t got = files::readAt(fileNo, pos, buf, n);
        if (got < 0)
            return ioError();
        return got == static_cast<int64_t>(n) ? int16_t(0) : int16_t(files::ErrPastEndOfFile);
    });
}

int16_t writeBytes(int16_t fileNo, int64_t pos, const void* buf, size_t n)
{
    return withRetry([&]() -> int16_t {
        errno = 0;
        return files::writeAt(fileNo, pos, buf, n) ? int16_t(0) : ioError();
    });
}

int16_t readHeader(DbfTable& t)
{
    unsigned char b[kDbfHeaderLen];
    if (const int16_t err = readBytes(t.FileNum, 0, b, sizeof b))
        return err;
    DBF3Header& h = t.Header;
    h.Version = b[0];
    std::copy(b + 1, b + 4, h.LastUpdate.begin());
    h.RecordCount = getLe32(b + 4);
    h.HeaderLength = static_cast<uint16_t>(getLe16(b + 8));
    h.RecordLength = static_cast<uint16_t>(getLe16(b + 10));
    std::copy(b + 12, b + 32, h.Reserved.begin());
    return 0;
}

int16_t readHeaderUnlessHeld(DbfTable& t)
{
    return t.HeaderHeld ? int16_t(0) : readHeader(t);
}

int16_t writeHeader(DbfTable& t)
{
    const DBF3Header& h = t.Header;
    unsigned char b[kDbfHeaderLen];
    b[0] = h.Version;
    std::copy(h.LastUpdate.begin(), h.LastUpdate.end(), b + 1);
    putLe32(b + 4, h.RecordCount);
    putLe16(b + 8, static_cast<int16_t>(h.HeaderLength));
    putLe16(b + 10, static_cast<int16_t>(h.RecordLength));
    std::copy(h.Reserved.begin(), h.Reserved.end(), b + 12);
    return writeBytes(t.FileNum, 0, b, sizeof b);
}

int16_t flushPending(DbfTable& t)
{
    if (t.Pending.empty())
        return 0;
    const auto records = static_cast<int32_t>(t.Pending.size() / std::max<size_t>(t.Header.RecordLength, 1));
    t.Pending.push_back(static_cast<char>(kDbfEof));
    const int16_t err = writeBytes(t.FileNum, t.PendingPos, t.Pending.data(), t.Pending.size());
    if (err != 0)
        t.Header.RecordCount -= records;
    t.Pending.clear();
    return err;
}

void stampDate(DBF3Header& h, const QDate& day)
{
    h.LastUpdate[0] = static_cast<unsigned char>(std::clamp(day.year() - 1900, 0, 255));
    h.LastUpdate[1] = static_cast<unsigned char>(day.month());
    h.LastUpdate[2] = static_cast<unsigned char>(day.day());
}

long leadingNumber(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(value * 10 + (text[i] - '0'), 1000000L);
    return negative ? -value : value;
}

std::string asciiUpper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string trimBlanks(const std::string& s)
{
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

} // namespace dbinternal

} // namespace qiv
