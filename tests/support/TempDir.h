#pragma once
// A program directory of its own for each test: a temporary folder, with
// every file number and index handle closed when the test starts and ends.
// A test points its own state at it with setProgramDir(s.program, s.catalog,
// dir.path()).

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
    // Whether anything stands under path: a file, a folder, or a link,
    // which is not followed (a dangling one counts).
    static bool exists(const std::string& path);
    // Makes the folder path and the folders above it (the test fails if it
    // cannot).
    static void makeDir(const std::string& path);

private:
    QTemporaryDir m_dir;
    std::string m_path;
};

} // namespace qiv::test
