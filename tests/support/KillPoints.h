#pragma once
// Kill points: a command run in a child process that ends, as a kill -9
// would, at the entry of its N-th change to the file system (a write,
// truncation, rename, removal, folder made or removed), before the change
// is made. A test first counts the changes the command makes, then runs it
// once for each N and checks what the next open finds.
//
// The command runs in a forked child, so whatever it changes in memory (the
// program state, a scripted interface's queue) is the child's: queue its
// prompts inside the function. The parent sees only the files.

#include "platform/Files.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qiv::test {

// The exit code of a child ended at its kill point.
constexpr int kKilledAtChange = 77;

inline const char* changeName(files::Change c)
{
    switch (c) {
    case files::Change::Write: return "write";
    case files::Change::Truncate: return "truncate";
    case files::Change::Rename: return "rename";
    case files::Change::Remove: return "remove";
    case files::Change::MakeDir: return "mkdir";
    case files::Change::RemoveDir: return "rmdir";
    }
    return "?";
}

// What a child run of a command came to.
struct ChildRun
{
    bool started = false; // false: no child (fork or pipe failed)
    bool killed = false; // it ended at the kill point
    int exitCode = -1; // the command's result when it ran to its end
    int changes = 0; // the changes it made (or began, when killed)
    std::string lastChange; // "kind path" of the last change begun
};

namespace detail {

inline void writeAll(int fd, const std::string& s)
{
    for (size_t done = 0; done < s.size();) {
        const ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

// The child's report: the count on the first line, the last change on the
// second.
inline void report(int fd, int count, const std::string& last)
{
    writeAll(fd, std::to_string(count) + "\n" + last + "\n");
}

} // namespace detail

// Runs cmd in a child process; with killAt > 0 the child ends (_exit, no
// clean-up of any kind) at the entry of its killAt-th change. cmd's result
// is the child's exit code when it runs to its end.
inline ChildRun runCountingChanges(const std::function<int()>& cmd, int killAt = 0)
{
    ChildRun run;
    int fds[2];
    if (::pipe(fds) != 0)
        return run;
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return run;
    }
    if (pid == 0) {
        ::close(fds[0]);
        const int out = fds[1];
        int count = 0;
        std::string last;
        files::setChangeHook([&](files::Change c, const std::string& path) {
            ++count;
            last = std::string(changeName(c)) + " " + path;
            if (count == killAt) {
                detail::report(out, count, last);
                ::_exit(kKilledAtChange);
            }
        });
        const int rc = cmd();
        files::setChangeHook(nullptr);
        detail::report(out, count, last);
        ::_exit(rc == kKilledAtChange ? kKilledAtChange + 1 : rc);
    }
    ::close(fds[1]);
    std::string text;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) != 0;) {
        if (n < 0)
            break;
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return run;
    run.started = true;
    const size_t nl = text.find('\n');
    run.changes = nl == std::string::npos ? 0 : std::atoi(text.substr(0, nl).c_str());
    if (nl != std::string::npos)
        run.lastChange = text.substr(nl + 1, text.find('\n', nl + 1) - nl - 1);
    run.exitCode = WEXITSTATUS(status);
    run.killed = killAt > 0 && run.exitCode == kKilledAtChange && run.changes == killAt;
    return run;
}

// The changes cmd makes when it runs to its end; -1 when the child could
// not be run.
inline int countChanges(const std::function<int()>& cmd)
{
    const ChildRun run = runCountingChanges(cmd);
    return run.started ? run.changes : -1;
}

// Runs cmd in a child that is killed at its n-th change.
inline ChildRun runKilledAt(int n, const std::function<int()>& cmd)
{
    return runCountingChanges(cmd, n);
}

// The kill points to try for a command of count changes: every one when
// there are at most most of them, else most points spread over the whole
// command, the first and the last among them.
inline std::vector<int> killPoints(int count, int most = 40)
{
    std::vector<int> points;
    if (count <= 0)
        return points;
    if (count <= most) {
        for (int n = 1; n <= count; ++n)
            points.push_back(n);
        return points;
    }
    for (int i = 0; i < most; ++i)
        points.push_back(1 + static_cast<int>(static_cast<long long>(count - 1) * i / (most - 1)));
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

} // namespace qiv::test
