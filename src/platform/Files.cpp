#include "Files.h"

#include "FilesInternal.h"
#include "IoResult.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace qiv::files {

using detail::errnoForCode;
using detail::failWith;
using detail::preadFull;

namespace {

// A copy of bytes [start, start + span) of the file. The first inFile of
// them lie in the file; the rest lie past its end and are held as NULs, so a
// window that holds the end of the file also knows where the end is.
struct ReadWindow
{
    std::unique_ptr<char[]> buf; // kReadAheadMax bytes once first needed
    int64_t start = 0;
    size_t span = 0; // 0: nothing held
    size_t inFile = 0;
};

struct OpenFile
{
    int fd = -1;
    Mode mode = Binary;
    int recLen = 0;
    std::string path;
    dev_t dev = 0;
    ino_t ino = 0;
    int64_t seqPos = 0; // position of sequential reads and writes
    int writeRefusal = 0; // errno of a read-write open that fell back to reading
    ReadWindow window;
    // Lines printed to an Output or Append number, not yet written: they
    // end at seqPos. No other number can hold such a file open.
    std::string pending;
    // A read-only shared map of the file while random reads are on: its
    // first mapValid bytes lie in the file. The system keeps it in step
    // with every write to the file; a truncation through this layer cuts
    // mapValid, so no byte past the end is ever touched.
    const char* map = nullptr;
    size_t mapLen = 0;
    size_t mapValid = 0;
    uint64_t changes = 0; // see changeCount
};

std::array<OpenFile, kMaxFiles + 1> g_files;
OpenFailureHook g_hook;
WriteFailureHook g_writeHook;
int g_lastError = 0;

// The numbers whose window holds bytes: the ones a write must bring up to
// date. Seldom more than two.
std::vector<int> g_windowed;

OpenFile* get(int fileNo)
{
    if (fileNo < 1 || fileNo > kMaxFiles || g_files[static_cast<size_t>(fileNo)].fd < 0)
        return nullptr;
    return &g_files[static_cast<size_t>(fileNo)];
}

void dropWindow(int fileNo)
{
    g_files[static_cast<size_t>(fileNo)].window.span = 0;
    g_windowed.erase(std::remove(g_windowed.begin(), g_windowed.end(), fileNo), g_windowed.end());
}

bool sameFile(const OpenFile& a, const OpenFile& b)
{
    return a.dev == b.dev && a.ino == b.ino;
}

// The file now holds bytes [pos, pos + n) as given (data) or, with data
// null, its end was moved to pos (a truncation or extension; n unused).
// Every window on the file is brought up to date.
void fileChanged(const OpenFile& changed, int64_t pos, const char* data, size_t n)
{
    if (!data)
        for (OpenFile& f : g_files)
            if (f.map && sameFile(f, changed) && static_cast<uint64_t>(pos) < f.mapValid)
                f.mapValid = static_cast<size_t>(pos);
    for (const int no : g_windowed) {
        OpenFile& f = g_files[static_cast<size_t>(no)];
        if (!sameFile(f, changed))
            continue;
        ReadWindow& w = f.window;
        const int64_t wEnd = w.start + static_cast<int64_t>(w.span);
        const bool holdsEnd = w.inFile < w.span; // the end of the file lies in the window
        if (data) {
            const int64_t end = pos + static_cast<int64_t>(n);
            const int64_t from = std::max(pos, w.start);
            const int64_t to = std::min(end, wEnd);
            if (from < to)
                std::memcpy(w.buf.get() + (from - w.start), data + (from - pos), static_cast<size_t>(to - from));
            // Writing past the end grows the file; the bytes skipped over
            // read as NULs, as the window already holds them.
            if (holdsEnd && end > w.start + static_cast<int64_t>(w.inFile))
                w.inFile = static_cast<size_t>(std::min(end, wEnd) - w.start);
        } else if (pos < w.start + static_cast<int64_t>(w.inFile)) {
            // Cut short: the bytes cut off now lie past the end.
            const size_t keep = static_cast<size_t>(std::max<int64_t>(pos - w.start, 0));
            std::memset(w.buf.get() + keep, 0, w.inFile - keep);
            w.inFile = keep;
        } else if (holdsEnd) {
            // Extended: the new bytes are NULs.
            w.inFile = static_cast<size_t>(std::min(pos, wEnd) - w.start);
        }
    }
}

// Every number on the file counts a write or truncation about to be made.
void countChange(const OpenFile& changed)
{
    for (OpenFile& f : g_files)
        if (f.fd >= 0 && sameFile(f, changed))
            ++f.changes;
}

// After a failed write the file's bytes are not known: windows on it go.
void forgetFile(const OpenFile& changed)
{
    const std::vector<int> numbers = g_windowed;
    for (const int no : numbers)
        if (sameFile(g_files[static_cast<size_t>(no)], changed))
            dropWindow(no);
}

void unmap(OpenFile& f)
{
    if (f.map)
        ::munmap(const_cast<char*>(f.map), f.mapLen);
    f.map = nullptr;
    f.mapLen = f.mapValid = 0;
}

// Writes the lines printed to fileNo and not yet written, in one write that
// fails as any write does (the write-failure hook is asked). The lines are
// let go either way: after a failure the file is not what was printed.
bool flushPending(OpenFile& f);
bool writeRaw(OpenFile* f, int64_t pos, const void* buf, size_t n);

// Loads the window of fileNo so that it holds byte pos. A read just before
// or after the window held (a run through the file either way) doubles the
// window's size; a read elsewhere starts again from the smallest size.
bool fillWindow(int fileNo, OpenFile& f, int64_t pos)
{
    ReadWindow& w = f.window;
    size_t size = kReadAheadMin;
    if (w.span != 0) {
        const int64_t span = static_cast<int64_t>(w.span);
        const int64_t end = w.start + span;
        const bool after = pos >= end && pos < end + span;
        const bool before = pos < w.start && pos >= w.start - span;
        if (after || before)
            size = std::min(w.span * 2, kReadAheadMax);
    }
    if (!w.buf)
        w.buf.reset(new char[kReadAheadMax]); // left untouched until read into
    const int64_t start = pos & ~static_cast<int64_t>(size - 1);
    const int64_t got = preadFull(f.fd, w.buf.get(), size, start);
    if (got < 0) {
        dropWindow(fileNo);
        return false;
    }
    if (w.span == 0)
        g_windowed.push_back(fileNo);
    std::memset(w.buf.get() + got, 0, size - static_cast<size_t>(got));
    w.start = start;
    w.span = size;
    w.inFile = static_cast<size_t>(got);
    return true;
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

namespace detail {

// Records the errno of a failure and answers false, for the bool results.
bool failWith(int err)
{
    g_lastError = err;
    return false;
}
// pread until n bytes or the end of the file; the count read, -1 on error.
int64_t preadFull(int fd, char* out, size_t n, int64_t pos)
{
    size_t got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd, out + got, n - got, static_cast<off_t>(pos) + static_cast<off_t>(got));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (r == 0)
            break;
        got += static_cast<size_t>(r);
    }
    return static_cast<int64_t>(got);
}

// An errno that stands for an error code, for opens a test makes fail.
int errnoForCode(int code)
{
    switch (code) {
    case ErrFileNotFound: return ENOENT;
    case ErrPathNotFound: return ENOTDIR;
    case ErrDiskFull: return ENOSPC;
    case ErrPermissionDenied: return EACCES;
    case ErrDeviceUnavailable: return ENXIO;
    case ErrTooManyFiles: return EMFILE;
    case ErrBadFileName: return ENAMETOOLONG;
    case ErrFileAlreadyOpen: return EBUSY;
    default: return EIO;
    }
}

int askOpenHook(const std::string& path, Mode mode)
{
    return g_hook ? g_hook(path, mode) : 0;
}

} // namespace detail

int errorFromErrno(int err, bool parentMissing)
{
    switch (err) {
    case ENOENT: return parentMissing ? ErrPathNotFound : ErrFileNotFound;
    case ENOTDIR: return ErrPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return ErrPermissionDenied;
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

void setOpenFailureHook(OpenFailureHook hook)
{
    g_hook = std::move(hook);
}

void setWriteFailureHook(WriteFailureHook hook)
{
    g_writeHook = std::move(hook);
}

int writeFailureFor(const std::string& path)
{
    return g_writeHook ? g_writeHook(path) : 0;
}

int lastError()
{
    return g_lastError;
}

int writeRefusal(int fileNo)
{
    const OpenFile* f = get(fileNo);
    return f ? f->writeRefusal : 0;
}

int freeFile()
{
    for (int n = 1; n <= kMaxFiles; ++n)
        if (g_files[static_cast<size_t>(n)].fd < 0)
            return n;
    return 0;
}

namespace {

// How an open finds or makes its file.
enum class Find { AnyCase, AsSpelled, NewOnly };

int openFile(int fileNo, const std::string& rawPath, Mode mode, int recLen, mode_t perms, Find find)
{
    g_lastError = EINVAL;
    if (fileNo < 1 || fileNo > kMaxFiles || rawPath.empty())
        return ErrBadFileNameOrNumber;
    if (g_files[static_cast<size_t>(fileNo)].fd >= 0) {
        g_lastError = EBUSY;
        return ErrFileAlreadyOpen;
    }
    if (mode < Output || mode > Binary)
        return ErrBadFileMode;
    if (mode == Random && recLen < 1)
        return ErrBadRecordLength;
    if (rawPath.find('\0') != std::string::npos)
        return ErrBadFileName;
    if (g_hook) {
        if (const int code = g_hook(rawPath, mode)) {
            g_lastError = errnoForCode(code);
            return code;
        }
    }
    const std::string path = find == Find::AnyCase ? resolveCase(rawPath) : rawPath;

    // A file held open for output may not be opened again, nor may a file
    // held open in any way be opened for output. What is there must be an
    // ordinary file: a link is not followed, a pipe or device not opened.
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) {
        if (find == Find::NewOnly) {
            g_lastError = EEXIST;
            return ErrPathFileAccess;
        }
        for (int n = 1; n <= kMaxFiles; ++n) {
            const OpenFile& f = g_files[static_cast<size_t>(n)];
            if (f.fd >= 0 && f.dev == st.st_dev && f.ino == st.st_ino
                && (isWriteOnlyMode(f.mode) || isWriteOnlyMode(mode))) {
                g_lastError = EBUSY;
                return ErrFileAlreadyOpen;
            }
        }
        if (S_ISDIR(st.st_mode)) {
            g_lastError = EISDIR;
            return ErrPathFileAccess;
        }
        if (S_ISLNK(st.st_mode)) {
            g_lastError = ELOOP;
            return ErrPathFileAccess;
        }
        if (!S_ISREG(st.st_mode)) {
            g_lastError = kErrNotOrdinary;
            return ErrPathFileAccess;
        }
    }

    // O_NONBLOCK: a pipe put in the file's place between the look above and
    // the open below must not block it; the check after the open refuses it.
    int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    switch (mode) {
    case Output: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case Input: flags |= O_RDONLY; break;
    case Append: flags |= O_WRONLY | O_CREAT; break;
    case Random:
    case Binary: flags |= O_RDWR | O_CREAT; break;
    }
    if (find == Find::NewOnly)
        flags = (flags & ~O_TRUNC) | O_CREAT | O_EXCL;
    if (mode == Output || find == Find::NewOnly)
        noteChange(Change::Truncate, path); // made, or emptied
    int fd = ::open(path.c_str(), flags, perms);
    int refusal = 0;
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS) && (mode == Random || mode == Binary)
        && find != Find::NewOnly) {
        // Read and write access is tried first, then reading alone, so a
        // write-protected catalogue can still be read. Its writes then fail
        // with the reason of the refusal, not with a bad descriptor; and
        // when reading fails too, that reason is the one reported.
        refusal = errno;
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            errno = refusal;
    }
    if (fd < 0) {
        const int err = errno;
        g_lastError = err;
        return errorFromErrno(err, !dirExists(parentOf(path)));
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        g_lastError = S_ISDIR(st.st_mode) ? EISDIR : kErrNotOrdinary;
        ::close(fd);
        return ErrPathFileAccess;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    OpenFile& f = g_files[static_cast<size_t>(fileNo)];
    f.fd = fd;
    f.mode = mode;
    f.recLen = mode == Random ? recLen : 0;
    f.path = path;
    f.dev = st.st_dev;
    f.ino = st.st_ino;
    f.seqPos = mode == Append ? static_cast<int64_t>(st.st_size) : 0;
    f.writeRefusal = refusal;
    return 0;
}

} // namespace

int open(int fileNo, const std::string& path, Mode mode, int recLen, mode_t perms)
{
    return openFile(fileNo, path, mode, recLen, perms, Find::AnyCase);
}

int openAsSpelled(int fileNo, const std::string& path, Mode mode, int recLen, mode_t perms)
{
    return openFile(fileNo, path, mode, recLen, perms, Find::AsSpelled);
}

int openNew(int fileNo, const std::string& path, Mode mode, int recLen, mode_t perms)
{
    return openFile(fileNo, path, mode, recLen, perms, Find::NewOnly);
}

bool close(int fileNo)
{
    OpenFile* f = get(fileNo);
    if (!f)
        return false;
    // Lines that cannot be written fail the close, after the file is closed.
    const bool flushed = flushPending(*f);
    const int flushErr = g_lastError;
    dropWindow(fileNo);
    unmap(*f);
    const bool ok = ::close(f->fd) == 0;
    const int err = errno;
    *f = OpenFile {};
    if (!flushed)
        return failWith(flushErr);
    return ok || failWith(err);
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
    OpenFile* f = get(fileNo);
    struct stat st;
    if (!f || !flushPending(*f) || ::fstat(f->fd, &st) != 0)
        return -1;
    return static_cast<int64_t>(st.st_size);
}

int64_t readAt(int fileNo, int64_t pos, void* buf, size_t n)
{
    OpenFile* f = get(fileNo);
    if (!f || pos < 0 || f->mode == Output || f->mode == Append || n > static_cast<size_t>(INT64_MAX - pos)) {
        g_lastError = EBADF;
        return -1;
    }
    auto* out = static_cast<char*>(buf);
    if (f->map && static_cast<uint64_t>(pos) + n <= f->mapValid) {
        std::memcpy(out, f->map + pos, n);
        return static_cast<int64_t>(n);
    }
    ReadWindow& w = f->window;
    const int64_t off = pos - w.start;
    if (w.span != 0 && off >= 0 && static_cast<uint64_t>(off) + n <= w.span) {
        // All in the window: the common case of a run through the file.
        std::memcpy(out, w.buf.get() + off, n);
        const auto inWindow = static_cast<size_t>(off);
        return static_cast<int64_t>(w.inFile > inWindow ? std::min(n, w.inFile - inWindow) : 0);
    }
    if (n > kReadAheadMax / 2) {
        // Large reads gain nothing from a copy in between.
        const int64_t got = preadFull(f->fd, out, n, pos);
        if (got < 0) {
            g_lastError = errno;
            return -1;
        }
        std::memset(out + got, 0, n - static_cast<size_t>(got));
        return got;
    }
    // A window that holds the end of the file is the last one with bytes
    // in it, so the counts of the pieces add up to the bytes in the file.
    int64_t inFile = 0;
    size_t done = 0;
    while (done < n) {
        const int64_t at = pos + static_cast<int64_t>(done);
        if (w.span == 0 || at < w.start || at - w.start >= static_cast<int64_t>(w.span)) {
            if (!fillWindow(fileNo, *f, at)) {
                g_lastError = errno;
                return -1;
            }
        }
        const auto from = static_cast<size_t>(at - w.start);
        const size_t take = std::min(n - done, w.span - from);
        std::memcpy(out + done, w.buf.get() + from, take);
        if (w.inFile > from)
            inFile += static_cast<int64_t>(std::min(take, w.inFile - from));
        done += take;
    }
    return inFile;
}

bool writeAt(int fileNo, int64_t pos, const void* buf, size_t n)
{
    OpenFile* f = get(fileNo);
    if (!f)
        return failWith(EBADF);
    return flushPending(*f) && writeRaw(f, pos, buf, n);
}

namespace {

bool writeRaw(OpenFile* f, int64_t pos, const void* buf, size_t n)
{
    if (f->writeRefusal)
        return failWith(f->writeRefusal);
    if (pos < 0 || f->mode == Input)
        return failWith(EBADF);
    if (n > static_cast<size_t>(INT64_MAX - pos))
        return failWith(EFBIG);
    countChange(*f);
    const auto* in = static_cast<const char*>(buf);
    noteChange(Change::Write, f->path);
    // A write made to fail puts half of its bytes in first.
    const int hooked = writeFailureFor(f->path);
    const size_t upTo = hooked ? n / 2 : n;
    size_t done = 0;
    while (done < upTo) {
        const ssize_t r = ::pwrite(f->fd, in + done, upTo - done, static_cast<off_t>(pos) + static_cast<off_t>(done));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0) {
            // Part of the bytes may have reached the file. A write that
            // answers 0 has met the end of the space there is.
            const int err = r < 0 ? errno : ENOSPC;
            forgetFile(*f);
            return failWith(err);
        }
        done += static_cast<size_t>(r);
    }
    if (hooked) {
        forgetFile(*f);
        return failWith(hooked);
    }
    if (n > 0) // writing nothing does not grow the file
        fileChanged(*f, pos, in, n);
    return true;
}

bool flushPending(OpenFile& f)
{
    if (f.pending.empty())
        return true;
    const int64_t start = f.seqPos - static_cast<int64_t>(f.pending.size());
    const bool ok = writeRaw(&f, start, f.pending.data(), f.pending.size());
    f.pending.clear();
    return ok;
}

} // namespace

bool truncate(int fileNo, int64_t size)
{
    OpenFile* f = get(fileNo);
    if (!f || size < 0)
        return failWith(EBADF);
    if (f->writeRefusal)
        return failWith(f->writeRefusal);
    if (!flushPending(*f))
        return false;
    noteChange(Change::Truncate, f->path);
    countChange(*f);
    if (::ftruncate(f->fd, static_cast<off_t>(size)) != 0) {
        const int err = errno;
        forgetFile(*f);
        return failWith(err);
    }
    fileChanged(*f, size, nullptr, 0);
    return true;
}

bool sync(int fileNo)
{
    OpenFile* f = get(fileNo);
    if (!f)
        return failWith(EBADF);
    if (!flushPending(*f))
        return false;
    return ::fsync(f->fd) == 0 || failWith(errno);
}

bool print(int fileNo, const std::string& text)
{
    OpenFile* f = get(fileNo);
    if (!f || f->mode == Input)
        return false;
    if (isWriteOnlyMode(f->mode)) {
        // Lines go out in large blocks: one system call per block, not
        // per line. A block that cannot be written fails the print that
        // fills it, or the later flush, sync or close.
        f->pending += text;
        f->seqPos += static_cast<int64_t>(text.size());
        return f->pending.size() < kOutputBlock || flushPending(*f);
    }
    if (!writeAt(fileNo, f->seqPos, text.data(), text.size()))
        return false;
    f->seqPos += static_cast<int64_t>(text.size());
    return true;
}

bool printLine(int fileNo, const std::string& line)
{
    OpenFile* f = get(fileNo);
    if (f && isWriteOnlyMode(f->mode)) {
        // The line and its end straight into the block, without a copy.
        f->pending += line;
        f->pending += "\r\n";
        f->seqPos += static_cast<int64_t>(line.size() + 2);
        return f->pending.size() < kOutputBlock || flushPending(*f);
    }
    return print(fileNo, line + "\r\n");
}

bool flush(int fileNo)
{
    OpenFile* f = get(fileNo);
    return f ? flushPending(*f) : failWith(EBADF);
}

bool beginRandomReads(int fileNo)
{
    OpenFile* f = get(fileNo);
    if (!f || f->mode == Output || f->mode == Append || !flushPending(*f))
        return false;
    unmap(*f);
    struct stat st;
    if (::fstat(f->fd, &st) != 0 || st.st_size <= 0 || static_cast<uint64_t>(st.st_size) > SIZE_MAX)
        return false;
    const auto len = static_cast<size_t>(st.st_size);
    void* p = ::mmap(nullptr, len, PROT_READ, MAP_SHARED, f->fd, 0);
    if (p == MAP_FAILED)
        return false;
    f->map = static_cast<const char*>(p);
    f->mapLen = f->mapValid = len;
    return true;
}

uint64_t changeCount(int fileNo)
{
    const OpenFile* f = get(fileNo);
    return f ? f->changes : 0;
}

void endRandomReads(int fileNo)
{
    if (OpenFile* f = get(fileNo))
        unmap(*f);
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
