#pragma once
// Only one copy of the program runs for a user and program directory. A
// second start finds the first through a local socket and asks it to bring
// its main window forward, then ends.

#include <QLocalServer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

namespace qiv {

// A caption matches when it is longer than the prefix and begins with it,
// case ignored.
bool captionMatchesPrefix(const std::string& caption, const std::string& prefix);

// The first top-level window whose caption is longer than the prefix and
// begins with it, case ignored; nullptr when there is none.
QWidget* FindWindowByTitle(const QString& prefix);

class SingleInstance
{
public:
    explicit SingleInstance(const QString& serverName = defaultServerName());
    ~SingleInstance();

    static QString defaultServerName();

    // True when another copy answered and has been asked to show itself.
    bool handOverToRunningCopy(int timeoutMs = 500);
    // Starts answering later starts; onShow runs for each of them.
    bool listen(std::function<void()> onShow);

private:
    QString m_name;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace qiv
