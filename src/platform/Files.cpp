#include "Files.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

namespace qiv::files {

namespace {

struct OpenFile
{
    int fd = -1;
    Mode mode = Binary;
    int recLen = 0;
    std::string path;
    dev_t dev = 0;
    ino_t ino = 0;
    int64_t seqPos = 0; // position of sequential reads and writes
};

std::array<OpenFile, kMaxFiles + 1> g_files;
OpenFailureHook g_hook;

OpenFile* get(int fileNo)
{
    if (fileNo < 1 || fileNo > kMaxFiles || g_files[static_cast<size_t>(fileNo)].fd < 0)
        return nullptr;
    return &g_files[static_cast<size_t>(fileNo)];
}

bool isWriteOnlyMode(Mode m)
{
    return m == Output || m == Append;
}

std::string parentOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

bool dirExists(const std::string& dir)
{
    struct stat st;
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

int errorFromErrno(int err, bool parentMissing)
{
    switch (err) {
    case ENOENT: return parentMissing ? ErrPathNotFound : ErrFileNotFound;
    case ENOTDIR: return ErrPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return ErrPathFileAccess;
    case ENOSPC:
    case EDQUOT: return ErrDiskFull;
    case ENAMETOOLONG: return ErrBadFileName;
    case EINVAL: return ErrBadFileNameOrNumber;
    case ENXIO:
    case ENODEV:
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
        return ErrDeviceUnavailable;
    case EIO: return ErrDiskNotReady;
    case EMFILE:
    case ENFILE: return ErrTooManyFiles;
    default: return ErrPathFileAccess;
    }
}

std::string resolveCase(const std::string& path)
{
    if (path.empty())
        return path;
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0)
        return path;
    const auto slash = path.find_last_of('/');
    std::string dir;
    std::string leaf;
    if (slash == std::string::npos) {
        dir = ".";
        leaf = path;
    } else {
        dir = slash == 0 ? "/" : resolveCase(path.substr(0, slash));
        leaf = path.substr(slash + 1);
    }
    const std::string prefix = slash == std::string::npos ? "" : (dir == "/" ? "/" : dir + "/");
    if (leaf.empty() || leaf == "." || leaf == "..")
        return prefix + leaf;
    if (DIR* d = ::opendir(dir.c_str())) {
        std::string found;
        while (dirent* e = ::readdir(d)) {
            if (::strcasecmp(e->d_name, leaf.c_str()) == 0) {
                found = e->d_name;
                break;
            }
        }
        ::closedir(d);
        if (!found.empty())
            return prefix + found;
    }
    return prefix + leaf;
}

void setOpenFailureHook(OpenFailureHook hook)
{
    g_hook = std::move(hook);
}

int freeFile()
{
    for (int n = 1; n <= kMaxFiles; ++n)
        if (g_files[static_cast<size_t>(n)].fd < 0)
            return n;
    return 0;
}

int open(int fileNo, const std::string& rawPath, Mode mode, int recLen, mode_t perms)
{
    if (fileNo < 1 || fileNo > kMaxFiles || rawPath.empty())
        return ErrBadFileNameOrNumber;
    if (g_files[static_cast<size_t>(fileNo)].fd >= 0)
        return ErrFileAlreadyOpen;
    if (mode < Output || mode > Binary)
        return ErrBadFileMode;
    if (mode == Random && recLen < 1)
        return ErrBadRecordLength;
    if (rawPath.find('\0') != std::string::npos)
        return ErrBadFileName;
    if (g_hook) {
        if (const int code = g_hook(rawPath, mode))
            return code;
    }
    const std::string path = resolveCase(rawPath);

    // A file held open for output may not be opened again, nor may a file
    // held open in any way be opened for output.
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        for (int n = 1; n <= kMaxFiles; ++n) {
            const OpenFile& f = g_files[static_cast<size_t>(n)];
            if (f.fd >= 0 && f.dev == st.st_dev && f.ino == st.st_ino
                && (isWriteOnlyMode(f.mode) || isWriteOnlyMode(mode)))
                return ErrFileAlreadyOpen;
        }
        if (S_ISDIR(st.st_mode))
            return ErrPathFileAccess;
    }

