#pragma once
// Backups of whole catalogues. The backup program qivback, installed beside
// the main program, copies every file of one catalogue into a new folder
// named after the catalogue and the time, in the folder BACKUP of the
// catalogue's directory. The maintenance window starts it and waits for it.

#include "store/CatalogSession.h"
#include "store/SwitchOver.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

namespace qiv {

// qivback's exit statuses.
enum BackupStatus {
    BackupDone = 0,
    BackupUsage = 1, // not one argument, or not a catalogue path
    BackupNoCatalog = 2, // NAME.DAT or NAME.SET is missing
    BackupFailed = 3, // a folder or a copy could not be made
    BackupStopped = 4, // stopped on request before it was done: nothing kept
};

struct BackupResult
{
    int status = BackupFailed;
    std::string folder; // the new folder, when done
    std::string error; // what went wrong, otherwise
};

// Copies NAME.SET, NAME.DAT, and NAME.MCR, NAME.MEM and the index files of
// fields 0 to 20 where they exist, of the catalogue at pathNoExt (directory,
// "/", name) into dir/BACKUP/NAME-YYYYMMDD-HHMMSS (local time of when; a
// suffix -2, -3, ... when that folder exists). The files go into a folder
// of that name ending in ".partial", which is renamed to the final name
// only once every file and the folder itself are on the disk: a folder of
// the final name is always a complete backup. A failure removes what was
// copied, the unfinished folder and a BACKUP folder it made that is left
// empty; unfinished folders of this catalogue that a stopped run left are
// removed at the start, as the recovery of the catalogue's folder
// (RecoverFolder) removes those of every catalogue. error names the cause
// and the file.
//
// The backup holds the catalogue's lock while it copies: the lock the
// program that started it holds, handed over as the open descriptor
// lockFd, or its own when there is none. The unfinished folder, and a
// BACKUP folder it makes, get the backup program's mark first
// (kBackupMarkFile), so only what a backup made is ever removed. A BACKUP
// that is a link or not a folder is refused.
//
// progress, when given, is told the bytes copied so far and the bytes of
// all the files, once before the first block and after each block of at
// most 64 KiB; when it answers false the copy stops there, what was copied
// is removed as after a failure, and the status is BackupStopped.
using BackupProgress = std::function<bool(int64_t copied, int64_t total)>;
BackupResult BackupCatalogFiles(
    const std::string& pathNoExt, std::time_t when, const BackupProgress& progress = {}, int lockFd = -1);

// The environment variable through which the window hands its lock's
// descriptor to the backup program.
inline constexpr const char* kBackupLockFdVariable = "QIV_LOCK_FD";

// The line qivback prints on its standard output for each step of its
// progress ("copied 65536 of 1048576 bytes"), without the line end, and
// its reading; the window moves its gauge by these lines.
std::string BackupProgressLine(int64_t copied, int64_t total);
bool ParseBackupProgressLine(const std::string& line, int64_t& copied, int64_t& total);

// Where the window finds the backup program: beside the running program.
std::string backupProgramPath();

// Starts the backup program at program with the one argument
// dir + "/" + name, no shell between, and waits for it. The open catalogue
// is closed before and opened again after, and index changes are written
// into their files first. The program's progress lines move the gauge
// "Backing Up NAME...." (from 150 KiB on), whose Cancel asks the program
// to stop (SIGTERM), ends it should it not stop within a few seconds, and
// says "Backup aborted. The BACKUP folder was left as it was."; a backup
// that was complete before it could be stopped is kept and said so. A
// program that is missing, fails to start, or ends with an error gets a box
// naming the cause; a finished backup gets a box naming its folder. True
// when the backup was made.
bool RunBackup(CatalogSession& session, const std::string& program, const std::string& dir, const std::string& name);

} // namespace qiv
