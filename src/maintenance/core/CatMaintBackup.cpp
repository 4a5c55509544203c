#include "CatMaintBackup.h"

#include "CatMaint.h"
#include "CatMaintFiles.h"
#include "platform/Files.h"
#include "platform/IndexEngine.h"
#include "platform/IoResult.h"
#include "platform/Progress.h"
#include "platform/UserInterface.h"
#include "store/CatalogFiles.h"
#include "store/CatalogLock.h"
#include "store/SafeOpen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qiv {

namespace {

// An unfinished backup's folder: the folder's final name with this ending,
// renamed to the final name only once every file in it is complete and on
// the disk. A folder so named is never taken for a backup.
constexpr const char* kUnfinished = kUnfinishedBackup;

// A failure of the copy, as the end of a sentence: the cause and the file.
std::string readText(int err, const std::string& path)
{
    return readFailureText(IoResult::failed(err, path));
}

std::string writeText(int err, const std::string& path)
{
    return writeFailureText(IoResult::failed(err, path));
}

// A failed write into the backup folder: a cause that lies with the disk or
// the folder (full, read-only, no permission) names the folder BACKUP and
// the file being copied; any other names the file.
std::string copyText(int err, const std::string& backupDir, const std::string& file)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EROFS:
    case EACCES:
    case EPERM: return writeText(err, backupDir) + " (copying " + file + ")";
    default: return writeText(err, file) + " (copying it into " + FileTitle(backupDir) + ")";
    }
}

// Writes all of buffer into out, or answers the errno of the failed write.
int writeAll(int out, const std::string& to, const char* data, size_t size)
{
    for (size_t done = 0; done < size;) {
        files::noteChange(files::Change::Write, to);
        if (const int refused = files::writeFailureFor(to); refused != 0)
            return refused;
        const ssize_t put = ::write(out, data + done, size - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return put < 0 ? errno : ENOSPC;
        done += static_cast<size_t>(put);
    }
    return 0;
}

constexpr const char* kStoppedText = "the backup was stopped before it was done";

// The bytes copied so far against the bytes of every file, told to the
// caller's progress after each block; stopped once it answers false.
struct CopyProgress
{
    const BackupProgress& tell;
    int64_t total = 0;
    int64_t copied = 0;
    bool stopped = false;

    // Counts bytes more as copied; false once the copy is to stop.
    bool step(int64_t bytes)
    {
        copied += bytes;
        if (tell && !stopped && !tell(copied, total))
            stopped = true;
        return !stopped;
    }
};

// The bytes of the files, as they are now.
int64_t totalBytes(const std::vector<std::string>& paths)
{
    int64_t total = 0;
    struct stat st;
    for (const std::string& path : paths)
        if (::stat(path.c_str(), &st) == 0)
            total += static_cast<int64_t>(st.st_size);
    return total;
}

// Copies one file into a new file (never over one), with its contents on
// the disk before the answer.
bool copyFile(const std::string& from, const std::string& to, const std::string& backupDir, std::string& error,
    CopyProgress& progress)
{
    // A catalogue file that is a link is not followed, nor a pipe read.
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (in < 0) {
        error = readText(errno, from);
        return false;
    }
    struct stat st;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = readText(kErrNotOrdinary, from);
        ::close(in);
        return false;
    }
    const mode_t perms = st.st_mode & 0777;
    // Making the file is a change of the folder, announced as its first
    // write.
    files::noteChange(files::Change::Write, to);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, perms | 0600);
    if (out < 0) {
        error = copyText(errno, backupDir, FileTitle(from));
        ::close(in);
        return false;
    }
    std::vector<char> buffer(1 << 16);
    int err = 0;
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got == 0)
            break;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = readText(errno, from);
            err = -1;
            break;
        }
        if ((err = writeAll(out, to, buffer.data(), static_cast<size_t>(got))) != 0)
            break;
        if (!progress.step(got)) {
            error = kStoppedText;
            err = -1;
            break;
        }
    }
    if (err == 0 && ::fsync(out) != 0)
        err = errno;
    if (::close(out) != 0 && err == 0)
        err = errno;
    ::close(in);
    if (err > 0)
        error = copyText(err, backupDir, FileTitle(from));
    return err == 0;
}

