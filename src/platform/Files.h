#pragma once
// The program's open files, named by small numbers as the record-level code
// expects: a file opened once can be read and written at any byte, in fixed
// records, or as lines of text. I/O is positional. Writes go straight to the
// file (lines printed for output in blocks, see print); small reads are
// served from a read-ahead window per number (or a map of the file, see
// beginRandomReads), which every write and truncation through any number on
// the same file (same device and inode) brings up to date, so several
// numbers on one file always see the same bytes. Changes made to a file by other means (another
// process, another API) while a number holds a window on it are seen once
// the window is replaced or the number is closed.
//
// Paths are file-system strings with "/" between names. An existing file is
// found whatever the case of its name; a new one is created in the spelling
// given.
//
// Only ordinary files are opened: a symbolic link under the last name is not
// followed (the open fails with ELOOP) and a named pipe, device or socket is
// refused without blocking (kErrNotOrdinary, platform/IoResult.h), so a file
// planted in a folder can neither lead a write outside it nor hang the
// program.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace qiv::files {

enum Mode { Output = 1, Input = 2, Append = 3, Random = 4, Binary = 5 };

// The file error codes with which an open failure is reported.
enum ErrorCode {
    ErrBadFileNameOrNumber = 52,
    ErrFileNotFound = 53,
    ErrBadFileMode = 54,
    ErrFileAlreadyOpen = 55,
    ErrDiskFull = 57,
    ErrBadRecordLength = 59,
    ErrPastEndOfFile = 62,
    ErrBadFileName = 64,
    ErrTooManyFiles = 67,
    ErrDeviceUnavailable = 68,
    ErrDiskNotReady = 71,
    ErrPermissionDenied = 70,
    ErrPathFileAccess = 75,
    ErrPathNotFound = 76,
};

constexpr int kMaxFiles = 255;

// Read-ahead: a number's window starts at kReadAheadMin bytes, doubles with
// each further read just before or after it, up to kReadAheadMax bytes, and
// falls back to the smallest size after a read elsewhere. Windows are
// aligned to their size. Reads of more than half the largest window that
// the window does not already hold go to the file directly.
constexpr size_t kReadAheadMin = 4 * 1024;
constexpr size_t kReadAheadMax = 256 * 1024;

// The lowest number not in use, 0 when all are taken.
int freeFile();

// Opens path under fileNo. Answers 0, or the error code of the failure.
// perms is used only when the file is created.
int open(int fileNo, const std::string& path, Mode mode, int recLen = 0, mode_t perms = 0666);
// As open, for a path the program spells itself and finds only in that
// spelling: no other case of its names is looked for, so the folder is not
// listed when the file does not exist yet.
int openAsSpelled(int fileNo, const std::string& path, Mode mode, int recLen = 0, mode_t perms = 0666);
// As openAsSpelled, for a file that must not exist yet: it is created, and
// the open fails with EEXIST (ErrPathFileAccess) when any file or link of
// that name is there. The program's temporary files, records and journals
// are made this way, so it never writes into a file it did not make.
int openNew(int fileNo, const std::string& path, Mode mode, int recLen = 0, mode_t perms = 0666);
bool close(int fileNo);
void closeAll();
bool isOpen(int fileNo);
std::string pathOf(int fileNo);
int recordLength(int fileNo);
int64_t length(int fileNo); // -1 when not open

// Reads n bytes at pos; bytes past the end of the file read as NULs, as a
// record read past the end does. Answers the number of bytes that were in
// the file, -1 when the number is not open or the read failed.
int64_t readAt(int fileNo, int64_t pos, void* buf, size_t n);

// Reads in an order of their own over the whole file (a walk along links
// between records): from beginRandomReads until endRandomReads or close,
// reads through fileNo of bytes that were in the file when it began are
// served from a read-only map of the file, without a system call, and see
// every write to the file at once (the system keeps the map in step). A
// truncation through this layer takes the bytes cut off out of the map, so
// they are read as usual; the file must not be cut short by other means
// meanwhile. False (reads go on as before) when the file is empty or cannot
// be mapped.
bool beginRandomReads(int fileNo);
void endRandomReads(int fileNo);

// Counts the writes and truncations made to the file of fileNo through any
// number on it (failed ones too) since fileNo was opened: a reader that
// keeps what it learnt from the file knows by it when that may be stale.
uint64_t changeCount(int fileNo);
// Writes all n bytes at pos in one call; false on any failure.
bool writeAt(int fileNo, int64_t pos, const void* buf, size_t n);
bool truncate(int fileNo, int64_t size);
bool sync(int fileNo);

