// Speed of the catalogue maintenance runs on 10^5 and 10^6 entries: a sort
// on three levels, ReIndex and Eliminate Deleted, three passes each, every
// pass on a fresh catalogue and timed beside its anchor in the same pass:
// `LC_ALL=C sort` over the same keys written to a text file (one sort per
// index the run builds; the file is written before the clock starts), and
// for Eliminate Deleted also a plain buffered write of the bytes of the
// entries it keeps. Wall-clock seconds (sort(1) is a process of its own):
// s_min, s_med, s_max (the run), anchor_s_min, _med, _max, and of_anchor,
// the ratio of the medians.

#include "maintenance/core/Purge.h"
#include "maintenance/core/ReIndex.h"
#include "maintenance/core/SortLevels.h"
#include "maintenance/core/SortRun.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/IndexEngine.h"
#include "platform/UserInterface.h"
#include "store/CatalogFiles.h"
#include "store/CatalogSession.h"
#include "store/CatalogSettings.h"
#include "store/KeyIndex.h"
#include "store/Records.h"
#include "store/SafeOpen.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

using namespace qiv;
using Clock = std::chrono::steady_clock;

// Title 30 (key), Author 25 (key), Genre 15, Year 4, Publisher 20, Notes 20.
constexpr int kWidths[] = {30, 25, 15, 4, 20, 20};
constexpr int kTitle = 0;
constexpr int kAuthor = 1;
constexpr int kYear = 3;

using bench::Letters;
using bench::Mix;

// A collection's texts: titles mostly unique, 5000 authors, 40 genres, a
// century of years; so the levels have ties as real sorts do.
void fillEntry(EntryRecord& e, int32_t r)
{
    const uint64_t h = Mix(static_cast<uint64_t>(r));
    e.Status = r % 10 == 3 ? StatusDeleted : StatusActive;
    e.Text[0] = Letters(h, 8 + static_cast<int>(h % 20), 30);
    e.Text[1] = Letters(Mix(h % 5000 + 7), 6 + static_cast<int>(h % 5000 % 15), 25);
    e.Text[2] = Letters(Mix(h % 40 + 99), 8, 15);
    e.Text[3] = std::to_string(1920 + (h >> 20) % 100);
    e.Text[4] = Letters(Mix(h % 300 + 1234), 12, 20);
    e.Text[5] = Letters(Mix(h + 5), 16, 20);
    e.NextRec = e.PrevRec = e.MemoRec = 0;
}

class BenchUi : public UserInterface
{
public:
    int msgBox(const std::string& prompt, MsgButtons buttons, MsgIcon, const std::string&) override
    {
        if (buttons == MsgButtons::YesNo)
            return AnsYes;
        std::fprintf(stderr, "box: %s\n", prompt.c_str());
        return AnsOK;
    }
    void beep() override { }
};

class Workspace
{
public:
    Workspace() { setUi(&ui); }
    ~Workspace() { setUi(nullptr); }
    bench::Scratch scratch {"qivmaint"};
    const std::string& dir = scratch.dir;
    BenchUi ui;
    bench::BenchState pieces;
    SortSetupState sortLevels;
};

Workspace& ws()
{
    static Workspace w;
    return w;
}

std::string catName(int64_t n)
{
    return n >= 1000000 ? "MAINT6" : "MAINT5";
}

// Writes the catalogue of n entries anew and opens it as the current one.
bool openFreshCatalog(int64_t n)
{
    bench::BenchState& s = ws().pieces;
    if (s.DatFile != 0)
        files::close(s.DatFile);
    s.DatFile = 0;
    CatalogHeader h;
    for (size_t f = 0; f < std::size(kWidths); ++f)
        h.FieldLen[f] = static_cast<int16_t>(kWidths[f]);
    h.RecLen = static_cast<int16_t>(recordLengthFor(h.FieldLen));
    h.EntryCount = static_cast<int32_t>(n);
    FieldDefs defs = defaultFieldDefs();
    defs[kTitle] = FieldDef {"Title         ", AttrKey};
    defs[kAuthor] = FieldDef {"Author        ", AttrKey};
    defs[kYear].Name = "Year          ";
    const std::string path = ws().dir + "/" + catName(n);
    std::remove((path + ".DAT").c_str());
    if (!WriteCatalogFormat(path, defs, h) || !SaveCatalogSettings(s, catName(n), CatalogSettings {}, ws().dir))
        return false;
    const int fileNo = SafeOpen(path + ".DAT", FileBinary);
    EntryRecord e;
    bool ok = fileNo != 0;
    for (int32_t r = 1; ok && r <= n; ++r) {
        fillEntry(e, r);
        ok = static_cast<bool>(WriteEntry(e, h, r, fileNo));
    }
    files::close(fileNo);
    s.DataDir = ws().dir;
    s.CatName = catName(n);
    s.DatFile = OpenCatalog(s, ws().dir, catName(n));
    return ok && s.DatFile != 0 && ReadCatalogSettings(s, catName(n), s.CatSettings);
}

// The keys of the fields, as the index compares them, one entry a line
// (tab between the fields, the entry number last), in a text file.
std::string writeKeyFile(int64_t n, const std::vector<int>& fields, const std::string& name)
{
    const std::string path = ws().dir + "/" + name + ".txt";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    EntryRecord e;
    for (int32_t r = 1; r <= n; ++r) {
        fillEntry(e, r);
        for (const int f : fields)
            out << FoldIndexKey(e.Text[static_cast<size_t>(f)]) << '\t';
        out << r << '\n';
    }
    return path;
}

