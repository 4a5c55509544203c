/*
 * Installs write-failure hooks that count each write the file layer reports, and either fail none
 * or fail the n-th with a given error. Also runs a check in a forked child without root rights and
 * passes its answer back through a pipe.
 */
#include "WriteFailure.h"

#include "platform/Files.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qiv::test {

FailWrite::FailWrite(int n, int err, Persist persist)
    : m_n(n)
    , m_err(err)
    , m_persist(persist)
{
    files::setWriteFailureHook([this](const std::string& path) {
        ++m_writes;
        // Example with n=3: writes 1 and 2 return 0 and write 3 returns m_err. From write 4 on,
        // writes return 0 with Persist::No and keep returning m_err with Persist::Yes.
        if (m_writes < m_n || (m_writes > m_n && m_persist == Persist::No))
            return 0;
        // Only the n-th write records its path, so later persistent failures keep the first one.
        if (m_writes == m_n)
            m_failedPath = path;
        return m_err;
    });
}

FailWrite::~FailWrite()
{
    files::setWriteFailureHook({});
}

CountWrites::CountWrites()
{
    files::setWriteFailureHook([this](const std::string&) {
        ++m_writes;
        return 0;
    });
}

CountWrites::~CountWrites()
{
    files::setWriteFailureHook({});
}

std::string runUnprivileged(const std::function<std::string()>& fn)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return "no pipe";
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return "no fork";
    }
    if (pid == 0) {
        ::close(fds[0]);
        std::string answer;
        // The groups and gid are dropped before the uid, because once setuid succeeds the process
        // may no longer change them.
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            answer = std::string("could not become nobody: ") + std::strerror(errno);
        else
            answer = fn();
        const ssize_t w = ::write(fds[1], answer.data(), answer.size());
        static_cast<void>(w);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string answer;
    char buf[512];
    // Reading ends when read returns 0, once the child's write end is closed. EINTR retries, and
    // any other error keeps what has arrived so far.
    for (ssize_t r; (r = ::read(fds[0], buf, sizeof buf)) != 0;) {
        if (r < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        answer.append(buf, static_cast<size_t>(r));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child that crashed or exited non-zero is reported together with whatever it wrote first.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child did not end normally: " + answer;
    return answer;
}

} // namespace qiv::test
