#pragma once
// An X display of the test's own: a virtual X server (Xvfb) on a free
// display number with a window manager (openbox) on it, started before the
// test program makes its QApplication and stopped when the program ends, so
// that the windows under test meet a real window manager's activation and
// focus changes. Where no such display can be had, the tests say why and
// skip.

#include <string>

namespace qiv::test {

class XSession
{
public:
    XSession() = default;
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // Starts the server and the window manager; false, with the reason in
    // whyNot(), when a program is missing or does not come up in time.
    bool start();
    void stop();

    bool running() const { return m_display >= 0; }
    // ":N" of the running server.
    std::string display() const { return ":" + std::to_string(m_display); }
    const std::string& whyNot() const { return m_whyNot; }

    // The session of this test program (set by its main()).
    static XSession& current();

private:
    bool fail(const std::string& why);

    int m_display = -1;
    int m_serverPid = -1;
    int m_wmPid = -1;
    std::string m_dir; // where the window manager marks that it is up
    std::string m_whyNot;
};

} // namespace qiv::test
