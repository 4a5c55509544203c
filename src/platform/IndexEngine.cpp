#include "IndexEngine.h"

#include "CodePage.h"
#include "Files.h"
#include "IndexBulkLoad.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qiv {

namespace {

// Marks of our files in the database header: the application id "QWDX" and
// the layout version in the user version. A file without both is not ours.
constexpr uint32_t kAppId = 0x51574458;
constexpr uint32_t kLayoutVersion = 1;

// One table ordered as the keys are walked. dup tells apart copies of the
// same key, order value and entry. The second index finds an entry's key
// whatever its order value, so a delete is one look-up.
const char* const kSchema = "CREATE TABLE qiv_wdx_info(layout INTEGER NOT NULL);"
                            "INSERT INTO qiv_wdx_info VALUES(1);"
                            "CREATE TABLE qiv_keys(fold BLOB NOT NULL, ord INTEGER NOT NULL,"
                            " entry INTEGER NOT NULL, dup INTEGER NOT NULL,"
                            " PRIMARY KEY(fold, ord, entry, dup)) WITHOUT ROWID;"
                            "CREATE INDEX qiv_keys_entry ON qiv_keys(entry, fold);";
// A file whose build was cut short by an older version of the program may
// lack the second index: it is made again at its first change.
const char* const kEntryIndex = "CREATE INDEX IF NOT EXISTS qiv_keys_entry ON qiv_keys(entry, fold)";

// The new file a bulk build writes beside the index file it then replaces.
constexpr const char* kBuildSuffix = "-build";
// The files beside an index file that belong to it.
constexpr std::array<const char*, 4> kCompanions = {"-wal", "-shm", "-journal", kBuildSuffix};

// Idle files (no handle open) kept open for the next open of the same file.
constexpr size_t kMaxIdleFiles = 16;

constexpr int kMaxHandle = 32767;

// ---- failures ------------------------------------------------------------------
//
// What went wrong is gathered while an operation runs: the SQLite result of
// the step that failed, and the errno and file of the system call that
// failed under it (seen by the file layer below). An operation that fails
// turns them into the failure that LastIndexFailure() answers.

int g_stepRc = 0;
int g_sysErr = 0;
std::string g_sysPath;
IoResult g_failure;

void clearNotes()
{
    g_stepRc = 0;
    g_sysErr = 0;
    g_sysPath.clear();
}

void noteRc(int rc)
{
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE && g_stepRc == 0)
        g_stepRc = rc;
}

// The index file a log or journal file belongs to: the user knows the .WDX.
std::string indexFileOf(const char* path)
{
    std::string p = path ? path : "";
    for (const char* suffix : kCompanions) {
        const size_t n = std::strlen(suffix);
        if (p.size() > n && p.compare(p.size() - n, n, suffix) == 0) {
            p.resize(p.size() - n);
            break;
        }
    }
    return p;
}

void noteSysError(int err, const char* path)
{
    if (g_sysErr != 0)
        return; // the first failure is the cause; what follows is its echo
    g_sysErr = err != 0 ? err : EIO;
    g_sysPath = indexFileOf(path);
}

int errnoOfNotes()
{
    switch (g_stepRc & 0xFF) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT: return kErrDamaged;
    case SQLITE_FULL: return g_sysErr == EDQUOT || g_sysErr == EFBIG ? g_sysErr : ENOSPC;
    case SQLITE_READONLY:
    case SQLITE_PERM: return g_sysErr != 0 ? g_sysErr : EACCES;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return EBUSY;
    case SQLITE_NOMEM: return ENOMEM;
    default: return g_sysErr != 0 ? g_sysErr : EIO;
    }
}

// Records the failure of an operation on the file at path and answers
// kNdxFailed.
int32_t failed(const std::string& path, int err = 0)
{
    const int e = err != 0 ? err : errnoOfNotes();
    g_failure = IoResult::failed(e, !g_sysPath.empty() && e == g_sysErr ? g_sysPath : path);
    return kNdxFailed;
}

// ---- the file layer under SQLite ----------------------------------------------
//
// SQLite reaches its files through a layer of our own over the system's,
// which asks the file layer's write-failure hook before each write (so tests
// can make index writes fail as they make entry writes fail) and keeps the
// errno of every failed call, which SQLite itself does not pass up.

constexpr const char* kVfsName = "qiv";
sqlite3_vfs* g_realVfs = nullptr;
sqlite3_vfs g_vfs;

struct ShimFile
{
    sqlite3_file base;
    const char* path; // SQLite keeps the name alive until the file closes
};

sqlite3_file* realOf(sqlite3_file* f)
{
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + sizeof(ShimFile));
}

const char* shimPath(sqlite3_file* f)
{
    return reinterpret_cast<ShimFile*>(f)->path;
}

// Runs a call of the real file and notes the errno when it fails.
template <typename Call> int forwardNoting(sqlite3_file* f, Call call, bool shortReadIsFine = false)
{
    errno = 0;
    const int rc = call(realOf(f));
    if (rc != SQLITE_OK && !(shortReadIsFine && rc == SQLITE_IOERR_SHORT_READ)) {
        const int err = errno;
        noteSysError(rc == SQLITE_FULL && err == 0 ? ENOSPC : err, shimPath(f));
    }
    return rc;
}

int shimClose(sqlite3_file* f)
{
    sqlite3_file* r = realOf(f);
    return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}

int shimRead(sqlite3_file* f, void* buf, int amt, sqlite3_int64 off)
{
    return forwardNoting(
        f, [&](sqlite3_file* r) { return r->pMethods->xRead(r, buf, amt, off); }, true);
}

int shimWrite(sqlite3_file* f, const void* buf, int amt, sqlite3_int64 off)
{
    files::noteChange(files::Change::Write, shimPath(f));
    if (const int err = files::writeFailureFor(shimPath(f))) {
        // As in the file layer: half the bytes reach the file first.
        sqlite3_file* r = realOf(f);
        if (amt / 2 > 0)
            r->pMethods->xWrite(r, buf, amt / 2, off);
        noteSysError(err, shimPath(f));
        return err == ENOSPC || err == EDQUOT || err == EFBIG ? SQLITE_FULL : SQLITE_IOERR_WRITE;
    }
    return forwardNoting(f, [&](sqlite3_file* r) { return r->pMethods->xWrite(r, buf, amt, off); });
}

int shimTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    files::noteChange(files::Change::Truncate, shimPath(f));
    return forwardNoting(f, [&](sqlite3_file* r) { return r->pMethods->xTruncate(r, size); });
}

int shimSync(sqlite3_file* f, int flags)
{
    return forwardNoting(f, [&](sqlite3_file* r) { return r->pMethods->xSync(r, flags); });
}

int shimFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return forwardNoting(f, [&](sqlite3_file* r) { return r->pMethods->xFileSize(r, size); });
}

int shimLock(sqlite3_file* f, int level)
{
    sqlite3_file* r = realOf(f);
    return r->pMethods->xLock(r, level);
}

int shimUnlock(sqlite3_file* f, int level)
{
    sqlite3_file* r = realOf(f);
    return r->pMethods->xUnlock(r, level);
}

int shimCheckReservedLock(sqlite3_file* f, int* out)
{
    sqlite3_file* r = realOf(f);
    return r->pMethods->xCheckReservedLock(r, out);
}

