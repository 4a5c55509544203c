/*
 * Runs a private Xvfb server with an openbox window manager on it for the test program, and takes
 * them down again. start() finds both programs on the executable path, makes a temporary folder
 * for logs and a ready mark, and spawns Xvfb with a pipe on which the server reports its display
 * number. It then spawns openbox on that display and waits for the mark file that openbox's
 * start-up command touches. Every failure goes through fail(), which ends whatever was started,
 * sets the display to -1 and records the reason; it clears m_dir, so the folder and its logs stay
 * on disk. stop(), also run by the destructor, ends the window manager before the server and
 * removes the folder.
 */
#include "XSession.h"

#include <QStandardPaths>
#include <QString>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qiv::test {

namespace {

using Clock = std::chrono::steady_clock;
// Limit for Xvfb to report its display; openbox then gets the same span again past that deadline,
// so a start can take up to 20 seconds.
constexpr auto kStartTimeout = std::chrono::seconds(10);

// Gives an empty string when the program is not on the executable path, which start() reports as
// not installed.
std::string findProgram(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name)).toStdString();
}

// Starts a program with the environment of this one plus `extraEnv`, its
// output into `log`, and `passFd` (when not -1) as its descriptor 3. The
// child ends with this process: a test that crashes leaves no server behind.
pid_t spawn(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
    const std::string& log, int passFd)
{
    // NAME=value entries: those of extraEnv replace this program's own.
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    // Starts from the extra entries, then adds each inherited entry whose name none of them has;
    // e.g. extraEnv {"DISPLAY=:5"} drops an inherited DISPLAY=:0 but keeps PATH.
    std::vector<std::string> envStrings = extraEnv;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        bool replaced = false;
        for (const std::string& extra : extraEnv)
            replaced = replaced || nameOf(extra) == nameOf(entry);
        if (!replaced)
            envStrings.push_back(entry);
    }
    // These pointers point into envStrings and argStrings, so those vectors must stay alive until
    // execve.
    std::vector<char*> envp;
    for (std::string& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStrings {program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStrings)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // Read before fork: if the parent dies before PR_SET_PDEATHSIG takes effect, getppid() differs
    // and the child exits at once instead of running unwatched.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid; // the child's number, or -1
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)
        _exit(127);
    // If the log cannot be opened, the child keeps the inherited output descriptors.
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out >= 0) {
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
    }
    // The pipe was made with O_CLOEXEC; the copy that dup2 puts at 3 lacks that flag, so it
    // survives execve and reaches Xvfb.
    if (passFd >= 0)
        dup2(passFd, 3);
    execve(program.c_str(), argv.data(), envp.data());
    // Reached only when execve fails; the parent then sees the child gone through alive().
    _exit(127);
}

bool alive(int pid)
{
    // waitpid with WNOHANG returns 0 for a running child and reaps one that has ended.
    return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0;
}

void end(int& pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (waitpid(pid, nullptr, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid = -1;
}

} // namespace

XSession::~XSession()
{
    stop();
}

XSession& XSession::current()
{
    // Built on first call and destroyed at program exit, where the destructor runs stop().
    static XSession session;
    return session;
}

bool XSession::fail(const std::string& why)
{
    // The folder stays: the message points at the logs in it.
    end(m_wmPid);
    end(m_serverPid);
    m_display = -1;
    m_dir.clear();
    m_whyNot = why;
    return false;
}

bool XSession::start()
{
    const std::string server = findProgram("Xvfb");
    if (server.empty())
        return fail("Xvfb is not installed (scripts/deps.sh installs the package xvfb)");
    const std::string wm = findProgram("openbox");
    if (wm.empty())
        return fail("openbox is not installed (scripts/deps.sh installs it)");
    // mkdtemp replaces the six X's in place and creates the folder.
    char dirTemplate[] = "/tmp/qiv-x11-XXXXXX";
    if (!mkdtemp(dirTemplate))
        return fail(std::string("no temporary folder: ") + std::strerror(errno));
    m_dir = dirTemplate;

    // Xvfb picks a free display number itself and writes it to descriptor 3.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return fail(std::string("no pipe: ") + std::strerror(errno));
    m_serverPid = spawn(server, {"-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"}, {},
        m_dir + "/Xvfb.log", fds[1]);
    // With the parent's write end closed, read returns 0 once Xvfb exits without writing, which
    // ends the loop below.
    close(fds[1]);
    std::string number;
    const auto deadline = Clock::now() + kStartTimeout;
    // Polls 100 ms at a time until a newline ends the number or the deadline passes.
    while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
        pollfd p {fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char buf[16];
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0)
                break; // the server ended without a display
            number.append(buf, static_cast<size_t>(n));
        }
    }
    close(fds[0]);
    // Needs a whole line and a live server; e.g. "5\n" gives display 5, and display() then gives
    // ":5". atoi stops at the newline.
    if (number.find('\n') == std::string::npos || !alive(m_serverPid))
        return fail("Xvfb did not start (see its log in " + m_dir + ")");
    m_display = std::atoi(number.c_str());

    // openbox runs its start-up command once it manages the screen.
    const std::string mark = m_dir + "/wm-up";
    // openbox inherits this environment with DISPLAY replaced by the new server's.
    m_wmPid = spawn(
        wm, {"--sm-disable", "--startup", "touch " + mark}, {"DISPLAY=" + display()}, m_dir + "/openbox.log", -1);
    while (!std::filesystem::exists(mark)) {
        // Its deadline is kStartTimeout past Xvfb's deadline.
        if (!alive(m_wmPid) || Clock::now() > deadline + kStartTimeout)
            return fail("openbox did not start (see its log in " + m_dir + ")");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Running it again does nothing more: end() skips pids already set to -1 and the folder is removed
// only while m_dir is set.
void XSession::stop()
{
    end(m_wmPid);
    end(m_serverPid);
    m_display = -1;
    if (!m_dir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
        m_dir.clear();
    }
}

} // namespace qiv::test
