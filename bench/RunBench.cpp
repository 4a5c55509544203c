// Speed of the searches and lists over a catalogue of 10^6 entries, each
// timed beside a raw read of the same entries file in the same pass (1 MiB
// blocks), three passes, the least, median and greatest of each printed
// with the ratio of the medians. Each search runs with a text no entry holds
// (no_hit) and with a text that nearly every slot holds in another field
// than the one searched (near_hit: the sixth field holds a year, and one
// Author in 10^4 holds the year's first digits, so that a few entries are
// hits); the
// sequential searches run in entry order and along a sort chain of their
// own (a shuffled order, as a sort by random texts leaves it), the chain
// walked to its end by the near-hit search. unsorted_of_raw is the raw
// read's time over the search's (the share of the raw read's speed),
// sorted_of_unsorted the chain's time over entry order's. An alphabetical
// search without key text, which walks the whole key index, is timed at
// 10^5 entries. The memory the program holds is measured before and after
// searches, lists and quick views at 10^6 entries (kept_kb).

#include "maintenance/core/ReIndex.h"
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
#include <malloc.h>
#include <map>
#include <numeric>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

using namespace qiv;
using Clock = std::chrono::steady_clock;

// A catalogue of six fields (the first a key field), like the store's; the
// last holds a year, the others letters.
constexpr int kWidths[] = {30, 25, 20, 15, 10, 10};
constexpr int kYearField = 5;
// A text no entry holds: letters around a digit.
constexpr const char* kNowhere = "QXJ7ZWK";
// A text in every entry's year, and in the Author (field 1) of one entry in
// kAuthorHitEvery.
constexpr const char* kNearHit = "19";
constexpr int32_t kAuthorHitEvery = 10007;
// A text that runs from the blanks at the end of field 5 into every year,
// and lies wholly within no field.
constexpr const char* kAcrossFields = " 19";

// Text of field f of entry r: letters, a year in the year field, and in
// the Author of every kAuthorHitEvery-th entry the year's first digits.
std::string fieldText(int32_t r, size_t f)
{
    const int width = kWidths[f];
    if (static_cast<int>(f) == kYearField) {
        std::string year = "19" + std::to_string(10 + r % 90);
        year.resize(static_cast<size_t>(width), ' ');
        return year;
    }
    std::string text = bench::TextFor(r, static_cast<int>(f), 0, width);
    if (f == 1 && r % kAuthorHitEvery == 0)
        text.replace(2, 2, kNearHit);
    return text;
}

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
                e.Text[f] = fieldText(r, f);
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

// Seconds of a raw read of the file (bench::RawReadSeconds) after one
// untimed: the runs give their free memory back to the system as they end,
// and the timed read is to find its buffer's memory at hand, as a read in a
// loop would, rather than fault it in anew.
double rawReadSeconds(const std::string& path)
{
    bench::RawReadSeconds(path);
    return bench::RawReadSeconds(path);
}

// A search's text and how many entries it finds (checked, so that a change
// of results shows).
struct SearchText
{
    const char* text;
    int32_t hits;
};

// The pieces set up for a run to the quick view (whose window does
// nothing here), and the hits of the last run.
class QuickViewCount : public NoWindow
{
public:
    void showQuickView(QuickView& grid) override { rows = grid.rowCount(); }
    int rows = 0;
};

// Runs run(ctx) once and answers its processor time; hits gets the rows
// it put in the quick view, 0 when it said it found nothing.
double timedRun(void (*run)(const RunContext&, RunHost&), int32_t& hits)
{
    QuickViewCount host;
    const int boxesBefore = ws().ui.boxes;
    const double t0 = bench::CpuSeconds();
    run(runContext(), host);
    const double secs = bench::CpuSeconds() - t0;
    hits = ws().ui.boxes != boxesBefore ? 0 : host.rows;
    return secs;
}

// Prints the spreads of the raw read and of each timed run beside it, and
// each run's share of the raw read's speed (NAME_of_raw: raw median over
// the run's median).
void reportBesideRaw(benchmark::State& st, const std::vector<double>& raw,
    const std::vector<std::pair<std::string, std::vector<double>>>& runs)
{
    const bench::Spread r = bench::SpreadOf(raw);
    bench::ReportSpread(st, "raw_ms", r, 1e3);
    for (const auto& [name, times] : runs) {
        const bench::Spread t = bench::SpreadOf(times);
        bench::ReportSpread(st, name + "_ms", t, 1e3);
        st.counters[name + "_of_raw"] = t.median > 0 ? r.median / t.median : 0;
    }
}

