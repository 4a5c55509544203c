// Speed of the catalogue store at 10^5 and 10^6 entries: writing and reading
// the entries file (beside a plain read of the same file in 1 MiB blocks),
// building a key index, a key look-up with a short walk (and at 10^3 to
// 10^6 keys beside a plain SQLite query, compared entry by entry), the
// index work of one Save, and one Save as the user makes it (StoreEntry:
// the journal, the slot and every key index, all or nothing) in a catalogue
// of three key fields, the first after the catalogue is opened and later
// ones. Data goes into a temporary directory that is removed at exit.

#include "platform/Files.h"
#include "platform/IndexEngine.h"
#include "store/CatalogFiles.h"
#include "store/EntryUpdate.h"
#include "store/KeyIndex.h"
#include "store/SafeOpen.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <unistd.h>
#include <vector>

namespace {

using namespace qiv;
using Clock = std::chrono::steady_clock;

// ---- data ----------------------------------------------------------------------

// A catalogue of six fields; the first two are key fields.
constexpr int kWidths[] = {30, 25, 20, 15, 10, 10};

using bench::TextFor;

CatalogHeader headerFor(int32_t n)
{
    CatalogHeader h;
    for (size_t f = 0; f < std::size(kWidths); ++f)
        h.FieldLen[f] = static_cast<int16_t>(kWidths[f]);
    h.RecLen = static_cast<int16_t>(recordLengthFor(h.FieldLen));
    h.EntryCount = n;
    return h;
}

// The first keyFields fields are key fields: two in the catalogues of the
// index benchmarks, three in the one of the Save benchmark.
FieldDefs fieldsFor(int keyFields = 2)
{
    FieldDefs defs = defaultFieldDefs();
    for (int f = 0; f < keyFields; ++f)
        defs[static_cast<size_t>(f)].Attr = AttrKey;
    return defs;
}

void fillEntry(EntryRecord& e, int32_t r, uint32_t version, int keyFields = 2)
{
    e.Status = StatusActive;
    for (size_t f = 0; f < std::size(kWidths); ++f)
        e.Text[f] = TextFor(r, static_cast<int>(f), static_cast<int>(f) < keyFields ? version : 0, kWidths[f]);
    e.NextRec = e.PrevRec = e.MemoRec = 0;
}

class Workspace
{
public:
    bench::Scratch scratch {"qivbench"};
    const std::string& dir = scratch.dir;
    std::set<int64_t> catalogs; // entry counts whose catalogue is written
    std::set<int64_t> indexes; // ... whose key indexes are built
    std::map<int64_t, std::vector<uint8_t>> versions;
    bench::BenchState pieces;
};

Workspace& ws()
{
    static Workspace w;
    return w;
}

std::string catName(int64_t n, int keyFields = 2)
{
    // Catalogue names have at most 8 characters: BENCH5, BENCH6, and with
    // three key fields SAVE5, SAVE6.
    int digits = 0;
    for (int64_t v = n; v >= 10; v /= 10)
        ++digits;
    return (keyFields == 2 ? "BENCH" : "SAVE") + std::to_string(digits);
}

std::string datPath(int64_t n)
{
    return ws().dir + "/" + catName(n) + ".DAT";
}

// Puts the catalogue of n entries into the workspace's pieces, as Select
// does.
void selectCatalog(int64_t n)
{
    bench::BenchState& s = ws().pieces;
    s.DataDir = ws().dir;
    s.CatName = catName(n);
    s.Fields = fieldsFor();
    s.CatHeader = headerFor(static_cast<int32_t>(n));
}

bool writeCatalog(int64_t n, int keyFields = 2)
{
    const CatalogHeader header = headerFor(static_cast<int32_t>(n));
    if (!WriteCatalogFormat(ws().dir + "/" + catName(n, keyFields), fieldsFor(keyFields), header))
        return false;
    const int fileNo = SafeOpen(ws().dir + "/" + catName(n, keyFields) + ".DAT", FileBinary);
    if (fileNo == 0)
        return false;
    EntryRecord e;
    bool ok = true;
    for (int32_t r = 1; r <= n; ++r) {
        fillEntry(e, r, 0, keyFields);
        ok = WriteEntry(e, header, r, fileNo) && ok;
    }
    ok = files::close(fileNo) && ok;
    if (keyFields == 2) {
        ws().catalogs.insert(n);
        ws().versions[n].assign(static_cast<size_t>(n) + 1, 0);
    }
    return ok;
}

void ensureCatalog(int64_t n)
{
    if (!ws().catalogs.count(n))
        writeCatalog(n);
}

// The catalogue's two key indexes, built as ReIndex builds them.
void ensureIndexes(int64_t n)
{
    ensureCatalog(n);
    if (ws().indexes.count(n))
        return;
    selectCatalog(n);
    bench::BenchState& s = ws().pieces;
    KeyIndexSlots keySlots;
    if (!CreateKeyIndexes(s, keySlots, s.Fields, s.CatHeader))
        std::abort();
    EntryRecord e;
    for (int32_t r = 1; r <= n; ++r) {
        fillEntry(e, r, ws().versions[n][static_cast<size_t>(r)]);
        if (!AddEntryKeys(s, keySlots, e, r))
            std::abort();
    }
    if (!CloseKeyIndexes(s, keySlots))
        std::abort();
    FlushIndexes();
    ws().indexes.insert(n);
}

// ---- entries file ------------------------------------------------------------------

void BM_WriteEntries(benchmark::State& st)
{
    const int64_t n = st.range(0);
    for (auto _ : st) {
        if (!writeCatalog(n))
            st.SkipWithError("write failed");
    }
    const int64_t bytes = n * headerFor(0).RecLen;
    st.SetBytesProcessed(st.iterations() * bytes);
    st.counters["entries/s"]
        = benchmark::Counter(static_cast<double>(st.iterations() * n), benchmark::Counter::kIsRate);
}

void BM_RawRead(benchmark::State& st)
{
    const int64_t n = st.range(0);
    ensureCatalog(n);
    int64_t bytes = 0;
    double best = 0;
    for (auto _ : st)
        best = std::max(best, bench::RawReadRate(datPath(n), &bytes));
    st.SetBytesProcessed(st.iterations() * bytes);
    st.counters["MB/s"] = best / 1e6;
}

void BM_ReadEntries(benchmark::State& st)
{
    const int64_t n = st.range(0);
    ensureCatalog(n);
    const int fileNo = OpenCatalog(ws().pieces, ws().dir, catName(n));
    if (fileNo == 0) {
        st.SkipWithError("OpenCatalog refused the catalogue");
        return;
    }
    const CatalogHeader header = ws().pieces.CatHeader;
    const double slotBytes = static_cast<double>(n) * header.RecLen;
    EntryRecord e;
    // Each pass is paired with a plain read of the same file just before it,
    // so both see the same machine; the best of each is compared.
    double raw = 0;
    double best = 0;
    for (auto _ : st) {
        st.PauseTiming();
        raw = std::max(raw, bench::RawReadRate(datPath(n)));
        st.ResumeTiming();
        const auto t0 = Clock::now();
        for (int32_t r = 1; r <= header.EntryCount; ++r) {
            ReadEntry(e, header, r, fileNo);
            benchmark::DoNotOptimize(e.Status);
        }
        const double secs = std::chrono::duration<double>(Clock::now() - t0).count();
        if (secs > 0)
            best = std::max(best, slotBytes / secs);
    }
    files::close(fileNo);
    st.SetBytesProcessed(static_cast<int64_t>(static_cast<double>(st.iterations()) * slotBytes));
    st.counters["MB/s"] = best / 1e6;
    st.counters["raw_MB/s"] = raw / 1e6;
    st.counters["of_raw"] = raw > 0 ? best / raw : 0;
}

// ---- key indexes -------------------------------------------------------------------

void BM_IndexBuild(benchmark::State& st)
{
    const int64_t n = st.range(0);
    const std::string path = ws().dir + "/BUILD" + std::to_string(n) + ".WDX";
    for (auto _ : st) {
        int16_t h = -1;
        if (OpenNDX(h, path, kNdxModeCreate) != kNdxOk) {
            st.SkipWithError("open failed");
            break;
        }
        for (int32_t r = 1; r <= n; ++r)
            AddKey(h, TextFor(r, 0, 0, kWidths[0]), r, 0);
        if (CloseNDX(h) != kNdxOk) {
            st.SkipWithError("close failed");
            break;
        }
        FlushIndexes(); // the file complete on disk
    }
    st.counters["keys/s"] = benchmark::Counter(static_cast<double>(st.iterations() * n), benchmark::Counter::kIsRate);
}

void BM_KeyLookupWalk10(benchmark::State& st)
{
    const int64_t n = st.range(0);
    ensureIndexes(n);
    selectCatalog(n);
    const bench::BenchState& s = ws().pieces;
    const int16_t h = OpenFieldIndex(s, 0, s.CatHeader, s.CatName, NdxOpenOrCreate);
    std::mt19937 rng(42);
    std::uniform_int_distribution<int32_t> pick(1, static_cast<int32_t>(n));
    int64_t found = 0;
    for (auto _ : st) {
        // A search text of the first four letters of some entry's key.
        const std::string text = TextFor(pick(rng), 0, 0, kWidths[0]).substr(0, 4);
        int32_t e = NdxFindKey(h, text);
        for (int i = 0; i < 10 && e != 0; ++i)
            e = NdxNext(h);
        found += e != 0;
        benchmark::DoNotOptimize(e);
    }
    if (!NdxClose(h))
        st.SkipWithError("close failed");
    st.counters["found"] = static_cast<double>(found);
}

// The index work of one Save of an existing entry: open the key indexes,
// remove the old keys, add the new ones, close (committed on close).
void saveUpdate(benchmark::State& st, bool cold)
{
    const int64_t n = st.range(0);
    ensureIndexes(n);
    selectCatalog(n);
    bench::BenchState& s = ws().pieces;
    auto& versions = ws().versions[n];
    std::mt19937 rng(7);
    std::uniform_int_distribution<int32_t> pick(1, static_cast<int32_t>(n));
    KeyIndexSlots keySlots;
    EntryRecord before;
    EntryRecord after;
    for (auto _ : st) {
        if (cold) {
            // Let go of the files, so the open starts from nothing.
            st.PauseTiming();
            FlushIndexes();
            st.ResumeTiming();
        }
        const int32_t r = pick(rng);
        uint8_t& v = versions[static_cast<size_t>(r)];
        fillEntry(before, r, v);
        fillEntry(after, r, static_cast<uint32_t>(v + 1));
        if (!OpenKeyIndexes(s, keySlots) || !DeleteEntryKeys(s, keySlots, before, r)
            || !AddEntryKeys(s, keySlots, after, r) || !CloseKeyIndexes(s, keySlots)) {
            st.SkipWithError("the index update failed");
            break;
        }
        ++v;
    }
}

void BM_SaveIndexUpdate(benchmark::State& st)
{
    saveUpdate(st, false);
}

void BM_SaveIndexUpdateColdOpen(benchmark::State& st)
{
    saveUpdate(st, true);
}

// ---- Save as the user makes it ------------------------------------------------------

// The catalogue of three key fields with its indexes, opened as Select opens
// it; built once per size.
std::set<int64_t> g_saveCatalogs;
std::map<int64_t, std::vector<uint8_t>> g_saveVersions;

bool openSaveCatalog(int64_t n)
{
    bench::BenchState& s = ws().pieces;
    if (!g_saveCatalogs.count(n)) {
        if (!writeCatalog(n, 3))
            return false;
        s.DataDir = ws().dir;
        s.CatName = catName(n, 3);
        s.Fields = fieldsFor(3);
        s.CatHeader = headerFor(static_cast<int32_t>(n));
        KeyIndexSlots keySlots;
        if (!CreateKeyIndexes(s, keySlots, s.Fields, s.CatHeader))
            return false;
        EntryRecord e;
        for (int32_t r = 1; r <= n; ++r) {
            fillEntry(e, r, 0, 3);
            if (!AddEntryKeys(s, keySlots, e, r))
                return false;
        }
        if (!CloseKeyIndexes(s, keySlots))
            return false;
        FlushIndexes();
        g_saveCatalogs.insert(n);
        g_saveVersions[n].assign(static_cast<size_t>(n) + 1, 0);
    }
    s.DataDir = ws().dir;
    s.CatName = catName(n, 3);
    s.DatFile = OpenCatalog(s, ws().dir, s.CatName);
    // As the main window does once it is shown, before the user's first Save.
    if (s.DatFile != 0)
        PrepareKeyIndexes(s.DataDir, s.CatName, s.Fields);
    return s.DatFile != 0;
}

void closeSaveCatalog()
{
    bench::BenchState& s = ws().pieces;
    if (s.DatFile != 0 && !CloseCatalog(s, s.DatFile))
        std::abort();
    s.DatFile = 0;
    // The catalogue's lock and every index file let go, as at the end of a
    // run: the next open of the catalogue (here, or in the probe's process)
    // starts from nothing.
    s.Lock.release();
    CloseAllIndexes();
}

// One Save of a random existing entry with new texts in every key field.
bool saveOne(int64_t n, std::mt19937& rng)
{
    std::uniform_int_distribution<int32_t> pick(1, static_cast<int32_t>(n));
    const int32_t r = pick(rng);
    uint8_t& v = g_saveVersions[n][static_cast<size_t>(r)];
    EntryRecord e;
    fillEntry(e, r, static_cast<uint32_t>(v + 1), 3);
    if (!StoreEntry(ws().pieces, e, r))
        return false;
    ++v;
    return true;
}

// Saves one after the other in one process, each timed on its own
// (processor time), so that the rare slow one shows: save_us_med,
// save_us_p99 and save_us_max, and over_1ms, the share of Saves over a
// millisecond. A thousand Saves take every key index's log through
// several checkpoints.
void BM_SaveEntry(benchmark::State& st)
{
    const int64_t n = st.range(0);
    if (!openSaveCatalog(n)) {
        st.SkipWithError("the catalogue could not be made or opened");
        return;
    }
    std::mt19937 rng(11);
    if (!saveOne(n, rng)) // the first after the open is measured below
        st.SkipWithError("save failed");
    std::vector<double> secs;
    for (auto _ : st) {
        const double t0 = bench::CpuSeconds();
        if (!saveOne(n, rng)) {
            st.SkipWithError("save failed");
            break;
        }
        secs.push_back(bench::CpuSeconds() - t0);
    }
    closeSaveCatalog();
    if (secs.empty())
        return;
    std::sort(secs.begin(), secs.end());
    st.counters["save_us_med"] = secs[secs.size() / 2] * 1e6;
    st.counters["save_us_p99"] = secs[secs.size() * 99 / 100] * 1e6;
    st.counters["save_us_max"] = secs.back() * 1e6;
    st.counters["over_1ms"] = static_cast<double>(secs.end() - std::upper_bound(secs.begin(), secs.end(), 1e-3))
        / static_cast<double>(secs.size());
}

void BM_SaveEntryFirstAfterOpen(benchmark::State& st)
{
    const int64_t n = st.range(0);
    std::mt19937 rng(13);
    for (auto _ : st) {
        st.PauseTiming();
        closeSaveCatalog();
        const bool opened = openSaveCatalog(n);
        st.ResumeTiming();
        if (!opened || !saveOne(n, rng)) {
            st.SkipWithError("open or save failed");
            break;
        }
    }
    closeSaveCatalog();
}

// The first Save in a process of its own (qiv_save_probe), as after the
// program starts, then 50 more, in the catalogue of three key fields; five
// processes. The aim: every Save, the first too, under 1 ms; first_of_aim
// and later_of_aim are the worst processor times' share of it (the wall
// clock, *_wall_ms, mostly counts the waiting for a processor on a loaded
// machine). first_faults and later_faults_max count the memory pages a Save
// touched for the first time (minor page faults), which cost far more than
// a read of a page.
void BM_SaveInFreshProcess(benchmark::State& st)
{
    const int64_t n = st.range(0);
    if (!openSaveCatalog(n)) {
        st.SkipWithError("the catalogue could not be made or opened");
        return;
    }
    closeSaveCatalog();
    constexpr int kSaves = 51;
    std::vector<double> firstWall, first, laterWall, later, firstFaults, laterFaults;
    uint32_t seed = 1;
    for (auto _ : st) {
        // QIV_PROBE_WRAP, when set, goes before the probe's command (perf
        // record, strace -c ...) to see where its time goes.
        const char* wrap = std::getenv("QIV_PROBE_WRAP");
        const std::string cmd = std::string(wrap ? wrap : "") + " " + QIV_SAVE_PROBE + " '" + ws().dir + "' "
            + catName(n, 3) + " " + std::to_string(n) + " " + std::to_string(seed++) + " " + std::to_string(kSaves);
        FILE* p = ::popen(cmd.c_str(), "r");
        std::vector<double> times; // wall, processor, faults; per Save
        double t = 0;
        while (p && std::fscanf(p, "%lf", &t) == 1)
            times.push_back(t);
        if (!p || ::pclose(p) != 0 || times.size() != 3 * kSaves) {
            st.SkipWithError("the probe failed");
            return;
        }
        firstWall.push_back(times[0]);
        first.push_back(times[1]);
        firstFaults.push_back(times[2]);
        for (size_t i = 3; i < times.size(); i += 3) {
            laterWall.push_back(times[i]);
            later.push_back(times[i + 1]);
            laterFaults.push_back(times[i + 2]);
        }
    }
    const bench::Spread f = bench::SpreadOf(first);
    const bench::Spread l = bench::SpreadOf(later);
    bench::ReportSpread(st, "first_ms", f, 1e-3);
    bench::ReportSpread(st, "later_ms", l, 1e-3);
    st.counters["first_wall_ms_med"] = bench::SpreadOf(firstWall).median * 1e-3;
    st.counters["later_wall_ms_med"] = bench::SpreadOf(laterWall).median * 1e-3;
    st.counters["first_of_aim"] = f.max / 1000;
    st.counters["later_of_aim"] = l.max / 1000;
    st.counters["first_faults"] = bench::SpreadOf(firstFaults).max;
    st.counters["later_faults_max"] = bench::SpreadOf(laterFaults).max;
}

// The search texts of the look-up benchmark: a third the whole text of some
// entry's key field (a key that is there), a third six letters drawn at
// random (a text that falls between two keys), and a third past the last
// key (no key starts with a character after Z), each kind every third text.
std::vector<std::string> lookupTexts(int64_t n, int count)
{
    std::vector<std::string> texts;
    std::mt19937 rng(42);
    std::uniform_int_distribution<int32_t> pick(1, static_cast<int32_t>(n));
    for (int i = 0; i < count; ++i) {
        switch (i % 3) {
        case 0: {
            const int32_t r = pick(rng);
            texts.push_back(TextFor(r, 0, ws().versions[n][static_cast<size_t>(r)], kWidths[0]));
            break;
        }
        case 1: texts.push_back(bench::Letters(rng(), 6, 6)); break;
        default:
            texts.push_back(bench::Letters(rng(), 3, 3));
            texts.back()[0] = '[';
            break;
        }
    }
    return texts;
}

// Look-ups [from, to) of the texts through the engine: each the entry found
// and those of up to ten GetNext, noted in seen and ended by a 0 (-1 after
// a failure).
void ourLookups(int16_t h, const std::vector<std::string>& texts, size_t from, size_t to, std::vector<int32_t>& seen)
{
    for (size_t t = from; t < to; ++t) {
        int32_t e = NdxFindKey(h, texts[t]);
        for (int i = 0; i < 10 && e > 0; ++i) {
            seen.push_back(e);
            e = NdxNext(h);
        }
        if (e > 0)
            seen.push_back(e);
        seen.push_back(e < 0 ? -1 : 0);
    }
}

// The same by the plain query q, bound to the folded texts.
void plainLookups(
    sqlite3_stmt* q, const std::vector<std::string>& folds, size_t from, size_t to, std::vector<int32_t>& seen)
{
    for (size_t t = from; t < to; ++t) {
        sqlite3_bind_blob(q, 1, folds[t].data(), static_cast<int>(folds[t].size()), SQLITE_STATIC);
        for (int i = 0; i < 11 && sqlite3_step(q) == SQLITE_ROW; ++i)
            seen.push_back(static_cast<int32_t>(sqlite3_column_int64(q, 2)));
        sqlite3_reset(q);
        seen.push_back(0);
    }
}

// A key look-up and ten GetNext beside the same rows stepped by a plain
// SQLite query on the same file (in a read transaction, as the engine
// reads), for the search texts of lookupTexts, in turns of 250 look-ups so
// that both sides meet the same load of the machine. Both note every entry
// they step to, and the two sequences must be equal. lookup_of_plain is the
// ratio of the medians of the rounds (processor times).
void BM_KeyLookupWalk10BesidePlainQuery(benchmark::State& st)
{
    const int64_t n = st.range(0);
    ensureIndexes(n);
    selectCatalog(n);
    const std::string path = ws().dir + "/" + IndexFileName(0, catName(n));
    sqlite3* db = nullptr;
    sqlite3_stmt* q = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
        || sqlite3_prepare_v2(db,
               "SELECT fold, ord, entry, dup FROM qiv_keys WHERE fold >= ?1 ORDER BY fold, ord, entry, dup", -1, &q,
               nullptr)
            != SQLITE_OK) {
        st.SkipWithError("the plain query could not be made");
        sqlite3_close_v2(db);
        return;
    }
    const bench::BenchState& s = ws().pieces;
    const int16_t h = OpenFieldIndex(s, 0, s.CatHeader, s.CatName, NdxOpenOrCreate);
    constexpr size_t kLookups = 6000;
    constexpr size_t kTurn = 250;
    const std::vector<std::string> texts = lookupTexts(n, kLookups);
    std::vector<std::string> folds;
    for (const std::string& text : texts)
        folds.push_back(FoldIndexKey(text));
    std::vector<int32_t> seenOurs;
    std::vector<int32_t> seenPlain;
    seenOurs.reserve(12 * kLookups);
    seenPlain.reserve(12 * kLookups);
    std::vector<double> ours, plain;
    bool same = true;
    for (auto _ : st) {
        seenOurs.clear();
        seenPlain.clear();
        double oursSecs = 0;
        double plainSecs = 0;
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (size_t from = 0; from < kLookups; from += kTurn) {
            const double t0 = bench::CpuSeconds();
            ourLookups(h, texts, from, from + kTurn, seenOurs);
            const double t1 = bench::CpuSeconds();
            plainLookups(q, folds, from, from + kTurn, seenPlain);
            plainSecs += bench::CpuSeconds() - t1;
            oursSecs += t1 - t0;
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        ours.push_back(oursSecs / kLookups);
        plain.push_back(plainSecs / kLookups);
        same = same && seenOurs == seenPlain;
    }
    sqlite3_finalize(q);
    sqlite3_close_v2(db);
    if (!NdxClose(h))
        st.SkipWithError("close failed");
    if (!same)
        st.SkipWithError("the look-ups and the plain query stepped to different entries");
    const bench::Spread o = bench::SpreadOf(ours);
    const bench::Spread p = bench::SpreadOf(plain);
    bench::ReportSpread(st, "lookup_us", o, 1e6);
    bench::ReportSpread(st, "plain_us", p, 1e6);
    st.counters["lookup_of_plain"] = p.median > 0 ? o.median / p.median : 0;
    st.counters["entries_stepped"] = static_cast<double>(seenOurs.size() - texts.size());
}

constexpr int64_t kSmall = 100000;
constexpr int64_t kLarge = 1000000;

BENCHMARK(BM_WriteEntries)->Arg(kSmall)->Arg(kLarge)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawRead)->Arg(kSmall)->Arg(kLarge)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadEntries)->Arg(kSmall)->Arg(kLarge)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexBuild)->Arg(kSmall)->Arg(kLarge)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyLookupWalk10)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveIndexUpdate)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveIndexUpdateColdOpen)->Arg(kSmall)->Arg(kLarge)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveEntry)->Arg(kLarge)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveEntryFirstAfterOpen)->Arg(kLarge)->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeyLookupWalk10BesidePlainQuery)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(kSmall)
    ->Arg(kLarge)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveInFreshProcess)->Arg(kLarge)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
