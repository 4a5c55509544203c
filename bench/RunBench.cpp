// Speed of the searches and lists over a catalogue of 10^6 entries: a
// sequential search, a Global Search and a Find Deleted that find nothing,
// so each reads and tests the whole catalogue. Each pass is paired with a
// plain read of the same entries file just before it (1 MiB blocks), and the
// best of each is compared ("of_raw"). An alphabetical search without key
// text, which walks the whole key index, is timed at 10^5 entries. The
// catalogue is linked in a sort chain of its own (a shuffled order, as a
// sort by random texts leaves it), so the same search runs once in entry
// order and once along the chain, each beside a raw read.

#include "platform/Files.h"
#include "platform/IndexEngine.h"
#include "platform/UserInterface.h"
#include "reports/core/ReportRun.h"
#include "reports/core/ReportState.h"
#include "search/core/QuickView.h"
#include "search/core/RunContext.h"
#include "search/core/RunHost.h"
#include "search/core/Runs.h"
#include "store/CatalogFiles.h"
#include "store/CatalogSession.h"
#include "store/KeyIndex.h"
#include "store/ProgramSettings.h"
#include "store/Records.h"
#include "store/SafeOpen.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numeric>
#include <random>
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
    bench::BenchState pieces;
    ReportState reports;
    std::vector<int64_t> written;
    std::vector<int64_t> indexed;
    std::map<int64_t, std::pair<int32_t, int32_t>> chainEnds; // first, last
};

Workspace& ws()
{
    static Workspace w;
    return w;
}

// What a run is handed: the workspace's pieces and its report state.
RunContext runContext()
{
    bench::BenchState& s = ws().pieces;
    return RunContext {s, s, s, s, ws().reports};
}

std::string catName(int64_t n)
{
    return n >= 1000000 ? "RUNS6" : "RUNS5";
}

