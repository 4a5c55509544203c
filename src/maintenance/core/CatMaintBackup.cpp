#include "CatMaintBackup.h"

#include "CatMaint.h"
#include "CatMaintFiles.h"
#include "platform/IndexEngine.h"
#include "platform/Progress.h"
#include "platform/UserInterface.h"
#include "store/CatalogFiles.h"
#include "store/SafeOpen.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qiv {

namespace {

std::string errorText(int err)
{
    return std::strerror(err);
}

// Copies one file into a new file (never over one), with its contents on
// the disk before the answer.
bool copyFile(const std::string& from, const std::string& to, std::string& error)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        error = FileTitle(from) + ": " + errorText(errno);
        return false;
    }
    struct stat st;
    const mode_t perms = ::fstat(in, &st) == 0 ? (st.st_mode & 0777) : 0644;
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, perms | 0600);
    if (out < 0) {
        error = FileTitle(to) + ": " + errorText(errno);
        ::close(in);
        return false;
    }
    std::vector<char> buffer(1 << 16);
    bool ok = true;
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            error = FileTitle(from) + ": " + errorText(errno);
            ok = false;
            break;
        }
        for (ssize_t done = 0; done < got && ok;) {
            const ssize_t put = ::write(out, buffer.data() + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0) {
                error = FileTitle(to) + ": " + errorText(put < 0 ? errno : ENOSPC);
                ok = false;
            } else {
                done += put;
            }
        }
        if (!ok)
            break;
    }
    if (ok && ::fsync(out) != 0) {
        error = FileTitle(to) + ": " + errorText(errno);
        ok = false;
    }
    if (::close(out) != 0 && ok) {
        error = FileTitle(to) + ": " + errorText(errno);
        ok = false;
    }
    ::close(in);
    return ok;
}

std::string stamp(std::time_t when)
{
    std::tm local {};
    ::localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

bool ensureDirectory(const std::string& path, std::string& error)
{
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return true;
    if (::mkdir(path.c_str(), 0777) == 0)
        return true;
    error = FileTitle(path) + ": " + errorText(errno);
    return false;
}

} // namespace

BackupResult BackupCatalogFiles(const std::string& pathNoExt, std::time_t when)
{
    BackupResult result;
    const auto slash = pathNoExt.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : pathNoExt.substr(0, slash));
    const std::string name = slash == std::string::npos ? pathNoExt : pathNoExt.substr(slash + 1);
    if (!isValidCatalogName(name)) {
        result.status = BackupUsage;
        result.error = "not a catalog path: " + pathNoExt;
        return result;
    }
    for (const char* ext : {".DAT", ".SET"}) {
        if (!catalogFileExists(catalogPath(dir, name, ext))) {
            result.status = BackupNoCatalog;
            result.error = "catalog " + name + " not found in " + dir + " (" + name + ext + " is missing)";
            return result;
        }
    }

    const std::string backupDir = onDiskPath(dir + "/" + kBackupFolder);
    if (!ensureDirectory(backupDir, result.error))
        return result;
    std::string folder;
    for (int n = 1; n < 100 && folder.empty(); ++n) {
        const std::string candidate
            = backupDir + "/" + name + "-" + stamp(when) + (n > 1 ? "-" + std::to_string(n) : std::string());
        if (::mkdir(candidate.c_str(), 0777) == 0)
            folder = candidate;
        else if (errno != EEXIST) {
            result.error = FileTitle(candidate) + ": " + errorText(errno);
            return result;
        }
    }
    if (folder.empty()) {
        result.error = "no free folder name in " + backupDir;
        return result;
    }

    std::vector<std::string> copied;
    for (const std::string& from : existingCatalogFiles(dir, name, true)) {
        const std::string to = folder + "/" + FileTitle(from);
        // An index file is copied without the log files beside it: what a
        // log left by a stopped run holds goes into the file first.
        if (isIndexFile(from) && SettleIndexFile(from) != kNdxOk)
            result.error = FileTitle(from) + ": its log file could not be written into it";
        if (!result.error.empty() || !copyFile(from, to, result.error)) {
            std::string ignored;
            removeFile(to, ignored);
            for (const std::string& done : copied)
                removeFile(done, ignored);
            ::rmdir(folder.c_str());
            return result;
        }
        copied.push_back(to);
    }
    result.status = BackupDone;
    result.folder = folder;
    return result;
}

std::string backupProgramPath()
{
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString(".");
    return QFile::encodeName(dir + "/qivback").toStdString();
}

bool RunBackup(const std::string& program, const std::string& dir, const std::string& name)
{
    const std::string shown = upperAscii(name);
    struct stat st;
    if (::stat(program.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        MsgBox("The backup program was not found: " + program + ". No backup was made.", MsgButtons::OK,
            MsgIcon::Exclamation);
        return false;
    }

    const bool open = isOpenCatalog(dir, name);
    if (open && !closeOpenCatalog()) {
        reopenOpenCatalog();
        return false;
    }
    // The index engine may hold recent changes beside the index files.
    FlushIndexes();

    SetBusyPointer();
    QProcess process;
    process.setProgram(QFile::decodeName(QByteArray::fromStdString(program)));
    process.setArguments({QFile::decodeName(QByteArray::fromStdString(dir + "/" + name))});
    process.start(QIODevice::ReadOnly);
    const bool started = process.waitForStarted(-1);
    const bool finished = started && process.waitForFinished(-1);
    ClearBusyPointer();

    std::string problem;
    if (!started)
        problem = "the backup program could not be started (" + process.errorString().toStdString() + ")";
    else if (!finished || process.exitStatus() != QProcess::NormalExit)
        problem = "the backup program stopped before it was done";
    else if (process.exitCode() != BackupDone) {
        const QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        problem = said.isEmpty() ? "the backup program ended with status " + std::to_string(process.exitCode())
                                 : said.toStdString();
    }
    const std::string folder = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed().toStdString();

    if (open)
        reopenOpenCatalog();
    if (!problem.empty()) {
        MsgBox("Backup of catalog " + shown + " failed: " + problem + ".", MsgButtons::OK, MsgIcon::Exclamation);
        return false;
    }
    MsgBox("Catalog " + shown + " was backed up to " + folder + ".", MsgButtons::OK, MsgIcon::Information);
    return true;
}

} // namespace qiv
