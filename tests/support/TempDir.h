#pragma once
// A program directory of its own for each test: a temporary folder, with
// every file number and index handle closed when the test starts and ends.
// A test points its own state at it with setProgramDir(s, s, dir.path()).

#include <string>

#include <QTemporaryDir>

namespace qiv::test {

class TempProgramDir
{
public:
    TempProgramDir();
    ~TempProgramDir();

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

    static std::string readFile(const std::string& path);
    static void writeFile(const std::string& path, const std::string& bytes);

private:
    QTemporaryDir m_dir;
    std::string m_path;
};

} // namespace qiv::test
