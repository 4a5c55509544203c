#pragma once
// What the two halves of the file layer (Files.cpp, FolderFiles.cpp) share;
// nothing outside src/platform includes it.

#include "Files.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace qiv::files::detail {

// Records the errno of a failure for lastError() and answers false, for the
// bool results.
bool failWith(int err);
// pread until n bytes or the end of the file; the count read, -1 on error.
int64_t preadFull(int fd, char* out, size_t n, int64_t pos);
// An errno that stands for an error code, for opens a test makes fail.
int errnoForCode(int code);
// The code the open failure hook gives for path (0: none set, or no failure).
int askOpenHook(const std::string& path, Mode mode);

} // namespace qiv::files::detail