    int flags = O_CLOEXEC;
    switch (mode) {
    case Output: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case Input: flags |= O_RDONLY; break;
    case Append: flags |= O_WRONLY | O_CREAT; break;
    case Random:
    case Binary: flags |= O_RDWR | O_CREAT; break;
    }
    int fd = ::open(path.c_str(), flags, perms);
    if (fd < 0 && (errno == EACCES || errno == EROFS) && (mode == Random || mode == Binary)) {
        // Read and write access is tried first, then reading alone, so a
        // write-protected catalogue can still be read.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) {
        const int err = errno;
        return errorFromErrno(err, !dirExists(parentOf(path)));
    }
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return ErrPathFileAccess;
    }
    OpenFile& f = g_files[static_cast<size_t>(fileNo)];
    f.fd = fd;
    f.mode = mode;
    f.recLen = mode == Random ? recLen : 0;
    f.path = path;
    f.dev = st.st_dev;
    f.ino = st.st_ino;
    f.seqPos = mode == Append ? static_cast<int64_t>(st.st_size) : 0;
    return 0;
}

bool close(int fileNo)
{
    OpenFile* f = get(fileNo);
    if (!f)
        return false;
    const bool ok = ::close(f->fd) == 0;
    *f = OpenFile{};
    return ok;
}

void closeAll()
{
    for (int n = 1; n <= kMaxFiles; ++n)
        close(n);
}

bool isOpen(int fileNo)
{
    return get(fileNo) != nullptr;
}

std::string pathOf(int fileNo)
{
    const OpenFile* f = get(fileNo);
    return f ? f->path : std::string();
}

int recordLength(int fileNo)
{
    const OpenFile* f = get(fileNo);
    return f ? f->recLen : 0;
}

int64_t length(int fileNo)
{
    const OpenFile* f = get(fileNo);
    struct stat st;
    if (!f || ::fstat(f->fd, &st) != 0)
        return -1;
    return static_cast<int64_t>(st.st_size);
}

int64_t readAt(int fileNo, int64_t pos, void* buf, size_t n)
{
    OpenFile* f = get(fileNo);
    if (!f || pos < 0 || f->mode == Output || f->mode == Append)
        return -1;
    auto* out = static_cast<char*>(buf);
    size_t got = 0;
    while (got < n) {
        const ssize_t r = ::pread(f->fd, out + got, n - got, static_cast<off_t>(pos) + static_cast<off_t>(got));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (r == 0)
            break;
        got += static_cast<size_t>(r);
    }
    std::memset(out + got, 0, n - got);
    return static_cast<int64_t>(got);
}

bool writeAt(int fileNo, int64_t pos, const void* buf, size_t n)
{
    OpenFile* f = get(fileNo);
    if (!f || pos < 0 || f->mode == Input)
        return false;
    const auto* in = static_cast<const char*>(buf);
    size_t done = 0;
    while (done < n) {
        const ssize_t r = ::pwrite(f->fd, in + done, n - done, static_cast<off_t>(pos) + static_cast<off_t>(done));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (r == 0)
            return false;
        done += static_cast<size_t>(r);
    }
    return true;
}

bool truncate(int fileNo, int64_t size)
{
    OpenFile* f = get(fileNo);
    return f && size >= 0 && ::ftruncate(f->fd, static_cast<off_t>(size)) == 0;
}

bool sync(int fileNo)
{
    OpenFile* f = get(fileNo);
    return f && ::fsync(f->fd) == 0;
}

bool print(int fileNo, const std::string& text)
{
    OpenFile* f = get(fileNo);
    if (!f || f->mode == Input)
        return false;
    if (!writeAt(fileNo, f->seqPos, text.data(), text.size()))
        return false;
    f->seqPos += static_cast<int64_t>(text.size());
    return true;
}

bool printLine(int fileNo, const std::string& line)
{
    return print(fileNo, line + "\r\n");
}

bool lineInput(int fileNo, std::string& line)
{
    line.clear();
    OpenFile* f = get(fileNo);
    if (!f || f->mode == Output || f->mode == Append)
        return false;
    char buf[512];
    bool any = false;
    for (;;) {
        const ssize_t r = ::pread(f->fd, buf, sizeof buf, static_cast<off_t>(f->seqPos));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return any;
        any = true;
        const char* end = buf + r;
        const char* nl = std::find(static_cast<const char*>(buf), end, '\n');
        line.append(buf, static_cast<size_t>(nl - buf));
        if (nl != end) {
            f->seqPos += (nl - buf) + 1;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return true;
        }
        f->seqPos += r;
    }
}

bool atEof(int fileNo)
{
    OpenFile* f = get(fileNo);
    return !f || f->seqPos >= length(fileNo);
}

} // namespace qiv::files
