// Speed of the searches and lists over a catalogue of 10^6 entries: a
// sequential search, a Global Search and a Find Deleted that find nothing,
// so each reads and tests the whole catalogue. Each pass is paired with a
// plain read of the same entries file just before it (1 MiB blocks), and the
// best of each is compared ("of_raw"). An alphabetical search without key
// text, which walks the whole key index, is timed at 10^5 entries.

#include "platform/Files.h"
#include "platform/IndexEngine.h"
#include "platform/UserInterface.h"
#include "search/core/QuickView.h"
#include "search/core/RunHost.h"
#include "search/core/Runs.h"
#include "store/CatalogFiles.h"
#include "store/KeyIndex.h"
#include "store/SafeOpen.h"
#include "store/State.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace {

using namespace qiv;
using Clock = std::chrono::steady_clock;

// A catalogue of six fields (the first a key field), like the store's.
constexpr int kWidths[] = {30, 25, 20, 15, 10, 10};
// A text no entry holds: letters around a digit.
constexpr const char* kNowhere = "QXJ7ZWK";

using bench::QuietUi;

// The main window's part in a run, doing nothing.
class NoWindow : public RunHost
{
public:
    void setMainWindowEnabled(bool) override { }
    void eraseScreen() override { }
    void showHandedOver() override { ++handOvers; }
    void showQuickView(QuickView&) override { }
    int handOvers = 0;
};

class Workspace
{
public:
    Workspace() { setUi(&ui); }
    ~Workspace() { setUi(nullptr); }

    bench::Scratch scratch {"qivrunbench"};
    const std::string& dir = scratch.dir;
    QuietUi ui;
    std::vector<int64_t> written;
    std::vector<int64_t> indexed;
};

Workspace& ws()
{
    static Workspace w;
    return w;
}

std::string catName(int64_t n)
{
    return n >= 1000000 ? "RUNS6" : "RUNS5";
}

// Writes the catalogue of n active entries (once) and opens it as the
// current one.
bool openCatalog(int64_t n)
{
    ProgramState& s = state();
    if (s.DatFile != 0 && !CloseCatalog(s.DatFile))
        return false;
    s.DatFile = 0;
    const std::string name = catName(n);
    FieldDefs fields = defaultFieldDefs();
    fields[0].Attr = AttrKey;
    CatalogHeader header;
    for (size_t f = 0; f < std::size(kWidths); ++f)
        header.FieldLen[f] = static_cast<int16_t>(kWidths[f]);
    header.RecLen = static_cast<int16_t>(recordLengthFor(header.FieldLen));
    header.EntryCount = static_cast<int32_t>(n);
    if (std::find(ws().written.begin(), ws().written.end(), n) == ws().written.end()) {
        if (!WriteCatalogFormat(ws().dir + "/" + name, fields, header))
            return false;
        const int fileNo = SafeOpen(ws().dir + "/" + name + ".DAT", FileBinary);
        if (fileNo == 0)
            return false;
        std::vector<EntryRecord> batch;
        for (int32_t r = 1; r <= n; ++r) {
            EntryRecord e;
            e.Status = StatusActive;
            for (size_t f = 0; f < std::size(kWidths); ++f)
                e.Text[f] = bench::TextFor(r, static_cast<int>(f), 0, kWidths[f]);
            batch.push_back(std::move(e));
            if (batch.size() == 10000 || r == n) {
                if (!WriteEntries(batch, header, r - static_cast<int32_t>(batch.size()) + 1, fileNo))
                    return false;
                batch.clear();
            }
        }
        files::close(fileNo);
        ws().written.push_back(n);
    }
    resetState();
    s.ProgDir = s.DataDir = ws().dir;
    s.CatName = name;
    s.DatFile = OpenCatalog(ws().dir, name);
    s.CatSettings = CatalogSettings {};
    s.IndexHandle = -1;
    return s.DatFile != 0 && s.CatHeader.EntryCount == n;
}

