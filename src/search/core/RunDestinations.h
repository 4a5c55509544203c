#pragma once
// Where a run sends its hits: one class per report destination (ReportDest).
// A run makes the one the user chose, asks it to prepare before the first
// hit goes to it, hands it each hit, and lets it close when the walk is
// over.
//
//   auto dest = MakeRunDestination(ctx, ctx.program.ReportDest, host, browseMode);
//   if (!dest->prepare()) ...;          // cancelled or failed: end the run
//   switch (dest->take(n, entry)) ...;  // per hit
//   dest->finish();                     // or finishEmpty() / abandon()

#include "RunContext.h"

#include "store/Records.h"

#include <cstdint>
#include <memory>

namespace qiv {

class RunHost;

class RunDestination
{
public:
    // What a run does after handing over a hit.
    enum class Take {
        More, // go on walking
        Full, // the destination takes no more: end the walk, then close
        HandedOver, // the main window took the hit: the run is over at once
        Failed, // the output failed (one message shown): end the run at
                // once, without totals or closing message
    };

    virtual ~RunDestination() = default;

    // Before the first hit: the printer's title, the export file's name and
    // the file itself. Asks with the normal pointer (a BusyRun::Pause over
    // the run's busy one). False when cancelled or failed (any message
    // shown): the run ends without walking on.
    virtual bool prepare() { return true; }
    virtual Take take(int32_t entryNo, const EntryRecord& entry) = 0;
    // After the walk, with the main window enabled, the gauge hidden and the
    // pointer cleared: the closing steps and message (totals, end of the
    // print job, the file put in place, the grid shown).
    virtual void finish() { }
    // In place of finish() when the gauge's Cancel ended the walk after
    // hits were taken: the report so far is closed as finish() closes it; a
    // dBase III export is dropped instead.
    virtual void finishCancelled() { finish(); }
    // In place of finish() when a Global Search or Find Deleted found
    // nothing: the printer still prints its totals and says so; the grid
    // is not shown and an export file is dropped.
    virtual void finishEmpty() { finish(); }
    // After a failed take(): let go of whatever is still open.
    virtual void abandon() { }

    int32_t count() const { return m_count; }

protected:
    int32_t m_count = 0;
};

// The destination for a ReportDest code (an unknown code is the main
// window), for the run of ctx: a hand-over sets ctx's cursor, the grid edits
// ctx's catalogue, the dBase III table goes to ctx's program directory.
// browseMode is what the main window's Next and Previous do after a
// hand-over.
std::unique_ptr<RunDestination> MakeRunDestination(
    const RunContext& ctx, int reportDest, RunHost& host, int browseMode);

} // namespace qiv
