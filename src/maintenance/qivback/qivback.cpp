// qivback: copies every file of one catalogue into a new dated folder in the
// BACKUP folder of the catalogue's directory. The one argument is the
// catalogue's directory and name without extension (/data/BOOKS). While it
// copies it prints its progress, one line per block ("copied 65536 of
// 1048576 bytes"); on success the last line is the new folder. The exit
// status says how it went (0 done, 1 bad argument, 2 no such catalogue, 3
// the copy failed, 4 stopped by SIGTERM, SIGINT or SIGHUP, which remove
// what was copied).

#include "maintenance/core/CatMaintBackup.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <signal.h>
#include <string>

namespace {

volatile std::sig_atomic_t g_stop = 0;

extern "C" void askToStop(int)
{
    g_stop = 1;
}

// A stop signal ends the copy at its next block. No SA_RESTART: a progress
// line that the reader does not take ends its wait at once. A reader that
// has gone does not end the copy.
void stopOnSignals()
{
    struct sigaction stop
    {
    };
    stop.sa_handler = askToStop;
    sigemptyset(&stop.sa_mask);
    stop.sa_flags = 0;
    for (const int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &stop, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

bool printProgress(int64_t copied, int64_t total)
{
    if (g_stop == 0) {
        std::printf("%s\n", qiv::BackupProgressLine(copied, total).c_str());
        std::fflush(stdout);
    }
    return g_stop == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || argv[1][0] == '\0') {
        std::fprintf(stderr, "usage: qivback CATALOG_DIRECTORY/NAME\n");
        return qiv::BackupUsage;
    }
    stopOnSignals();
    // The lock of the program that started this one, when it handed one over.
    const char* fd = std::getenv(qiv::kBackupLockFdVariable);
    const int lockFd = fd && *fd ? std::atoi(fd) : -1;
    const qiv::BackupResult result = qiv::BackupCatalogFiles(argv[1], std::time(nullptr), printProgress, lockFd);
    if (result.status != qiv::BackupDone) {
        std::fprintf(stderr, "%s\n", result.error.c_str());
        return result.status;
    }
    std::printf("%s\n", result.folder.c_str());
    return qiv::BackupDone;
}
