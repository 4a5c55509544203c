// The failure notes of the key-index engine and the file layer under
// SQLite: every file SQLite opens goes through it, so the file layer's
// write-failure hook is asked before each write and the errno of a failed
// system call is kept for the message.
#include "IndexEngineInternal.h"

#include "Files.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <sys/stat.h>

namespace qiv::ndx {

// ---- failures ------------------------------------------------------------------
//
// What went wrong is gathered while an operation runs: the SQLite result of
// the step that failed, and the errno and file of the system call that
// failed under it (seen by the file layer below). An operation that fails
// turns them into the failure that LastIndexFailure() answers.

int g_stepRc = 0;
int g_sysErr = 0;
IoResult g_failure;

namespace {

std::string g_sysPath;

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

} // namespace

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

void noteSysError(int err, const char* path)
{
    if (g_sysErr != 0)
        return; // the first failure is the cause; what follows is its echo
    g_sysErr = err != 0 ? err : EIO;
    g_sysPath = indexFileOf(path);
}

// Records the failure of an operation on the file at path and answers
// kNdxFailed.
int32_t failed(const std::string& path, int err)
{
    const int e = err != 0 ? err : errnoOfNotes();
    g_failure = IoResult::failed(e, !g_sysPath.empty() && e == g_sysErr ? g_sysPath : path);
    return kNdxFailed;
}

namespace {

// ---- the file layer under SQLite ----------------------------------------------
//
// SQLite reaches its files through a layer of our own over the system's,
// which asks the file layer's write-failure hook before each write (so tests
// can make index writes fail as they make entry writes fail) and keeps the
// errno of every failed call, which SQLite itself does not pass up.

// The size of the memory pages the system maps files in.
constexpr int kMemoryPage = 4096;

sqlite3_vfs* g_realVfs = nullptr;
sqlite3_vfs g_vfs;

// The record of an open file, in the memory SQLite provides for it: made
// (placement new) when the file opens and ended when it closes. The real
// file's record follows it.
struct ShimFile
{
    sqlite3_file base;
    // The name, kept as the file layer's hooks take it, so that a write
    // passes it to them without making a copy each time.
    std::string path;
};

sqlite3_file* realOf(sqlite3_file* f)
{
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + sizeof(ShimFile));
}

const std::string& shimPath(sqlite3_file* f)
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
        noteSysError(rc == SQLITE_FULL && err == 0 ? ENOSPC : err, shimPath(f).c_str());
    }
    return rc;
}

int shimClose(sqlite3_file* f)
{
    sqlite3_file* r = realOf(f);
    const int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
    reinterpret_cast<ShimFile*>(f)->~ShimFile();
    return rc;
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
        noteSysError(err, shimPath(f).c_str());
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
    const int rc = forwardNoting(f, [&](sqlite3_file* r) {
        return r->pMethods->iVersion >= 2 ? r->pMethods->xShmMap(r, page, size, extend, out) : SQLITE_IOERR;
    });
    if (rc == SQLITE_OK && *out) {
        // Every memory page of the region written once now, when the file
        // is opened: SQLite's first write to each (when the log starts,
        // in the first Save) would otherwise fault it in then, one page at
        // a time. Adding 0 atomically leaves every value as it is, whoever
        // else uses the region.
        auto* words = static_cast<volatile uint32_t*>(*out);
        for (int at = 0; at < size; at += kMemoryPage)
            __atomic_fetch_add(words + at / 4, 0u, __ATOMIC_RELAXED);
    }
    return rc;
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
    auto* shim = new (f) ShimFile {{nullptr}, name ? name : ""};
    sqlite3_file* r = realOf(f);
    r->pMethods = nullptr;
    // An index file or log that is a link or not an ordinary file is not
    // opened: a link planted under its name would lead the writes outside
    // the folder, a pipe would hang the open.
    struct stat st;
    if (name && ::lstat(name, &st) == 0 && !S_ISREG(st.st_mode)) {
        noteSysError(S_ISLNK(st.st_mode) ? ELOOP : kErrNotOrdinary, shim->path.c_str());
        shim->~ShimFile();
        return SQLITE_CANTOPEN;
    }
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
        noteSysError(err, shim->path.c_str());
        if (r->pMethods)
            r->pMethods->xClose(r);
        // Without methods SQLite does not close the file: its record ends
        // here.
        shim->~ShimFile();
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

} // namespace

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
    // SQLite seeds its random numbers (each new log file's header takes
    // some) from the system at their first use: now, rather than in the
    // first Save.
    unsigned char seed = 0;
    sqlite3_randomness(1, &seed);
    return true;
}

} // namespace qiv::ndx
