#include "StartupCatalog.h"

#include "CatalogFiles.h"
#include "CatalogSettings.h"
#include "FolderRecovery.h"
#include "SafeOpen.h"
#include "platform/Files.h"
#include "platform/Profile.h"

#include <strings.h>
#include <vector>

namespace qiv {

namespace {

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
    session.CatName = GetCurrentCatalog(program, session);
    if (session.CatName.empty())
        return {};
    session.DatFile = OpenCatalog(session, session.DataDir, session.CatName);
    if (session.DatFile > 0) {
        if (!ReadCatalogSettings(session, session.CatName, session.CatSettings)) {
            // No usable settings area: the catalogue runs with the defaults
            // rather than with whatever an earlier catalogue left behind.
            session.CatSettings = CatalogSettings {};
            session.CurReportName.clear();
            session.CaseSensitive = false;
        }
        return {};
    }
    std::string refused = std::move(session.CatName);
    session.DatFile = 0;
    session.CatName.clear();
    return refused;
}

} // namespace qiv
