// Connections to index files and their statements: the header check before
// SQLite sees a file, opening an existing file or making a new one, the
// settings of every connection, the transaction they begin and the inserts
// of single keys.
#include "IndexEngineInternal.h"

#include "Files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace qiv::ndx {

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

uint32_t be32(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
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
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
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

// Binds a key's text, order value and entry number to ?1 to ?3 of s. The
// text is bound where it lies (the key outlives the step; StmtUse unbinds
// it afterwards).
void bindKey(sqlite3_stmt* s, const IndexKey& k)
{
    sqlite3_bind_blob(s, 1, k.text.data(), k.length, SQLITE_STATIC);
    sqlite3_bind_int64(s, 2, k.order);
    sqlite3_bind_int64(s, 3, k.entry);
}

// Inserts one key: as copy 0, or after the copies already there.
bool insertKey(Connection& c, const IndexKey& k)
{
    sqlite3_stmt* ins = c.stmt(StInsert);
    if (!ins)
        return false;
    {
        StmtUse use(ins);
        bindKey(ins, k);
        sqlite3_bind_int64(ins, 4, 0);
        const int rc = sqlite3_step(ins);
        if (rc == SQLITE_DONE)
            return true;
        if ((rc & 0xFF) != SQLITE_CONSTRAINT) {
            noteRc(rc);
            return false;
        }
    }
    int64_t dup = 0;
    {
        sqlite3_stmt* s = c.stmt(StDupMax);
        if (!s)
            return false;
        StmtUse use(s);
        bindKey(s, k);
        if (step(s) != SQLITE_ROW)
            return false;
        dup = sqlite3_column_int64(s, 0);
    }
    StmtUse use(ins);
    bindKey(ins, k);
    sqlite3_bind_int64(ins, 4, dup);
    return step(ins) == SQLITE_DONE;
}

} // namespace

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

void bindPos(sqlite3_stmt* s, const KeyPos& p)
{
    bindBlob(s, 1, p.fold);
    sqlite3_bind_int64(s, 2, p.ord);
    sqlite3_bind_int64(s, 3, p.entry);
    sqlite3_bind_int64(s, 4, p.dup);
}

void readPos(sqlite3_stmt* s, KeyPos& p)
{
    // Into the text p holds already, which has room for a key after the
    // first: a cursor stepping on takes no memory.
    const auto* b = static_cast<const char*>(sqlite3_column_blob(s, 0));
    const int n = sqlite3_column_bytes(s, 0);
    p.fold.assign(b && n > 0 ? b : "", b && n > 0 ? static_cast<size_t>(n) : 0);
    p.ord = sqlite3_column_int64(s, 1);
    p.entry = sqlite3_column_int64(s, 2);
    p.dup = sqlite3_column_int64(s, 3);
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

bool fileExists(const std::string& path, off_t* size)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return false;
    if (size)
        *size = st.st_size;
    return true;
}

// Settings of every connection: the page cache and the writing of the log
// into the file (IndexCache.cpp), and a cap on the log file left behind
// after a big transaction. SQLite never waits for the disk (synchronous
// off): the entries file beside the index files is not synced either, and
// the program's guarantee is against the program being killed, which loses
// nothing the system already holds; what a power loss can cost is said in
// the README.
void configure(Connection& c)
{
    sqlite3_busy_timeout(c.db, kBusyWaitMs);
    execOnce(c.db, "PRAGMA synchronous=OFF");
    letCacheGrow(c);
    c.cacheHeld = false;
    execOnce(c.db, "PRAGMA journal_size_limit=8388608");
    watchLog(c);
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
    configure(*c);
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
        configure(*c);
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
    configure(*c);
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
    keepPlaces(c);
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
    keepPlaces(c);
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
    holdCache(c);
    c.wrote = true;
    return true;
}

// Inserts the keys one by one; false at the first that fails.
bool insertKeys(Connection& c, std::span<const IndexKey> keys)
{
    noteKeyChanges(c, keys.size());
    for (const IndexKey& k : keys)
        if (!insertKey(c, k))
            return false;
    return true;
}

// True when the connection's path no longer names its file.
bool fileMoved(const Connection& c)
{
    struct stat st;
    return ::stat(c.path.c_str(), &st) != 0 || st.st_dev != c.dev || st.st_ino != c.ino;
}

} // namespace qiv::ndx