// Seconds that `LC_ALL=C sort` takes over the file on the first k columns,
// stable, as the index keeps ties in order.
double sortSeconds(const std::string& path, int columns)
{
    std::string cmd = "LC_ALL=C sort -s -t \"$(printf '\\t')\"";
    for (int k = 1; k <= columns; ++k)
        cmd += " -k" + std::to_string(k) + "," + std::to_string(k);
    cmd += " -o /dev/null '" + path + "'";
    const auto t0 = Clock::now();
    if (std::system(cmd.c_str()) != 0)
        return 0;
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Seconds of a plain buffered write of bytes bytes (1 MiB blocks of one
// entry slot's worth of text repeated) into a new file, closed.
double plainWriteSeconds(int64_t bytes)
{
    const std::string path = ws().dir + "/PLAIN.DAT";
    const std::string block(1 << 20, 'x');
    const auto t0 = Clock::now();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    for (int64_t left = bytes; left > 0; left -= static_cast<int64_t>(block.size()))
        std::fwrite(block.data(), 1, static_cast<size_t>(std::min<int64_t>(left, block.size())), f);
    std::fclose(f);
    const double secs = std::chrono::duration<double>(Clock::now() - t0).count();
    std::remove(path.c_str());
    return secs;
}

// Three passes: each writes a fresh catalogue of n entries (not timed), then
// times body and, beside it, anchor. The spread of each and the ratio of
// the medians go into the counters.
void timedBeside(benchmark::State& st, const std::function<bool()>& body, const std::function<double()>& anchor)
{
    const int64_t n = st.range(0);
    std::vector<double> runs;
    std::vector<double> anchors;
    for (auto _ : st) {
        st.PauseTiming();
        if (!openFreshCatalog(n)) {
            st.SkipWithError("catalogue not written");
            return;
        }
        FlushIndexes();
        st.ResumeTiming();
        const auto t0 = Clock::now();
        if (!body()) {
            st.SkipWithError("the run failed");
            return;
        }
        FlushIndexes(); // the index files complete on disk
        runs.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        st.PauseTiming();
        anchors.push_back(anchor());
        st.ResumeTiming();
    }
    const bench::Spread r = bench::SpreadOf(runs);
    const bench::Spread a = bench::SpreadOf(anchors);
    bench::ReportSpread(st, "s", r, 1);
    bench::ReportSpread(st, "anchor_s", a, 1);
    st.counters["of_anchor"] = a.median > 0 ? r.median / a.median : 0;
    st.counters["entries/s"] = benchmark::Counter(r.median > 0 ? static_cast<double>(n) / r.median : 0);
}

void BM_Sort3Levels(benchmark::State& st)
{
    const int64_t n = st.range(0);
    const std::string keys = writeKeyFile(n, {kAuthor, kYear, kTitle}, "sortkeys");
    timedBeside(
        st,
        [] {
            SortSetupState& levels = ws().sortLevels;
            levels = {};
            for (const int f : {kAuthor, kYear, kTitle})
                AddSortLevel(levels, static_cast<int16_t>(f));
            return SortCatalog(ws().pieces, levels) == SortOutcome::Sorted;
        },
        [&keys] { return sortSeconds(keys, 3); });
}

// One sort(1) per key index, as the run builds one index per key field;
// the files are written once, before the passes.
struct KeyFieldSorts
{
    explicit KeyFieldSorts(int64_t n)
        : titles(writeKeyFile(n, {kTitle}, "titlekeys"))
        , authors(writeKeyFile(n, {kAuthor}, "authorkeys"))
    {
    }
    double seconds() const { return sortSeconds(titles, 1) + sortSeconds(authors, 1); }
    std::string titles;
    std::string authors;
};

void BM_ReIndex(benchmark::State& st)
{
    const KeyFieldSorts sorts(st.range(0));
    timedBeside(
        st, [] { return ReIndexCatalog(ws().pieces) == ReIndexOutcome::Rebuilt; },
        [&sorts] { return sorts.seconds(); });
}

// Beside the sorts of its key indexes, a plain write of the entries file
// it writes (the entries it keeps, nine in ten).
void BM_EliminateDeleted(benchmark::State& st)
{
    const KeyFieldSorts sorts(st.range(0));
    timedBeside(
        st, [] { return EliminateDeleted(ws().pieces) == PurgeOutcome::Purged; },
        [&sorts] {
            const bench::BenchState& s = ws().pieces;
            const int64_t bytes = (static_cast<int64_t>(s.CatHeader.EntryCount) + 1) * s.CatHeader.RecLen;
            return sorts.seconds() + plainWriteSeconds(bytes);
        });
}

constexpr int64_t kSmall = 100000;
constexpr int64_t kLarge = 1000000;

// Three passes each: the median and the spread are what count, not the
// best of one lucky pass.
constexpr int kPasses = 3;

BENCHMARK(BM_Sort3Levels)->Arg(kSmall)->Arg(kLarge)->Iterations(kPasses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReIndex)->Arg(kLarge)->Iterations(kPasses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EliminateDeleted)->Arg(kLarge)->Iterations(kPasses)->Unit(benchmark::kMillisecond);

} // namespace
