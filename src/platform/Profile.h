#pragma once
// Settings files in the usual INI form: "[section]" lines and "key=value"
// lines below them. Values are taken and written as raw bytes, without any
// escaping, so a path or a Windows-1252 text comes back exactly as written.
//
// Reading is forgiving: a damaged file (binary bytes, NULs, very long lines,
// no sections at all) is read without complaint, and a key is found only in
// a well-formed "key=value" line under a well-formed "[section]" line.
// Writing changes only the one line of the key (or adds it) and keeps every
// other section, key, comment and the order of the lines; the file is
// replaced atomically (a new file written beside it, synced, then renamed
// over it), so a failed write leaves the old file as it was.

#include "IoResult.h"

#include <string>

namespace qiv {

// The value of key in section, leading and trailing blanks and tabs removed;
// def when the file, the section or the key is missing. Section and key
// names match ignoring ASCII case; the first matching section and, in it,
// the first matching key count.
std::string GetProfileString(
    const std::string& section, const std::string& key, const std::string& def, const std::string& iniPath);

// Sets key in section to value: an existing key line is replaced in place,
// a new key is added after the last line of its section, a new section is
// added at the end of the file. Lines are written with CR LF. Fails, with
// nothing written, for a name or value that cannot be stored on one line
// (CR, LF or NUL; "=" in the key; "]" in the section; an empty name:
// kErrRefused), an existing file that cannot be read, or a failed write (the
// errno of the failed call).
IoResult WriteProfileString(
    const std::string& section, const std::string& key, const std::string& value, const std::string& iniPath);

} // namespace qiv
