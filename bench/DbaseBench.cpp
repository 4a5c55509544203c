// Speed of the dBase III exchange at 10^5 records of 10 fields: an export
// of a run's entries to a new table, and the import of that table as a new
// catalogue. The table is left as BENCH.DBF in $QIV_DBF_BENCH_DIR when that
// is set, so that other programs can be timed on the same file
// (scripts/dbf_peers.sh); otherwise in a temporary directory removed at exit.

#include "dbase/core/DBaseExchange.h"
#include "platform/Files.h"
#include "platform/UserInterface.h"
#include "store/CatalogFiles.h"
#include "store/CatalogSession.h"
#include "store/ProgramSettings.h"
#include "store/Records.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

using namespace qiv;

constexpr int kRecords = 100000;
constexpr int16_t kWidths[10] = {20, 15, 12, 10, 10, 8, 8, 6, 25, 30};

using bench::QuietUi; // the import's record-count box

// Field f of entry r: letters filling part of the width, then blanks.
std::string textFor(int r, size_t f)
{
    const int width = kWidths[f];
    const uint64_t h = bench::Mix((static_cast<uint64_t>(r) << 8) ^ f);
    return bench::Letters(h, 1 + static_cast<int>(h % static_cast<uint64_t>(width)), width, 'a');
}

class Workspace
{
public:
    Workspace()
    {
        if (const char* keep = std::getenv("QIV_DBF_BENCH_DIR"); keep && *keep) {
            dir = keep;
            std::filesystem::create_directories(dir);
        } else {
            dir = bench::MakeScratchDir("qivdbf");
            temporary = true;
        }
        bench::BenchState& s = pieces;
        setProgramDir(s, s, dir);
        s.CatName = "BENCH";
        s.Fields = defaultFieldDefs();
        for (size_t f = 0; f < std::size(kWidths); ++f) {
            s.CatHeader.FieldLen[f] = kWidths[f];
            s.Fields[f].Name = "Column " + std::to_string(f + 1);
        }
        s.CatHeader.RecLen = static_cast<int16_t>(recordLengthFor(s.CatHeader.FieldLen));
        entries.resize(kRecords);
        for (int r = 0; r < kRecords; ++r) {
            EntryRecord& e = entries[static_cast<size_t>(r)];
            e.Status = StatusActive;
            for (size_t f = 0; f < std::size(kWidths); ++f)
                e.Text[f] = textFor(r, f);
        }
        setUi(&ui);
    }
    ~Workspace()
    {
        setUi(nullptr);
        files::closeAll();
        std::error_code ec;
        if (temporary)
            std::filesystem::remove_all(dir, ec);
    }

    std::string tablePath() const { return dir + "/BENCH.DBF"; }

    std::string dir;
    bool temporary = false;
    bench::BenchState pieces;
    DBaseLayerState layer; // the export or import in progress
    std::vector<EntryRecord> entries;
    QuietUi ui;
};

Workspace& ws()
{
    static Workspace w;
    return w;
}

bool exportAll()
{
    int16_t handle = 0;
    int16_t columns = 0;
    if (!CreateDBaseExportFile(ws().layer, ws().pieces, ws().tablePath(), handle, columns))
        return false;
    for (const EntryRecord& e : ws().entries)
        if (!WriteDBaseRecord(ws().layer, e, handle, columns))
            break;
    return CloseDBaseFile(ws().layer, handle);
}

void BM_DbaseExport(benchmark::State& st)
{
    Workspace& w = ws();
    for (auto _ : st) {
        if (!exportAll())
            st.SkipWithError("export failed");
    }
    st.SetBytesProcessed(static_cast<int64_t>(std::filesystem::file_size(w.tablePath())) * st.iterations());
    st.counters["records/s"]
        = benchmark::Counter(static_cast<double>(st.iterations() * kRecords), benchmark::Counter::kIsRate);
}

void BM_DbaseImport(benchmark::State& st)
{
    Workspace& w = ws();
    if (!std::filesystem::exists(w.tablePath()) && !exportAll()) {
        st.SkipWithError("no table to import");
        return;
    }
    for (auto _ : st) {
        st.PauseTiming();
        for (const char* ext : {".SET", ".DAT"})
            std::filesystem::remove(catalogPath(w.dir, "IMPORTED", ext));
        st.ResumeTiming();
        if (!ImportDBase(w.layer, w.pieces, w.tablePath(), "IMPORTED", w.dir))
            st.SkipWithError("import failed");
    }
    st.SetBytesProcessed(static_cast<int64_t>(std::filesystem::file_size(w.tablePath())) * st.iterations());
    st.counters["records/s"]
        = benchmark::Counter(static_cast<double>(st.iterations() * kRecords), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_DbaseExport)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DbaseImport)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
