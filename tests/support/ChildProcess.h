#pragma once
// A child process in which a command meets a full disk (a file-size limit)
// or a directory it may not write, and reports what it saw by its exit code.

#include <functional>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qiv::test {

// Runs fn in a child process and answers its result (-1 when the child did
// not end normally or could not be started). Writes past fileLimit bytes fail there as on a full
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
    const bool waited = pid > 0 && ::waitpid(pid, &status, 0) == pid;
    if (!readOnlyDir.empty())
        ::chmod(readOnlyDir.c_str(), 0755);
    return waited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace qiv::test
