#include "ProgramSettings.h"

#include "CatalogFiles.h"
#include "CatalogSettings.h"
#include "FolderRecovery.h"
#include "SafeOpen.h"
#include "WriteUndo.h"
#include "platform/Endian.h"
#include "platform/Files.h"
#include "platform/Profile.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qiv {

namespace {

constexpr int kLockDataLen = kLockTextLen + 4; // Text, Value1, SecurityCode
constexpr mode_t kLockFilePerms = 0600;

std::string lockFilePath(const ProgramSettings& program)
{
    return program.ProgDir + "/QIVLOCK.SET";
}

// The number at the start of a text, as Val reads it: blanks, a sign, then
// digits; 0 when there are none. Values far out of any range stay out of it.
long leadingNumber(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value < INT_MAX)
            value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

// A stored setting in [min, max]; def when the key is missing or empty or
// the number lies outside the range.
int16_t readSetting(
    const ProgramSettings& program, const char* section, const char* key, long min, long max, int16_t def)
{
    const std::string text = GetProfileString(section, key, "", program.IniPath);
    if (text.empty())
        return def;
    const long value = leadingNumber(text);
    return value < min || value > max ? def : static_cast<int16_t>(value);
}

// The security file is created for its owner only. An existing file (in any
// case of its name) is left as it is. Answers 0 when the file was there, 1
// when it was made now, -1 when it could not be made.
int createLockFileIfMissing(const std::string& path)
{
    struct stat st;
    if (::lstat(files::resolveCase(path).c_str(), &st) == 0)
        return 0;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kLockFilePerms);
    if (fd < 0)
        return errno == EEXIST ? 0 : -1;
    ::close(fd);
    return 1;
}

std::string lockRecordBytes(const LockInfo& lock)
{
    ByteWriter w;
    w.fixed(lock.Text, kLockTextLen, ' ');
    w.le16(lock.Value1);
    w.le16(lock.SecurityCode);
    return w.data();
}

// The folder of the catalogue QIV.INI names (path), empty when it names none.
std::string currentCatalogDir(const std::string& path, const std::string& progDir)
{
    const size_t slash = path.find_last_of('/');
    if (path.empty() || slash == std::string::npos)
        return path.empty() ? std::string() : progDir;
    if (slash == 0)
        return "/";
    return path.front() == '/' ? path.substr(0, slash) : progDir + "/" + path.substr(0, slash);
}

// When the recovery at start-up finished a rename of the last catalogue,
// the catalogue to open is the renamed one; when it finished its delete,
// there is none (the recovery's message said so).
void followMovedCatalog(const ProgramSettings& program, const FolderRecovery& done)
{
    const std::string path = GetProfileString("Database", "CurrentDB", "", program.IniPath);
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (const auto& [from, to] : done.moved) {
        if (name.empty() || ::strcasecmp(from.c_str(), name.c_str()) != 0)
            continue;
        const std::string prefix = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
        static_cast<void>(SaveCurrentDB(program, to.empty() ? std::string() : prefix + to));
        return;
    }
}

} // namespace

void setProgramDir(ProgramSettings& program, CatalogSession& session, const std::string& dir)
{
    std::string d = dir;
    while (d.size() > 1 && d.back() == '/')
        d.pop_back();
    program.ProgDir = d;
    program.IniPath = d + "/QIV.INI";
    session.DataDir = d;
}

std::string GetCurrentCatalog(const ProgramSettings& program, CatalogSession& session)
{
    const std::string path = GetProfileString("Database", "CurrentDB", "", program.IniPath);
    if (path.empty())
        return {};
    const std::string progDir = program.ProgDir.empty() ? std::string(".") : program.ProgDir;
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string dir;
    if (slash == std::string::npos)
        dir = progDir;
    else if (slash == 0)
        dir = "/";
    else if (path.front() == '/')
        dir = path.substr(0, slash);
    else
        dir = progDir + "/" + path.substr(0, slash);

    // A name that cannot be a catalogue's would never open; testing for it
    // first also keeps wildcards out of the file test.
    if (!isValidCatalogName(name) || !FileExists(catalogPath(dir, name, ".DAT")))
        return {};
    session.DataDir = dir;
    // The name as the files spell it, so files made for the catalogue later
    // (index files) match the ones it has.
    const std::string onDisk = FileTitle(files::resolveCase(catalogPath(dir, name, ".DAT")));
    return onDisk.size() > 4 ? onDisk.substr(0, onDisk.size() - 4) : name;
}

