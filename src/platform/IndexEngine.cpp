#include "IndexEngine.h"

#include "CodePage.h"
#include "Files.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace qiv {

namespace {

// Marks of our files in the database header: the application id "QWDX" and
// the layout version in the user version. A file without both is not ours.
constexpr uint32_t kAppId = 0x51574458;
constexpr uint32_t kLayoutVersion = 1;

// One table ordered as the keys are walked. dup tells apart copies of the
// same key, order value and entry.
const char* const kSchema = "CREATE TABLE qiv_wdx_info(layout INTEGER NOT NULL);"
                            "INSERT INTO qiv_wdx_info VALUES(1);"
                            "CREATE TABLE qiv_keys(fold BLOB NOT NULL, ord INTEGER NOT NULL,"
                            " entry INTEGER NOT NULL, dup INTEGER NOT NULL,"
                            " PRIMARY KEY(fold, ord, entry, dup)) WITHOUT ROWID;";
// The second index finds an entry's key whatever its order value, so a
// delete is one look-up. A file made anew gets it when its keys are in:
// made in one pass over the finished table, it costs a fraction of keeping
// it up to date key by key.
const char* const kEntryIndex = "CREATE INDEX IF NOT EXISTS qiv_keys_entry ON qiv_keys(entry, fold)";

// Idle files (no handle open) kept open for the next open of the same file.
constexpr size_t kMaxIdleFiles = 16;

constexpr int kMaxHandle = 32767;

enum StmtId {
    StInsert,
    StDupMax,
    StFindOne,
    StDelete,
    StFirst,
    StLast,
    StNext,
    StPrev,
    StSeek,
    StClear,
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
    "SELECT fold, ord, entry, dup FROM qiv_keys ORDER BY fold, ord, entry, dup LIMIT 1",
    "SELECT fold, ord, entry, dup FROM qiv_keys ORDER BY fold DESC, ord DESC, entry DESC, dup DESC LIMIT 1",
    "SELECT fold, ord, entry, dup FROM qiv_keys WHERE (fold, ord, entry, dup) > (?1, ?2, ?3, ?4)"
    " ORDER BY fold, ord, entry, dup LIMIT 1",
    "SELECT fold, ord, entry, dup FROM qiv_keys WHERE (fold, ord, entry, dup) < (?1, ?2, ?3, ?4)"
    " ORDER BY fold DESC, ord DESC, entry DESC, dup DESC LIMIT 1",
    "SELECT fold, ord, entry, dup FROM qiv_keys WHERE fold >= ?1 ORDER BY fold, ord, entry, dup LIMIT 1",
    "DELETE FROM qiv_keys",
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
    std::array<sqlite3_stmt*, StCount> st{};
    dev_t dev = 0;
    ino_t ino = 0;
    std::string path;
    int handles = 0;
    bool inTxn = false;
    bool dead = false; // its file was deleted under open handles
    // A file made anew collects its keys here until anything else is done
    // with it, then puts them in in key order: a million keys in random
    // order go in several times faster so.
    bool bulk = false;
    std::vector<KeyPos> pending;
    bool entryIndexMissing = false;
    uint64_t lastUse = 0;

    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { shut(); }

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

struct HandleRec
{
    ConnPtr conn;
    Cursor cursor;
};

// Resets a statement when the step that uses it is done, so no statement
// stays active between calls and a commit never waits on one.
class StmtUse
{
public:
    explicit StmtUse(sqlite3_stmt* s) : m_s(s) {}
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
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool runStmt(sqlite3_stmt* s)
{
    StmtUse use(s);
    return sqlite3_step(s) == SQLITE_DONE;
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

// Checks the database header with a plain read before SQLite sees the
// file, so a file that is not ours is never touched: the SQLite mark, our
// application id and layout version, and (when no write-ahead log holds
// newer pages) that the file is as long as its header says.
bool headerIsOurs(const std::string& path, const struct stat& st)
{
    if (st.st_size < 512)
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    unsigned char h[100];
    const ssize_t n = ::pread(fd, h, sizeof h, 0);
    ::close(fd);
    if (n != static_cast<ssize_t>(sizeof h))
        return false;
    if (std::memcmp(h, "SQLite format 3", 16) != 0)
        return false;
    if (be32(h + 68) != kAppId || be32(h + 60) != kLayoutVersion)
        return false;
    uint32_t pageSize = (uint32_t(h[16]) << 8) | h[17];
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return false;
    const uint32_t pages = be32(h + 28);
    const bool countValid = pages > 0 && be32(h + 24) == be32(h + 92);
    off_t walSize = 0;
    const bool walHolds = fileExists(path + "-wal", &walSize) && walSize > 0;
    if (countValid && !walHolds && st.st_size < static_cast<off_t>(pages) * pageSize)
        return false;
    return true;
}

bool prepareAll(Connection& c)
{
    for (int i = 0; i < StCount; ++i) {
        if (sqlite3_prepare_v3(c.db, kStmtSql[i], -1, SQLITE_PREPARE_PERSISTENT, &c.st[static_cast<size_t>(i)],
                               nullptr)
            != SQLITE_OK)
            return false;
    }
    return true;
}

// Settings of every connection: the write-ahead log with syncs only at
// checkpoints, a page cache big enough for a bulk build, and a cap on the
// log file left behind after a big transaction.
void configure(sqlite3* db)
{
    sqlite3_busy_timeout(db, 2000);
    execOnce(db, "PRAGMA journal_mode=WAL");
    execOnce(db, "PRAGMA synchronous=NORMAL");
    execOnce(db, "PRAGMA cache_size=-65536");
    execOnce(db, "PRAGMA journal_size_limit=8388608");
}

sqlite3* openDb(const std::string& path, int flags)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    return db;
}

bool fillIdentity(Connection& c)
{
    struct stat st;
    if (::stat(c.path.c_str(), &st) != 0)
        return false;
    c.dev = st.st_dev;
    c.ino = st.st_ino;
    return true;
}

ConnPtr openExisting(const std::string& path, const struct stat& st)
{
    if (!S_ISREG(st.st_mode) || !headerIsOurs(path, st))
        return nullptr;
    auto c = std::make_shared<Connection>();
    c->path = path;
    c->db = openDb(path, SQLITE_OPEN_READWRITE);
    if (!c->db)
        return nullptr;
    // Our marker table, read through SQLite: a damaged schema fails here.
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(c->db, "SELECT layout FROM qiv_wdx_info", -1, &s, nullptr) != SQLITE_OK) {
            sqlite3_finalize(s);
            return nullptr;
        }
        const bool ok = sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int64(s, 0) == kLayoutVersion;
        sqlite3_finalize(s);
        if (!ok)
            return nullptr;
    }
    configure(c->db);
    // A build that was cut short before its end may have left the file
    // without its second index; the file is ours, so it is made now.
    if (!execOnce(c->db, kEntryIndex) || !prepareAll(*c))
        return nullptr;
    c->dev = st.st_dev;
    c->ino = st.st_ino;
    return c;
}

bool removeFileAndLogs(const std::string& path)
{
    bool ok = true;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const std::string p = path + suffix;
        if (::unlink(p.c_str()) != 0 && errno != ENOENT)
            ok = false;
    }
    return ok;
}

