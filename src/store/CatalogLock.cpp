#include "CatalogLock.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qiv {

namespace {

// What a lock file made by the program holds.
constexpr char kMark[] = "QIVANTA catalogue lock\n";
constexpr size_t kMarkLen = sizeof kMark - 1;

std::string upperName(std::string name)
{
    for (char& c : name)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return name;
}

// The same catalogue whatever the spelling of its folder.
std::string keyOf(const std::string& dir, const std::string& name)
{
    char real[PATH_MAX];
    const std::string folder = ::realpath(dir.c_str(), real) ? std::string(real) : dir;
    return folder + "/" + upperName(name);
}

bool sameInode(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool holdsMark(int fd)
{
    char buf[kMarkLen + 1];
    const ssize_t n = ::pread(fd, buf, sizeof buf, 0);
    return n == static_cast<ssize_t>(kMarkLen) && std::memcmp(buf, kMark, kMarkLen) == 0;
}

bool writeMark(int fd)
{
    return ::pwrite(fd, kMark, kMarkLen, 0) == static_cast<ssize_t>(kMarkLen);
}

// Makes the lock file whole under its name: written unnamed and linked in,
// so no copy ever sees it half made. Answers its descriptor, or -errno
// (-EEXIST when something has the name already).
int makeLockFile(const std::string& dir, const std::string& path)
{
    int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
    if (fd >= 0) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        if (writeMark(fd) && ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return fd;
        const int err = errno;
        ::close(fd);
        if (err == EEXIST || err == EROFS || err == EACCES || err == EPERM || err == ENOSPC)
            return -err;
    }
    // A file system without unnamed files: made, then marked.
    fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return -errno;
    if (!writeMark(fd)) {
        const int err = errno != 0 ? errno : ENOSPC;
        ::unlink(path.c_str());
        ::close(fd);
        return -err;
    }
    return fd;
}

// Opens what has the lock file's name, when it is an ordinary file: its
// descriptor, or -1 with err set.
int openLockFile(const std::string& path, int& err)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        err = kErrNotOrdinary;
        return -1;
    }
    return fd;
}

// The locks this copy holds, by catalogue: the process's own table, as the
// system keeps its table of open files.
std::map<std::string, std::weak_ptr<HeldCatalogLock>>& heldLocks()
{
    static std::map<std::string, std::weak_ptr<HeldCatalogLock>> held;
    return held;
}

} // namespace

struct HeldCatalogLock
{
    std::string key;
    std::string path;
    int fd = -1; // -1: held without a file (a folder no copy can write)
    bool removeOnRelease = false; // the file holds the program's mark

    HeldCatalogLock() = default;
    HeldCatalogLock(const HeldCatalogLock&) = delete;
    HeldCatalogLock& operator=(const HeldCatalogLock&) = delete;
    ~HeldCatalogLock()
    {
        if (fd >= 0) {
            // The name goes while the lock is still held, so a copy that
            // opened the file before sees it is no longer the lock file.
            struct stat mine;
            struct stat named;
            if (removeOnRelease && ::fstat(fd, &mine) == 0 && ::lstat(path.c_str(), &named) == 0
                && sameInode(mine, named))
                ::unlink(path.c_str());
            ::close(fd);
        }
        auto& held = heldLocks();
        if (const auto it = held.find(key); it != held.end() && it->second.expired())
            held.erase(it);
    }
};

int CatalogLock::descriptor() const
{
    return m_held ? m_held->fd : -1;
}

std::string catalogLockPath(const std::string& dir, const std::string& name)
{
    return dir + "/" + upperName(name) + ".LCK";
}

namespace {

// Locks what fd opened, and checks that it is still the file under path
// (a copy that let go may have removed it meanwhile). 0, 1 to try again,
// or the error.
int lockOpened(int fd, const std::string& path)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return kErrInUse;
        // A file system that keeps no locks: nothing more can be done.
        if (errno != ENOLCK && errno != EOPNOTSUPP && errno != EINVAL && errno != ENOSYS)
            return errno;
    }
    struct stat mine;
    struct stat named;
    if (::fstat(fd, &mine) != 0)
        return errno;
    if (::lstat(path.c_str(), &named) != 0 || !sameInode(mine, named))
        return 1;
    return 0;
}

} // namespace

IoResult LockCatalog(const std::string& dir, const std::string& name, CatalogLock& lock)
{
    const std::string key = keyOf(dir, name);
    if (const auto it = heldLocks().find(key); it != heldLocks().end()) {
        if (auto shared = it->second.lock()) {
            lock.m_held = std::move(shared);
            return IoResult::done();
        }
    }
    const std::string path = catalogLockPath(dir, name);
    for (int attempt = 0; attempt < 20; ++attempt) {
        bool made = true;
        int fd = makeLockFile(dir, path);
        int err = fd < 0 ? -fd : 0;
        if (err == EEXIST) {
            made = false;
            err = 0;
            fd = openLockFile(path, err);
            if (err == ENOENT)
                continue; // let go of and removed meanwhile
        }
        if (err == EROFS || err == EACCES || err == EPERM) {
            // No copy can change a catalogue in a folder it cannot write.
            auto held = std::make_shared<HeldCatalogLock>();
            held->key = key;
            held->path = path;
            heldLocks()[key] = held;
            lock.m_held = std::move(held);
            return IoResult::done();
        }
        if (fd < 0)
            return IoResult::failed(err, path);
        const int locked = lockOpened(fd, path);
        if (locked == 1) {
            ::close(fd);
            continue;
        }
        if (locked != 0) {
            if (made)
                ::unlink(path.c_str());
            ::close(fd);
            return IoResult::failed(locked, path);
        }
        auto held = std::make_shared<HeldCatalogLock>();
        held->key = key;
        held->path = path;
        held->fd = fd;
        held->removeOnRelease = made || holdsMark(fd);
        heldLocks()[key] = held;
        lock.m_held = std::move(held);
        return IoResult::done();
    }
    return IoResult::failed(kErrInUse, path);
}

IoResult inheritLock(const std::string& dir, const std::string& name, int fd, CatalogLock& lock)
{
    const std::string path = catalogLockPath(dir, name);
    struct stat mine;
    struct stat named;
    if (fd < 0 || ::fstat(fd, &mine) != 0 || !S_ISREG(mine.st_mode) || ::lstat(path.c_str(), &named) != 0
        || !sameInode(mine, named) || lockOpened(fd, path) != 0)
        return LockCatalog(dir, name, lock);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    auto held = std::make_shared<HeldCatalogLock>();
    held->key = keyOf(dir, name);
    held->path = path;
    held->fd = fd; // the program that started this one removes the file
    heldLocks()[held->key] = held;
    lock.m_held = std::move(held);
    return IoResult::done();
}

std::string catalogInUseText(const std::string& name)
{
    return upperName(name) + " is open in another copy of the program. Close it there, then try again.";
}

std::string lockFailureText(const std::string& name, const IoResult& r)
{
    if (r.err == kErrInUse)
        return catalogInUseText(name);
    return "Catalog " + upperName(name) + " cannot be locked for this copy of the program: " + writeFailureText(r)
        + ".";
}

} // namespace qiv
