// Internal declarations shared by the files of the key-index engine
// (IndexVfs, IndexConnection, IndexCache, IndexTransaction, IndexLog,
// IndexCursor and IndexEngine .cpp): the failure notes, the constants, the
// connection, handle and cursor records and the registry that owns them.
// Only the engine's own files include it.
#pragma once

#include "IndexEngine.h"
#include "IoResult.h"

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace qiv::ndx {

// The new file a bulk build writes beside the index file it then replaces.
constexpr const char* kBuildSuffix = "-build";
// The files beside an index file that belong to it.
constexpr std::array<const char*, 4> kCompanions = {"-wal", "-shm", "-journal", kBuildSuffix};

// Idle files (no handle open) kept open for the next open of the same file.
constexpr size_t kMaxIdleFiles = 16;

constexpr int kMaxHandle = 32767;

// How long a connection waits for another program that holds its file.
constexpr int kBusyWaitMs = 2000;

// The page cache of a connection. Look-ups and walks may grow it to
// kLargeCacheKiB, so that the pages they read stay for the next ones. A
// change does not: while it runs the cache keeps the size it had (at least
// kCachePages), and a page it reads takes the memory of one let go. New
// memory costs several times what the read of a page costs (a Save that
// takes new memory for the pages it reads costs about twice as much), so
// PrepareIndexFile also fills the cache with kCachePages pages (2 MiB)
// before the first Save (warmUp). A change of more than
// kLargeChange keys key by key (a file emptied in place and filled again)
// lets the cache grow again, as a build needs it.
constexpr int kCachePages = 512;
constexpr size_t kLargeChange = 4096;
constexpr int kLargeCacheKiB = 65536;
// The memory a page of a file of 4 KiB pages (every index file's size)
// takes in the cache, about: the page and SQLite's records of it.
constexpr int kCachedPageBytes = 4096 + 256;
// The log of a file is written into the file (a checkpoint) once it holds
// this many pages, at a cost that grows with them; so that the key indexes
// a Save commits together do not all do it in the same Save, one commit
// does it only when kCheckpointSpacing others came after the last one that
// did, or when the log has grown to kLogPagesAtMost.
constexpr int kCheckpointPages = 16;
constexpr uint64_t kCheckpointSpacing = 2;
constexpr int kLogPagesAtMost = 256;

// The name the file layer under SQLite is registered under.
constexpr const char* kVfsName = "qiv";

// ---- failures and the file layer (IndexVfs.cpp) ---------------------------------
//
// The notes of what went wrong in the operation under way: the SQLite result
// of the step that failed, the errno of the system call under it, and the
// failure that LastIndexFailure() answers.

extern int g_stepRc;
extern int g_sysErr;
extern IoResult g_failure;

void clearNotes();
void noteRc(int rc);
void noteSysError(int err, const char* path);
// Records the failure of an operation on the file at path and answers
// kNdxFailed.
int32_t failed(const std::string& path, int err = 0);
// Registers the file layer under SQLite; false when it cannot be.
bool registerVfs();

// ---- statements and connections (IndexConnection.cpp) ---------------------------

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

extern const char* const kStmtSql[StCount];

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
    // Keys changed in the transaction under way, and whether the page cache
    // is held at its size for it (holdCache).
    size_t changedKeys = 0;
    bool cacheHeld = false;
    // Pages in the log after the last commit (watchLog).
    int logPages = 0;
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
    // The key is the row the handle's walk stands on, and pos is not read
    // yet: it is read when it is needed, or before anything could move the
    // walk or change the row (keepPlaces), so that stepping on costs no
    // more than reading the entry number.
    bool onWalk = false;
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

int step(sqlite3_stmt* s);
void bindBlob(sqlite3_stmt* s, int i, const std::string& b);
void bindBlob(sqlite3_stmt* s, int i, std::string&& b) = delete; // would not outlive the step
void bindPos(sqlite3_stmt* s, const KeyPos& p);
// The key of the row s stands on, into p.
void readPos(sqlite3_stmt* s, KeyPos& p);
bool execOnce(sqlite3* db, const char* sql);
bool runStmt(sqlite3_stmt* s);
bool fileExists(const std::string& path, off_t* size = nullptr);
void configure(Connection& c);
sqlite3* openDb(const std::string& path, int flags);
bool fillIdentity(Connection& c);
// Runs a one-row query that answers a number; -1 when it fails.
int64_t queryNumber(sqlite3* db, const char* sql);
ConnPtr openExisting(const std::string& path, const struct stat& st);
bool removeFileAndLogs(const std::string& path);
ConnPtr createNew(const std::string& path);
bool beginIfNeeded(Connection& c);
// Stops every statement of the connection still under way.
void quiesce(Connection& c);
// Makes the connection ready to change its file.
bool readyToWrite(Connection& c);
// Inserts the keys one by one; false at the first that fails.
bool insertKeys(Connection& c, std::span<const IndexKey> keys);
// True when the connection's path no longer names its file.
bool fileMoved(const Connection& c);

// ---- the page cache and the log (IndexCache.cpp) ---------------------------------

// Sets the page cache's size to what look-ups may grow it to.
void letCacheGrow(Connection& c);
// At the start of a change: the page cache keeps the size it has.
void holdCache(Connection& c);
// Counts keys changed in the transaction; past kLargeChange the page cache
// may grow again.
void noteKeyChanges(Connection& c, size_t keys);
// The end of a transaction (commit or rollback): the count starts again and
// the cache may grow again.
void endOfTransaction(Connection& c);
// Fills the page cache of a file just opened with pages of both b-trees, as
// look-ups spread over the file read them, and runs the statements of a
// Save once on it, undone: the first Save then finds what it needs at hand.
// Nothing of the file changes; a file it cannot read is left to the
// operation that needs it.
void warmUp(Connection& c);
// Keeps count of the pages in the connection's log after each commit, in
// place of SQLite's own writing of the log into the file.
void watchLog(Connection& c);
// After a commit: writes the log into the file when its turn has come
// (kCheckpointPages).
void settleLog(Connection& c);

// ---- transactions (IndexTransaction.cpp) -------------------------------------------

// Ends the collecting of a new file: its keys go in.
bool flushPending(Connection& c);
bool ensureEntryIndex(Connection& c);
void rollback(Connection& c);
bool commit(Connection& c);

// ---- the log (IndexLog.cpp) --------------------------------------------------------

// Commits and closes a connection, leaving no log under a name that no
// longer names its file.
void retire(Connection& c);

// ---- handles (IndexEngine.cpp, IndexCursor.cpp) -------------------------------------

class Registry
{
public:
    ~Registry() { closeAll(); }

    std::vector<ConnPtr> conns; // every connection whose file is not deleted
    std::vector<std::optional<HandleRec>> handles {1};
    uint64_t clock = 0;
    // Commits of any connection, and the count at the last one that wrote
    // its log into its file (settleLog).
    uint64_t commits = 0;
    uint64_t lastCheckpoint = 0;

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

// The one registry of the program (IndexEngine.cpp), made at its first use.
Registry& reg();

// The handle's record and its connection, ready for work; the answer is
// kNdxOk, or the code the operation returns (IndexCursor.cpp).
int32_t useHandle(int16_t handle, HandleRec*& h, Connection*& c, bool adding = false);
// Reads the key of every cursor on the connection that stands on its walk's
// row (Cursor::onWalk): called before the connection's statements are
// stopped and before it changes its file.
void keepPlaces(const Connection& c);

} // namespace qiv::ndx
