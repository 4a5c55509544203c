#pragma once
// What the benchmarks share: a scratch folder for their catalogues, and the
// speed of a plain read to set their own reads beside.

#include "platform/UserInterface.h"
#include "search/core/SearchSettings.h"
#include "store/BrowseCursor.h"
#include "store/CatalogSession.h"
#include "store/ProgramSettings.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qiv::bench {

// Makes a new folder under $TMPDIR (or /tmp) named prefix.XXXXXX; aborts
// when it cannot, as nothing can be measured then.
std::string MakeScratchDir(const char* prefix);

// The pieces of the program's state that a benchmark hands to the code it
// measures: the open catalogue, the program's settings, the browse cursor
// and the search settings. Each benchmark's workspace owns one (it converts
// to each piece).
struct BenchState : ProgramSettings, CatalogSession, BrowseCursor, SearchSettings
{
};

// A scratch folder with the key index engine started; at the end every
// index and file is closed and the folder removed with all it holds.
class Scratch
{
public:
    explicit Scratch(const char* prefix);
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const std::string dir;
};

// Answers every box with OK, counting them, and shows nothing.
class QuietUi : public UserInterface
{
public:
    int msgBox(const std::string&, MsgButtons, MsgIcon, const std::string&) override
    {
        ++boxes;
        return AnsOK;
    }
    void beep() override { }
    int boxes = 0;
};

// A well-mixed 64-bit hash of x (splitmix64's finaliser).
uint64_t Mix(uint64_t x);

// len letters from first on (first + 0..25) drawn from the hash h, then
// blanks to the width.
std::string Letters(uint64_t h, int len, int width, char first = 'A');

// Text of field f of entry r in its v-th version: 4 to width-2 capital
// letters, blank-padded to the width. The same arguments always give the
// same text.
std::string TextFor(int32_t r, int f, uint32_t v, int width);

// Bytes per second of a plain read of the whole file in 1 MiB blocks; 0
// when it cannot be opened. bytesOut, when given, gets the bytes read.
double RawReadRate(const std::string& path, int64_t* bytesOut = nullptr);

// The least, middle and greatest of a set of timings (the machine may be
// busy with other work: only timings taken side by side are compared).
struct Spread
{
    double min = 0;
    double median = 0;
    double max = 0;
};
Spread SpreadOf(std::vector<double> values);

// Puts a spread into the counters as NAME_min, NAME_med and NAME_max, each
// multiplied by scale (1e3 for milliseconds from seconds, say).
void ReportSpread(benchmark::State& st, const std::string& name, const Spread& s, double scale);

// Seconds of a plain read of the whole file in 1 MiB blocks (processor
// time of the calling thread, see CpuSeconds).
double RawReadSeconds(const std::string& path);

// Processor time of the calling thread, in seconds. On a machine loaded by
// other work (and under nice) the wall clock mostly measures the waiting
// for a processor; what a piece of work costs shows in its processor time.
double CpuSeconds();

} // namespace qiv::bench
