/*
 * Turns an IoResult, an error code with the path it concerns, into text for the user. fileName
 * gives the last part of the path, and the two text functions map each code to a sentence about
 * that file, with "the file" standing in for an empty name. failureMessage puts the operation, the
 * write sentence and an optional outcome into one message.
 */
#include "IoResult.h"

#include <cerrno>
#include <cstring>

namespace qiv {

std::string IoResult::fileName() const
{
    // A path without a slash is its own name; "/data/X.WDX" gives "X.WDX", and a path ending in a
    // slash gives an empty name.
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace {

// A catalogue's lock file stands for its catalogue.
std::string lockedName(const IoResult& r)
{
    const std::string name = r.fileName();
    // "BOOKS.LCK" becomes "catalog BOOKS"; the size check keeps a bare ".LCK" as it is, and the
    // match is case-sensitive.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".LCK") == 0)
        return "catalog " + name.substr(0, name.size() - 4);
    return name.empty() ? std::string("the file") : name;
}

std::string nameOf(const IoResult& r)
{
    const std::string name = r.fileName();
    return name.empty() ? std::string("the file") : name;
}

} // namespace

bool isWriteRefusal(int err)
{
    return err == EACCES || err == EPERM || err == EROFS;
}

std::string writeFailureText(const IoResult& r)
{
    const std::string f = nameOf(r);
    switch (r.err) {
    // Code 0 means no failure, so the text is empty.
    case 0: return {};
    case kErrDamaged: return f + " is damaged";
    case kErrRefused: return f + " was not changed";
    case kErrNotOrdinary:
        return f + " is not an ordinary file (a pipe, a device or a socket), which the program does not open";
    case kErrInUse: return lockedName(r) + " is in use by another copy of the program";
    case ELOOP: return f + " is a symbolic link, which the program does not follow";
    case EEXIST: return "a file named " + f + " is in the way (the program did not make it)";
    // A full disk and an exhausted quota are told alike.
    case ENOSPC:
    case EDQUOT: return "the disk holding " + f + " is full";
    case EFBIG: return f + " has grown to the largest size allowed";
    case EACCES:
    case EPERM: return "you have no permission to change " + f;
    case EROFS: return f + " is on a disk that is read-only";
    case ENOENT:
    case ENOTDIR: return "the folder of " + f + " is missing";
    case EIO: return "the disk could not write " + f + " (an input/output error)";
    // Codes without their own sentence fall back to the system's description.
    default: return f + " could not be written (" + std::strerror(r.err) + ")";
    }
}

std::string readFailureText(const IoResult& r)
{
    const std::string f = nameOf(r);
    switch (r.err) {
    case 0: return {};
    case kErrDamaged: return f + " is damaged";
    case kErrRefused: return f + " was not read";
    case kErrNotOrdinary:
        return f + " is not an ordinary file (a pipe, a device or a socket), which the program does not open";
    case kErrInUse: return lockedName(r) + " is in use by another copy of the program";
    case ELOOP: return f + " is a symbolic link, which the program does not follow";
    case EFBIG: return f + " is far larger than it can be";
    case EACCES:
    case EPERM: return "you have no permission to read " + f;
    case ENOENT:
    case ENOTDIR: return f + " is missing";
    case EIO: return "the disk could not read " + f + " (an input/output error)";
    default: return f + " could not be read (" + std::strerror(r.err) + ")";
    }
}

std::string failureMessage(const std::string& what, const IoResult& r, const std::string& outcome)
{
    // The sentence always uses the write wording, whatever the operation was.
    std::string text = what + ": " + writeFailureText(r) + ".";
    const std::string name = r.fileName();
    // Only a damaged file whose name ends in ".WDX" (exact case) gets the re-indexing hint.
    if (r.err == kErrDamaged && name.size() > 4 && name.compare(name.size() - 4, 4, ".WDX") == 0)
        text += " Re-indexing the catalogue rebuilds it.";
    if (!outcome.empty())
        text += " " + outcome;
    return text;
}

} // namespace qiv
