// The write-ahead log of an index file and its settlement: retiring a
// connection, writing the log into the file, and removing or replacing an
// index file with its companion files.
#include "IndexEngineInternal.h"

#include "Files.h"

#include <algorithm>
#include <cerrno>
#include <string>

namespace qiv::ndx {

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

namespace {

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

} // namespace qiv::ndx

namespace qiv {

using namespace ndx;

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
                // Told as the failure of the index file (LastIndexFailure).
                const int err = files::lastError();
                noteSysError(err, p.c_str());
                return failed(p, err);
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

} // namespace qiv
