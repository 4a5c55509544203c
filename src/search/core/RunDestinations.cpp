#include "RunDestinations.h"

#include "QuickView.h"
#include "RunHost.h"

#include "dbase/core/DBaseExchange.h"
#include "platform/Progress.h"
#include "platform/UserInterface.h"
#include "reports/core/ReportRun.h"
#include "reports/core/ReportState.h"
#include "reports/core/Totals.h"
#include "store/KeyIndex.h"
#include "store/SafeOpen.h"

#include <string>

namespace qiv {

namespace {

// 0: the first hit becomes the current entry and the run is over; Next and
// Previous go on from it in the run's browse mode.
class MainWindowDestination : public RunDestination
{
public:
    MainWindowDestination(BrowseCursor& cursor, RunHost& host, int browseMode)
        : m_cursor(cursor)
        , m_host(host)
        , m_mode(browseMode)
    {
    }

    Take take(int32_t entryNo, const EntryRecord& entry) override
    {
        BrowseCursor& s = m_cursor;
        s.CurEntryNo = entryNo;
        s.CurEntry = entry;
        s.BrowseMode = m_mode;
        ++m_count;
        m_host.showHandedOver();
        return Take::HandedOver;
    }

private:
    BrowseCursor& m_cursor;
    RunHost& m_host;
    int m_mode;
};

// 1 and 3: the printer or an ASCII file, laid out by the report format.
class ReportDestination : public RunDestination
{
public:
    ReportDestination(const RunContext& ctx, int dest)
        : m_dest(dest)
        , m_run(ctx.report, ctx.cat, ctx.program, dest)
    {
    }

    bool prepare() override { return m_run.start(); }

    Take take(int32_t entryNo, const EntryRecord& entry) override
    {
        if (!m_run.addEntry(entryNo, entry))
            return Take::Failed;
        ++m_count;
        return Take::More;
    }

    void finish() override { m_run.finish(); }

    void finishEmpty() override
    {
        if (m_dest == DestPrinter)
            m_run.finish();
        else
            m_run.discard();
    }

private:
    int m_dest;
    ReportRun m_run;
};

// 2: the editable grid, filled up to its row limit and shown at the end.
class QuickViewDestination : public RunDestination
{
public:
    QuickViewDestination(const RunContext& ctx, RunHost& host)
        : m_ctx(ctx)
        , m_host(host)
    {
    }

    bool prepare() override
    {
        m_grid = std::make_unique<QuickView>(m_ctx.cat, m_ctx.program, m_ctx.report.FieldTotals);
        return true;
    }

    Take take(int32_t entryNo, const EntryRecord& entry) override
    {
        if (!m_grid && !prepare())
            return Take::Failed;
        if (!m_grid->AddQuickViewRow(entryNo, entry))
            return Take::Full;
        ++m_count;
        return m_grid->full() ? Take::Full : Take::More;
    }

    void finish() override
    {
        if (!m_grid)
            prepare();
        // The grid opens the key indexes for each write-back: the browse
        // index must not stay open on one of the same files meanwhile.
        BrowseCursor& s = m_ctx.cursor;
        if (s.IndexHandle > -1) {
            static_cast<void>(NdxClose(s.IndexHandle)); // a read-only walk: nothing to lose
            s.IndexHandle = -1;
        }
        m_host.showQuickView(*m_grid);
    }

    void finishEmpty() override { }

private:
    RunContext m_ctx;
    RunHost& m_host;
    std::unique_ptr<QuickView> m_grid;
};

// 4: a new dBase III table in the program directory.
class DBaseDestination : public RunDestination
{
public:
    explicit DBaseDestination(const RunContext& ctx)
        : m_ctx(ctx)
    {
    }

    ~DBaseDestination() override
    {
        if (m_handle != 0)
            DiscardDBaseExport(m_layer, m_handle);
    }

    bool prepare() override
    {
        const BusyRun::Pause asking;
        std::string name;
        GetDBaseExportName(m_ctx.cat, m_ctx.program, name);
        DoEvents();
        if (name.empty())
            return false;
        int16_t columns = 0;
        if (!CreateDBaseExportFile(
                m_layer, m_ctx.cat, m_ctx.program.ProgDir + "/" + name + ".DBF", m_handle, columns)) {
            m_handle = 0;
            return false;
        }
        m_columns = columns;
        return true;
    }

    Take take(int32_t, const EntryRecord& entry) override
    {
        AddToTotals(m_ctx.report.FieldTotals, m_ctx.cat.Fields, entry);
        if (!WriteDBaseRecord(m_layer, entry, m_handle, m_columns))
            return Take::Failed;
        ++m_count;
        return Take::More;
    }

    void finish() override
    {
        const int16_t handle = m_handle;
        m_handle = 0;
        const bool kept = CloseDBaseFile(m_layer, handle);
        if (kept)
            DisplayTotals(m_ctx.cat.Fields, m_ctx.report.FieldTotals,
                "Wrote " + std::to_string(m_layer.DBaseRecNo) + " entries to DBASE III file: " + m_layer.ExportPath);
    }

    void finishEmpty() override
    {
        DiscardDBaseExport(m_layer, m_handle);
        m_handle = 0;
    }

    void finishCancelled() override
    {
        // No part of a cancelled export is kept: a file of its name stays
        // as it was.
        const std::string path = m_layer.ExportPath;
        DiscardDBaseExport(m_layer, m_handle);
        m_handle = 0;
        MsgBox(FileExists(path) ? "Export aborted. " + path + " was left as it was."
                                : "Export aborted. No DBASE III file was written.");
    }

    void abandon() override
    {
        // The failed write has been shown; closing drops the table.
        CloseDBaseFile(m_layer, m_handle);
        m_handle = 0;
    }

private:
    RunContext m_ctx;
    DBaseLayerState m_layer; // the export this run writes
    int16_t m_handle = 0;
    int16_t m_columns = 0;
};

} // namespace

std::unique_ptr<RunDestination> MakeRunDestination(const RunContext& ctx, int reportDest, RunHost& host, int browseMode)
{
    switch (reportDest) {
    case DestPrinter:
    case DestAsciiFile: return std::make_unique<ReportDestination>(ctx, reportDest);
    case DestQuickView: return std::make_unique<QuickViewDestination>(ctx, host);
    case DestDBase: return std::make_unique<DBaseDestination>(ctx);
    default: return std::make_unique<MainWindowDestination>(ctx.cursor, host, browseMode);
    }
}

} // namespace qiv