std::string OpenCurrentCatalog(const ProgramSettings& program, CatalogSession& session)
{
    CatalogSession& st = session;
    // At start-up a command cut short in the last catalogue's folder is
    // finished or undone before the catalogue is looked for: a rename may
    // have been moving its files.
    // The program's own folder too: settings and report formats are
    // written there under temporary names. What both recoveries did is
    // said in one box.
    const std::string progDir = program.ProgDir.empty() ? std::string(".") : program.ProgDir;
    std::vector<std::string> folders {progDir};
    if (const std::string dir
        = currentCatalogDir(GetProfileString("Database", "CurrentDB", "", program.IniPath), progDir);
        !dir.empty())
        folders.push_back(dir);
    const FolderRecovery done = RecoverFoldersAndSay(folders, progDir);
    followMovedCatalog(program, done);
    st.CatName = GetCurrentCatalog(program, st);
    if (st.CatName.empty())
        return {};
    st.DatFile = OpenCatalog(st, st.DataDir, st.CatName);
    if (st.DatFile > 0) {
        if (!ReadCatalogSettings(st, st.CatName, st.CatSettings)) {
            // No usable settings area: the catalogue runs with the defaults
            // rather than with whatever an earlier catalogue left behind.
            st.CatSettings = CatalogSettings {};
            st.CurReportName.clear();
            st.CaseSensitive = false;
        }
        return {};
    }
    std::string refused = std::move(st.CatName);
    st.DatFile = 0;
    st.CatName.clear();
    return refused;
}

int16_t GetSearchMode(const ProgramSettings& program)
{
    return readSetting(program, "Search", "SearchMode", SearchAlphabetical, SearchSequential, kDefaultSearchMode);
}

IoResult SaveSearchMode(const ProgramSettings& program, int mode)
{
    if (mode < SearchAlphabetical || mode > SearchSequential)
        return IoResult::failed(kErrRefused, program.IniPath);
    return WriteProfileString("Search", "SearchMode", std::to_string(mode), program.IniPath);
}

int16_t GetReportDest(const ProgramSettings& program)
{
    return readSetting(program, "Reports", "ReportDest", DestMainWindow, DestDBase, kDefaultReportDest);
}

IoResult SaveReportDest(const ProgramSettings& program, int dest)
{
    if (dest < DestMainWindow || dest > DestDBase)
        return IoResult::failed(kErrRefused, program.IniPath);
    return WriteProfileString("Reports", "ReportDest", std::to_string(dest), program.IniPath);
}

IoResult SaveCurrentDB(const ProgramSettings& program, const std::string& pathNoExt)
{
    return WriteProfileString("Database", "CurrentDB", pathNoExt, program.IniPath);
}

bool LoadLockFile(ProgramSettings& program)
{
    LockInfo lock;
    lock.Text.assign(kLockTextLen, ' ');
    const std::string path = lockFilePath(program);
    createLockFileIfMissing(path);
    const int fileNo = SafeOpen(path, FileBinary);
    if (fileNo == 0) {
        program.LockData = lock;
        return false;
    }
    unsigned char buf[kLockDataLen] = {};
    int64_t got = files::readAt(fileNo, kLockDataOffset, buf, sizeof buf);
    files::close(fileNo);
    if (got < 0)
        got = 0;
    // Bytes the file does not have: blanks in the text, zeros in the numbers
    // (readAt already gives NULs for them).
    for (int i = 0; i < kLockTextLen; ++i)
        lock.Text[static_cast<size_t>(i)] = i < got ? static_cast<char>(buf[i]) : ' ';
    lock.Value1 = getLe16(buf + kLockTextLen);
    lock.SecurityCode = getLe16(buf + kLockTextLen + 2);
    program.LockData = lock;
    return true;
}

IoResult SaveLockFile(const ProgramSettings& program)
{
    const LockInfo& lock = program.LockData;
    const std::string path = lockFilePath(program);
    // -1 marks a read-only run in memory; stored, it would be taken for a
    // real code at the next start.
    if (lock.SecurityCode == kReadOnlyCode)
        return IoResult::failed(kErrRefused, path);
    const bool existed = createLockFileIfMissing(path) == 0;
    const int fileNo = SafeOpen(path, FileBinary);
    if (fileNo == 0) {
        if (!existed)
            files::removePath(path);
        return LastSafeOpenFailure();
    }
    const std::string bytes = lockRecordBytes(lock);
    WriteUndo undo;
    const IoResult r = undo.write(fileNo, kLockDataOffset, bytes.data(), bytes.size());
    return FinishFileWrites(fileNo, undo, r, existed);
}

IoResult writeDefaultLockFile(const std::string& path)
{
    struct stat st;
    if (path.empty() || ::lstat(files::resolveCase(path).c_str(), &st) == 0)
        return IoResult::failed(kErrRefused, path);
    LockInfo lock;
    lock.SecurityCode = kNoLockCode;
    return WriteNewFile(path, std::string(kLockDataOffset, '\0') + lockRecordBytes(lock), kLockFilePerms);
}

} // namespace qiv
