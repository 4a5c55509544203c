/*
 * Builds output files under a hidden temporary name and renames them into place: writeWholeFile
 * opens the temporary through openForOutput, writes and syncs it, then replaceWithTemporary
 * renames it over the final path, removing it on failure. readWholeFile reads a file back in one
 * call sized by its length. Each failure becomes one message through failureMessage.
 */
#include "ReportFiles.h"

#include "platform/Files.h"
#include "platform/UserInterface.h"
#include "store/SafeOpen.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace qiv {

std::string temporaryPathFor(const std::string& finalPath)
{
    // For "dir/REPORT.TXT" this gives "dir/.REPORT.TXT.part"; a name with no slash gets
    // ".NAME.part" with no directory.
    const size_t slash = finalPath.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string() : finalPath.substr(0, slash + 1);
    const std::string leaf = slash == std::string::npos ? finalPath : finalPath.substr(slash + 1);
    return dir + "." + leaf + ".part";
}

int openForOutput(const std::string& path, const std::string& shownAs)
{
    const int fileNo = files::freeFile();
    if (fileNo == 0) {
        MsgBox("The file " + shownAs + " could not be created: too many files are open.");
        return 0;
    }
    // The open is repeated only when the device box answers Retry; every other path returns.
    for (;;) {
        const int code = files::open(fileNo, path, files::Output);
        if (code == 0)
            return fileNo;
        // A device that is not there may come back: its box offers Retry.
        // Any other failure gets one message naming the cause and the file.
        if (code == files::ErrDeviceUnavailable) {
            if (FileErrors(code) == kFileErrorRetry)
                continue;
            return 0;
        }
        // An error number of 0 is reported as EIO, so this message names some cause.
        const int err = files::lastError();
        MsgBox(failureMessage(
            "The file " + shownAs + " could not be created", IoResult::failed(err == 0 ? EIO : err, shownAs), {}));
        return 0;
    }
}

IoResult replaceWithTemporary(const std::string& tempPath, const std::string& finalPath)
{
    // An existing file is found whatever the case of its name and replaced
    // under the name it has, so no second file of the same name appears.
    const std::string target = files::resolveCase(finalPath);
    if (!files::renamePath(tempPath, target)) {
        const IoResult failure = LastFileFailure(finalPath);
        dropTemporary(tempPath);
        return failure;
    }
    return IoResult::done();
}

void dropTemporary(const std::string& tempPath)
{
    files::removePath(tempPath);
}

bool readWholeFile(const std::string& path, std::string& bytes)
{
    if (!FileExists(path))
        return false;
    const int fileNo = SafeOpen(path, FileInput);
    if (fileNo == 0)
        return false;
    const int64_t length = files::length(fileNo);
    bool ok = length >= 0;
    if (ok) {
        bytes.assign(static_cast<size_t>(length), '\0');
        ok = files::readAt(fileNo, 0, bytes.data(), bytes.size()) == length;
    }
    files::close(fileNo);
    return ok;
}

bool writeWholeFile(const std::string& path, const std::string& bytes)
{
    const std::string temp = temporaryPathFor(path);
    const int fileNo = openForOutput(temp, path);
    if (fileNo == 0)
        return false;
    IoResult r;
    // The sync comes before the close and rename, so the bytes are written out before the
    // temporary can become the final file.
    if (!files::writeAt(fileNo, 0, bytes.data(), bytes.size()) || !files::sync(fileNo))
        r = LastFileFailure(path);
    // The close is tried even after a write failure, and its failure is joined into r with &=
    // rather than replacing the first one.
    if (!files::close(fileNo))
        r &= LastFileFailure(path);
    if (r)
        r = replaceWithTemporary(temp, path);
    if (r)
        return true;
    dropTemporary(temp);
    MsgBox(failureMessage("The file " + path + " could not be written", r, {}));
    return false;
}

} // namespace qiv
