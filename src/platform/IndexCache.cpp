// The page cache and the log of a connection: the size of the cache, its
// filling before the first Save (with a rehearsal of the Save's
// statements), and when the log is written into the file.
//
// What a Save costs is mostly what it asks of the system: its reads and
// writes, and above all memory it touches for the first time, which the
// system has to map page by page. So a change reuses the memory of the
// cache it finds, which preparing the file fills, and the log is written
// into the file a little at a time, never a thousand pages in one Save.
#include "IndexEngineInternal.h"

#include <algorithm>
#include <climits>
#include <string>

namespace qiv::ndx {

namespace {

// The entry number of the key the rehearsal of a Save adds and removes: no
// key of the engine's has it (entry numbers are 32-bit).
constexpr int64_t kRehearsalEntry = INT64_MIN;

// Reads pages of both b-trees as look-ups spread over the file do, until
// as many as the cache holds have been read from the file: the entry index
// at entry numbers spread over its range, the keys at the key of each entry
// found there. The interior pages come first, as every look-up passes them.
void fillCache(Connection& c)
{
    int read = 0;
    int highest = 0;
    sqlite3_db_status(c.db, SQLITE_DBSTATUS_CACHE_MISS, &read, &highest, 1);
    const int64_t lastEntry = queryNumber(c.db, "SELECT max(entry) FROM qiv_keys");
    sqlite3_stmt* byEntry = nullptr;
    sqlite3_stmt* byKey = c.stmt(StSeek);
    if (lastEntry > 0 && byKey
        && sqlite3_prepare_v2(c.db,
               "SELECT fold FROM qiv_keys INDEXED BY qiv_keys_entry WHERE entry >= ?1 ORDER BY entry LIMIT 1", -1,
               &byEntry, nullptr)
            == SQLITE_OK) {
        for (int i = 0; i < kCachePages && read < kCachePages; ++i) {
            sqlite3_bind_int64(byEntry, 1, 1 + lastEntry * i / kCachePages);
            if (sqlite3_step(byEntry) != SQLITE_ROW)
                break;
            sqlite3_bind_value(byKey, 1, sqlite3_column_value(byEntry, 0));
            const int rc = sqlite3_step(byKey);
            sqlite3_reset(byKey);
            sqlite3_reset(byEntry);
            if (rc != SQLITE_ROW)
                break;
            sqlite3_db_status(c.db, SQLITE_DBSTATUS_CACHE_MISS, &read, &highest, 0);
        }
    }
    sqlite3_finalize(byEntry);
    sqlite3_clear_bindings(byKey);
}

// Runs the statements of a Save once, undone: a key of its own goes in and
// out again (the insert and the delete of each b-tree), and the rollback
// drops even that. Nothing reaches the file or its log; the Save after it
// finds the statements, their memory and SQLite's code for a change at
// hand. Only for a file in write-ahead log mode that can be written (in the
// older mode even an undone change writes a journal), and never waiting
// for another program that is writing the file.
void rehearseChange(Connection& c)
{
    if (!c.wal || c.writeRefusal != 0 || c.inTxn || c.bulk || c.entryIndexMissing)
        return;
    sqlite3_busy_timeout(c.db, 0);
    if (runStmt(c.stmt(StBegin))) {
        const KeyPos key {std::string(), 0, kRehearsalEntry, 0};
        if (sqlite3_stmt* ins = c.stmt(StInsert)) {
            StmtUse use(ins);
            bindPos(ins, key);
            sqlite3_step(ins);
        }
        if (sqlite3_stmt* del = c.stmt(StDeleteEntry)) {
            StmtUse use(del);
            sqlite3_bind_int64(del, 1, kRehearsalEntry);
            sqlite3_step(del);
        }
        rollback(c);
    }
    sqlite3_busy_timeout(c.db, kBusyWaitMs);
}

int noteLogPages(void* connection, sqlite3*, const char*, int pages)
{
    static_cast<Connection*>(connection)->logPages = pages;
    return SQLITE_OK;
}

} // namespace

void letCacheGrow(Connection& c)
{
    // A negative size is in KiB.
    static const std::string sql = "PRAGMA cache_size=-" + std::to_string(kLargeCacheKiB);
    execOnce(c.db, sql.c_str());
}

void holdCache(Connection& c)
{
    if (c.cacheHeld)
        return;
    int used = 0;
    int highest = 0;
    sqlite3_db_status(c.db, SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0);
    const int pages = std::max(kCachePages, used / kCachedPageBytes);
    execOnce(c.db, ("PRAGMA cache_size=" + std::to_string(pages)).c_str());
    c.cacheHeld = true;
}

void noteKeyChanges(Connection& c, size_t keys)
{
    c.changedKeys += keys;
    if (c.cacheHeld && c.changedKeys > kLargeChange) {
        letCacheGrow(c);
        c.cacheHeld = false;
    }
}

void endOfTransaction(Connection& c)
{
    c.changedKeys = 0;
    if (c.cacheHeld && c.db) {
        letCacheGrow(c);
        c.cacheHeld = false;
    }
}

void warmUp(Connection& c)
{
    fillCache(c);
    rehearseChange(c);
    clearNotes(); // a damaged file is met, and told, by the work that needs it
}

void watchLog(Connection& c)
{
    // Takes the place of SQLite's own checkpoints after a commit.
    sqlite3_wal_hook(c.db, noteLogPages, &c);
}

void settleLog(Connection& c)
{
    Registry& r = reg();
    ++r.commits;
    if (c.logPages < kCheckpointPages)
        return;
    if (c.logPages < kLogPagesAtMost && r.commits - r.lastCheckpoint <= kCheckpointSpacing)
        return;
    r.lastCheckpoint = r.commits;
    // The commit is complete with the pages in the log: a checkpoint that
    // fails (a write error) leaves them there, to be written later.
    if (sqlite3_wal_checkpoint_v2(c.db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) != SQLITE_OK)
        clearNotes();
    c.logPages = 0;
}

} // namespace qiv::ndx
