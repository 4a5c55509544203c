/*
 * Converts between the stored report settings and the set-up window's form. OpenReportSetup reads
 * ProgramSettings and the catalogue's settings into a ReportSetupForm, and ConfirmReportSetup
 * checks the form's boxes and writes the values back. Box texts are parsed by boxNumber. Each
 * failed check goes through refuse, which shows the message and names the box to receive the
 * focus. Values whose checks already passed stay stored in CatSettings even when a later check
 * fails.
 */
#include "ReportSetup.h"

#include "ReportState.h"

#include "platform/UserInterface.h"
#include "store/CatalogSettings.h"
#include "store/ProgramSettings.h"

#include <algorithm>
#include <optional>

namespace qiv {

namespace {

// The number in a box: only digits count. nullopt for anything else; very
// long numbers are held to a value beyond every range.
std::optional<long> boxNumber(const std::string& text)
{
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    long v = 0;
    for (const char c : text)
        v = std::min(v * 10 + (c - '0'), 1000000L);
    return v;
}

SetupResult refuse(const std::string& message, SetupBox box)
{
    MsgBox(message);
    return {false, box};
}

bool inRange(const std::optional<long>& v, long min, long max)
{
    // An empty optional, from text that is not all digits, fails every range.
    return v && *v >= min && *v <= max;
}

} // namespace

ReportSetupForm OpenReportSetup(const CatalogSession& s, const ProgramSettings& program)
{
    ReportSetupForm f;
    if (s.CurReportName.empty()) {
        MsgBox("No report format selected. Printer and file output disabled.");
        f.printerAndFile = false;
    }
    const int dest = program.ReportDest;
    const int paper = program.PaperType;
    // Stored codes outside their ranges fall back to the main window and to continuous paper.
    f.dest = dest >= DestMainWindow && dest <= DestDBase ? dest : DestMainWindow;
    f.paper = paper >= PaperContinuous && paper <= PaperLabels ? paper : PaperContinuous;
    // The page options come from currentPageOptions, while the dashed line and quick-view values
    // are read from CatSettings directly.
    const PageOptions o = currentPageOptions(s.CatSettings);
    const CatalogSettings& c = s.CatSettings;
    f.dashed = c.DashedLine == 1;
    f.headings = o.colHeadings;
    f.lockTop = o.lockTopLine > 0;
    // LockTopLine 1 ticks only lockTop and 2 ticks both; Confirm rebuilds it as the sum of the two
    // check boxes.
    f.noSpace = o.lockTopLine > 1;
    f.pageNumbers = o.pageNumbers;
    f.pageLength = std::to_string(o.pageLength);
    // The clamps apply to the display only; a stored 0 shows as "0", which Confirm refuses or
    // resets.
    f.qvMaxLines = std::to_string(std::clamp<int>(c.QVMaxLines, 0, 2000));
    f.qvColWidth = std::to_string(std::clamp<int>(c.QVColWidth, 0, 64));
    f.topMargin = std::to_string(o.topMargin);
    f.catalogueOptions = !s.CatName.empty();
    f.editable = !isReadOnlyRun(program);
    return f;
}

SetupResult ConfirmReportSetup(
    ReportSetupForm& form, CatalogSession& s, ProgramSettings& program, const std::function<void(int)>& destChanged)
{
    // Refuses without a message; in a read-only run the form is never checked, even if it is
    // marked editable.
    if (!form.editable || isReadOnlyRun(program))
        return {};
    CatalogSettings& c = s.CatSettings;
    const bool catalogue = !s.CatName.empty();

    if (catalogue) {
        if (form.pageLength.empty())
            return refuse("Page Length is blank.", SetupBox::PageLength);
        const std::optional<long> pageLength = boxNumber(form.pageLength);
        if (!inRange(pageLength, 4, 500))
            return refuse("Page length must be between 4 and 500.", SetupBox::PageLength);
        c.PageLength = static_cast<int16_t>(*pageLength);

        if (form.topMargin.empty())
            return refuse("Top Margin is blank.", SetupBox::TopMargin);
        const std::optional<long> topMargin = boxNumber(form.topMargin);
        // The margin may equal the page length: with a page of 66, any value from 0 to 66 passes.
        if (!inRange(topMargin, 0, *pageLength))
            return refuse("Top Margin must be between 0 and Page Length.", SetupBox::TopMargin);
        c.TopMargin = static_cast<int16_t>(*topMargin);

        if (form.qvMaxLines.empty())
            return refuse("Quick View max # of lines is blank.", SetupBox::QVMaxLines);
        const std::optional<long> qvLines = boxNumber(form.qvMaxLines);
        // The box is reset to the nearest allowed value, while the page length and top margin
        // stored just before remain in CatSettings.
        if (!qvLines || *qvLines < 1) {
            form.qvMaxLines = "1";
            return refuse("Quick View must be set to have at least one entry.", SetupBox::QVMaxLines);
        }
        if (*qvLines > 2000) {
            form.qvMaxLines = "2000";
            return refuse("Quick View can only be set for a maximum of 2000 entries.", SetupBox::QVMaxLines);
        }
        c.QVMaxLines = static_cast<int16_t>(*qvLines);

        if (form.qvColWidth.empty())
            return refuse("Quick View column width is blank.", SetupBox::QVColWidth);
        const std::optional<long> qvWidth = boxNumber(form.qvColWidth);
        if (!inRange(qvWidth, 3, 64))
            return refuse("Quick View column width must be between 3 and 64.", SetupBox::QVColWidth);
        c.QVColWidth = static_cast<int16_t>(*qvWidth);

        c.DashedLine = form.dashed ? 1 : 0;
        c.ColHeadings = form.headings ? 1 : 0;
        // Page numbers are stored as 2 for on and 1 for off, not as 1 and 0.
        c.PageNumbers = form.pageNumbers ? 2 : 1;
        c.LockTopLine = static_cast<int16_t>((form.lockTop ? 1 : 0) + (form.noSpace ? 1 : 0));

        // c refers to CatSettings itself, so after a failed save the session keeps the new values
        // even though the file does not.
        if (!SaveCatalogSettings(s, s.CatName, c, s.DataDir))
            return refuse("The report options could not be saved in the settings of catalogue " + s.CatName + ".",
                SetupBox::None);
    }

    // The destination is written before ReportDest and PaperType change, so a failed write leaves
    // both as they were; the catalogue settings are already saved by then.
    const int dest = std::clamp(form.dest, int(DestMainWindow), int(DestDBase));
    if (!SaveReportDest(program, dest))
        return refuse("The report destination could not be written to " + program.IniPath + ".", SetupBox::None);
    program.ReportDest = dest;
    program.PaperType = std::clamp(form.paper, int(PaperContinuous), int(PaperLabels));
    // Called only after every save has succeeded.
    if (destChanged)
        destChanged(dest);
    return {true, SetupBox::None};
}

} // namespace qiv
