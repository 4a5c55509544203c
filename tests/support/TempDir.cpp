/*
 * Gives each test a temporary folder and clears the file layer's shared state on both creation and
 * destruction: open indexes and file handles are closed, and the open- and write-failure hooks are
 * cleared. Construction throws if the folder cannot be made. The static helpers read and write
 * whole files in binary, check for a path, and make folders.
 */
#include "TempDir.h"

#include "platform/Files.h"
#include "platform/IndexEngine.h"
#include "platform/UserInterface.h"

#include <gtest/gtest.h>

#include <QDir>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>

namespace qiv::test {

TempProgramDir::TempProgramDir()
{
    // Throwing here stops a test before it can run against an empty path.
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary directory");
    m_path = m_dir.path().toStdString();
    CloseAllIndexes();
    files::closeAll();
    files::setOpenFailureHook({});
    files::setWriteFailureHook({});
}

TempProgramDir::~TempProgramDir()
{
    CloseAllIndexes();
    files::closeAll();
    files::setOpenFailureHook({});
    files::setWriteFailureHook({});
}

std::string TempProgramDir::readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty string, since the stream reads nothing.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void TempProgramDir::writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool TempProgramDir::exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

void TempProgramDir::makeDir(const std::string& path)
{
    // A failed ASSERT_TRUE returns only from this helper, so the calling test keeps running after
    // marking the failure.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path))) << path;
}

} // namespace qiv::test
