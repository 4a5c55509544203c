#pragma once
// How a search or list run sends its hits to the printer or to an ASCII file
// (DestPrinter or DestAsciiFile). One ReportRun object per run, on the run's stack:
//
//   InitTotals(reports.FieldTotals);    // every run does, whatever its destination
//   ReportRun out(reports, catalog, program); // takes program.ReportDest
//   if (!out.start())                   // asks the title or the file name
//       return;                         // cancelled or failed: any message was shown
//   for (each hit)
//       if (!out.addEntry(entryNo, entry))
//           return;                     // output failed: one message was shown;
//                                       // no totals, no closing text
//   out.finish();                       // totals block, job ended or file kept,
//                                       // then the closing box with the totals
//
// start() asks its question with the normal pointer: it pauses a busy run's
// pointer (BusyRun::Pause), which comes back when it returns; finish() is
// called once the run's busy part has ended. A run that finds nothing to
// export calls discard() instead of finish() where it wants no file and no
// message.
//
// The ASCII file is built under a temporary name and put in the place of
// ProgDir/NAME.TXT only by finish(): a run that fails, is discarded or ends
// without finish() leaves an existing file of that name as it was. The
// printer's document stays open after a failure (the sheet is not ejected);
// Eject Page, the next run's end or the end of the program release it.

#include "Printing.h"
#include "ReportState.h"
#include "store/CatalogSession.h"
#include "store/ProgramSettings.h"
#include "store/Records.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qiv {

class AsciiFileDevice;

class ReportRun
{
public:
    // dest: DestPrinter or DestAsciiFile; any other destination makes
    // start() answer false. Without one: program.ReportDest. The pieces
    // must outlive the run.
    ReportRun(ReportState& reports, const CatalogSession& catalog, const ProgramSettings& program);
    ReportRun(ReportState& reports, const CatalogSession& catalog, const ProgramSettings& program, int dest);

    ~ReportRun();
    ReportRun(const ReportRun&) = delete;
    ReportRun& operator=(const ReportRun&) = delete;

    // Without a report format for the catalogue: one message, false
    // (CheckReportFormatChosen). Printer: a format wider than the page asks
    // first (ConfirmReportFitsPage; No answers false), then the title block
    // (the title asked; "No Title" prints none). A printer error shows
    // "Printer error. Please try again." (or the printer's own account of
    // it, printerFailureMessage) and answers false. ASCII file: the file
    // name asked and the file created. Cancel, No to overwriting, or a file
    // that cannot be created (one message) answer false.
    bool start();

    // Outputs one hit and adds its sum fields to FieldTotals. False when the
    // output failed, after one message ("Printer Error", or "The ASCII file
    // PATH could not be written."); the run must then stop, and finish()
    // does nothing more.
    bool addEntry(int32_t entryNo, const EntryRecord& entry);

    // The totals block, then the printer's job ended or the file closed and
    // put in place; then one box: "Printed N entries."
    // ("Printed N entries to the PDF file PATH." when the printer writes a
    // file) or "Wrote N entries to ASCII file: PATH", followed by the totals when
    // the catalogue has sum fields. When writing the totals, finishing the
    // printer's document or keeping the file fails: one message saying so,
    // no closing text, false.
    bool finish();

    // Ends the run without totals or message: the ASCII file is dropped
    // (nothing replaced), the printer's job is ended. Only a printer's
    // document that could not be finished is reported (one message), as
    // what was printed did not come out.
    void discard();

    // Entries output so far.
    int32_t count() const { return m_count; }
    // ProgDir/NAME.TXT of an ASCII run once started.
    const std::string& asciiPath() const { return m_path; }

private:
    void closeAscii(bool keep);

    PrintContext m_ctx; // its dest is the run's destination
    bool m_started = false;
    bool m_done = false;
    int32_t m_count = 0;
    int m_fileNo = 0;
    std::string m_path;
    std::string m_tempPath;
    std::unique_ptr<AsciiFileDevice> m_device;
};

} // namespace qiv
