/*
 * Opens files under a free file number, either retrying through the file error box while the user
 * picks Retry, or quietly in one attempt. A failed open returns 0 and leaves its cause in
 * g_lastFailure for LastSafeOpenFailure; a success does not clear it. FileExists matches a name,
 * wildcards allowed, against a folder listing without regard to case.
 */
#include "SafeOpen.h"

#include "platform/Files.h"
#include "platform/UserInterface.h"

#include <cerrno>

namespace qiv {

namespace {

char foldCase(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The two wildcards of a file name, ignoring case: "*" any run of
// characters, "?" any one character. Every other character, "[" and "\"
// included, stands for itself.
bool wildcardMatch(const char* pat, const char* name)
{
    // The pattern position just after the last '*' and the name position that star was tried from;
    // null until a star is seen.
    const char* starPat = nullptr;
    const char* starName = nullptr;
    while (*name) {
        if (*pat == '*') {
            starPat = ++pat;
            starName = name;
        } else if (*pat == '?' || (*pat && foldCase(*pat) == foldCase(*name))) {
            ++pat;
            ++name;
        } else if (starPat) {
            // On a mismatch after a star, the star takes one more name character and the rest of
            // the pattern is tried again, so "*.DAT" against "A.B.DAT" fails at ".B" and then
            // matches.
            pat = starPat;
            name = ++starName;
        } else {
            return false;
        }
    }
    // Once the name is used up only trailing stars may be left, so "AB*" matches "AB" but "AB?"
    // does not.
    while (*pat == '*')
        ++pat;
    return *pat == '\0';
}

// A name without an extension matches a pattern ending in ".*" as it
// matches the pattern without it, so "*.*" takes every file.
bool nameMatches(const std::string& pattern, const std::string& name)
{
    if (wildcardMatch(pattern.c_str(), name.c_str()))
        return true;
    const size_t n = pattern.size();
    // The fallback applies only to names without a dot: "README" fails "*.*" directly and then
    // matches "*".
    return n >= 2 && pattern.compare(n - 2, 2, ".*") == 0 && name.find('.') == std::string::npos
        && wildcardMatch(pattern.substr(0, n - 2).c_str(), name.c_str());
}

IoResult g_lastFailure;

} // namespace

IoResult LastFileFailure(const std::string& path)
{
    // A zero error becomes EIO so the returned failure always carries a nonzero code.
    const int err = files::lastError();
    return IoResult::failed(err == 0 ? EIO : err, path);
}

IoResult LastFileFailure(int fileNo)
{
    return LastFileFailure(files::pathOf(fileNo));
}

IoResult LastSafeOpenFailure()
{
    return g_lastFailure;
}

int FileErrors(int code)
{
    std::string prompt;
    MsgButtons buttons = MsgButtons::OK;
    // Only the device-unavailable box offers Retry; codes with no message here return
    // kFileErrorNoBox without showing anything.
    switch (code) {
    case files::ErrDeviceUnavailable:
        prompt = "That device appears to be unavailable.";
        buttons = MsgButtons::RetryCancel;
        break;
    case files::ErrDiskNotReady: prompt = "The disk is not ready."; break;
    case files::ErrDiskFull: prompt = "The disk is full."; break;
    case files::ErrBadFileName:
    case files::ErrBadFileNameOrNumber: prompt = "That file name is illegal."; break;
    case files::ErrPathNotFound: prompt = "That path doesn't exist."; break;
    case files::ErrBadFileMode: prompt = "Can't open your file for that type of access."; break;
    case files::ErrFileAlreadyOpen: prompt = "That file is already open."; break;
    case files::ErrPastEndOfFile:
        prompt = "This file has a nonstandard end-of-file marker, or an attempt was made to read beyond the "
                 "end-of-file marker.";
        break;
    default: return kFileErrorNoBox;
    }
    const int answer = MsgBox(prompt, buttons, MsgIcon::Exclamation, "File Error");
    return answer == AnsRetry ? kFileErrorRetry : kFileErrorGiveUp;
}

int SafeOpen(const std::string& path, int mode, int recLen)
{
    const int fileNo = files::freeFile();
    // No free number gives EMFILE, and a mode outside FileOutput to FileBinary gives EINVAL;
    // nothing is opened in either case.
    if (fileNo == 0 || mode < FileOutput || mode > FileBinary) {
        g_lastFailure = IoResult::failed(fileNo == 0 ? EMFILE : EINVAL, path);
        return 0;
    }
    for (;;) {
        const int code = files::open(fileNo, path, static_cast<files::Mode>(mode), recLen);
        if (code == 0)
            return fileNo;
        // The error is read before the box is shown, so the failure recorded is the open's own.
        const int err = files::lastError();
        const int action = FileErrors(code);
        if (action != kFileErrorRetry) {
            g_lastFailure = IoResult::failed(err, path, action != kFileErrorNoBox);
            return 0;
        }
    }
}

int OpenQuietly(const std::string& path, int mode, int recLen)
{
    const int fileNo = files::freeFile();
    if (fileNo == 0 || mode < FileOutput || mode > FileBinary) {
        g_lastFailure = IoResult::failed(fileNo == 0 ? EMFILE : EINVAL, path);
        return 0;
    }
    if (files::open(fileNo, path, static_cast<files::Mode>(mode), recLen) == 0)
        return fileNo;
    g_lastFailure = IoResult::failed(files::lastError(), path);
    return 0;
}

bool FileExists(const std::string& path)
{
    if (path.empty() || path.find('\0') != std::string::npos)
        return false;
    const auto slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    if (leaf.empty() || leaf[0] == '.')
        return false;
    const std::string resolvedDir = files::resolveCase(dir);
    // The leaf is a pattern, so a test such as "*.DAT" is true when any listed file matches it.
    for (const files::FolderEntry& e : files::listFolder(resolvedDir)) {
        // A hidden name is never one the program looks for.
        if (e.name[0] != '.' && nameMatches(leaf, e.name) && files::leadsToFile(resolvedDir, e))
            return true;
    }
    return false;
}

std::string FileTitle(const std::string& path)
{
    // The part after the last '/', or the whole path when it has none: "/a/B.DAT" gives "B.DAT".
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace qiv