std::string stamp(std::time_t when)
{
    std::tm local {};
    ::localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Puts what was written into the folder (the names in it) on the disk: 0,
// or the errno of the failure.
int syncFolder(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int err = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return err;
}

// Removes the unfinished backups of the catalogue that a run stopped before
// its end left in backupDir: only folders that hold the backup's mark.
void removeUnfinished(const std::string& backupDir, const std::string& name)
{
    for (const files::FolderEntry& e : files::listFolder(backupDir)) {
        std::string of;
        if (e.kind == files::EntryKind::Folder && isUnfinishedBackupFolder(e.name, &of)
            && upperAscii(of) == upperAscii(name))
            removeBackupFolder(backupDir + "/" + e.name, name);
    }
}

bool exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Makes the unfinished folder of a new backup, under the first final name
// that neither a backup nor an unfinished one has. Its final name in
// folder.
bool makeUnfinishedFolder(
    const std::string& backupDir, const std::string& name, std::time_t when, std::string& folder, std::string& error)
{
    for (int n = 1; n < 100; ++n) {
        const std::string candidate
            = backupDir + "/" + name + "-" + stamp(when) + (n > 1 ? "-" + std::to_string(n) : std::string());
        if (exists(candidate))
            continue;
        if (files::makeDir(candidate + kUnfinished)) {
            // The mark first: the folder is the backup's to remove.
            if (const int err = writeBackupMark(candidate + kUnfinished); err != 0) {
                files::removeDir(candidate + kUnfinished);
                error = copyText(err, backupDir, kBackupMarkFile);
                return false;
            }
            folder = candidate;
            return true;
        }
        if (files::lastError() != EEXIST) {
            error = writeText(files::lastError(), backupDir);
            return false;
        }
    }
    error = "there is no free folder name in " + backupDir;
    return false;
}

// Gives the finished folder its final name, never over a folder there.
int finishFolder(const std::string& unfinished, const std::string& folder)
{
    if (files::renameNoReplace(unfinished, folder))
        return 0;
    // A file system that cannot refuse to replace, where a folder cannot
    // be linked either: the name was free a moment ago, and rename only
    // replaces an empty folder.
    if (files::lastError() != EPERM)
        return files::lastError();
    if (exists(folder))
        return EEXIST;
    return files::renamePath(unfinished, folder) ? 0 : files::lastError();
}

// Copies the catalogue's files into the unfinished folder, puts them on
// the disk and gives the folder its final name. A stop asked for before
// the folder is renamed ends the copy as a failure does.
bool copyInto(const std::string& dir, const std::string& name, const std::string& backupDir,
    const std::string& unfinished, const std::string& folder, std::string& error, CopyProgress& progress)
{
    const std::vector<std::string> catalogFiles = existingCatalogFiles(dir, name, true);
    progress.total = totalBytes(catalogFiles);
    if (!progress.step(0)) {
        error = kStoppedText;
        return false;
    }
    for (const std::string& from : catalogFiles) {
        // An index file is copied without the log files beside it: what a
        // log left by a stopped run holds goes into the file first.
        if (isIndexFile(from) && SettleIndexFile(from) != kNdxOk) {
            error = FileTitle(from) + ": its log file could not be written into it";
            return false;
        }
        if (!copyFile(from, unfinished + "/" + FileTitle(from), backupDir, error, progress))
            return false;
    }
    if (!progress.step(0)) {
        error = kStoppedText;
        return false;
    }
    if (const int err = syncFolder(unfinished); err != 0) {
        error = copyText(err, backupDir, FileTitle(unfinished));
        return false;
    }
    if (const int err = finishFolder(unfinished, folder); err != 0) {
        error = copyText(err, backupDir, FileTitle(folder));
        return false;
    }
    // The new name on the disk too; the backup is complete even if this
    // fails, and the folder's name says no more than the truth either way.
    // The mark has done its work: a finished backup holds the catalogue's
    // files alone.
    files::removePath(folder + "/" + kBackupMarkFile);
    static_cast<void>(syncFolder(folder));
    static_cast<void>(syncFolder(backupDir));
    return true;
}

} // namespace