int shimFileControl(sqlite3_file* f, int op, void* arg)
{
    sqlite3_file* r = realOf(f);
    return r->pMethods->xFileControl(r, op, arg);
}

int shimSectorSize(sqlite3_file* f)
{
    sqlite3_file* r = realOf(f);
    return r->pMethods->xSectorSize(r);
}

int shimDeviceCharacteristics(sqlite3_file* f)
{
    sqlite3_file* r = realOf(f);
    return r->pMethods->xDeviceCharacteristics(r);
}

int shimShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out)
{
    return forwardNoting(f, [&](sqlite3_file* r) {
        return r->pMethods->iVersion >= 2 ? r->pMethods->xShmMap(r, page, size, extend, out) : SQLITE_IOERR;
    });
}

int shimShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    sqlite3_file* r = realOf(f);
    return r->pMethods->iVersion >= 2 ? r->pMethods->xShmLock(r, offset, n, flags) : SQLITE_IOERR;
}

void shimShmBarrier(sqlite3_file* f)
{
    sqlite3_file* r = realOf(f);
    if (r->pMethods->iVersion >= 2)
        r->pMethods->xShmBarrier(r);
}

int shimShmUnmap(sqlite3_file* f, int deleteFlag)
{
    sqlite3_file* r = realOf(f);
    return r->pMethods->iVersion >= 2 ? r->pMethods->xShmUnmap(r, deleteFlag) : SQLITE_OK;
}

int shimFetch(sqlite3_file* f, sqlite3_int64 off, int amt, void** out)
{
    sqlite3_file* r = realOf(f);
    if (r->pMethods->iVersion >= 3)
        return r->pMethods->xFetch(r, off, amt, out);
    *out = nullptr;
    return SQLITE_OK;
}

int shimUnfetch(sqlite3_file* f, sqlite3_int64 off, void* p)
{
    sqlite3_file* r = realOf(f);
    return r->pMethods->iVersion >= 3 ? r->pMethods->xUnfetch(r, off, p) : SQLITE_OK;
}

const sqlite3_io_methods kShimMethods = {
    3,
    shimClose,
    shimRead,
    shimWrite,
    shimTruncate,
    shimSync,
    shimFileSize,
    shimLock,
    shimUnlock,
    shimCheckReservedLock,
    shimFileControl,
    shimSectorSize,
    shimDeviceCharacteristics,
    shimShmMap,
    shimShmLock,
    shimShmBarrier,
    shimShmUnmap,
    shimFetch,
    shimUnfetch,
};

int shimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* shim = reinterpret_cast<ShimFile*>(f);
    shim->base.pMethods = nullptr;
    shim->path = name ? name : "";
    sqlite3_file* r = realOf(f);
    r->pMethods = nullptr;
    errno = 0;
    const int rc = g_realVfs->xOpen(g_realVfs, name, r, flags, outFlags);
    if (rc != SQLITE_OK) {
        int err = errno;
        // A file that could not be made is tried again read-only, which
        // answers "no such file": the cause is the folder, when it is there.
        if (err == ENOENT && (flags & SQLITE_OPEN_CREATE) != 0) {
            const std::string path = shim->path;
            const auto slash = path.find_last_of('/');
            const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
            if (::access(dir.c_str(), F_OK) == 0 && ::access(dir.c_str(), W_OK) != 0)
                err = errno;
        }
        noteSysError(err, shim->path);
        if (r->pMethods)
            r->pMethods->xClose(r);
        return rc;
    }
    shim->base.pMethods = &kShimMethods;
    return SQLITE_OK;
}

// SQLite removes its own log files through the layer: announced as the
// program's other removals are.
int shimDelete(sqlite3_vfs*, const char* name, int syncDir)
{
    files::noteChange(files::Change::Remove, name ? name : "");
    return g_realVfs->xDelete(g_realVfs, name, syncDir);
}

bool registerVfs()
{
    if (g_realVfs)
        return true;
    if (sqlite3_initialize() != SQLITE_OK)
        return false;
    sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
    if (!real)
        return false;
    g_vfs = *real;
    g_vfs.pNext = nullptr;
    g_vfs.zName = kVfsName;
    g_vfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + real->szOsFile;
    g_vfs.xOpen = shimOpen;
    g_vfs.xDelete = shimDelete;
    g_realVfs = real;
    if (sqlite3_vfs_register(&g_vfs, 0) != SQLITE_OK) {
        g_realVfs = nullptr;
        return false;
    }
    return true;
}

// ---- statements and connections --------------------------------------------------

enum StmtId {
    StInsert,
    StDupMax,
    StFindOne,
    StDelete,
    StDeleteEntry,
    StFirst,
    StLast,
    StNext,
    StPrev,
    StSeek,
    StClear,
    StWalkAfter, // a handle's own, kept stepping: the keys after a place
    StWalkFrom, // ... the keys from a text on
    StBegin,
    StCommit,
    StRollback,
    StCount
};

const char* const kStmtSql[StCount] = {
    "INSERT INTO qiv_keys(fold, ord, entry, dup) VALUES(?1, ?2, ?3, ?4)",
    "SELECT ifnull(max(dup) + 1, 0) FROM qiv_keys WHERE fold = ?1 AND ord = ?2 AND entry = ?3",
    "SELECT fold, ord, entry, dup FROM qiv_keys WHERE entry = ?1 AND fold = ?2 ORDER BY ord, dup LIMIT 1",
    "DELETE FROM qiv_keys WHERE fold = ?1 AND ord = ?2 AND entry = ?3 AND dup = ?4",
    "DELETE FROM qiv_keys WHERE entry = ?1",
    "SELECT fold, ord, entry, dup FROM qiv_keys ORDER BY fold, ord, entry, dup LIMIT 1",
    "SELECT fold, ord, entry, dup FROM qiv_keys ORDER BY fold DESC, ord DESC, entry DESC, dup DESC LIMIT 1",
    "SELECT fold, ord, entry, dup FROM qiv_keys WHERE (fold, ord, entry, dup) > (?1, ?2, ?3, ?4)"
    " ORDER BY fold, ord, entry, dup LIMIT 1",
    "SELECT fold, ord, entry, dup FROM qiv_keys WHERE (fold, ord, entry, dup) < (?1, ?2, ?3, ?4)"
    " ORDER BY fold DESC, ord DESC, entry DESC, dup DESC LIMIT 1",
    "SELECT fold, ord, entry, dup FROM qiv_keys WHERE fold >= ?1 ORDER BY fold, ord, entry, dup LIMIT 1",
    "DELETE FROM qiv_keys",
    "SELECT fold, ord, entry, dup FROM qiv_keys WHERE (fold, ord, entry, dup) > (?1, ?2, ?3, ?4)"
    " ORDER BY fold, ord, entry, dup",
    "SELECT fold, ord, entry, dup FROM qiv_keys WHERE fold >= ?1 ORDER BY fold, ord, entry, dup",
    "BEGIN",
    "COMMIT",
    "ROLLBACK",
};

// A key's place in the order.
struct KeyPos
{
    std::string fold;
    int64_t ord = 0;
    int64_t entry = 0;
    int64_t dup = 0;
};

