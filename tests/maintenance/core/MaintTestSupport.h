#pragma once
// Helpers of the maintenance tests: a picture of every file of a directory
// to compare before and after a command, and (support/ChildProcess.h) a
// child process in which a command meets a full disk or a directory it may
// not write.

#include <dirent.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <utility>

#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace qiv::test {

// Every ordinary file of dir (not below it) with its bytes.
inline std::map<std::string, std::string> snapshot(const std::string& dir)
{
    std::map<std::string, std::string> files;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string path = dir + "/" + e->d_name;
            struct stat st;
            if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                files[e->d_name] = TempProgramDir::readFile(path);
        }
        ::closedir(d);
    }
    return files;
}

// The names in a snapshot, for readable failures.
inline std::string namesOf(const std::map<std::string, std::string>& files)
{
    std::string names;
    for (const auto& [name, bytes] : files)
        names += name + " ";
    return names;
}

// Lets other users into a test's own temporary folder (not its parents).
inline void letOthersThrough(const std::string& testDir)
{
    ::chmod(testDir.c_str(), 0755);
}

// Makes a folder and the files in it read-only while it lives, as a folder
// of another user is to a user who is not root (runUnprivileged runs a
// test's command as one); then lets the folder and its files be written
// again.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(std::string dir)
        : m_dir(std::move(dir))
    {
        each(0444);
        ::chmod(m_dir.c_str(), 0555);
    }
    ~ReadOnlyFolder()
    {
        ::chmod(m_dir.c_str(), 0755);
        each(0644);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

private:
    void each(mode_t fileMode) const
    {
        if (DIR* d = ::opendir(m_dir.c_str())) {
            while (const dirent* e = ::readdir(d)) {
                const std::string path = m_dir + "/" + e->d_name;
                struct stat st;
                if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                    ::chmod(path.c_str(), fileMode);
            }
            ::closedir(d);
        }
    }

    std::string m_dir;
};

} // namespace qiv::test
