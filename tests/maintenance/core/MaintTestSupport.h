#pragma once
// Helpers of the maintenance tests: a picture of every file of a directory
// to compare before and after a command, and a child process in which a
// command meets a full disk or a directory it may not write.

#include <dirent.h>
#include <functional>
#include <map>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Runs fn in a child process and answers its result (-1 when the child did
// not end normally). Writes past fileLimit bytes fail there as on a full
// disk (0 = no limit). With readOnlyDir, the child runs as a user that may
// not write in that directory: the directory is made read-only and, when
// the tests run as root, the child gives up root, which writes anywhere.
// The folders above readOnlyDir must let that user through (a test's own
// temporary folder is made so with letOthersThrough).
inline int runInChild(const std::function<int()>& fn, rlim_t fileLimit = 0, const std::string& readOnlyDir = {})
{
    if (!readOnlyDir.empty())
        ::chmod(readOnlyDir.c_str(), 0555);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (fileLimit > 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit {fileLimit, fileLimit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(101);
        }
        if (!readOnlyDir.empty() && ::geteuid() == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(102);
        }
        ::_exit(fn());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!readOnlyDir.empty())
        ::chmod(readOnlyDir.c_str(), 0755);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace qiv::test