struct Connection
{
    sqlite3* db = nullptr;
    // Prepared at first use: opening a file for one Save needs few of them.
    std::array<sqlite3_stmt*, StCount> st {};
    dev_t dev = 0;
    ino_t ino = 0;
    std::string path;
    int handles = 0;
    bool inTxn = false;
    bool wrote = false; // the transaction holds changes
    bool dead = false; // its file was deleted under open handles
    // The file keeps its changes in a write-ahead log. A file found in the
    // older journal mode is read as it is and switched only when it is
    // first written, so a file that is only read is never changed.
    bool wal = false;
    // The file could be opened for reading only: every write fails with
    // this errno before SQLite is asked.
    int writeRefusal = 0;
    // A file made anew collects its keys here until anything else is done
    // with it, then has its pages laid out from them in one pass
    // (IndexBulkLoad.h), many times faster than a million inserts.
    bool bulk = false;
    std::vector<IndexKey> pending;
    bool entryIndexMissing = false;
    uint64_t lastUse = 0;
    // Counts the times every statement on the connection was stopped
    // (quiesce), so a handle's walk knows it no longer stands anywhere.
    uint64_t epoch = 0;

    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { shut(); }

    // The statement, prepared when first asked for; nullptr when it cannot
    // be (a damaged schema).
    sqlite3_stmt* stmt(StmtId id)
    {
        sqlite3_stmt*& s = st[static_cast<size_t>(id)];
        if (!s) {
            const int rc = sqlite3_prepare_v3(db, kStmtSql[id], -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
            if (rc != SQLITE_OK) {
                noteRc(rc);
                sqlite3_finalize(s);
                s = nullptr;
            }
        }
        return s;
    }

    // Finalizes the statements and closes the database; a pending
    // transaction is rolled back by the close.
    void shut()
    {
        for (auto*& s : st) {
            sqlite3_finalize(s);
            s = nullptr;
        }
        if (db) {
            sqlite3_close_v2(db);
            db = nullptr;
        }
        inTxn = false;
        wrote = false;
        bulk = false;
        pending.clear();
    }
};

using ConnPtr = std::shared_ptr<Connection>;

struct Cursor
{
    enum State { Unset, At, PastEnd } state = Unset;
    KeyPos pos;
};

struct StmtFree
{
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFree>;

// A handle's walk through the index in order: a statement that stepped to
// the cursor's key and is kept there, so GetNext steps on to the next cell
// instead of seeking anew. It holds only while the connection, its epoch and
// its count of changed rows are what they were at that step: any change to
// the keys through any handle, a commit or a rollback ends it, and the next
// GetNext seeks from the cursor's key as usual.
struct Walker
{
    std::array<StmtPtr, 2> stmts; // StWalkAfter, StWalkFrom
    sqlite3_stmt* live = nullptr; // the one standing on the cursor's key
    sqlite3* db = nullptr;
    uint64_t epoch = 0;
    int64_t changes = 0;
};

struct HandleRec
{
    ConnPtr conn;
    Cursor cursor;
    Walker walker; // let go of before the connection
};

// Resets a statement when the step that uses it is done, so no statement
// stays active between calls and a commit never waits on one.
class StmtUse
{
public:
    explicit StmtUse(sqlite3_stmt* s)
        : m_s(s)
    {
    }
    ~StmtUse()
    {
        sqlite3_reset(m_s);
        sqlite3_clear_bindings(m_s);
    }
    StmtUse(const StmtUse&) = delete;
    StmtUse& operator=(const StmtUse&) = delete;
    sqlite3_stmt* get() const { return m_s; }

private:
    sqlite3_stmt* m_s;
};

int step(sqlite3_stmt* s)
{
    const int rc = sqlite3_step(s);
    noteRc(rc);
    return rc;
}

void bindBlob(sqlite3_stmt* s, int i, const std::string& b)
{
    // A null pointer would bind NULL; an empty key is a blob of length 0.
    // The text outlives the step, and StmtUse unbinds it afterwards.
    sqlite3_bind_blob(s, i, b.empty() ? "" : b.data(), static_cast<int>(b.size()), SQLITE_STATIC);
}

void bindBlob(sqlite3_stmt* s, int i, std::string&& b) = delete; // would not outlive the step

void bindPos(sqlite3_stmt* s, const KeyPos& p)
{
    bindBlob(s, 1, p.fold);
    sqlite3_bind_int64(s, 2, p.ord);
    sqlite3_bind_int64(s, 3, p.entry);
    sqlite3_bind_int64(s, 4, p.dup);
}

KeyPos readPos(sqlite3_stmt* s)
{
    KeyPos p;
    const auto* b = static_cast<const char*>(sqlite3_column_blob(s, 0));
    const int n = sqlite3_column_bytes(s, 0);
    if (b && n > 0)
        p.fold.assign(b, static_cast<size_t>(n));
    p.ord = sqlite3_column_int64(s, 1);
    p.entry = sqlite3_column_int64(s, 2);
    p.dup = sqlite3_column_int64(s, 3);
    return p;
}

bool execOnce(sqlite3* db, const char* sql)
{
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        noteRc(sqlite3_extended_errcode(db));
    return rc == SQLITE_OK;
}

bool runStmt(sqlite3_stmt* s)
{
    if (!s)
        return false;
    StmtUse use(s);
    return step(s) == SQLITE_DONE;
}

uint32_t be32(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

bool fileExists(const std::string& path, off_t* size = nullptr)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return false;
    if (size)
        *size = st.st_size;
    return true;
}

enum class HeaderCheck { Ours, NotOurs, Unreadable };

// Checks the database header with a plain read before SQLite sees the
// file, so a file that is not ours is never touched: the SQLite mark, our
// application id and layout version, and (when no write-ahead log holds
// newer pages) that the file is as long as its header says. wal tells
// whether the file is in write-ahead log mode.
HeaderCheck checkHeader(const std::string& path, const struct stat& st, bool& wal)
{
    if (st.st_size < 512)
        return HeaderCheck::NotOurs;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        noteSysError(errno, path.c_str());
        return HeaderCheck::Unreadable;
    }
    unsigned char h[100];
    const ssize_t n = ::pread(fd, h, sizeof h, 0);
    if (n < 0)
        noteSysError(errno, path.c_str());
    ::close(fd);
    if (n < 0)
        return HeaderCheck::Unreadable;
    if (n != static_cast<ssize_t>(sizeof h))
        return HeaderCheck::NotOurs;
    if (std::memcmp(h, "SQLite format 3", 16) != 0)
        return HeaderCheck::NotOurs;
    if (be32(h + 68) != kAppId || be32(h + 60) != kLayoutVersion)
        return HeaderCheck::NotOurs;
    uint32_t pageSize = (uint32_t(h[16]) << 8) | h[17];
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return HeaderCheck::NotOurs;
    const uint32_t pages = be32(h + 28);
    const bool countValid = pages > 0 && be32(h + 24) == be32(h + 92);
    off_t walSize = 0;
    const bool walHolds = fileExists(path + "-wal", &walSize) && walSize > 0;
    if (countValid && !walHolds && st.st_size < static_cast<off_t>(pages) * pageSize)
        return HeaderCheck::NotOurs;
    wal = h[18] == 2 && h[19] == 2;
    return HeaderCheck::Ours;
}

// Settings of every connection: a page cache big enough for a bulk build,
// and a cap on the log file left behind after a big transaction. SQLite
// never waits for the disk (synchronous off): the entries file beside the
// index files is not synced either, and the program's guarantee is against
// the program being killed, which loses nothing the system already holds;
// what a power loss can cost is said in the README.
void configure(sqlite3* db)
{
    sqlite3_busy_timeout(db, 2000);
    execOnce(db, "PRAGMA synchronous=OFF");
    execOnce(db, "PRAGMA cache_size=-65536");
    execOnce(db, "PRAGMA journal_size_limit=8388608");
}

sqlite3* openDb(const std::string& path, int flags)
{
    if (!registerVfs())
        return nullptr;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, kVfsName);
    if (rc != SQLITE_OK) {
        noteRc(db ? sqlite3_extended_errcode(db) : rc);
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    return db;
}

bool fillIdentity(Connection& c)
{
    struct stat st;
    if (::stat(c.path.c_str(), &st) != 0) {
        noteSysError(errno, c.path.c_str());
        return false;
    }
    c.dev = st.st_dev;
    c.ino = st.st_ino;
    return true;
}

// Runs a one-row query that answers a number; -1 when it fails.
int64_t queryNumber(sqlite3* db, const char* sql)
{
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    int64_t value = -1;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(s);
        if (rc == SQLITE_ROW)
            value = sqlite3_column_int64(s, 0);
    }
    noteRc(rc);
    sqlite3_finalize(s);
    return value;
}