// Sequential text: lines end in CR LF on output; on input CR LF or LF.
// Text printed to an Output or Append number is written in blocks of
// kOutputBlock bytes: a print fails when the block it completes cannot be
// written, and the rest is written by flush, sync, length, any write or
// truncation through the number, or close, which fail when it cannot be (a
// failed block is let go). Other numbers write each print at once.
constexpr size_t kOutputBlock = 256 * 1024;
bool print(int fileNo, const std::string& text); // no line end added
bool printLine(int fileNo, const std::string& line);
bool flush(int fileNo);
// false at the end of the file (EOF before any byte of a line).
bool lineInput(int fileNo, std::string& line);
bool atEof(int fileNo);

// Tests may make the next opens fail: the hook answers an error code for a
// path and mode (0 = let the open go ahead). It is called on every attempt.
using OpenFailureHook = std::function<int(const std::string& path, Mode mode)>;
void setOpenFailureHook(OpenFailureHook hook);

// Tests may make writes fail: the hook is asked before every write to a
// file, through this layer or through the key index engine's own files,
// with the file's path, and answers the errno with which that write is to
// fail (0 = let it go ahead). A write made to fail puts the first half of
// its bytes into the file before it fails, as a disk that fills up in the
// middle of a write does.
using WriteFailureHook = std::function<int(const std::string& path)>;
void setWriteFailureHook(WriteFailureHook hook);
// What the hook answers for a write to path (0 without a hook).
int writeFailureFor(const std::string& path);

// Every call that changes the file system (a write, a truncation, a rename,
// a removal, making or removing a folder) is announced before it is made,
// with the kind of change and the path it changes: through this layer, the
// key index engine's own files, the key index bulk loader and the writers of
// settings and report files. Tests set a hook to count a command's changes
// or to end the process at one of them, as a kill would. No hook: nothing.
enum class Change { Write, Truncate, Rename, Remove, MakeDir, RemoveDir };
using ChangeHook = std::function<void(Change, const std::string& path)>;
void setChangeHook(ChangeHook hook);
void noteChange(Change change, const std::string& path);

// The program's renames, removals and folder changes go through these, so
// each is announced. False on failure, with lastError() set. Removing a
// file that is not there is not a failure. renameNoReplace fails with
// EEXIST when to exists.
bool renamePath(const std::string& from, const std::string& to);
bool renameNoReplace(const std::string& from, const std::string& to);
bool removePath(const std::string& path);
bool makeDir(const std::string& path, mode_t perms = 0777);
bool removeDir(const std::string& path);

// The errno of the last operation of this layer that failed (open, read,
// write, truncate, sync or close); 0 before any failure. An open refused
// before the system was asked (a file already open, a bad mode) sets EINVAL
// or EBUSY.
int lastError();

// A file opened for reading and writing that could only be opened for
// reading (a write-protected file or disk): the errno of the refused open
// (EACCES, EPERM or EROFS), which every write through the number then fails
// with. 0 when the number can be written, or is not open.
int writeRefusal(int fileNo);

// The error code for an errno value met while opening.
int errorFromErrno(int err, bool parentMissing);

// Reads the whole of a small ordinary file (a record, a journal, a settings
// file) into bytes: 0, or the errno of the failure (ENOENT when there is
// none, ELOOP for a link, kErrNotOrdinary for a pipe or device, EFBIG when
// it holds more than maxBytes, which is refused before anything is read).
// The file is found as spelled; the open-failure hook is asked as by open.
int readSmallFile(const std::string& path, size_t maxBytes, std::string& bytes);

// What a name in a folder is, as lstat tells it: links are not followed.
enum class EntryKind { File, Folder, Link, Other };
struct FolderEntry
{
    std::string name;
    EntryKind kind = EntryKind::Other;
};
// The names in a folder (not "." and ".."), in the order the system gives
// them; empty when the folder cannot be read.
std::vector<FolderEntry> listFolder(const std::string& dir);
// Whether an entry listFolder gave for dir is an ordinary file, or a link
// that leads to one.
bool leadsToFile(const std::string& dir, const FolderEntry& entry);

// Case-insensitive look-up of an existing path: each name that does not
// exist as spelled is matched against its directory ignoring case. A name
// that matches nothing is kept as given.
std::string resolveCase(const std::string& path);

} // namespace qiv::files
