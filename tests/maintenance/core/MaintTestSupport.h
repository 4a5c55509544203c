#pragma once
// Helpers of the maintenance tests: a picture of every file of a directory
// to compare before and after a command, and (support/ChildProcess.h) a
// child process in which a command meets a full disk or a directory it may
// not write.

#include <dirent.h>
#include <map>
#include <string>
#include <sys/stat.h>

#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace qiv::test {

// Every ordinary file of dir (not below it) with its bytes.
inline std::map<std::string, std::string> snapshot(const std::string& dir)
{
    std::map<std::string, std::string> files;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string path = dir + "/" + e->d_name;
            struct stat st;
            if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                files[e->d_name] = TempProgramDir::readFile(path);
        }
        ::closedir(d);
    }
    return files;
}

// The names in a snapshot, for readable failures.
inline std::string namesOf(const std::map<std::string, std::string>& files)
{
    std::string names;
    for (const auto& [name, bytes] : files)
        names += name + " ";
    return names;
}

// Lets other users into a test's own temporary folder (not its parents).
inline void letOthersThrough(const std::string& testDir)
{
    ::chmod(testDir.c_str(), 0755);
}

} // namespace qiv::test
