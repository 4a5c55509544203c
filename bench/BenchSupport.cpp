/*
 * Helpers the benchmarks share: scratch directories, deterministic text from a mixing hash, a
 * baseline read of a file, and timing statistics put into benchmark counters. Scratch makes its
 * directory first, then starts the index engine. On destruction it closes every index and file
 * before removing the tree. RawReadSeconds wraps RawReadRate, so both time the same 1 MiB pread
 * loop.
 */
#include "BenchSupport.h"

#include "platform/Files.h"
#include "platform/IndexEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace qiv::bench {

std::string MakeScratchDir(const char* prefix)
{
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR falls back to /tmp; mkdtemp rewrites the trailing XXXXXX in place, so tmpl
    // then holds the made path.
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/" + prefix + ".XXXXXX";
    if (!::mkdtemp(tmpl.data()))
        std::abort();
    return tmpl;
}

Scratch::Scratch(const char* prefix)
    : dir(MakeScratchDir(prefix))
{
    InitIndexes();
}

Scratch::~Scratch()
{
    CloseAllIndexes();
    files::closeAll();
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

uint64_t Mix(uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

std::string Letters(uint64_t h, int len, int width, char first)
{
    std::string s(static_cast<size_t>(width), ' ');
    for (int i = 0; i < len && i < width; ++i) {
        // Each hash yields 12 letters of 5 bits (60 bits), so a fresh Mix is drawn at i = 0, 12,
        // 24 and so on.
        if (i % 12 == 0)
            h = Mix(h);
        s[static_cast<size_t>(i)] = static_cast<char>(first + (h >> (5 * (i % 12))) % 26);
    }
    return s;
}

std::string TextFor(int32_t r, int f, uint32_t v, int width)
{
    const uint64_t h = Mix((static_cast<uint64_t>(r) << 24) ^ (static_cast<uint64_t>(f) << 16) ^ v);
    // The length is 4 + h % (width - 5), so for width 30 it runs from 4 to 28.
    return Letters(h, 4 + static_cast<int>(h % static_cast<uint64_t>(width - 5)), width);
}

double RawReadRate(const std::string& path, int64_t* bytesOut)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    std::vector<char> buf(1 << 20);
    int64_t total = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (off_t pos = 0;; pos += static_cast<off_t>(buf.size())) {
        const ssize_t got = ::pread(fd, buf.data(), buf.size(), pos);
        // Zero marks the end of the file and a negative value an error; both end the loop.
        if (got <= 0)
            break;
        total += got;
        benchmark::DoNotOptimize(buf.data());
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ::close(fd);
    if (bytesOut)
        *bytesOut = total;
    return secs > 0 ? static_cast<double>(total) / secs : 0;
}

Spread SpreadOf(std::vector<double> values)
{
    Spread s;
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    s.min = values.front();
    s.max = values.back();
    const size_t mid = values.size() / 2;
    // For an even count the two middle values are averaged: {1, 2, 4, 8} gives 3.
    s.median = values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
    return s;
}

void ReportSpread(benchmark::State& st, const std::string& name, const Spread& s, double scale)
{
    st.counters[name + "_min"] = s.min * scale;
    st.counters[name + "_med"] = s.median * scale;
    st.counters[name + "_max"] = s.max * scale;
}

double RawReadSeconds(const std::string& path)
{
    const double t0 = CpuSeconds();
    // An unopenable or empty file gives 0 seconds.
    if (RawReadRate(path) <= 0)
        return 0;
    return CpuSeconds() - t0;
}

double CpuSeconds()
{
    timespec t {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

} // namespace qiv::bench