// Times passes of a run that finds nothing over the whole catalogue, each
// beside a raw read of the same file.
void timeRun(benchmark::State& st, void (*run)(RunHost&), const std::function<void(ProgramState&)>& setUp)
{
    const int64_t n = st.range(0);
    if (!openCatalog(n)) {
        st.SkipWithError("the catalogue could not be made");
        return;
    }
    ProgramState& s = state();
    s.ReportDest = 0;
    setUp(s);
    const std::string path = ws().dir + "/" + catName(n) + ".DAT";
    const double bytes = static_cast<double>(n) * s.CatHeader.RecLen;
    NoWindow host;
    const int boxesBefore = ws().ui.boxes;
    double raw = 0;
    double best = 0;
    for (auto _ : st) {
        st.PauseTiming();
        raw = std::max(raw, bench::RawReadRate(path));
        st.ResumeTiming();
        const auto t0 = Clock::now();
        run(host);
        const double secs = std::chrono::duration<double>(Clock::now() - t0).count();
        if (secs > 0)
            best = std::max(best, bytes / secs);
    }
    if (host.handOvers != 0 || ws().ui.boxes - boxesBefore != static_cast<int>(st.iterations()))
        st.SkipWithError("the run found something");
    st.SetBytesProcessed(static_cast<int64_t>(static_cast<double>(st.iterations()) * bytes));
    st.counters["MB/s"] = best / 1e6;
    st.counters["raw_MB/s"] = raw / 1e6;
    st.counters["of_raw"] = raw > 0 ? best / raw : 0;
}

void BM_SeqSearchNothing(benchmark::State& st)
{
    timeRun(st, RunSearch, [](ProgramState& s) {
        s.SearchMode = 1;
        s.SearchCriteria = {SearchCriterion {1, kNowhere}};
    });
}

void BM_GlobalSearchNothing(benchmark::State& st)
{
    timeRun(st, RunGlobalSearch, [](ProgramState& s) { s.FindText = kNowhere; });
}

void BM_GlobalSearchNothingWithCase(benchmark::State& st)
{
    timeRun(st, RunGlobalSearch, [](ProgramState& s) {
        s.FindText = kNowhere;
        s.CaseSensitive = true;
    });
}

void BM_FindDeletedNothing(benchmark::State& st)
{
    timeRun(st, RunFindDeleted, [](ProgramState&) {});
}

// An alphabetical search whose criterion is on another field than the key
// field: it walks the whole key index, entry by entry, under the gauge.
void BM_AlphaSearchWithoutKeyText(benchmark::State& st)
{
    const int64_t n = st.range(0);
    if (!openCatalog(n)) {
        st.SkipWithError("the catalogue could not be made");
        return;
    }
    ProgramState& s = state();
    if (std::find(ws().indexed.begin(), ws().indexed.end(), n) == ws().indexed.end()) {
        s.Fields[0].Attr = AttrKey;
        KeyIndexSlots keySlots {};
        if (!CreateKeyIndexes(keySlots, s.Fields, s.CatHeader)) {
            st.SkipWithError("the key index could not be made");
            return;
        }
        EntryRecord e;
        bool built = true;
        for (int32_t r = 1; built && r <= n; ++r)
            built = ReadEntry(e, s.CatHeader, r, s.DatFile) && AddEntryKeys(keySlots, e, r);
        if (!CloseKeyIndexes(keySlots) || !built) {
            st.SkipWithError("the key index could not be built");
            return;
        }
        ws().indexed.push_back(n);
    }
    s.Fields[0].Attr = AttrKey;
    s.ReportDest = 0;
    s.SearchMode = 0;
    s.KeyField = 0;
    s.SearchCriteria = {SearchCriterion {1, kNowhere}};
    NoWindow host;
    for (auto _ : st)
        RunSearch(host);
    st.counters["entries/s"]
        = benchmark::Counter(static_cast<double>(st.iterations() * n), benchmark::Counter::kIsRate);
}

constexpr int64_t kSmall = 100000;
constexpr int64_t kLarge = 1000000;

BENCHMARK(BM_SeqSearchNothing)->Arg(kLarge)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlobalSearchNothing)->Arg(kLarge)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlobalSearchNothingWithCase)->Arg(kLarge)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindDeletedNothing)->Arg(kLarge)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlphaSearchWithoutKeyText)->Arg(kSmall)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace
