// The parts of the file layer that work on names in folders rather than on
// open numbers: finding a name's spelling, listing a folder, reading a small
// file whole, and renaming, removing and making files and folders, each
// told to the change hook first.

#include "Files.h"
#include "FilesInternal.h"
#include "IoResult.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qiv::files {

using detail::failWith;

namespace {

// Empty until setChangeHook sets it; while empty, noteChange does nothing.
ChangeHook g_changeHook;

} // namespace

// A path that exists as spelled is kept, with lstat so that a link counts too. Otherwise the
// folder part is resolved first, recursively, and the last name is matched without regard to case
// against that folder's listing, the first match in listing order winning. Example:
// "Data/Keys.ndx" where only "data/keys.ndx" exists: "Data" resolves to "data", whose listing
// gives "keys.ndx".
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
    // A bare name gets no prefix, so it comes back without "./", and the root gives "/" rather
    // than "//".
    const std::string prefix = slash == std::string::npos ? "" : (dir == "/" ? "/" : dir + "/");
    // These are kept as given because listFolder never lists "." or "..", and an empty leaf (a
    // path ending in "/") has nothing to match.
    if (leaf.empty() || leaf == "." || leaf == "..")
        return prefix + leaf;
    for (const FolderEntry& e : listFolder(dir))
        if (::strcasecmp(e.name.c_str(), leaf.c_str()) == 0)
            return prefix + e.name;
    return prefix + leaf;
}

int readSmallFile(const std::string& path, size_t maxBytes, std::string& bytes)
{
    bytes.clear();
    if (const int code = detail::askOpenHook(path, Input))
        return detail::errnoForCode(code);
    // O_NONBLOCK keeps an open of a named pipe from waiting for a writer; the kind of file is
    // judged afterwards on the descriptor itself, so the check and the read concern the same file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return errno;
    struct stat st;
    int err = 0;
    if (::fstat(fd, &st) != 0)
        err = errno;
    else if (!S_ISREG(st.st_mode))
        err = kErrNotOrdinary;
    else if (static_cast<uint64_t>(st.st_size) > maxBytes)
        err = EFBIG;
    if (err == 0) {
        bytes.resize(static_cast<size_t>(st.st_size));
        // The file may have shrunk since fstat, so the string is cut to the count actually read.
        const int64_t got = detail::preadFull(fd, bytes.data(), bytes.size(), 0);
        if (got < 0)
            err = errno;
        else
            bytes.resize(static_cast<size_t>(got));
    }
    ::close(fd);
    // On any failure the caller gets no partial bytes.
    if (err != 0)
        bytes.clear();
    return err;
}

std::vector<FolderEntry> listFolder(const std::string& dir)
{
    std::vector<FolderEntry> entries;
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return entries;
    while (const dirent* e = ::readdir(d)) {
        FolderEntry entry;
        entry.name = e->d_name;
        if (entry.name == "." || entry.name == "..")
            continue;
        unsigned char type = e->d_type;
        // Some file systems leave d_type unfilled; lstat answers instead, without following links.
        // A failed lstat, or a device, pipe or socket, ends as Other.
        if (type == DT_UNKNOWN) {
            struct stat st;
            if (::lstat((dir + "/" + entry.name).c_str(), &st) == 0)
                type = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : 0;
        }
        entry.kind = type == DT_REG ? EntryKind::File
            : type == DT_DIR        ? EntryKind::Folder
            : type == DT_LNK        ? EntryKind::Link
                                    : EntryKind::Other;
        entries.push_back(std::move(entry));
    }
    ::closedir(d);
    return entries;
}

bool leadsToFile(const std::string& dir, const FolderEntry& entry)
{
    if (entry.kind == EntryKind::File)
        return true;
    struct stat st;
    // stat follows the link, so a link to a folder or to nothing answers false.
    return entry.kind == EntryKind::Link && ::stat((dir + "/" + entry.name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void setChangeHook(ChangeHook hook)
{
    g_changeHook = std::move(hook);
}

void noteChange(Change change, const std::string& path)
{
    if (g_changeHook)
        g_changeHook(change, path);
}

bool renamePath(const std::string& from, const std::string& to)
{
    // Announced before the change, with the old name only, so a hook that ends the process leaves
    // the file system untouched.
    noteChange(Change::Rename, from);
    return ::rename(from.c_str(), to.c_str()) == 0 || failWith(errno);
}

bool renameNoReplace(const std::string& from, const std::string& to)
{
    noteChange(Change::Rename, from);
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // These errnos mean the kernel or file system lacks the flag, so the fallback below is tried;
    // any other error is final.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return failWith(errno);
#endif
    // A hard link and an unlink where the file system cannot refuse to
    // replace: the link fails when the target is there.
    if (::link(from.c_str(), to.c_str()) != 0)
        return failWith(errno);
    if (::unlink(from.c_str()) != 0) {
        // Both names now lead to the file; errno is saved before removing the new link, which
        // would overwrite it, and removing that link leaves the old name alone as before.
        const int err = errno;
        ::unlink(to.c_str());
        return failWith(err);
    }
    return true;
}

bool removePath(const std::string& path)
{
    noteChange(Change::Remove, path);
    // A missing file counts as removed, so removing twice succeeds.
    return ::unlink(path.c_str()) == 0 || errno == ENOENT || failWith(errno);
}

bool makeDir(const std::string& path, mode_t perms)
{
    noteChange(Change::MakeDir, path);
    return ::mkdir(path.c_str(), perms) == 0 || failWith(errno);
}

bool removeDir(const std::string& path)
{
    noteChange(Change::RemoveDir, path);
    return ::rmdir(path.c_str()) == 0 || failWith(errno);
}

} // namespace qiv::files
