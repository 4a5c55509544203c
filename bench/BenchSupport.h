#pragma once
// What the benchmarks share: a scratch folder for their catalogues, and the
// speed of a plain read to set their own reads beside.

#include <cstdint>
#include <string>

namespace qiv::bench {

// Makes a new folder under $TMPDIR (or /tmp) named prefix.XXXXXX; aborts
// when it cannot, as nothing can be measured then.
std::string MakeScratchDir(const char* prefix);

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

// Bytes per second of a plain read of the whole file in 1 MiB blocks; 0
// when it cannot be opened. bytesOut, when given, gets the bytes read.
double RawReadRate(const std::string& path, int64_t* bytesOut = nullptr);

} // namespace qiv::bench
