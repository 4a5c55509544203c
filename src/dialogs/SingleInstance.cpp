/*
 * Keeps one running copy of the program per user and program directory by means of a named local
 * socket. At start-up handOverToRunningCopy is called first: if a copy answers, it is sent SHOW
 * and the caller can end. Otherwise listen claims the name and runs onShow for each later start
 * that sends SHOW. FindWindowByTitle finds a top-level window by a case-blind caption prefix.
 */
#include "SingleInstance.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QLocalSocket>
#include <unistd.h>

#include <cctype>

namespace qiv {

namespace {
const QByteArray kShowRequest = "SHOW\n";
}

bool captionMatchesPrefix(const std::string& caption, const std::string& prefix)
{
    // An equal length fails too: with prefix "qiv", "QIV Main" matches but "QIV" alone does not,
    // and an empty prefix matches any caption that is not empty.
    if (caption.size() <= prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(caption[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

QWidget* FindWindowByTitle(const QString& prefix)
{
    const std::string p = prefix.toStdString();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (captionMatchesPrefix(w->windowTitle().toStdString(), p))
            return w;
    }
    return nullptr;
}

SingleInstance::SingleInstance(const QString& serverName)
    : m_name(serverName)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultServerName()
{
    // The user id keeps each user's copy apart; when QIV_HOME is set, the first 12 hex digits of
    // its SHA-1 keep installations apart.
    QString name = QStringLiteral("qivanta-%1").arg(::getuid());
    // Two program directories are two installations, each with one copy.
    const QByteArray home = qgetenv("QIV_HOME");
    if (!home.isEmpty())
        name += QLatin1Char('-')
            + QString::fromLatin1(QCryptographicHash::hash(home, QCryptographicHash::Sha1).toHex().left(12));
    return name;
}

bool SingleInstance::handOverToRunningCopy(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    // No server within the timeout means no running copy; once connected, true is returned whether
    // or not the write finished.
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kShowRequest);
    socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen(std::function<void()> onShow)
{
    m_server = std::make_unique<QLocalServer>();
    // Only the same user may connect to the socket.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        // A socket left behind by a copy that crashed: nobody answered on
        // it, so it can go.
        QLocalServer::removeServer(m_name);
        if (!m_server->listen(m_name))
            return false;
    }
    QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(), [this, onShow] {
        // Drains every pending connection; each peer runs onShow when a read contains SHOW, and
        // deletes itself when it disconnects.
        while (QLocalSocket* peer = m_server->nextPendingConnection()) {
            QObject::connect(peer, &QLocalSocket::readyRead, peer, [peer, onShow] {
                if (peer->readAll().contains("SHOW"))
                    onShow();
            });
            QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        }
    });
    return true;
}

} // namespace qiv