// Writes the catalogue of n active entries (once) and opens it as the
// current one.
bool openCatalog(int64_t n)
{
    bench::BenchState& s = ws().pieces;
    if (s.DatFile != 0 && !CloseCatalog(s, s.DatFile))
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
        // The sort chain: entries in a shuffled order, the last naming
        // itself.
        std::vector<int32_t> order(static_cast<size_t>(n));
        std::iota(order.begin(), order.end(), 1);
        std::shuffle(order.begin(), order.end(), std::mt19937(99));
        std::vector<int32_t> next(static_cast<size_t>(n) + 1);
        std::vector<int32_t> prev(static_cast<size_t>(n) + 1);
        for (size_t i = 0; i < order.size(); ++i) {
            next[static_cast<size_t>(order[i])] = i + 1 < order.size() ? order[i + 1] : order[i];
            prev[static_cast<size_t>(order[i])] = i > 0 ? order[i - 1] : order[i];
        }
        ws().chainEnds[n] = {order.front(), order.back()};
        std::vector<EntryRecord> batch;
        for (int32_t r = 1; r <= n; ++r) {
            EntryRecord e;
            e.Status = StatusActive;
            e.NextRec = next[static_cast<size_t>(r)];
            e.PrevRec = prev[static_cast<size_t>(r)];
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
    s = bench::BenchState {};
    s.ProgDir = s.DataDir = ws().dir;
    s.CatName = name;
    s.DatFile = OpenCatalog(s, ws().dir, name);
    s.CatSettings = CatalogSettings {};
    s.IndexHandle = -1;
    return s.DatFile != 0 && s.CatHeader.EntryCount == n;
}

// Times passes of a run that finds nothing over the whole catalogue, each
// beside a raw read of the same file.
void timeRun(benchmark::State& st, void (*run)(const RunContext&, RunHost&),
    const std::function<void(bench::BenchState&)>& setUp)
{
    const int64_t n = st.range(0);
    if (!openCatalog(n)) {
        st.SkipWithError("the catalogue could not be made");
        return;
    }
    bench::BenchState& s = ws().pieces;
    s.ReportDest = 0;
    setUp(s);
    const std::string path = ws().dir + "/" + catName(n) + ".DAT";
    const double bytes = static_cast<double>(n) * s.CatHeader.RecLen;
    NoWindow host;
    const RunContext ctx = runContext();
    const int boxesBefore = ws().ui.boxes;
    double raw = 0;
    double best = 0;
    for (auto _ : st) {
        st.PauseTiming();
        raw = std::max(raw, bench::RawReadRate(path));
        st.ResumeTiming();
        const auto t0 = Clock::now();
        run(ctx, host);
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
    timeRun(st, RunSearch, [](bench::BenchState& s) {
        s.SearchMode = 1;
        s.SearchCriteria = {SearchCriterion {1, kNowhere}};
    });
}

void BM_GlobalSearchNothing(benchmark::State& st)
{
    timeRun(st, RunGlobalSearch, [](bench::BenchState& s) { s.FindText = kNowhere; });
}

void BM_GlobalSearchNothingWithCase(benchmark::State& st)
{
    timeRun(st, RunGlobalSearch, [](bench::BenchState& s) {
        s.FindText = kNowhere;
        s.CaseSensitive = true;
    });
}

void BM_FindDeletedNothing(benchmark::State& st)
{
    timeRun(st, RunFindDeleted, [](bench::BenchState&) {});
}

// A sequential search that finds nothing, along the sort chain and in entry
// order, each pass beside a raw read of the file: sorted_of_unsorted and
// sorted_of_raw are the ratios of the medians. Times are processor times.
void BM_SeqSearchSortedBesideUnsorted(benchmark::State& st)
{
    const int64_t n = st.range(0);
    if (!openCatalog(n)) {
        st.SkipWithError("the catalogue could not be made");
        return;
    }
    bench::BenchState& s = ws().pieces;
    s.ReportDest = 0;
    s.SearchMode = 1;
    s.SearchCriteria = {SearchCriterion {1, kNowhere}};
    const std::string path = ws().dir + "/" + catName(n) + ".DAT";
    NoWindow host;
    const RunContext ctx = runContext();
    const int boxesBefore = ws().ui.boxes;
    std::vector<double> raw, unsorted, sorted;
    auto timed = [&](bool chain) {
        s.CatSettings.Sorted = chain ? 1 : 0;
        s.CatSettings.FirstRec = chain ? ws().chainEnds[n].first : 0;
        s.CatSettings.LastRec = chain ? ws().chainEnds[n].second : 0;
        const double t0 = bench::CpuSeconds();
        RunSearch(ctx, host);
        return bench::CpuSeconds() - t0;
    };
    for (auto _ : st) {
        raw.push_back(bench::RawReadSeconds(path));
        unsorted.push_back(timed(false));
        sorted.push_back(timed(true));
    }
    s.CatSettings = CatalogSettings {};
    if (host.handOvers != 0 || ws().ui.boxes - boxesBefore != 2 * static_cast<int>(st.iterations()))
        st.SkipWithError("the run found something");
    const bench::Spread r = bench::SpreadOf(raw);
    const bench::Spread u = bench::SpreadOf(unsorted);
    const bench::Spread c = bench::SpreadOf(sorted);
    bench::ReportSpread(st, "raw_ms", r, 1e3);
    bench::ReportSpread(st, "unsorted_ms", u, 1e3);
    bench::ReportSpread(st, "sorted_ms", c, 1e3);
    st.counters["sorted_of_unsorted"] = u.median > 0 ? c.median / u.median : 0;
    st.counters["sorted_of_raw"] = r.median > 0 ? c.median / r.median : 0;
}

// The interface of an ASCII export: the name asked is kName, an existing
// file is overwritten, every other box is answered OK.
class ExportUi : public QuietUi
{
public:
    static constexpr const char* kName = "BENCHOUT";
    std::optional<std::string> askName(const NamePrompt&) override { return std::string(kName); }
    int msgBox(const std::string& p, MsgButtons b, MsgIcon i, const std::string& t) override
    {
        QuietUi::msgBox(p, b, i, t);
        return b == MsgButtons::YesNo ? AnsYes : AnsOK;
    }
};

// Seconds of a plain buffered write (stdio) of the lines of text, each
// ending in CR LF as in the file, into path (processor time).
double plainWriteSeconds(const std::string& path, const std::string& text)
{
    const double t0 = bench::CpuSeconds();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        std::fwrite(text.data() + at, 1, end - at, f);
        at = end;
    }
    std::fclose(f);
    return bench::CpuSeconds() - t0;
}

// A report of every entry (its six fields on one line) to an ASCII file,
// each pass beside a plain buffered write of the same bytes:
// report_of_plain is the ratio of the medians (processor times).
void BM_AsciiReportBesidePlainWrite(benchmark::State& st)
{
    const int64_t n = st.range(0);
    if (!openCatalog(n)) {
        st.SkipWithError("the catalogue could not be made");
        return;
    }
    bench::BenchState& s = ws().pieces;
    std::vector<EntryRecord> entries(static_cast<size_t>(n));
    for (int32_t r = 1; r <= n; ++r)
        if (!ReadEntry(entries[static_cast<size_t>(r - 1)], s.CatHeader, r, s.DatFile)) {
            st.SkipWithError("an entry could not be read");
            return;
        }
    ws().reports = ReportState {};
    ReportFormat& f = ws().reports.Current;
    int16_t col = 1;
    for (size_t i = 0; i < std::size(kWidths); ++i) {
        ReportField& field = f.Fields[i];
        field.Width = static_cast<int16_t>(kWidths[i]);
        field.Row = 1;
        field.Col = col;
        col = static_cast<int16_t>(col + kWidths[i] + 1);
    }
    for (ReportField& field : f.Fields)
        field.Lines = 1;
    ExportUi ui;
    setUi(&ui);
    const std::string out = ws().dir + "/" + ExportUi::kName + ".TXT";
    const std::string plain = ws().dir + "/PLAIN.TXT";
    std::vector<double> report, anchor;
    int64_t bytes = 0;
    for (auto _ : st) {
        const double t0 = bench::CpuSeconds();
        ReportRun run(ws().reports, s, s, DestAsciiFile);
        bool ok = run.start();
        for (int32_t r = 1; ok && r <= n; ++r)
            ok = run.addEntry(r, entries[static_cast<size_t>(r - 1)]);
        ok = ok && run.finish();
        report.push_back(bench::CpuSeconds() - t0);
        if (!ok) {
            st.SkipWithError("the export failed");
            break;
        }
        std::ifstream in(out, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bytes = static_cast<int64_t>(text.size());
        anchor.push_back(plainWriteSeconds(plain, text));
    }
    setUi(&ws().ui);
    ws().reports = ReportState {};
    const bench::Spread r = bench::SpreadOf(report);
    const bench::Spread a = bench::SpreadOf(anchor);
    bench::ReportSpread(st, "report_ms", r, 1e3);
    bench::ReportSpread(st, "plain_ms", a, 1e3);
    st.counters["MB"] = static_cast<double>(bytes) / 1e6;
    st.counters["report_of_plain"] = a.median > 0 ? r.median / a.median : 0;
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
    bench::BenchState& s = ws().pieces;
    if (std::find(ws().indexed.begin(), ws().indexed.end(), n) == ws().indexed.end()) {
        s.Fields[0].Attr = AttrKey;
        KeyIndexSlots keySlots {};
        if (!CreateKeyIndexes(s, keySlots, s.Fields, s.CatHeader)) {
            st.SkipWithError("the key index could not be made");
            return;
        }
        EntryRecord e;
        bool built = true;
        for (int32_t r = 1; built && r <= n; ++r)
            built = ReadEntry(e, s.CatHeader, r, s.DatFile) && AddEntryKeys(s, keySlots, e, r);
        if (!CloseKeyIndexes(s, keySlots) || !built) {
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
    const RunContext ctx = runContext();
    for (auto _ : st)
        RunSearch(ctx, host);
    st.counters["entries/s"]
        = benchmark::Counter(static_cast<double>(st.iterations() * n), benchmark::Counter::kIsRate);
}

constexpr int64_t kSmall = 100000;
constexpr int64_t kLarge = 1000000;

BENCHMARK(BM_SeqSearchNothing)->Arg(kLarge)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlobalSearchNothing)->Arg(kLarge)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlobalSearchNothingWithCase)->Arg(kLarge)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeqSearchSortedBesideUnsorted)->Arg(kLarge)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindDeletedNothing)->Arg(kLarge)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AsciiReportBesidePlainWrite)->Arg(kSmall)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlphaSearchWithoutKeyText)->Arg(kSmall)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace
