// qivback: copies every file of one catalogue into a new dated folder in the
// BACKUP folder of the catalogue's directory. The one argument is the
// catalogue's directory and name without extension (/data/BOOKS). Prints the
// new folder on success; the exit status says how it went (0 done, 1 bad
// argument, 2 no such catalogue, 3 the copy failed).

#include "maintenance/core/CatMaintBackup.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2 || argv[1][0] == '\0') {
        std::fprintf(stderr, "usage: qivback CATALOG_DIRECTORY/NAME\n");
        return qiv::BackupUsage;
    }
    // The lock of the program that started this one, when it handed one over.
    const char* fd = std::getenv(qiv::kBackupLockFdVariable);
    const int lockFd = fd && *fd ? std::atoi(fd) : -1;
    const qiv::BackupResult result = qiv::BackupCatalogFiles(argv[1], std::time(nullptr), lockFd);
    if (result.status != qiv::BackupDone) {
        std::fprintf(stderr, "%s\n", result.error.c_str());
        return result.status;
    }
    std::printf("%s\n", result.folder.c_str());
    return qiv::BackupDone;
}
