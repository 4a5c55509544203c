#pragma once
// File helpers of the reports: the files they write (report formats, ASCII
// exports) are built under a temporary name beside the final one and renamed
// over it only when every byte was written, so a failure never leaves a
// half-written format or export behind, nor destroys the file it was to
// replace. Each failure is reported in exactly one message box.

#include "platform/IoResult.h"

#include <string>

namespace qiv {

// The temporary name a file is built under: a hidden name in the same
// directory, so the rename stays within one file system and the file lists
// never show it.
std::string temporaryPathFor(const std::string& finalPath);

// Opens path for output (a file of that name is emptied). Answers the file
// number, or 0 after one message: "The file SHOWNAS could not be created:
// CAUSE.", shownAs being the name the user knows the file by (a device
// that is not ready gets the "File Error" box with Retry instead).
int openForOutput(const std::string& path, const std::string& shownAs);

// Puts the file that was built at tempPath in the place of finalPath (an
// existing file of that name, in any case of its name, is replaced). The
// failure, with the temporary file removed, when the rename failed; no
// message.
IoResult replaceWithTemporary(const std::string& tempPath, const std::string& finalPath);

// Removes a temporary file that is no longer wanted. Quiet.
void dropTemporary(const std::string& tempPath);

// Reads the whole file at path into bytes. False when it is missing or
// cannot be read (an open failure may show the "File Error" box).
bool readWholeFile(const std::string& path, std::string& bytes);

// Writes bytes as the whole file path, through a temporary file. False after
// one message naming the file when it could not be written; the old file,
// if any, is then as it was.
bool writeWholeFile(const std::string& path, const std::string& bytes);

} // namespace qiv
