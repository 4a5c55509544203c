#pragma once
// Where the program keeps QIV.INI, QIVLOCK.SET, report formats and exports.
// Decided once at start-up by the caller.

#include <string>

namespace qiv {

// In this order: the directory named by the environment variable QIV_HOME
// (made when missing); the executable's directory when the program may
// write there; the per-user data directory (made when missing). A QIV_HOME
// that is not a directory and cannot be made is passed over with a warning.
// The answer is an absolute path without a trailing "/".
std::string decideProgramDir(const std::string& executableDir);

} // namespace qiv
