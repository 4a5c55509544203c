#include "ProgramSettings.h"

#include "CatalogFiles.h"
#include "CatalogSettings.h"
#include "FolderRecovery.h"
#include "SafeOpen.h"
#include "platform/Files.h"
#include "platform/Profile.h"

#include <climits>
#include <strings.h>
#include <vector>

namespace qiv {

namespace {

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
    return readSetting(program, "Search", "SearchMode", 0, 1, kDefaultSearchMode);
}

IoResult SaveSearchMode(const ProgramSettings& program, int mode)
{
    if (mode < 0 || mode > 1)
        return IoResult::failed(kErrRefused, program.IniPath);
    return WriteProfileString("Search", "SearchMode", std::to_string(mode), program.IniPath);
}

int16_t GetReportDest(const ProgramSettings& program)
{
    return readSetting(program, "Reports", "ReportDest", 0, 4, kDefaultReportDest);
}

IoResult SaveReportDest(const ProgramSettings& program, int dest)
{
    if (dest < 0 || dest > 4)
        return IoResult::failed(kErrRefused, program.IniPath);
    return WriteProfileString("Reports", "ReportDest", std::to_string(dest), program.IniPath);
}

IoResult SaveCurrentDB(const ProgramSettings& program, const std::string& pathNoExt)
{
    return WriteProfileString("Database", "CurrentDB", pathNoExt, program.IniPath);
}

} // namespace qiv