// A sequential search in Author (field 1), in entry order and along the
// sort chain, each pass beside a raw read of the file: unsorted_of_raw and
// sorted_of_unsorted are the ratios of the medians (processor times).
void seqSearchBesideRaw(benchmark::State& st, SearchText text)
{
    const int64_t n = st.range(0);
    if (!openCatalog(n)) {
        st.SkipWithError("the catalogue could not be made");
        return;
    }
    bench::BenchState& s = ws().pieces;
    s.ReportDest = DestQuickView;
    s.SearchMode = 1;
    s.SearchCriteria = {SearchCriterion {1, text.text}};
    const std::string path = ws().dir + "/" + catName(n) + ".DAT";
    std::vector<double> raw, unsorted, sorted;
    bool same = true;
    auto timed = [&](bool chain) {
        s.CatSettings.Sorted = chain ? 1 : 0;
        s.CatSettings.FirstRec = chain ? ws().chainEnds[n].first : 0;
        s.CatSettings.LastRec = chain ? ws().chainEnds[n].second : 0;
        int32_t hits = 0;
        const double secs = timedRun(RunSearch, hits);
        same = same && hits == (n >= kAuthorHitEvery ? text.hits : 0);
        return secs;
    };
    for (auto _ : st) {
        raw.push_back(rawReadSeconds(path));
        unsorted.push_back(timed(false));
        sorted.push_back(timed(true));
    }
    s.CatSettings = CatalogSettings {};
    if (!same)
        st.SkipWithError("the search found other entries than it should");
    reportBesideRaw(st, raw, {{"unsorted", unsorted}, {"sorted", sorted}});
    const double u = bench::SpreadOf(unsorted).median;
    st.counters["sorted_of_unsorted"] = u > 0 ? bench::SpreadOf(sorted).median / u : 0;
}

void BM_SeqSearchBesideRaw_NoHit(benchmark::State& st)
{
    seqSearchBesideRaw(st, {kNowhere, 0});
}

void BM_SeqSearchBesideRaw_NearHit(benchmark::State& st)
{
    seqSearchBesideRaw(st, {kNearHit, 99});
}

// A run over the whole catalogue (Global Search, Find Deleted) beside a
// raw read in each pass: run_of_raw is the ratio of the medians.
void wholeRunBesideRaw(benchmark::State& st, void (*run)(const RunContext&, RunHost&),
    const std::function<void(bench::BenchState&)>& setUp, int32_t expectedHits)
{
    const int64_t n = st.range(0);
    if (!openCatalog(n)) {
        st.SkipWithError("the catalogue could not be made");
        return;
    }
    bench::BenchState& s = ws().pieces;
    s.ReportDest = DestQuickView;
    setUp(s);
    const std::string path = ws().dir + "/" + catName(n) + ".DAT";
    std::vector<double> raw, times;
    bool same = true;
    for (auto _ : st) {
        raw.push_back(rawReadSeconds(path));
        int32_t hits = 0;
        times.push_back(timedRun(run, hits));
        same = same && hits == expectedHits;
    }
    if (!same)
        st.SkipWithError("the run found other entries than it should");
    reportBesideRaw(st, raw, {{"run", times}});
}

void BM_GlobalSearchBesideRaw_NoHit(benchmark::State& st)
{
    wholeRunBesideRaw(
        st, RunGlobalSearch, [](bench::BenchState& s) { s.FindText = kNowhere; }, 0);
}

void BM_GlobalSearchBesideRaw_NoHitWithCase(benchmark::State& st)
{
    wholeRunBesideRaw(
        st, RunGlobalSearch,
        [](bench::BenchState& s) {
            s.FindText = kNowhere;
            s.CaseSensitive = true;
        },
        0);
}

void BM_GlobalSearchBesideRaw_NearHit(benchmark::State& st)
{
    wholeRunBesideRaw(
        st, RunGlobalSearch, [](bench::BenchState& s) { s.FindText = kAcrossFields; }, 0);
}

