#include "Runs.h"

#include "Match.h"
#include "RunDestinations.h"
#include "RunHost.h"
#include "Walks.h"

#include "platform/Progress.h"
#include "platform/SystemMemory.h"
#include "platform/UserInterface.h"
#include "reports/core/ReportState.h"
#include "reports/core/Totals.h"
#include "store/CatalogFiles.h"
#include "store/KeyIndex.h"

#include <memory>

namespace qiv {

namespace {

// Takes the main window out of use for the rest of the busy run, so no
// command starts while the gauge lets the message loop run.
void disableMainWindow(BusyRun& busy, RunHost& host)
{
    busy.disableWindow([&host](bool enabled) { host.setMainWindowEnabled(enabled); });
}

// Closes the browse index of an alphabetical run; emptyLists also drops the
// alphabetical start and end lists with it.
void closeBrowseIndex(const RunContext& ctx, bool emptyLists)
{
    if (ctx.cursor.IndexHandle <= -1)
        return;
    static_cast<void>(NdxClose(ctx.cursor.IndexHandle)); // a read-only walk: nothing to lose
    ctx.cursor.IndexHandle = -1;
    if (emptyLists) {
        ctx.search.AlphaStartCriteria.clear();
        ctx.search.AlphaEndCriteria.clear();
    }
}

bool inCatalog(const CatalogSession& cat, int32_t entryNo)
{
    return entryNo >= 1 && entryNo <= cat.CatHeader.EntryCount;
}

// The search in the key index of KeyField, from the entry AlphaSearchFirst
// found: until the first hit a key past the search text is passed over; from
// then on it ends the walk, as does an entry past the end list.
class IndexSearchWalk : public Walk
{
public:
    IndexSearchWalk(const RunContext& ctx, int32_t start)
        : m_ctx(ctx)
        , m_start(start)
    {
    }

    bool next(int32_t& entryNo, EntryRecord& entry) override
    {
        const CatalogSession& s = m_ctx.cat;
        const BrowseCursor& cursor = m_ctx.cursor;
        if (!m_found) {
            int32_t r = m_start;
            for (; r > 0; r = NdxNext(cursor.IndexHandle)) {
                if (!inCatalog(s, r))
                    continue;
                if (!ReadEntry(entry, s.CatHeader, r, s.DatFile))
                    return false;
                if (StepProgress()) {
                    m_cancelled = true;
                    return false;
                }
                if (IsIndexMatch(m_ctx.search, cursor.KeyField, entry) == MatchFound) {
                    if (IsBeyondRange(m_ctx.search, entry))
                        return false;
                    m_found = true;
                    entryNo = r;
                    return true;
                }
            }
            m_failed = r < 0;
            return false;
        }
        for (;;) {
            if (StepProgress()) {
                m_cancelled = true;
                return false;
            }
            const int32_t r = NdxNext(cursor.IndexHandle);
            if (r <= 0) {
                m_failed = r < 0;
                return false;
            }
            if (!inCatalog(s, r))
                continue;
            if (!ReadEntry(entry, s.CatHeader, r, s.DatFile) || IsBeyondRange(m_ctx.search, entry))
                return false;
            const int m = IsIndexMatch(m_ctx.search, cursor.KeyField, entry);
            if (m == MatchFound) {
                entryNo = r;
                return true;
            }
            if (m == MatchStop)
                return false;
        }
    }

private:
    RunContext m_ctx;
    int32_t m_start;
    bool m_found = false;
};

// List Alphabetically's walk: every key from the starting entry on, each a
// hit, until an entry past the end list.
class IndexListWalk : public Walk
{
public:
    IndexListWalk(const RunContext& ctx, int32_t start, bool turnLoop)
        : m_ctx(ctx)
        , m_next(start)
        , m_turnLoop(turnLoop)
    {
    }

    bool next(int32_t& entryNo, EntryRecord& entry) override
    {
        const CatalogSession& s = m_ctx.cat;
        for (;;) {
            if (m_started) {
                m_next = NdxNext(m_ctx.cursor.IndexHandle);
                if (m_next <= 0) {
                    m_failed = m_next < 0;
                    return false;
                }
            }
            m_started = true;
            if (StepProgress()) {
                m_cancelled = true;
                return false;
            }
            if (m_turnLoop)
                DoEvents();
            if (!inCatalog(s, m_next))
                continue;
            if (!ReadEntry(entry, s.CatHeader, m_next, s.DatFile) || IsBeyondRange(m_ctx.search, entry))
                return false;
            entryNo = m_next;
            return true;
        }
    }

private:
    RunContext m_ctx;
    int32_t m_next;
    bool m_turnLoop;
    bool m_started = false;
};

enum class WalkEnd { Done, HandedOver, Failed };

// Hands the walk's hits to the destination, starting with `first` when one
// is given, until the walk or the destination ends.
WalkEnd pump(Walk& walk, RunDestination& dest, int32_t firstNo = 0, const EntryRecord* first = nullptr)
{
    int32_t n = firstNo;
    EntryRecord entry;
    if (first)
        entry = *first;
    else if (!walk.next(n, entry))
        return walk.failed() ? WalkEnd::Failed : WalkEnd::Done;
    for (;;) {
        switch (dest.take(n, entry)) {
        case RunDestination::Take::More: break;
        case RunDestination::Take::Full: return WalkEnd::Done;
        case RunDestination::Take::HandedOver: return WalkEnd::HandedOver;
        case RunDestination::Take::Failed: return WalkEnd::Failed;
        }
        if (!walk.next(n, entry))
            return walk.failed() ? WalkEnd::Failed : WalkEnd::Done;
    }
}

// Closes the destination after a walk that ended without a failure.
void finishAfter(const Walk& walk, RunDestination& dest)
{
    if (walk.cancelled())
        dest.finishCancelled();
    else
        dest.finish();
}

bool asksBeforeItTakes(int dest)
{
    return dest == DestPrinter || dest == DestAsciiFile || dest == DestDBase;
}

// Global Search and Find Deleted: every entry by number, the destination
// prepared before the gauge is shown.
void runWholeCatalog(
    const RunContext& ctx, RunHost& host, HitTest test, const char* caption, int browseMode, const char* nothingFound)
{
    const ReleaseFreeMemoryAtEnd giveBack;
    const CatalogSession& s = ctx.cat;
    InitTotals(ctx.report.FieldTotals);
    const auto dest = MakeRunDestination(ctx, ctx.program.ReportDest, host, browseMode);
    if (!dest->prepare())
        return;
    BusyRun busy;
    disableMainWindow(busy, host);
    busy.showGauge(static_cast<float>(s.CatHeader.EntryCount), caption, true);
    NumberWalk walk(s, ctx.search, 1, s.CatHeader.EntryCount, test);
    switch (pump(walk, *dest)) {
    case WalkEnd::HandedOver: return;
    case WalkEnd::Failed:
        dest->abandon();
        busy.end();
        host.eraseScreen();
        return;
    case WalkEnd::Done: break;
    }
    busy.end();
    if (dest->count() == 0) {
        Beep();
        MsgBox(nothingFound);
        dest->finishEmpty();
    } else {
        finishAfter(walk, *dest);
    }
    host.eraseScreen();
}

} // namespace

void RunSearch(const RunContext& ctx, RunHost& host)
{
    const ReleaseFreeMemoryAtEnd giveBack;
    const CatalogSession& s = ctx.cat;
    BrowseCursor& cursor = ctx.cursor;
    const int reportDest = ctx.program.ReportDest;
    host.eraseScreen();
    DoEvents();
    InitTotals(ctx.report.FieldTotals);
    BusyRun busy;
    disableMainWindow(busy, host);
    busy.showGauge(static_cast<float>(s.CatHeader.EntryCount), "Searching....", true);

    const bool alpha = ctx.program.SearchMode == SearchAlphabetical;
    std::unique_ptr<Walk> walk;
    if (alpha) {
        const int32_t start = AlphaSearchFirst(s, ctx.search, cursor.KeyField, cursor.IndexHandle);
        if (cursor.IndexHandle == -1)
            return; // the index box has been shown
        if (start <= 0) {
            closeBrowseIndex(ctx, false);
            busy.end();
            if (start == 0)
                MsgBox("No Matches Found"); // below 0 the index's box has said why
            return;
        }
        walk = std::make_unique<IndexSearchWalk>(ctx, start);
    } else {
        walk = MakeSequentialSearchWalk(s, ctx.search);
    }

    // The first hit is looked for before the destination asks anything: a
    // search that finds nothing prints no title and makes no file.
    int32_t firstNo = 0;
    EntryRecord first;
    if (!walk->next(firstNo, first)) {
        closeBrowseIndex(ctx, false);
        busy.end();
        if (!walk->failed())
            MsgBox(alpha ? "No Matches Found" : "No Matches Found!!!");
        return;
    }

    const auto dest = MakeRunDestination(ctx, reportDest, host, alpha ? BrowseAlphaSearch : BrowseSeqSearch);
    // The end of a run that does not hand over: the index closed with its
    // lists, the main window back, an empty new entry.
    const auto endRun = [&] {
        closeBrowseIndex(ctx, true);
        busy.end();
        host.eraseScreen();
    };
    // The printer's title and the file names are asked with the normal
    // pointer (prepare pauses the run's), the main window still out of use.
    if (asksBeforeItTakes(reportDest)) {
        if (!dest->prepare()) {
            endRun();
            return;
        }
        DoEvents();
    } else {
        dest->prepare();
    }

    switch (pump(*walk, *dest, firstNo, &first)) {
    case WalkEnd::HandedOver: return;
    case WalkEnd::Failed:
        dest->abandon();
        endRun();
        return;
    case WalkEnd::Done: break;
    }
    busy.end();
    finishAfter(*walk, *dest);
    endRun();
}

void RunListRange(const RunContext& ctx, RunHost& host)
{
    const ReleaseFreeMemoryAtEnd giveBack;
    const CatalogSession& s = ctx.cat;
    const int reportDest = ctx.program.ReportDest;
    InitTotals(ctx.report.FieldTotals);
    const int32_t first = ctx.search.ListStartRec;
    const int32_t last = ctx.search.ListEndRec;
    // The dialog lets no other range through; a catalogue that has shrunk
    // since cannot be listed past its end.
    if (first < 1 || last < first || last > s.CatHeader.EntryCount)
        return;
    const auto dest = MakeRunDestination(ctx, reportDest, host, BrowseSeqList);
    if (reportDest < DestPrinter || reportDest > DestDBase) {
        EntryRecord entry;
        if (ReadEntry(entry, s.CatHeader, first, s.DatFile))
            dest->take(first, entry);
        return;
    }
    BusyRun busy(static_cast<float>(last - first + 1), "Listing Entries....", true);
    if (!dest->prepare())
        return;
    disableMainWindow(busy, host);
    NumberWalk walk(s, ctx.search, first, last, HitTest::Every);
    if (pump(walk, *dest) == WalkEnd::Failed) {
        dest->abandon();
        busy.end();
        host.eraseScreen();
        return;
    }
    busy.end();
    finishAfter(walk, *dest);
    host.eraseScreen();
}

void RunListAlpha(const RunContext& ctx, RunHost& host)
{
    const ReleaseFreeMemoryAtEnd giveBack;
    const CatalogSession& s = ctx.cat;
    BrowseCursor& cursor = ctx.cursor;
    const int reportDest = ctx.program.ReportDest;
    host.eraseScreen();
    InitTotals(ctx.report.FieldTotals);

    int32_t start = 0;
    if (!ctx.search.AlphaStartCriteria.empty()) {
        start = AlphaSearchFirst(s, ctx.search, cursor.KeyField, cursor.IndexHandle);
        if (start <= 0) {
            // An index that could not be opened or read has said so already.
            const bool opened = cursor.IndexHandle > -1 && start == 0;
            closeBrowseIndex(ctx, false);
            if (opened)
                MsgBox("No Matches Found");
            return;
        }
    } else {
        cursor.IndexHandle = OpenFieldIndex(s, cursor.KeyField, s.CatHeader, s.CatName, NdxOpenOrCreate);
        if (cursor.IndexHandle == -1)
            return;
        start = NdxFirst(cursor.IndexHandle);
        if (start <= 0) {
            closeBrowseIndex(ctx, false);
            return;
        }
    }

    const auto dest = MakeRunDestination(ctx, reportDest, host, BrowseAlphaList);
    if (reportDest < DestPrinter || reportDest > DestDBase) {
        EntryRecord entry;
        if (!inCatalog(s, start) || !ReadEntry(entry, s.CatHeader, start, s.DatFile)) {
            closeBrowseIndex(ctx, false);
            return;
        }
        dest->take(start, entry); // the index stays open for Next and Previous
        return;
    }
    BusyRun busy(static_cast<float>(s.CatHeader.EntryCount), "Listing Alphabetically....", true);
    if (!dest->prepare()) {
        busy.end();
        closeBrowseIndex(ctx, false);
        return;
    }
    disableMainWindow(busy, host);
    IndexListWalk walk(ctx, start, reportDest == DestPrinter);
    if (pump(walk, *dest) == WalkEnd::Failed) {
        dest->abandon();
        busy.end();
        closeBrowseIndex(ctx, true);
        host.eraseScreen();
        return;
    }
    busy.end();
    finishAfter(walk, *dest);
    // The quick view has closed the index already; the lists go all the same.
    closeBrowseIndex(ctx, true);
    ctx.search.AlphaStartCriteria.clear();
    ctx.search.AlphaEndCriteria.clear();
    host.eraseScreen();
}

void RunGlobalSearch(const RunContext& ctx, RunHost& host)
{
    runWholeCatalog(ctx, host, HitTest::GlobalText, "Searching Globally....", BrowseGlobalSearch, "No Matches Found");
}

void RunFindDeleted(const RunContext& ctx, RunHost& host)
{
    runWholeCatalog(
        ctx, host, HitTest::Deleted, "Finding Deleted Entries....", BrowseFindDeleted, "No Deleted Records Found");
}

} // namespace qiv