ConnPtr createNew(const std::string& path)
{
    if (!removeFileAndLogs(path))
        return nullptr;
    auto c = std::make_shared<Connection>();
    c->path = path;
    c->db = openDb(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!c->db)
        return nullptr;
    const std::string marks = "PRAGMA application_id=" + std::to_string(static_cast<int32_t>(kAppId))
                              + ";PRAGMA user_version=" + std::to_string(kLayoutVersion) + ";";
    // The tables and marks go straight into the new file, not into the
    // log, so that the file is known as ours even if the program stops
    // before its first checkpoint. The file is new: nothing to journal.
    if (!execOnce(c->db, "PRAGMA journal_mode=OFF") || !execOnce(c->db, "PRAGMA synchronous=OFF")
        || !execOnce(c->db, "BEGIN") || !execOnce(c->db, kSchema) || !execOnce(c->db, marks.c_str())
        || !execOnce(c->db, "COMMIT")) {
        c->shut();
        ::unlink(path.c_str());
        return nullptr;
    }
    configure(c->db);
    if (!prepareAll(*c) || !fillIdentity(*c))
        return nullptr;
    c->bulk = true;
    c->entryIndexMissing = true;
    return c;
}

bool beginIfNeeded(Connection& c)
{
    if (c.inTxn)
        return true;
    if (!runStmt(c.st[StBegin]))
        return false;
    c.inTxn = true;
    return true;
}

// Inserts one key: as copy 0, or after the copies already there.
bool insertKey(Connection& c, KeyPos p)
{
    sqlite3_stmt* ins = c.st[StInsert];
    {
        StmtUse use(ins);
        bindPos(ins, p);
        const int rc = sqlite3_step(ins);
        if (rc == SQLITE_DONE)
            return true;
        if (rc != SQLITE_CONSTRAINT)
            return false;
    }
    {
        sqlite3_stmt* s = c.st[StDupMax];
        StmtUse use(s);
        bindBlob(s, 1, p.fold);
        sqlite3_bind_int64(s, 2, p.ord);
        sqlite3_bind_int64(s, 3, p.entry);
        if (sqlite3_step(s) != SQLITE_ROW)
            return false;
        p.dup = sqlite3_column_int64(s, 0);
    }
    StmtUse use(ins);
    bindPos(ins, p);
    return sqlite3_step(ins) == SQLITE_DONE;
}