void BM_FindDeletedBesideRaw_NoHit(benchmark::State& st)
{
    wholeRunBesideRaw(
        st, RunFindDeleted, [](bench::BenchState&) {}, 0);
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
    // The run prints by the catalogue's selected format: this one.
    s.CurReportName = "BENCH";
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
    s.CurReportName.clear();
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

// Resident memory of the process in bytes.
int64_t residentBytes()
{
    std::ifstream in("/proc/self/statm");
    int64_t size = 0;
    int64_t resident = 0;
    in >> size >> resident;
    return resident * static_cast<int64_t>(::sysconf(_SC_PAGESIZE));
}

// The memory the program holds after each search, list and quick view
// beside what it held just before it, over three passes of them all at
// 10^6 entries: NAME_kept_kb is the most a pass kept (negative: gave back
// more than it took). The quick views hold 2,000 rows (List Range and
// List Alphabetically from the first entry); the searches are the near-hit
// one in entry order and along the chain, and the no-hit one along it.
void BM_MemoryKeptAfterRuns(benchmark::State& st)
{
    const int64_t n = st.range(0);
    if (!openCatalog(n)) {
        st.SkipWithError("the catalogue could not be made");
        return;
    }
    bench::BenchState& s = ws().pieces;
    if (std::find(ws().indexed.begin(), ws().indexed.end(), n) == ws().indexed.end()) {
        if (ReIndexCatalog(s) != ReIndexOutcome::Rebuilt) {
            st.SkipWithError("the key index could not be built");
            return;
        }
        ws().indexed.push_back(n);
    }
    const auto sorted = [&s, n](bool on) {
        s.CatSettings.Sorted = on ? 1 : 0;
        s.CatSettings.FirstRec = on ? ws().chainEnds[n].first : 0;
        s.CatSettings.LastRec = on ? ws().chainEnds[n].second : 0;
    };
    const auto search = [&](bool chain, const char* text) {
        sorted(chain);
        s.SearchMode = 1;
        s.SearchCriteria = {SearchCriterion {1, text}};
        int32_t hits = 0;
        timedRun(RunSearch, hits);
        sorted(false);
    };
    const std::pair<const char*, std::function<void()>> runs[] = {
        {"seq_unsorted", [&] { search(false, kNearHit); }},
        {"seq_sorted", [&] { search(true, kNearHit); }},
        {"seq_sorted_no_hit", [&] { search(true, kNowhere); }},
        {"global",
            [&] {
                s.FindText = kAcrossFields;
                int32_t hits = 0;
                timedRun(RunGlobalSearch, hits);
            }},
        {"list_range_qv",
            [&] {
                s.ListStartRec = 1;
                s.ListEndRec = static_cast<int32_t>(n);
                int32_t hits = 0;
                timedRun(RunListRange, hits);
            }},
        {"list_alpha_qv",
            [&] {
                s.KeyField = 0;
                s.AlphaStartCriteria.clear();
                s.AlphaEndCriteria.clear();
                int32_t hits = 0;
                timedRun(RunListAlpha, hits);
            }},
    };
    s.ReportDest = DestQuickView;
    std::map<std::string, int64_t> kept;
    for (auto _ : st) {
        for (const auto& [name, run] : runs) {
            // What the program holds before the run, without the free
            // memory that earlier work (making the catalogue, the runs
            // before) left in the heap: as a program that has just started.
            ::malloc_trim(0);
            const int64_t before = residentBytes();
            run();
            const int64_t now = residentBytes() - before;
            const auto [it, added] = kept.emplace(name, now);
            if (!added)
                it->second = std::max(it->second, now);
        }
    }
    for (const auto& [name, bytes] : kept)
        st.counters[name + "_kept_kb"] = static_cast<double>(bytes) / 1024.0;
}

constexpr int64_t kSmall = 100000;
constexpr int64_t kLarge = 1000000;

BENCHMARK(BM_SeqSearchBesideRaw_NoHit)->Arg(kLarge)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeqSearchBesideRaw_NearHit)->Arg(kLarge)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlobalSearchBesideRaw_NoHit)->Arg(kLarge)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlobalSearchBesideRaw_NoHitWithCase)->Arg(kLarge)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlobalSearchBesideRaw_NearHit)->Arg(kLarge)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindDeletedBesideRaw_NoHit)->Arg(kLarge)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryKeptAfterRuns)->Arg(kLarge)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AsciiReportBesidePlainWrite)->Arg(kSmall)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlphaSearchWithoutKeyText)->Arg(kSmall)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace
