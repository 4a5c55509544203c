#include "Profile.h"

#include "Files.h"

#include <cerrno>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qiv {

namespace {

// A settings file is a few hundred bytes; anything far larger is not one of
// ours and is neither read nor rewritten.
constexpr size_t kMaxIniSize = 4 * 1024 * 1024;

enum class ReadResult { Ok, Missing, Failed };

// A settings file that is a link is not followed, and one that is a pipe
// or device not read: either reads as a failure, never as a hang. err
// takes the errno of a read that failed.
ReadResult readIni(const std::string& path, std::string& bytes, int& err)
{
    err = files::readSmallFile(files::resolveCase(path), kMaxIniSize, bytes);
    if (err == ENOENT)
        return ReadResult::Missing;
    return err == 0 ? ReadResult::Ok : ReadResult::Failed;
}

// Lines without their line ends; CR LF and LF both end a line.
std::vector<std::string> splitLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        const bool last = end == std::string::npos;
        if (last)
            end = bytes.size();
        size_t stop = end;
        if (stop > start && bytes[stop - 1] == '\r')
            --stop;
        lines.emplace_back(bytes, start, stop - start);
        start = last ? bytes.size() : end + 1;
    }
    return lines;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

// "[name]" with optional blanks around; text after the "]" is ignored.
bool parseSection(std::string_view line, std::string_view& name)
{
    if (line.find('\0') != std::string_view::npos)
        return false;
    line = trim(line);
    if (line.empty() || line.front() != '[')
        return false;
    const size_t close = line.find(']');
    if (close == std::string_view::npos)
        return false;
    name = trim(line.substr(1, close - 1));
    return !name.empty();
}

// "key=value"; comment lines (";" or "#") and lines with a NUL are not keys.
bool parseKey(std::string_view line, std::string_view& key, std::string_view& value)
{
    if (line.find('\0') != std::string_view::npos)
        return false;
    const std::string_view t = trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '#' || t.front() == '[')
        return false;
    const size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return false;
    key = trim(t.substr(0, eq));
    value = trim(t.substr(eq + 1));
    return !key.empty();
}

// Replaces the file at path with bytes: written under a name of its own in
// the same folder through the file layer (whose errno and write-failure
// hook apply), synced, given the old file's permissions and renamed over
// it. On failure the new file is removed and the old one stays.
IoResult replaceFile(const std::string& path, const std::string& bytes)
{
    const std::string temp = path + ".new";
    struct stat old;
    const bool existed = ::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    const int no = files::freeFile();
    if (no == 0)
        return IoResult::failed(EMFILE, path);
    // The new file is made new: what a run killed while writing it left
    // under the program's own name goes first.
    if (!files::removePath(temp)
        || files::openNew(no, temp, files::Output, 0, existed ? (old.st_mode & 07777) : 0644) != 0)
        return IoResult::failed(files::lastError(), path);
    const bool written = files::writeAt(no, 0, bytes.data(), bytes.size()) && files::sync(no);
    const int writeErr = files::lastError();
    const bool closed = files::close(no);
    const int err = !written ? writeErr : files::lastError();
    if (!written || !closed) {
        files::removePath(temp);
        return IoResult::failed(err, path);
    }
    if (existed)
        ::chmod(temp.c_str(), old.st_mode & 07777); // the open kept any mode the file already had
    if (!files::renamePath(temp, path)) {
        const int renameErr = files::lastError();
        files::removePath(temp);
        return IoResult::failed(renameErr, path);
    }
    return IoResult::done();
}

bool fitsOnOneLine(const std::string& s)
{
    return s.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

} // namespace

std::string GetProfileString(
    const std::string& section, const std::string& key, const std::string& def, const std::string& iniPath)
{
    std::string bytes;
    int err = 0;
    if (readIni(iniPath, bytes, err) != ReadResult::Ok)
        return def;
    bool inSection = false;
    for (const std::string& line : splitLines(bytes)) {
        std::string_view name;
        if (parseSection(line, name)) {
            if (inSection)
                return def; // only the first section of that name counts
            inSection = sameName(name, trim(section));
            continue;
        }
        std::string_view k;
        std::string_view v;
        if (inSection && parseKey(line, k, v) && sameName(k, trim(key)))
            return std::string(v);
    }
    return def;
}

IoResult WriteProfileString(
    const std::string& section, const std::string& key, const std::string& value, const std::string& iniPath)
{
    const std::string_view sec = trim(section);
    const std::string_view k = trim(key);
    if (sec.empty() || k.empty() || !fitsOnOneLine(section) || !fitsOnOneLine(key) || !fitsOnOneLine(value)
        || sec.find(']') != std::string_view::npos || k.find('=') != std::string_view::npos || sec.front() == '['
        || k.front() == '[' || k.front() == ';' || k.front() == '#')
        return IoResult::failed(kErrRefused, iniPath, true);

    std::string bytes;
    int err = 0;
    if (readIni(iniPath, bytes, err) == ReadResult::Failed)
        return IoResult::failed(err, iniPath); // never replace a file that could not be read
    std::vector<std::string> lines = splitLines(bytes);
    const std::string keyLine = std::string(k) + "=" + std::string(trim(value));

    size_t sectionLine = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view name;
        if (parseSection(lines[i], name) && sameName(name, sec)) {
            sectionLine = i;
            break;
        }
    }

    if (sectionLine == lines.size()) {
        lines.push_back("[" + std::string(sec) + "]");
        lines.push_back(keyLine);
    } else {
        size_t lastInSection = sectionLine; // last line of the section that is not empty
        size_t keyAt = lines.size();
        for (size_t i = sectionLine + 1; i < lines.size(); ++i) {
            std::string_view name;
            if (parseSection(lines[i], name))
                break;
            std::string_view lk;
            std::string_view lv;
            if (parseKey(lines[i], lk, lv) && sameName(lk, k)) {
                keyAt = i;
                break;
            }
            if (!trim(lines[i]).empty())
                lastInSection = i;
        }
        if (keyAt != lines.size())
            lines[keyAt] = keyLine;
        else
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastInSection + 1), keyLine);
    }

    std::string out;
    for (const std::string& line : lines) {
        out += line;
        out += "\r\n";
    }

    return replaceFile(files::resolveCase(iniPath), out);
}

} // namespace qiv