// Ends the collecting of a new file: its keys go in in key order, and from
// then on every key goes in at once.
bool flushPending(Connection& c)
{
    c.bulk = false;
    if (c.pending.empty())
        return true;
    std::vector<KeyPos> keys = std::move(c.pending);
    c.pending.clear();
    std::sort(keys.begin(), keys.end(), [](const KeyPos& a, const KeyPos& b) {
        return std::tie(a.fold, a.ord, a.entry) < std::tie(b.fold, b.ord, b.entry);
    });
    bool ok = true;
    for (const KeyPos& p : keys)
        ok = insertKey(c, p) && ok;
    return ok;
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

bool commit(Connection& c)
{
    if (!c.inTxn)
        return true;
    const bool keysIn = flushPending(c) && ensureEntryIndex(c);
    if (keysIn && runStmt(c.st[StCommit])) {
        c.inTxn = false;
        return true;
    }
    // A commit that cannot be made is given up, so the file stays as it was
    // at the last commit and the connection can go on.
    if (!sqlite3_get_autocommit(c.db))
        runStmt(c.st[StRollback]);
    c.inTxn = false;
    return false;
}

// True when the connection's path no longer names its file.
bool fileMoved(const Connection& c)
{
    struct stat st;
    return ::stat(c.path.c_str(), &st) != 0 || st.st_dev != c.dev || st.st_ino != c.ino;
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
        ::unlink((c.path + "-wal").c_str());
        ::unlink((c.path + "-shm").c_str());
    }
}

class Registry
{
public:
    ~Registry() { closeAll(); }

    std::vector<ConnPtr> conns; // every connection whose file is not deleted
    std::vector<std::optional<HandleRec>> handles{1};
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
    if (!h || !h->conn || h->conn->dead || !h->conn->db || !beginIfNeeded(*h->conn))
        return nullptr;
    Connection* c = h->conn.get();
    if (c->bulk && !adding && !flushPending(*c))
        return nullptr;
    return c;
}

// The handle's record and its connection, ready for work; the answer is
// kNdxOk, or the code the operation returns (an unknown handle, a file that
// is gone or failed).
int32_t useHandle(int16_t handle, HandleRec*& h, Connection*& c, bool adding = false)
{
    h = reg().find(handle);
    if (!h)
        return kNdxBadHandle;
    c = liveConn(h, adding);
    return c ? kNdxOk : kNdxFailed;
}

int32_t moveCursor(HandleRec& h, sqlite3_stmt* s, const KeyPos* from, int32_t& entryNo, bool pastEndWhenNone)
{
    StmtUse use(s);
    if (from)
        bindPos(s, *from);
    const int rc = sqlite3_step(s);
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
    return kNdxFailed;
}

} // namespace

std::string FoldIndexKey(std::string_view key)
{
    if (key.size() > static_cast<size_t>(kNdxKeyLength))
        key = key.substr(0, kNdxKeyLength);
    return ansiUpper(rtrim(key));
}

int32_t InitIndexes()
{
    // The registry is made here, at start, so that it outlives whatever is
    // made after it and still closes its files at exit.
    reg();
    return sqlite3_initialize() == SQLITE_OK ? kNdxOk : kNdxFailed;
}

int32_t OpenNDX(int16_t& handle, const std::string& path, int16_t mode)
{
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
    r.dropStale(real, exists ? &st : nullptr);
    if (exists && !S_ISREG(st.st_mode))
        return kNdxFailed;
    ConnPtr c = exists ? r.findConn(st.st_dev, st.st_ino) : nullptr;
    if (c && c->handles == 0 && c->path != real) {
        // The file was renamed, or is reached by another name: an idle
        // connection lets go (its log files carry the old name, and closing
        // it writes their content into the file) and the file is opened
        // afresh under the name in use now.
        r.dropConn(c);
        c = nullptr;
        if (::stat(real.c_str(), &st) != 0)
            return kNdxFailed;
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
        if (!beginIfNeeded(*c) || !runStmt(c->st[StClear]))
            return kNdxFailed;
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
    r.handles[static_cast<size_t>(h)] = HandleRec{c, Cursor{}};
    handle = h;
    return kNdxOk;
}

int32_t CloseNDX(int16_t handle)
{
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
    return ok ? kNdxOk : kNdxFailed;
}

int32_t AddKey(int16_t handle, const std::string& key, int32_t entryNo, int32_t order)
{
    HandleRec* h = nullptr;
    Connection* c = nullptr;
    if (const int32_t rc = useHandle(handle, h, c, true); rc != kNdxOk)
        return rc;
    KeyPos p{FoldIndexKey(key), order, entryNo, 0};
    if (c->bulk) {
        c->pending.push_back(std::move(p));
        return kNdxOk;
    }
    return insertKey(*c, std::move(p)) ? kNdxOk : kNdxFailed;
}

int32_t DeleteKey(int16_t handle, const std::string& key, int32_t entryNo)
{
    HandleRec* h = nullptr;
    Connection* c = nullptr;
    if (const int32_t rc = useHandle(handle, h, c); rc != kNdxOk)
        return rc;
    if (!ensureEntryIndex(*c))
        return kNdxFailed;
    KeyPos p;
    {
        const std::string fold = FoldIndexKey(key);
        sqlite3_stmt* s = c->st[StFindOne];
        StmtUse use(s);
        sqlite3_bind_int64(s, 1, entryNo);
        bindBlob(s, 2, fold);
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_DONE)
            return kNdxNoKey;
        if (rc != SQLITE_ROW)
            return kNdxFailed;
        p = readPos(s);
    }
    sqlite3_stmt* del = c->st[StDelete];
    StmtUse use(del);
    bindPos(del, p);
    return sqlite3_step(del) == SQLITE_DONE ? kNdxOk : kNdxFailed;
}

