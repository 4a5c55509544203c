#include "ProgramDir.h"

#include "Files.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtGlobal>

#include <cstdlib>
#include <unistd.h>

namespace qiv {

namespace {

QString fsName(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string fsBytes(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

std::string withoutTrailingSlash(std::string dir)
{
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

// The absolute form of dir, made when it does not exist; empty when it is
// not a directory and cannot be made.
std::string ensureDir(const std::string& dir)
{
    if (dir.empty())
        return {};
    const QString abs = QDir(fsName(dir)).absolutePath();
    if (!QFileInfo(abs).isDir())
        files::noteChange(files::Change::MakeDir, fsBytes(abs));
    if (!QDir().mkpath(abs))
        return {};
    return withoutTrailingSlash(fsBytes(QDir::cleanPath(abs)));
}

bool isWritableDir(const std::string& dir)
{
    return !dir.empty() && QFileInfo(fsName(dir)).isDir() && ::access(dir.c_str(), W_OK | X_OK) == 0;
}

} // namespace

std::string decideProgramDir(const std::string& executableDir)
{
    if (const char* home = std::getenv("QIV_HOME"); home && *home) {
        const std::string dir = ensureDir(home);
        if (!dir.empty())
            return dir;
        qWarning("QIV_HOME (%s) is not a directory that can be used; looking elsewhere", home);
    }
    if (isWritableDir(executableDir))
        return withoutTrailingSlash(fsBytes(QDir::cleanPath(QDir(fsName(executableDir)).absolutePath())));
    const std::string data = ensureDir(fsBytes(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
    if (!data.empty())
        return data;
    // Nowhere to write: the executable's directory still holds what the
    // program can read, and every write reports its own failure.
    return withoutTrailingSlash(executableDir.empty() ? std::string(".") : executableDir);
}

} // namespace qiv
