/*
 * Implements the catalogue file helpers on the platform file layer. Each path is resolved to its
 * spelling on disk before it is tested, so existence and identity checks find a file whatever the
 * case of its letters. existingCatalogFiles lists a catalogue's files and drops any index file
 * name that another catalogue's stem in the directory would also produce, finding those stems with
 * datFileStems and sameFile. The renames and removeFile turn the platform's last error into a
 * message that names the file, through reason. Both renames first ask the test hook held in
 * g_renameHook, which setRenameFailureHook replaces.
 */
#include "CatMaintFiles.h"

#include "platform/Files.h"
#include "store/CatalogFiles.h"
#include "store/CatalogNames.h"
#include "store/KeyIndex.h"
#include "store/SafeOpen.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qiv {

namespace {

// Empty until a test sets it. Both renames consult it, and an answer other than 0 fails the rename
// before the file system is touched.
RenameFailureHook g_renameHook;

// Why a change of the file at path failed, in plain words naming the file.
std::string reason(int err, const std::string& path)
{
    // EEXIST gets its own text naming the file that is in the way; every other error goes through
    // the store's write failure text.
    if (err == EEXIST)
        return FileTitle(path) + " already exists";
    return writeFailureText(IoResult::failed(err, path));
}

} // namespace

std::string onDiskPath(const std::string& path)
{
    return files::resolveCase(path);
}

bool catalogFileExists(const std::string& path)
{
    struct stat st;
    // A path ending in '/' is refused before stat. stat follows links, so a link to an ordinary
    // file counts as one.
    return !path.empty() && path.back() != '/' && ::stat(onDiskPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool sameFile(const std::string& a, const std::string& b)
{
    struct stat sa;
    struct stat sb;
    // Device and inode together identify a file. If either path does not exist the answer is
    // false, even when the two strings are equal.
    return ::stat(onDiskPath(a).c_str(), &sa) == 0 && ::stat(onDiskPath(b).c_str(), &sb) == 0 && sa.st_dev == sb.st_dev
        && sa.st_ino == sb.st_ino;
}

std::vector<std::string> catalogFileNames(const std::string& name)
{
    std::vector<std::string> names;
    for (const char* ext : CatalogExtensions)
        names.push_back(name + ext);
    for (int field = 0; field < kFieldCount; ++field) {
        const std::string index = IndexFileName(field, name);
        // A field whose index name comes back empty has no index file and is skipped.
        if (!index.empty())
            names.push_back(index);
    }
    return names;
}

bool isIndexFile(const std::string& path)
{
    return endsWithNoCase(path, ".WDX");
}

std::vector<std::string> existingCatalogFiles(const std::string& dir, const std::string& name, bool includeShared)
{
    std::vector<std::string> found;
    // An invalid name gives an empty list, with nothing looked up on disk.
    if (!isValidCatalogName(name))
        return found;
    std::vector<std::string> others;
    // The other catalogues are every .DAT stem of dir except this one. A stem is excluded if it
    // names the same .DAT file (a link or another spelling) or if it equals the name ignoring
    // case.
    if (!includeShared) {
        for (const std::string& stem : datFileStems(dir))
            if (!sameFile(catalogPath(dir, stem, ".DAT"), catalogPath(dir, name, ".DAT"))
                && ::strcasecmp(stem.c_str(), name.c_str()) != 0)
                others.push_back(stem);
    }
    for (const char* ext : CatalogExtensions) {
        const std::string path = catalogPath(dir, name, ext);
        if (catalogFileExists(path))
            found.push_back(onDiskPath(path));
    }
    for (int field = 0; field < kFieldCount; ++field) {
        const std::string index = IndexFileName(field, name);
        if (index.empty() || !catalogFileExists(dir + "/" + index))
            continue;
        bool shared = false;
        for (const std::string& other : others)
            shared = shared || ::strcasecmp(IndexFileName(field, other).c_str(), index.c_str()) == 0;
        if (!shared)
            found.push_back(onDiskPath(dir + "/" + index));
    }
    return found;
}

bool renameNoReplace(const std::string& from, const std::string& to, std::string& error)
{
    if (g_renameHook) {
        if (const int err = g_renameHook(from, to)) {
            error = reason(err, from);
            return false;
        }
    }
    // The target is looked for whatever its case, as every later open of it
    // would find the file that is there.
    if (catalogFileExists(to) && !sameFile(from, to)) {
        error = reason(EEXIST, to);
        return false;
    }
    if (!files::renameNoReplace(from, to)) {
        const int err = files::lastError();
        // When the platform reports EEXIST the target is named; for any other error the source is
        // named.
        error = reason(err, err == EEXIST ? to : from);
        return false;
    }
    return true;
}

bool renameReplacing(const std::string& from, const std::string& to, std::string& error)
{
    if (g_renameHook) {
        if (const int err = g_renameHook(from, to)) {
            error = reason(err, from);
            return false;
        }
    }
    if (!files::renamePath(from, to)) {
        error = reason(files::lastError(), from);
        return false;
    }
    return true;
}

bool removeFile(const std::string& path, std::string& error)
{
    if (files::removePath(path))
        return true;
    error = reason(files::lastError(), path);
    return false;
}

void setRenameFailureHook(RenameFailureHook hook)
{
    g_renameHook = std::move(hook);
}

std::vector<std::string> datFileStems(const std::string& dir)
{
    std::vector<std::string> stems;
    const std::string resolved = onDiskPath(dir);
    for (const files::FolderEntry& e : files::listFolder(resolved)) {
        const std::string& name = e.name;
        // Entries starting with '.' are skipped. The stem is the name without its last four
        // characters (".DAT").
        if (name[0] == '.' || !endsWithNoCase(name, ".DAT"))
            continue;
        const std::string stem = name.substr(0, name.size() - 4);
        if (isValidCatalogName(stem) && files::leadsToFile(resolved, e))
            stems.push_back(stem);
    }
    return stems;
}

std::string upperAscii(std::string text)
{
    // Only ASCII a to z change, whatever the locale, so bytes of other encodings pass through
    // untouched.
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

} // namespace qiv