bool directoryWritable(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    if (::access(dir.c_str(), W_OK) == 0)
        return true;
    noteSysError(errno, path.c_str());
    return false;
}

// "file:" URI of a path, opened as a file that nobody changes.
std::string immutableUri(const std::string& path)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const char ch : path) {
        const auto u = static_cast<unsigned char>(ch);
        const bool plain = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || ch == '/'
            || ch == '.' || ch == '-' || ch == '_';
        if (plain) {
            uri += ch;
        } else {
            uri += '%';
            uri += hex[u >> 4];
            uri += hex[u & 15];
        }
    }
    return uri + "?immutable=1";
}

ConnPtr openExisting(const std::string& path, const struct stat& st)
{
    bool wal = false;
    if (!S_ISREG(st.st_mode)) {
        failed(path, kErrDamaged);
        return nullptr;
    }
    switch (checkHeader(path, st, wal)) {
    case HeaderCheck::Ours: break;
    case HeaderCheck::NotOurs: failed(path, kErrDamaged); return nullptr;
    case HeaderCheck::Unreadable: failed(path); return nullptr;
    }
    auto c = std::make_shared<Connection>();
    c->path = path;
    c->wal = wal;
    c->db = openDb(path, SQLITE_OPEN_READWRITE);
    if (!c->db) {
        failed(path);
        return nullptr;
    }
    configure(c->db);
    // Our marker table, read through SQLite: a damaged schema fails here.
    // Nothing here writes: a file that is only read stays as it was.
    int64_t layout = queryNumber(c->db, "SELECT layout FROM qiv_wdx_info");
    if (layout == -1 && ((g_stepRc & 0xFF) == SQLITE_CANTOPEN || (g_stepRc & 0xFF) == SQLITE_READONLY)
        && !directoryWritable(path)) {
        // A file in the write-ahead log mode in a folder that cannot be
        // written (a write-protected catalogue): SQLite cannot make the
        // files it reads such a file with, so it is read as a file nobody
        // changes. Its writes fail with the folder's refusal.
        const int refusal = g_sysErr != 0 && g_sysErr != ENOENT ? g_sysErr : EACCES;
        c->shut();
        clearNotes();
        c->db = openDb(immutableUri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
        if (!c->db) {
            failed(path);
            return nullptr;
        }
        configure(c->db);
        layout = queryNumber(c->db, "SELECT layout FROM qiv_wdx_info");
        c->writeRefusal = refusal;
    }
    if (layout != kLayoutVersion) {
        failed(path, g_stepRc == 0 || (g_stepRc & 0xFF) == SQLITE_ERROR ? kErrDamaged : 0);
        return nullptr;
    }
    // A build that was cut short before its end may have left the file
    // without its second index: it is made at the first change.
    c->entryIndexMissing = queryNumber(c->db, "SELECT count(*) FROM sqlite_schema WHERE name = 'qiv_keys_entry'") != 1;
    if (c->writeRefusal == 0 && sqlite3_db_readonly(c->db, "main") == 1)
        c->writeRefusal = ::access(path.c_str(), W_OK) != 0 && errno != 0 ? errno : EACCES;
    c->dev = st.st_dev;
    c->ino = st.st_ino;
    return c;
}

bool removeFileAndLogs(const std::string& path)
{
    bool ok = files::removePath(path);
    if (!ok)
        noteSysError(errno, path.c_str());
    for (const char* suffix : kCompanions) {
        const std::string p = path + suffix;
        if (!files::removePath(p)) {
            noteSysError(errno, path.c_str());
            ok = false;
        }
    }
    return ok;
}

ConnPtr createNew(const std::string& path)
{
    if (!removeFileAndLogs(path)) {
        failed(path);
        return nullptr;
    }
    auto c = std::make_shared<Connection>();
    c->path = path;
    c->db = openDb(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!c->db) {
        failed(path);
        files::removePath(path);
        return nullptr;
    }
    const std::string marks = "PRAGMA application_id=" + std::to_string(static_cast<int32_t>(kAppId))
        + ";PRAGMA user_version=" + std::to_string(kLayoutVersion) + ";";
    // The tables and marks go straight into the new file, not into the
    // log, so that the file is known as ours even if the program stops
    // before its first checkpoint. The file is new: nothing to journal.
    if (!execOnce(c->db, "PRAGMA journal_mode=OFF") || !execOnce(c->db, "PRAGMA synchronous=OFF")
        || !execOnce(c->db, "BEGIN") || !execOnce(c->db, kSchema) || !execOnce(c->db, marks.c_str())
        || !execOnce(c->db, "COMMIT") || !execOnce(c->db, "PRAGMA journal_mode=WAL")) {
        failed(path);
        c->shut();
        removeFileAndLogs(path);
        return nullptr;
    }
    configure(c->db);
    c->wal = true;
    if (!fillIdentity(*c)) {
        failed(path);
        return nullptr;
    }
    c->bulk = true;
    return c;
}

bool beginIfNeeded(Connection& c)
{
    if (c.inTxn)
        return true;
    if (!runStmt(c.stmt(StBegin)))
        return false;
    c.inTxn = true;
    c.wrote = false;
    return true;
}

// Stops every statement of the connection still under way (the handles'
// walks), before a commit, a rollback or a change of journal mode, none of
// which may find one; the walks then seek anew.
void quiesce(Connection& c)
{
    if (!c.db)
        return;
    for (sqlite3_stmt* s = sqlite3_next_stmt(c.db, nullptr); s; s = sqlite3_next_stmt(c.db, s))
        if (sqlite3_stmt_busy(s))
            sqlite3_reset(s);
    ++c.epoch;
}

// Makes the connection ready to change its file: not a read-only file, in
// write-ahead log mode (a file in the older journal mode is switched now,
// between transactions, before its first change), inside a transaction.
bool readyToWrite(Connection& c)
{
    if (c.writeRefusal != 0) {
        noteSysError(c.writeRefusal, c.path.c_str());
        noteRc(SQLITE_READONLY);
        return false;
    }
    if (!c.wal) {
        quiesce(c);
        if (c.inTxn && !c.wrote) {
            // Only reads so far: ending the transaction loses nothing.
            runStmt(c.stmt(StRollback));
            c.inTxn = false;
        }
        if (!c.inTxn) {
            if (!execOnce(c.db, "PRAGMA journal_mode=WAL"))
                return false;
            c.wal = true;
        }
    }
    if (!beginIfNeeded(c))
        return false;
    c.wrote = true;
    return true;
}

// Inserts one key: as copy 0, or after the copies already there.
bool insertKey(Connection& c, KeyPos p)
{
    sqlite3_stmt* ins = c.stmt(StInsert);
    if (!ins)
        return false;
    {
        StmtUse use(ins);
        bindPos(ins, p);
        const int rc = sqlite3_step(ins);
        if (rc == SQLITE_DONE)
            return true;
        if ((rc & 0xFF) != SQLITE_CONSTRAINT) {
            noteRc(rc);
            return false;
        }
    }
    {
        sqlite3_stmt* s = c.stmt(StDupMax);
        if (!s)
            return false;
        StmtUse use(s);
        bindBlob(s, 1, p.fold);
        sqlite3_bind_int64(s, 2, p.ord);
        sqlite3_bind_int64(s, 3, p.entry);
        if (step(s) != SQLITE_ROW)
            return false;
        p.dup = sqlite3_column_int64(s, 0);
    }
    StmtUse use(ins);
    bindPos(ins, p);
    return step(ins) == SQLITE_DONE;
}

// Inserts the keys one by one; false at the first that fails.
bool insertKeys(Connection& c, const std::vector<IndexKey>& keys)
{
    for (const IndexKey& k : keys)
        if (!insertKey(c, KeyPos {std::string(k.text.data(), k.length), k.order, k.entry, 0}))
            return false;
    return true;
}

// True when the connection's path no longer names its file.
bool fileMoved(const Connection& c)
{
    struct stat st;
    return ::stat(c.path.c_str(), &st) != 0 || st.st_dev != c.dev || st.st_ino != c.ino;
}

// The root page of a table or index of the schema; 0 when there is none.
uint32_t rootPageOf(sqlite3* db, const char* name)
{
    const std::string sql = std::string("SELECT rootpage FROM sqlite_schema WHERE name = '") + name + "'";
    const int64_t root = queryNumber(db, sql.c_str());
    return root > 0 && root <= INT32_MAX ? static_cast<uint32_t>(root) : 0;
}

// The whole of a file of at most limit bytes; false when it is longer or
// cannot be read.
bool readSmallFile(const std::string& path, std::string& bytes, off_t limit)
{
    off_t size = 0;
    if (!fileExists(path, &size) || size > limit)
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bytes.assign(static_cast<size_t>(size), '\0');
    const ssize_t n = ::pread(fd, bytes.data(), bytes.size(), 0);
    ::close(fd);
    return n == static_cast<ssize_t>(bytes.size());
}

// Opens the connection's file again after its database was closed.
bool reopen(Connection& c)
{
    c.db = openDb(c.path, SQLITE_OPEN_READWRITE);
    if (!c.db)
        return false;
    configure(c.db);
    return fillIdentity(c);
}

enum class Load { Done, NotPossible, Failed };

// Puts the keys (in index order; they may be left in another) into a file
// made anew that holds nothing else yet: the new file is written whole
// beside it, from the empty file's first pages, and renamed over it, so
// that a failure leaves the empty file as it was. NotPossible when the file
// is not as a new one is made (then nothing is changed, the keys included,
// and they go in one by one).
Load loadIntoNewFile(Connection& c, std::vector<IndexKey>& keys)
{
    if (fileMoved(c))
        return Load::NotPossible; // its keys go into the file it has open
    if (c.inTxn) {
        // Nothing but emptying the empty table can have been done since the
        // file was made: nothing is lost.
        runStmt(c.stmt(StRollback));
        c.inTxn = false;
        c.wrote = false;
    }
    bulk::EmptyIndexFile file;
    file.keysRoot = rootPageOf(c.db, "qiv_keys");
    file.entryRoot = rootPageOf(c.db, "qiv_keys_entry");
    clearNotes(); // a failed look-up only makes the load impossible
    // Closed, the database leaves everything in the file itself, and
    // nothing of SQLite's stands between the file and the new one.
    c.shut();
    Load outcome = Load::NotPossible;
    off_t walSize = 0;
    const bool logHolds = fileExists(c.path + "-wal", &walSize) && walSize > 0;
    if (!logHolds && readSmallFile(c.path, file.pages, 1 << 20) && bulk::CanFill(file)) {
        const std::string build = c.path + kBuildSuffix;
        if (const int err = bulk::WriteFilledFile(build, c.path, file, keys); err != 0) {
            noteSysError(err, c.path.c_str());
            outcome = Load::Failed;
        } else {
            // The empty file's log files must not be taken for the new one's.
            files::removePath(c.path + "-wal");
            files::removePath(c.path + "-shm");
            if (files::renamePath(build, c.path)) {
                outcome = Load::Done;
            } else {
                noteSysError(errno, c.path.c_str());
                files::removePath(build);
                outcome = Load::Failed;
            }
        }
    }
    if (!reopen(c))
        return Load::Failed;
    return outcome;
}

// Ends the collecting of a new file: its keys go in, and from then on
// every key goes in at once.
bool flushPending(Connection& c)
{
    c.bulk = false;
    if (c.pending.empty())
        return true;
    std::vector<IndexKey> keys = std::move(c.pending);
    c.pending.clear();
    bulk::SortKeys(keys);
    switch (loadIntoNewFile(c, keys)) {
    case Load::Done: return true;
    case Load::Failed: return false;
    case Load::NotPossible: break; // the keys are as they were
    }
    if (!beginIfNeeded(c))
        return false;
    c.wrote = true;
    return insertKeys(c, keys);
}

bool ensureEntryIndex(Connection& c)
{
    if (!c.entryIndexMissing)
        return true;
    if (!execOnce(c.db, kEntryIndex))
        return false;
    c.entryIndexMissing = false;
    return true;
}

void rollback(Connection& c)
{
    quiesce(c);
    if (c.db && !sqlite3_get_autocommit(c.db))
        runStmt(c.stmt(StRollback));
    c.inTxn = false;
    c.wrote = false;
    c.pending.clear();
    c.bulk = false;
}

bool commit(Connection& c)
{
    quiesce(c);
    if (c.bulk && !flushPending(c)) {
        rollback(c);
        return false;
    }
    if (!c.inTxn)
        return true;
    if (!c.wrote) {
        // A transaction of reads only: nothing to write.
        runStmt(c.stmt(StCommit));
        c.inTxn = false;
        return true;
    }
    if (ensureEntryIndex(c) && runStmt(c.stmt(StCommit))) {
        c.inTxn = false;
        c.wrote = false;
        return true;
    }
    // A commit that cannot be made is given up, so the file stays as it was
    // at the last commit and the connection can go on.
    rollback(c);
    return false;
}

// Commits and closes a connection. SQLite does not write the log into a
// file that was renamed or deleted while open when it closes it, and would
// leave the log under the old name, where a new file of that name would
// take it for its own: so the log is written into the file and emptied
// first, and removed when no file of the old name is there.
void retire(Connection& c)
{
    if (!c.db)
        return;
    commit(c);
    const bool moved = fileMoved(c);
    if (moved)
        sqlite3_wal_checkpoint_v2(c.db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    c.shut();
    if (moved && !fileExists(c.path)) {
        files::removePath(c.path + "-wal");
        files::removePath(c.path + "-shm");
    }
}

class Registry
{
public:
    ~Registry() { closeAll(); }

    std::vector<ConnPtr> conns; // every connection whose file is not deleted
    std::vector<std::optional<HandleRec>> handles {1};
    uint64_t clock = 0;

    HandleRec* find(int16_t h)
    {
        if (h < 1 || static_cast<size_t>(h) >= handles.size() || !handles[static_cast<size_t>(h)])
            return nullptr;
        return &*handles[static_cast<size_t>(h)];
    }

    int16_t freeHandle()
    {
        for (size_t i = 1; i < handles.size(); ++i)
            if (!handles[i])
                return static_cast<int16_t>(i);
        if (handles.size() > kMaxHandle)
            return 0;
        handles.emplace_back();
        return static_cast<int16_t>(handles.size() - 1);
    }

    ConnPtr findConn(dev_t dev, ino_t ino)
    {
        for (auto& c : conns)
            if (c->dev == dev && c->ino == ino)
                return c;
        return nullptr;
    }

    void dropConn(ConnPtr c)
    {
        retire(*c);
        std::erase(conns, c);
    }

    // Connections on this path whose file has since been deleted, renamed or
    // replaced are let go: idle ones quietly, and open handles on them fail
    // from now on, since their log files carry the name of the new file.
    void dropStale(const std::string& path, const struct stat* st)
    {
        std::vector<ConnPtr> stale;
        for (auto& c : conns)
            if (c->path == path && (!st || c->dev != st->st_dev || c->ino != st->st_ino))
                stale.push_back(c);
        for (auto& c : stale) {
            if (c->handles > 0)
                c->dead = true;
            dropConn(c);
        }
    }

    void trimIdle()
    {
        for (;;) {
            ConnPtr oldest;
            size_t idle = 0;
            for (auto& c : conns) {
                if (c->handles != 0)
                    continue;
                ++idle;
                if (!oldest || c->lastUse < oldest->lastUse)
                    oldest = c;
            }
            if (idle <= kMaxIdleFiles || !oldest)
                return;
            dropConn(oldest);
        }
    }

    void closeAll()
    {
        for (auto& h : handles)
            h.reset();
        handles.resize(1);
        auto all = conns;
        for (auto& c : all)
            dropConn(c);
    }
};

Registry& reg()
{
    static Registry r;
    return r;
}

// The open, not deleted connection of a handle, inside its transaction,
// with the keys collected for a new file put in (unless the caller is adding
// keys itself). Reads take part in the transaction too: a statement outside
// one would take and drop the file's locks every time, which costs more
// than the look-up itself.
Connection* liveConn(HandleRec* h, bool adding = false)
{
    if (!h || !h->conn || !h->conn->db)
        return nullptr;
    Connection* c = h->conn.get();
    if (c->dead)
        return nullptr;
    if (c->bulk) {
        if (adding)
            return c; // the key is only collected
        if (!flushPending(*c))
            return nullptr;
    }
    return beginIfNeeded(*c) ? c : nullptr;
}

// The handle's record and its connection, ready for work; the answer is
// kNdxOk, or the code the operation returns (an unknown handle, a file that
// is gone or failed, with the failure recorded).
int32_t useHandle(int16_t handle, HandleRec*& h, Connection*& c, bool adding = false)
{
    clearNotes();
    h = reg().find(handle);
    if (!h)
        return kNdxBadHandle;
    c = liveConn(h, adding);
    if (c)
        return kNdxOk;
    const ConnPtr& conn = h->conn;
    return failed(conn ? conn->path : std::string(), conn && (conn->dead || !conn->db) ? ENOENT : 0);
}

// The handle's walk statement of that kind on the connection, prepared at
// first use; nullptr when it cannot be. Statements of a connection since
// closed are let go.
sqlite3_stmt* walkStmt(HandleRec& h, Connection& c, StmtId id)
{
    Walker& w = h.walker;
    if (w.db != c.db) {
        w.live = nullptr;
        for (StmtPtr& p : w.stmts)
            p.reset();
        w.db = c.db;
    }
    StmtPtr& p = w.stmts[id == StWalkAfter ? 0 : 1];
    if (!p) {
        sqlite3_stmt* s = nullptr;
        const int rc = sqlite3_prepare_v3(c.db, kStmtSql[id], -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
        if (rc != SQLITE_OK) {
            noteRc(rc);
            sqlite3_finalize(s);
            return nullptr;
        }
        p.reset(s);
    }
    return p.get();
}

// Whether the handle's walk still stands on its cursor's key with nothing
// changed since, so that one step gives the next key.
bool walkHolds(const HandleRec& h, const Connection& c)
{
    const Walker& w = h.walker;
    return w.live && w.db == c.db && w.epoch == c.epoch && w.changes == sqlite3_total_changes64(c.db);
}

void stopWalk(Walker& w)
{
    if (w.live)
        sqlite3_reset(w.live);
    w.live = nullptr;
}

// Steps the walk statement s once and puts the cursor on the key it
// answers, keeping s there. At the end (kNdxNoKey) or on a failure the
// cursor stays and s is stopped.
int32_t walkOn(HandleRec& h, Connection& c, sqlite3_stmt* s, int32_t& entryNo)
{
    Walker& w = h.walker;
    w.live = nullptr;
    const int rc = step(s);
    if (rc == SQLITE_ROW) {
        h.cursor.pos = readPos(s);
        h.cursor.state = Cursor::At;
        entryNo = static_cast<int32_t>(h.cursor.pos.entry);
        w.live = s;
        w.epoch = c.epoch;
        w.changes = sqlite3_total_changes64(c.db);
        return kNdxOk;
    }
    sqlite3_reset(s);
    return rc == SQLITE_DONE ? kNdxNoKey : failed(c.path);
}

int32_t moveCursor(HandleRec& h, Connection& c, StmtId id, const KeyPos* from, int32_t& entryNo, bool pastEndWhenNone)
{
    stopWalk(h.walker);
    sqlite3_stmt* s = c.stmt(id);
    if (!s)
        return failed(c.path);
    StmtUse use(s);
    if (from)
        bindPos(s, *from);
    const int rc = step(s);
    if (rc == SQLITE_ROW) {
        h.cursor.pos = readPos(s);
        h.cursor.state = Cursor::At;
        entryNo = static_cast<int32_t>(h.cursor.pos.entry);
        return kNdxOk;
    }
    if (rc == SQLITE_DONE) {
        if (pastEndWhenNone)
            h.cursor.state = Cursor::PastEnd;
        return kNdxNoKey;
    }
    return failed(c.path);
}

// Lets go of the connection to a file about to be removed or replaced:
// closed when idle; with handles still open on it, shut, and those handles
// fail from now on.
void letGoOf(Registry& r, const struct stat& st)
{
    ConnPtr c = r.findConn(st.st_dev, st.st_ino);
    if (!c)
        return;
    if (c->handles == 0) {
        r.dropConn(c);
        return;
    }
    c->shut();
    c->dead = true;
    std::erase(r.conns, c);
}

} // namespace

void FoldIndexKeyInto(std::string_view key, IndexKey& k)
{
    // The upper-case form of every byte, worked out once.
    static const std::array<char, 256> upper = [] {
        std::array<char, 256> t {};
        for (size_t c = 0; c < t.size(); ++c)
            t[c] = static_cast<char>(ansiUpper(static_cast<unsigned char>(c)));
        return t;
    }();
    if (key.size() > static_cast<size_t>(kNdxKeyLength))
        key = key.substr(0, kNdxKeyLength);
    key = rtrim(key);
    for (size_t i = 0; i < key.size(); ++i)
        k.text[i] = upper[static_cast<unsigned char>(key[i])];
    std::fill(k.text.begin() + static_cast<std::ptrdiff_t>(key.size()), k.text.end(), '\0');
    k.length = static_cast<uint8_t>(key.size());
}

std::string FoldIndexKey(std::string_view key)
{
    IndexKey k;
    FoldIndexKeyInto(key, k);
    return std::string(k.text.data(), k.length);
}

int32_t InitIndexes()
{
    // The registry is made here, at start, so that it outlives whatever is
    // made after it and still closes its files at exit.
    reg();
    return registerVfs() ? kNdxOk : kNdxFailed;
}

int32_t OpenNDX(int16_t& handle, const std::string& path, int16_t mode)
{
    clearNotes();
    handle = -1;
    if (path.empty() || (mode != kNdxModeOpen && mode != kNdxModeCreate))
        return kNdxBadHandle;
    Registry& r = reg();
    const int16_t h = r.freeHandle();
    if (h == 0)
        return kNdxTooMany;

    const std::string real = files::resolveCase(path);
    struct stat st;
    const bool exists = ::stat(real.c_str(), &st) == 0;
    if (!exists && errno != ENOENT)
        return failed(real, errno);
    r.dropStale(real, exists ? &st : nullptr);
    if (exists && !S_ISREG(st.st_mode))
        return failed(real, kErrDamaged);
    ConnPtr c = exists ? r.findConn(st.st_dev, st.st_ino) : nullptr;
    if (c && c->handles == 0 && c->path != real) {
        // The file was renamed, or is reached by another name: an idle
        // connection lets go (its log files carry the old name, and closing
        // it writes their content into the file) and the file is opened
        // afresh under the name in use now.
        r.dropConn(c);
        c = nullptr;
        if (::stat(real.c_str(), &st) != 0)
            return failed(real, errno);
    }

    if (mode == kNdxModeOpen) {
        if (!exists)
            return kNdxNoFile;
        if (!c) {
            c = openExisting(real, st);
            if (!c)
                return kNdxFailed;
            r.conns.push_back(c);
        }
    } else if (c && c->handles > 0) {
        // Other handles hold the file: empty it in place, so they see the
        // new, empty index.
        c->pending.clear();
        quiesce(*c); // a table is not emptied under a statement reading it
        if (!readyToWrite(*c) || !runStmt(c->stmt(StClear)))
            return failed(c->path);
    } else {
        if (c)
            r.dropConn(c);
        c = createNew(real);
        if (!c)
            return kNdxFailed;
        r.conns.push_back(c);
    }

    ++c->handles;
    c->lastUse = ++r.clock;
    r.handles[static_cast<size_t>(h)] = HandleRec {c, Cursor {}, Walker {}};
    handle = h;
    return kNdxOk;
}

int32_t CloseNDX(int16_t handle)
{
    clearNotes();
    Registry& r = reg();
    HandleRec* h = r.find(handle);
    if (!h)
        return kNdxBadHandle;
    ConnPtr c = h->conn;
    r.handles[static_cast<size_t>(handle)].reset();
    --c->handles;
    if (c->dead)
        return kNdxOk;
    const bool ok = commit(*c);
    c->lastUse = ++r.clock;
    if (c->handles == 0)
        r.trimIdle();
    return ok ? kNdxOk : failed(c->path);
}

int32_t PrepareIndexFile(const std::string& path)
{
    int16_t handle = -1;
    if (const int32_t rc = OpenNDX(handle, path, kNdxModeOpen); rc != kNdxOk)
        return rc;
    Connection& c = *reg().find(handle)->conn;
    // The statements of a Save: the old keys of the entry out, its new one
    // in, in one transaction. Preparing them reads the schema now.
    bool ok = true;
    for (const StmtId id : {StBegin, StDeleteEntry, StInsert, StDupMax, StCommit, StRollback})
        ok = c.stmt(id) != nullptr && ok;
    const int32_t closed = CloseNDX(handle);
    return ok ? closed : failed(path);
}

int32_t CommitNDX(int16_t handle)
{
    HandleRec* h = nullptr;
    Connection* c = nullptr;
    clearNotes();
    h = reg().find(handle);
    if (!h)
        return kNdxBadHandle;
    c = h->conn.get();
    if (c->dead || !c->db)
        return failed(c->path, ENOENT);
    return commit(*c) ? kNdxOk : failed(c->path);
}

int32_t RollbackNDX(int16_t handle)
{
    clearNotes();
    HandleRec* h = reg().find(handle);
    if (!h)
        return kNdxBadHandle;
    Connection* c = h->conn.get();
    if (c->dead || !c->db)
        return kNdxOk; // nothing of it is in any file
    rollback(*c);
    return kNdxOk;
}

int32_t AddKey(int16_t handle, const std::string& key, int32_t entryNo, int32_t order)
{
    IndexKey k;
    FoldIndexKeyInto(key, k);
    k.order = order;
    k.entry = entryNo;
    return AddKeys(handle, {k});
}

int32_t AddKeys(int16_t handle, std::vector<IndexKey>&& keys)
{
    std::vector<IndexKey> taken = std::move(keys);
    keys.clear();
    HandleRec* h = nullptr;
    Connection* c = nullptr;
    if (const int32_t rc = useHandle(handle, h, c, true); rc != kNdxOk)
        return rc;
    if (c->bulk) {
        if (c->pending.empty())
            c->pending = std::move(taken);
        else
            c->pending.insert(c->pending.end(), taken.begin(), taken.end());
        return kNdxOk;
    }
    if (!readyToWrite(*c) || !insertKeys(*c, taken))
        return failed(c->path);
    return kNdxOk;
}

int32_t DeleteKey(int16_t handle, const std::string& key, int32_t entryNo)
{
    HandleRec* h = nullptr;
    Connection* c = nullptr;
    if (const int32_t rc = useHandle(handle, h, c); rc != kNdxOk)
        return rc;
    if (!readyToWrite(*c) || !ensureEntryIndex(*c))
        return failed(c->path);
    KeyPos p;
    {
        const std::string fold = FoldIndexKey(key);
        sqlite3_stmt* s = c->stmt(StFindOne);
        if (!s)
            return failed(c->path);
        StmtUse use(s);
        sqlite3_bind_int64(s, 1, entryNo);
        bindBlob(s, 2, fold);
        const int rc = step(s);
        if (rc == SQLITE_DONE)
            return kNdxNoKey;
        if (rc != SQLITE_ROW)
            return failed(c->path);
        p = readPos(s);
    }
    sqlite3_stmt* del = c->stmt(StDelete);
    if (!del)
        return failed(c->path);
    StmtUse use(del);
    bindPos(del, p);
    return step(del) == SQLITE_DONE ? kNdxOk : failed(c->path);
}

int32_t DeleteEntryKeysOf(int16_t handle, int32_t entryNo)
{
    HandleRec* h = nullptr;
    Connection* c = nullptr;
    if (const int32_t rc = useHandle(handle, h, c); rc != kNdxOk)
        return rc;
    if (!readyToWrite(*c) || !ensureEntryIndex(*c))
        return failed(c->path);
    sqlite3_stmt* del = c->stmt(StDeleteEntry);
    if (!del)
        return failed(c->path);
    StmtUse use(del);
    sqlite3_bind_int64(del, 1, entryNo);
    return step(del) == SQLITE_DONE ? kNdxOk : failed(c->path);
}

int32_t GetFirst(int16_t handle, int32_t& entryNo)
{
    entryNo = 0;
    HandleRec* h = nullptr;
    Connection* c = nullptr;
    if (const int32_t rc = useHandle(handle, h, c); rc != kNdxOk)
        return rc;
    return moveCursor(*h, *c, StFirst, nullptr, entryNo, false);
}

int32_t GetNext(int16_t handle, int32_t& entryNo)
{
    entryNo = 0;
    HandleRec* h = nullptr;
    Connection* c = nullptr;
    if (const int32_t rc = useHandle(handle, h, c); rc != kNdxOk)
        return rc;
    if (h->cursor.state != Cursor::At)
        return kNdxNoKey;
    if (walkHolds(*h, *c))
        return walkOn(*h, *c, h->walker.live, entryNo);
    stopWalk(h->walker);
    sqlite3_stmt* s = walkStmt(*h, *c, StWalkAfter);
    if (!s)
        return failed(c->path);
    const KeyPos& p = h->cursor.pos;
    // Bound as copies: the statement outlives this call, and the cursor's
    // key it starts from changes with every step.
    sqlite3_bind_blob(s, 1, p.fold.empty() ? "" : p.fold.data(), static_cast<int>(p.fold.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 2, p.ord);
    sqlite3_bind_int64(s, 3, p.entry);
    sqlite3_bind_int64(s, 4, p.dup);
    return walkOn(*h, *c, s, entryNo);
}

int32_t GetPrev(int16_t handle, int32_t& entryNo)
{
    entryNo = 0;
    HandleRec* h = nullptr;
    Connection* c = nullptr;
    if (const int32_t rc = useHandle(handle, h, c); rc != kNdxOk)
        return rc;
    switch (h->cursor.state) {
    case Cursor::Unset: return kNdxNoKey;
    case Cursor::PastEnd: return moveCursor(*h, *c, StLast, nullptr, entryNo, false);
    case Cursor::At: break;
    }
    const KeyPos from = h->cursor.pos;
    return moveCursor(*h, *c, StPrev, &from, entryNo, false);
}

int32_t GetKey(int16_t handle, const std::string& text, int32_t& entryNo)
{
    entryNo = 0;
    HandleRec* h = nullptr;
    Connection* c = nullptr;
    if (const int32_t rc = useHandle(handle, h, c); rc != kNdxOk)
        return rc;
    // The keys from the text on, kept stepping for the GetNext calls that
    // follow a look-up.
    stopWalk(h->walker);
    sqlite3_stmt* s = walkStmt(*h, *c, StWalkFrom);
    if (!s)
        return failed(c->path);
    const std::string fold = FoldIndexKey(text);
    sqlite3_bind_blob(s, 1, fold.empty() ? "" : fold.data(), static_cast<int>(fold.size()), SQLITE_TRANSIENT);
    const int32_t rc = walkOn(*h, *c, s, entryNo);
    if (rc == kNdxNoKey)
        h->cursor.state = Cursor::PastEnd;
    return rc;
}

IoResult LastIndexFailure()
{
    return g_failure;
}

void FlushIndexes()
{
    Registry& r = reg();
    std::vector<ConnPtr> idle;
    for (auto& c : r.conns) {
        commit(*c);
        if (c->handles == 0) {
            idle.push_back(c);
        } else if (c->wal) {
            // Files still in use: everything into the file itself, so that
            // a copy of the .WDX alone is complete.
            sqlite3_wal_checkpoint_v2(c->db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        }
    }
    for (auto& c : idle)
        r.dropConn(c);
}

void CloseAllIndexes()
{
    reg().closeAll();
}

int32_t SettleIndexFile(const std::string& path)
{
    clearNotes();
    Registry& r = reg();
    const std::string real = files::resolveCase(path);
    struct stat st;
    if (real.empty() || ::stat(real.c_str(), &st) != 0) {
        // No file: what stands under its name is left over.
        for (const char* suffix : kCompanions) {
            const std::string p = (real.empty() ? path : real) + suffix;
            if (!files::removePath(p)) {
                noteSysError(errno, p.c_str());
                return kNdxFailed;
            }
        }
        return kNdxOk;
    }
    if (ConnPtr c = r.findConn(st.st_dev, st.st_ino)) {
        if (c->handles == 0) {
            r.dropConn(c); // closing the last connection writes the log into the file
        } else {
            commit(*c);
            sqlite3_wal_checkpoint_v2(c->db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
            return kNdxOk;
        }
    }
    off_t walSize = 0;
    if (!fileExists(real + "-wal", &walSize) || walSize == 0)
        return kNdxOk;
    // A log that no connection of this run wrote: the first connection reads
    // it, and closing that connection, the last one, writes it into the file
    // and removes the log files. Another program holding the file keeps its
    // log: the file alone is then not whole.
    ConnPtr c = openExisting(real, st);
    if (!c)
        return kNdxFailed;
    c->shut();
    return fileExists(real + "-wal", &walSize) && walSize > 0 ? failed(real) : kNdxOk;
}

int32_t RemoveIndexFile(const std::string& path)
{
    clearNotes();
    Registry& r = reg();
    const std::string real = files::resolveCase(path);
    struct stat st;
    if (::stat(real.c_str(), &st) == 0)
        letGoOf(r, st);
    r.dropStale(real, nullptr);
    return removeFileAndLogs(real) ? kNdxOk : failed(real);
}

int32_t ReplaceIndexFile(const std::string& from, const std::string& to)
{
    Registry& r = reg();
    const std::string realFrom = files::resolveCase(from);
    const std::string realTo = files::resolveCase(to);
    struct stat st;
    if (realFrom.empty() || realTo.empty() || ::stat(realFrom.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return kNdxFailed;
    if (ConnPtr c = r.findConn(st.st_dev, st.st_ino)) {
        if (c->handles > 0)
            return kNdxBadHandle;
        // Closing the last connection writes the log into the file.
        r.dropConn(c);
    }
    off_t walSize = 0;
    if (fileExists(realFrom + "-wal", &walSize) && walSize > 0)
        return kNdxFailed; // the new file is not complete without its log

    struct stat old;
    if (::stat(realTo.c_str(), &old) == 0)
        letGoOf(r, old);
    r.dropStale(realTo, nullptr);
    for (const char* suffix : kCompanions) {
        const std::string p = realTo + suffix;
        if (!files::removePath(p))
            return kNdxFailed;
    }
    return files::renamePath(realFrom, realTo) ? kNdxOk : kNdxFailed;
}

int OpenIndexHandleCount()
{
    int n = 0;
    for (const auto& h : reg().handles)
        if (h)
            ++n;
    return n;
}

} // namespace qiv
