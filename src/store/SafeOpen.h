#pragma once
// Opening the program's own files with the "File Error" boxes, and the two
// small path helpers beside it.

#include "platform/IoResult.h"

#include <string>

namespace qiv {

enum SafeOpenMode { FileOutput = 1, FileInput = 2, FileAppend = 3, FileRandom = 4, FileBinary = 5 };

// Answers the file number, 0 when nothing was opened. recLen counts only in
// FileRandom. The caller closes the file (files::close).
int SafeOpen(const std::string& path, int mode, int recLen = 0);

// Opens as SafeOpen does, without the "File Error" boxes and without
// Retry: for a command that tells the failure in its own message, which
// names the cause and the file (LastSafeOpenFailure, reported false).
int OpenQuietly(const std::string& path, int mode, int recLen = 0);

// Why the last operation of the file layer that failed (a write, a sync, a
// close, ...) failed, told of the file fileNo or of path (the name the user
// knows the file by): its errno, EIO when it has none.
IoResult LastFileFailure(int fileNo);
IoResult LastFileFailure(const std::string& path);

// Why the last SafeOpen or OpenQuietly that answered 0 failed: the errno of the open, the
// path, and whether a "File Error" box told the user (reported).
IoResult LastSafeOpenFailure();

// What FileErrors answers.
constexpr int kFileErrorRetry = 0; // the user pressed Retry: open again
constexpr int kFileErrorGiveUp = 2; // OK or Cancel: nothing is opened
constexpr int kFileErrorNoBox = 3; // a code without a box of its own: none shown

// Shows the "File Error" box for a known file error code (files::ErrorCode)
// and answers one of the three above.
int FileErrors(int code);

// True when an ordinary, visible file matches the path; the last name may
// hold the wildcards * and ?. Never reports anything.
bool FileExists(const std::string& path);

// The text after the last "/" of the path; the whole text without one.
std::string FileTitle(const std::string& path);

} // namespace qiv
