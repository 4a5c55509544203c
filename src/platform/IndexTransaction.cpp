// Transactions of a connection: the bulk load of the keys collected for a
// new file, commit and rollback.
#include "IndexEngineInternal.h"

#include "Files.h"
#include "IndexBulkLoad.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace qiv::ndx {

namespace {

// A file whose build was cut short by an older version of the program may
// lack the second index: it is made again at its first change.
const char* const kEntryIndex = "CREATE INDEX IF NOT EXISTS qiv_keys_entry ON qiv_keys(entry, fold)";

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
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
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
    configure(c);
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

} // namespace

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
    endOfTransaction(c);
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
        endOfTransaction(c);
        settleLog(c);
        return true;
    }
    // A commit that cannot be made is given up, so the file stays as it was
    // at the last commit and the connection can go on.
    rollback(c);
    return false;
}

} // namespace qiv::ndx
