// A fresh process for the Save benchmark: opens a catalogue as the program
// opens one at start-up and saves entries in it, printing for each Save its
// wall-clock time and its processor time (microseconds) and the memory
// pages it touched for the first time (minor page faults), all on one line.
// Usage: qiv_save_probe DIR NAME ENTRIES SEED SAVES
// The catalogue's first three fields are its key fields; each Save gives an
// existing entry new texts in them.

#include "platform/Files.h"
#include "platform/IndexEngine.h"
#include "platform/UserInterface.h"
#include "store/CatalogFiles.h"
#include "store/EntryUpdate.h"
#include "store/KeyIndex.h"

#include "../BenchSupport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <sys/resource.h>

namespace {

using namespace qiv;

constexpr int kWidths[] = {30, 25, 20, 15, 10, 10};

double cpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6)
        return 2;
    const std::string dir = argv[1];
    const std::string name = argv[2];
    const auto n = static_cast<int32_t>(std::atol(argv[3]));
    const auto seed = static_cast<uint32_t>(std::atol(argv[4]));
    const int saves = std::atoi(argv[5]);
    bench::QuietUi ui;
    setUi(&ui);
    InitIndexes();
    bench::BenchState s;
    s.ProgDir = s.DataDir = dir;
    s.CatName = name;
    s.DatFile = OpenCatalog(s, dir, name);
    if (s.DatFile == 0)
        return 3;
    // As the main window does once it is shown, before the user's first Save.
    PrepareKeyIndexes(dir, name, s.Fields);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int32_t> pick(1, n);
    for (int i = 0; i < saves; ++i) {
        const int32_t r = pick(rng);
        EntryRecord e;
        e.Status = StatusActive;
        for (size_t f = 0; f < std::size(kWidths); ++f)
            e.Text[f] = bench::TextFor(
                r, static_cast<int>(f), f < 3 ? 1000 + seed * 64 + static_cast<uint32_t>(i) : 0, kWidths[f]);
        rusage before {};
        getrusage(RUSAGE_SELF, &before);
        const double cpu0 = cpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        if (!StoreEntry(s, e, r))
            return 4;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double cpu = cpuSeconds() - cpu0;
        rusage after {};
        getrusage(RUSAGE_SELF, &after);
        std::printf("%.1f %.1f %ld ", wall * 1e6, cpu * 1e6, after.ru_minflt - before.ru_minflt);
    }
    std::printf("\n");
    const bool closed = static_cast<bool>(CloseCatalog(s, s.DatFile));
    CloseAllIndexes();
    setUi(nullptr);
    return closed && ui.boxes == 0 ? 0 : 5;
}