int32_t GetFirst(int16_t handle, int32_t& entryNo)
{
    entryNo = 0;
    HandleRec* h = nullptr;
    Connection* c = nullptr;
    if (const int32_t rc = useHandle(handle, h, c); rc != kNdxOk)
        return rc;
    return moveCursor(*h, c->st[StFirst], nullptr, entryNo, false);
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
    const KeyPos from = h->cursor.pos;
    return moveCursor(*h, c->st[StNext], &from, entryNo, false);
}

int32_t GetPrev(int16_t handle, int32_t& entryNo)
{
    entryNo = 0;
    HandleRec* h = nullptr;
    Connection* c = nullptr;
    if (const int32_t rc = useHandle(handle, h, c); rc != kNdxOk)
        return rc;
    switch (h->cursor.state) {
    case Cursor::Unset:
        return kNdxNoKey;
    case Cursor::PastEnd:
        return moveCursor(*h, c->st[StLast], nullptr, entryNo, false);
    case Cursor::At:
        break;
    }
    const KeyPos from = h->cursor.pos;
    return moveCursor(*h, c->st[StPrev], &from, entryNo, false);
}

int32_t GetKey(int16_t handle, const std::string& text, int32_t& entryNo)
{
    entryNo = 0;
    HandleRec* h = nullptr;
    Connection* c = nullptr;
    if (const int32_t rc = useHandle(handle, h, c); rc != kNdxOk)
        return rc;
    const std::string fold = FoldIndexKey(text);
    sqlite3_stmt* s = c->st[StSeek];
    StmtUse use(s);
    bindBlob(s, 1, fold);
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        h->cursor.pos = readPos(s);
        h->cursor.state = Cursor::At;
        entryNo = static_cast<int32_t>(h->cursor.pos.entry);
        return kNdxOk;
    }
    if (rc == SQLITE_DONE) {
        h->cursor.state = Cursor::PastEnd;
        return kNdxNoKey;
    }
    return kNdxFailed;
}

void FlushIndexes()
{
    Registry& r = reg();
    std::vector<ConnPtr> idle;
    for (auto& c : r.conns) {
        commit(*c);
        if (c->handles == 0) {
            idle.push_back(c);
        } else {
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

int32_t RemoveIndexFile(const std::string& path)
{
    Registry& r = reg();
    const std::string real = files::resolveCase(path);
    struct stat st;
    if (::stat(real.c_str(), &st) == 0) {
        if (ConnPtr c = r.findConn(st.st_dev, st.st_ino)) {
            if (c->handles == 0) {
                r.dropConn(c);
            } else {
                // Handles still open on it fail from now on.
                c->shut();
                c->dead = true;
                std::erase(r.conns, c);
            }
        }
    }
    r.dropStale(real, nullptr);
    return removeFileAndLogs(real) ? kNdxOk : kNdxFailed;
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
    if (::stat(realTo.c_str(), &old) == 0) {
        if (ConnPtr c = r.findConn(old.st_dev, old.st_ino)) {
            if (c->handles == 0) {
                r.dropConn(c);
            } else {
                c->shut();
                c->dead = true;
                std::erase(r.conns, c);
            }
        }
    }
    r.dropStale(realTo, nullptr);
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const std::string p = realTo + suffix;
        if (::unlink(p.c_str()) != 0 && errno != ENOENT)
            return kNdxFailed;
    }
    return ::rename(realFrom.c_str(), realTo.c_str()) == 0 ? kNdxOk : kNdxFailed;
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