namespace {

// The BACKUP folder of dir, made (with the backup's mark) when it is not
// there. False with error set when it cannot be, or is a link or a file.
bool backupFolder(const std::string& backupDir, bool& made, std::string& error)
{
    struct stat st;
    made = false;
    if (::lstat(backupDir.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return true;
        error = std::string(kBackupFolder) + " in the catalog's folder is not a folder"
            + (S_ISLNK(st.st_mode) ? " but a symbolic link, which the program does not follow" : "");
        return false;
    }
    if (!files::makeDir(backupDir)) {
        error = writeText(files::lastError(), backupDir);
        return false;
    }
    made = true;
    if (const int err = writeBackupMark(backupDir); err != 0) {
        files::removeDir(backupDir);
        error = writeText(err, backupDir);
        return false;
    }
    return true;
}

// Gives up the BACKUP folder this run made: removed when nothing but its
// mark is in it, else it is a folder of backups and stays, unmarked.
void endBackupFolder(const std::string& backupDir, bool failed)
{
    files::removePath(backupDir + "/" + kBackupMarkFile);
    if (failed)
        files::removeDir(backupDir); // only when nothing else is in it
    else
        static_cast<void>(syncFolder(backupDir));
}

} // namespace

std::string BackupProgressLine(int64_t copied, int64_t total)
{
    return "copied " + std::to_string(copied) + " of " + std::to_string(total) + " bytes";
}

bool ParseBackupProgressLine(const std::string& line, int64_t& copied, int64_t& total)
{
    long long c = 0;
    long long t = 0;
    int end = 0;
    if (std::sscanf(line.c_str(), "copied %lld of %lld bytes%n", &c, &t, &end) != 2 || end <= 0
        || static_cast<size_t>(end) != line.size() || c < 0 || t < 0)
        return false;
    copied = c;
    total = t;
    return true;
}

BackupResult BackupCatalogFiles(
    const std::string& pathNoExt, std::time_t when, const BackupProgress& progress, int lockFd)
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

    CatalogLock lock;
    if (const IoResult r = inheritLock(dir, name, lockFd, lock); !r) {
        result.error = lockFailureText(name, r);
        return result;
    }
    const std::string backupDir = onDiskPath(dir + "/" + kBackupFolder);
    bool madeBackupDir = false;
    if (!backupFolder(backupDir, madeBackupDir, result.error))
        return result;
    removeUnfinished(backupDir, name);
    std::string folder;
    CopyProgress copied {progress};
    if (makeUnfinishedFolder(backupDir, name, when, folder, result.error)) {
        const std::string unfinished = folder + kUnfinished;
        if (copyInto(dir, name, backupDir, unfinished, folder, result.error, copied)) {
            result.status = BackupDone;
            result.folder = folder;
            if (madeBackupDir)
                endBackupFolder(backupDir, false);
            return result;
        }
        removeBackupFolder(unfinished, name);
        if (copied.stopped)
            result.status = BackupStopped;
    }
    if (madeBackupDir)
        endBackupFolder(backupDir, true);
    return result;
}

std::string backupProgramPath()
{
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString(".");
    return QFile::encodeName(dir + "/qivback").toStdString();
}

namespace {

// How long the window waits for output before it lets its message loop run
// (while the gauge is up), and how long a program asked to stop may take
// before it is ended.
constexpr int kPollMs = 100;
constexpr int kStopGraceMs = 5000;

// The backup program's standard output as the window reads it: each
// progress line moves the gauge (in KiB, so a small catalogue shows none);
// the last line names the folder of a finished backup.
class BackupOutput
{
public:
    explicit BackupOutput(std::string caption)
        : m_caption(std::move(caption))
    {
    }
    BackupOutput(const BackupOutput&) = delete;
    BackupOutput& operator=(const BackupOutput&) = delete;

    void take(const QByteArray& bytes)
    {
        m_pending.append(bytes.constData(), static_cast<size_t>(bytes.size()));
        for (size_t end; (end = m_pending.find('\n')) != std::string::npos;) {
            line(m_pending.substr(0, end));
            m_pending.erase(0, end + 1);
        }
    }
    // The gauge's Cancel was pressed.
    bool cancelled() const { return m_shown && progress().ProgressCancelled; }
    // The last line, complete or not.
    std::string lastLine() const { return m_pending.empty() ? m_last : m_pending; }

private:
    void line(const std::string& text)
    {
        m_last = text;
        int64_t copied = 0;
        int64_t total = 0;
        if (!ParseBackupProgressLine(text, copied, total))
            return;
        const int64_t kib = std::min<int64_t>(copied, total) / 1024;
        if (!m_shown) {
            m_shown = true;
            m_busy.showGauge(static_cast<float>(total / 1024), m_caption, true);
        }
        if (kib > m_kib)
            StepProgressBy(static_cast<int32_t>(std::min<int64_t>(kib - m_kib, INT32_MAX)));
        m_kib = std::max(m_kib, kib);
    }

