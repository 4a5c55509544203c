#include "PicSoundFiles.h"

#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/SupportLib.h"

#include <QFile>

#include <sys/stat.h>

namespace qiv {

std::optional<std::string> CatalogFilePath(const CatalogSession& cat, const std::string& name)
{
    // A name in the field is a file of the catalogue directory, never a path.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos
        || name.find('\0') != std::string::npos)
        return std::nullopt;
    const std::string path = files::resolveCase(cat.DataDir + "/" + QFile::encodeName(fromAnsi(name)).toStdString());
    // Only an ordinary file of the folder is read: a link is not followed,
    // and a pipe or device would hang the reader.
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return std::nullopt;
    return path;
}

QString CatalogFileQPath(const CatalogSession& cat, const std::string& name)
{
    const std::optional<std::string> path = CatalogFilePath(cat, name);
    return path ? QFile::decodeName(QByteArray::fromStdString(*path)) : QString();
}

std::string WavNameOf(const std::string& field21)
{
    std::string buffer(kNameBufferLen, ' ');
    return GetWAVName(field21, buffer) == 0 ? std::string(rtrim(buffer)) : std::string();
}

std::string BmpNameOf(const std::string& field21)
{
    std::string buffer(kNameBufferLen, ' ');
    return GetBMPName(field21, buffer) == 0 ? std::string(rtrim(buffer)) : std::string();
}

} // namespace qiv
