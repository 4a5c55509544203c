/*
 * Carries out one output run to the printer or an ASCII file, with m_started and m_done
 * controlling which calls are allowed. start opens the destination, addEntry passes each hit to
 * PrintEntry through m_ctx, and finish or discard end the run; after that, addEntry and finish
 * return false and discard does nothing. For ASCII output the engine writes through an
 * AsciiFileDevice, published in PrintState::AsciiFile, to a file opened under a temporary path.
 * Only finish moves that file over the target; every other exit, including the destructor, closes
 * and drops it.
 */
#include "ReportRun.h"

#include "Printing.h"
#include "ReportDevice.h"
#include "ReportFiles.h"
#include "Totals.h"

#include "platform/Files.h"
#include "platform/Progress.h"
#include "platform/UserInterface.h"
#include "store/SafeOpen.h"

namespace qiv {

ReportRun::ReportRun(ReportState& reports, const CatalogSession& catalog, const ProgramSettings& program)
    : ReportRun(reports, catalog, program, program.ReportDest)
{
}

ReportRun::ReportRun(ReportState& reports, const CatalogSession& catalog, const ProgramSettings& program, int dest)
    : m_ctx {reports, catalog, program, dest}
{
}

ReportRun::~ReportRun()
{
    // A run that started but never reached finish or discard still releases its ASCII file and
    // drops the temporary copy; a printer run is left as it is.
    if (m_started && !m_done && m_ctx.dest == DestAsciiFile)
        closeAscii(false);
}

bool ReportRun::start()
{
    // A second start, or any destination other than printer or ASCII file, answers false without
    // asking anything.
    if (m_started || (m_ctx.dest != DestPrinter && m_ctx.dest != DestAsciiFile))
        return false;
    PrintState& p = m_ctx.reports.Print;
    p.LastTopLine.clear();
    const BusyRun::Pause asking;
    if (!CheckReportFormatChosen(m_ctx.catalog))
        return false;
    if (m_ctx.dest == DestPrinter) {
        if (!ConfirmReportFitsPage(m_ctx))
            return false;
        bool error = false;
        PrintReportTitle(m_ctx, error);
        if (error)
            return false;
        m_started = true;
        return true;
    }

    const std::string name = PromptAsciiFileName(m_ctx);
    if (name.empty())
        return false;
    // For example, the name REPORT1 gives ProgDir/REPORT1.TXT; output goes to m_tempPath until
    // finish.
    m_path = m_ctx.program.ProgDir + "/" + name + ".TXT";
    m_tempPath = temporaryPathFor(m_path);
    m_fileNo = openForOutput(m_tempPath, m_path);
    // 0 means the file was not opened; m_started stays false, so the destructor does nothing.
    if (m_fileNo == 0)
        return false;
    m_device = std::make_unique<AsciiFileDevice>(m_fileNo);
    // Published so the engine's writes reach this run's file; it is cleared again before the
    // device is destroyed.
    p.AsciiFile = m_device.get();
    p.AsciiPath = m_path;
    m_started = true;
    return true;
}

bool ReportRun::addEntry(int32_t entryNo, const EntryRecord& entry)
{
    if (!m_started || m_done)
        return false;
    // The engine writes where the context points: this run's destination.
    const bool failed = PrintEntry(m_ctx, entryNo, entry);
    // A failure ends the run at once: m_done makes later addEntry and finish calls return false,
    // and the partial ASCII file is dropped.
    if (failed) {
        m_done = true;
        if (m_ctx.dest == DestAsciiFile)
            closeAscii(false);
        return false;
    }
    // Counted only after a successful write, so the totals and the closing text report only
    // entries actually output.
    ++m_count;
    return true;
}

bool ReportRun::finish()
{
    if (!m_started || m_done)
        return false;
    m_done = true;
    // A totals failure is reported only after the printer job has ended or the file has been
    // closed.
    const bool totalsWritten = PrintTotals(m_ctx, m_count);

    if (m_ctx.dest == DestPrinter) {
        // Where the pages go, named before the job ends: a print to a file
        // says which file it made.
        const ReportDevice* device = m_ctx.reports.Output.Printer;
        const std::string file = device != nullptr ? device->outputFile() : std::string();
        // A document that could not be finished (a PDF file that could not
        // be completed) did not come out: that is the failure to report,
        // never the closing text.
        const bool ended = EndPrintJob(m_ctx.reports);
        if (!totalsWritten || !ended) {
            MsgBox(printerFailureMessage(m_ctx.reports, "Printer Error"));
            return false;
        }
        DisplayTotals(m_ctx.catalog.Fields, m_ctx.reports.FieldTotals,
            "Printed " + std::to_string(m_count) + " entries" + (file.empty() ? "" : " to the PDF file " + file) + ".");
        return true;
    }

    IoResult r;
    // The file is always closed; the temporary file replaces m_path only if the totals, sync and
    // close all succeeded, and otherwise it is dropped, leaving any existing file unchanged.
    if (!totalsWritten || !files::sync(m_fileNo))
        r = LastFileFailure(m_path);
    if (!files::close(m_fileNo))
        r &= LastFileFailure(m_path);
    m_fileNo = 0;
    // Cleared before the device is destroyed so PrintState never points at a freed device.
    m_ctx.reports.Print.AsciiFile = nullptr;
    m_device.reset();
    if (r)
        r = replaceWithTemporary(m_tempPath, m_path);
    if (!r)
        dropTemporary(m_tempPath);
    if (!r) {
        MsgBox(failureMessage("The ASCII file " + m_path + " could not be written", r, {}));
        return false;
    }
    DisplayTotals(m_ctx.catalog.Fields, m_ctx.reports.FieldTotals,
        "Wrote " + std::to_string(m_count) + " entries to ASCII file: " + m_path);
    return true;
}

void ReportRun::discard()
{
    if (!m_started || m_done)
        return;
    m_done = true;
    if (m_ctx.dest == DestAsciiFile)
        closeAscii(false);
    else if (!EndPrintJob(m_ctx.reports))
        MsgBox(printerFailureMessage(m_ctx.reports, "Printer Error"));
}

void ReportRun::closeAscii(bool keep)
{
    if (m_fileNo != 0) {
        files::close(m_fileNo);
        m_fileNo = 0;
    }
    PrintState& p = m_ctx.reports.Print;
    // Cleared only while it still points at this run's device.
    if (p.AsciiFile == m_device.get())
        p.AsciiFile = nullptr;
    m_device.reset();
    // Every call shown passes false, so each close through here drops the temporary file.
    if (!keep)
        dropTemporary(m_tempPath);
}

} // namespace qiv