    BusyRun m_busy; // the gauge once it is shown, down when the output is done with
    std::string m_caption;
    std::string m_pending;
    std::string m_last;
    bool m_shown = false;
    int64_t m_kib = 0;
};

// How a run of the backup program ended.
struct BackupRun
{
    bool started = false;
    bool cancelled = false; // Cancel was pressed while it ran
    bool killed = false; // it did not stop when asked and was ended
    std::string folder; // its last line
};

// Waits for the started program to end, moving the gauge with its output.
// Cancel asks it to stop; one that has not stopped after kStopGraceMs is
// ended.
void followBackup(QProcess& process, BackupOutput& output, BackupRun& run)
{
    QElapsedTimer sinceAsked;
    while (process.state() != QProcess::NotRunning) {
        if (!process.waitForReadyRead(kPollMs) && progress().ProgressShown)
            DoEvents(); // the gauge's Cancel, while the program writes nothing
        output.take(process.readAllStandardOutput());
        if (output.cancelled() && !run.cancelled) {
            run.cancelled = true;
            process.terminate();
            sinceAsked.start();
        } else if (run.cancelled && !run.killed && sinceAsked.elapsed() > kStopGraceMs) {
            run.killed = true;
            process.kill();
        }
    }
    output.take(process.readAllStandardOutput());
    run.folder = output.lastLine();
}

} // namespace

bool RunBackup(CatalogSession& session, const std::string& program, const std::string& dir, const std::string& name)
{
    const std::string shown = upperAscii(name);
    struct stat st;
    if (::stat(program.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        MsgBox("The backup program was not found: " + program + ". No backup was made.", MsgButtons::OK,
            MsgIcon::Exclamation);
        return false;
    }

    // The catalogue is this copy's while the backup copies it; the backup
    // program holds the same lock through the descriptor it inherits.
    CatalogLock lock;
    if (const IoResult r = LockCatalog(dir, name, lock); !r) {
        MsgBox("Backup of catalog " + shown + " failed: " + lockFailureText(name, r) + " No backup was made.",
            MsgButtons::OK, MsgIcon::Exclamation);
        return false;
    }
    const bool open = isOpenCatalog(session, dir, name);
    if (open && !closeOpenCatalog(session, "No backup was made.")) {
        reopenOpenCatalog(session);
        return false;
    }
    // The index engine may hold recent changes beside the index files.
    FlushIndexes();

    BusyRun busy;
    const int inherited = lock.descriptor() >= 0 ? ::fcntl(lock.descriptor(), F_DUPFD, 3) : -1;
    QProcess process;
    process.setProgram(QFile::decodeName(QByteArray::fromStdString(program)));
    process.setArguments({QFile::decodeName(QByteArray::fromStdString(dir + "/" + name))});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kBackupLockFdVariable), QString::number(inherited));
    process.setProcessEnvironment(env);
    process.start(QIODevice::ReadOnly);
    BackupRun run;
    run.started = process.waitForStarted(-1);
    if (run.started) {
        BackupOutput output("Backing Up " + shown + "....");
        followBackup(process, output, run);
    }
    if (inherited >= 0)
        ::close(inherited);
    busy.end();
    // A program that was ended could not remove its unfinished folder.
    if (run.killed)
        removeUnfinished(onDiskPath(dir + "/" + kBackupFolder), name);

    const bool done = run.started && process.exitStatus() == QProcess::NormalExit && process.exitCode() == BackupDone;
    std::string problem;
    if (!run.started)
        problem = "the backup program could not be started (" + process.errorString().toStdString() + ")";
    else if (process.exitStatus() != QProcess::NormalExit)
        problem = "the backup program stopped before it was done";
    else if (!done) {
        const QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        problem = said.isEmpty() ? "the backup program ended with status " + std::to_string(process.exitCode())
                                 : said.toStdString();
    }

    if (open)
        reopenOpenCatalog(session);
    if (run.cancelled && !done) {
        MsgBox("Backup aborted. The BACKUP folder was left as it was.");
        return false;
    }
    if (!problem.empty()) {
        MsgBox("Backup of catalog " + shown + " failed: " + problem + ".", MsgButtons::OK, MsgIcon::Exclamation);
        return false;
    }
    MsgBox("Catalog " + shown + " was backed up to " + run.folder + "."
            + (run.cancelled ? " The backup was complete before it could be stopped." : ""),
        MsgButtons::OK, MsgIcon::Information);
    return true;
}

} // namespace qiv
