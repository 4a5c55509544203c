#pragma once
// Another copy of the program, as a child process the test runs beside
// itself: the child runs its work (opening a catalogue, saving, running a
// command) and can stop at a point of it, telling the test, until the test
// lets it go on. The test meanwhile does what a second copy would. The
// child's own state is a copy of the test's at the fork, so the test must
// hold no catalogue lock the child is to take for itself.

#include <functional>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qiv::test {

class OtherCopy
{
public:
    // Starts the child, which runs work and ends with its answer. The child
    // is ended after seconds at most, so a copy that hangs fails the test
    // rather than the run.
    explicit OtherCopy(const std::function<int(OtherCopy&)>& work, unsigned seconds = 60)
    {
        if (::pipe(m_toTest) != 0 || ::pipe(m_toChild) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::alarm(seconds);
            ::close(m_toTest[0]);
            ::close(m_toChild[1]);
            m_inChild = true;
            ::_exit(work(*this));
        }
        ::close(m_toTest[1]);
        ::close(m_toChild[0]);
    }
    ~OtherCopy()
    {
        if (m_pid > 0 && !m_ended) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (!m_inChild) {
            ::close(m_toTest[0]);
            ::close(m_toChild[1]);
        }
    }
    OtherCopy(const OtherCopy&) = delete;
    OtherCopy& operator=(const OtherCopy&) = delete;

    // In the child: tells the test it stands here, and waits for goOn.
    void pauseHere()
    {
        char c = 'p';
        if (::write(m_toTest[1], &c, 1) != 1 || ::read(m_toChild[0], &c, 1) != 1)
            ::_exit(98);
    }

    // In the test: waits until the child stands at a pause (true) or has
    // ended without one (false).
    bool waitForPause()
    {
        char c = 0;
        return ::read(m_toTest[0], &c, 1) == 1;
    }
    void goOn()
    {
        char c = 'g';
        static_cast<void>(::write(m_toChild[1], &c, 1));
    }
    // Waits for the child's end: its answer, -1 when it did not end normally.
    int finish()
    {
        int status = 0;
        const bool waited = m_pid > 0 && ::waitpid(m_pid, &status, 0) == m_pid;
        m_ended = true;
        return waited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    int m_toTest[2] {-1, -1};
    int m_toChild[2] {-1, -1};
    pid_t m_pid = -1;
    bool m_inChild = false;
    bool m_ended = false;
};

} // namespace qiv::test
