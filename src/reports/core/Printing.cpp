#include "Printing.h"

#include "PageEdge.h"
#include "ReportDevice.h"
#include "ReportFiles.h"
#include "ReportFormat.h"
#include "Totals.h"

#include "platform/CodePage.h"
#include "platform/SupportLib.h"
#include "platform/UserInterface.h"
#include "store/Prompts.h"
#include "store/SafeOpen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace qiv {

namespace {

constexpr int kTitleWidth = 64; // the page number stands in column 65
constexpr int kPageNumberTab = 63; // blanks before the page number's sign place
constexpr int kDashes = 59;

bool toPrinter(const PrintContext& ctx)
{
    return ctx.dest == DestPrinter;
}

ReportDevice* output(const PrintContext& ctx)
{
    return toPrinter(ctx) ? ctx.reports.Output.Printer : ctx.reports.Print.AsciiFile;
}

bool outputLine(const PrintContext& ctx, const std::string& line)
{
    ReportDevice* d = output(ctx);
    return d != nullptr && d->printLine(line);
}

int formatLines(const ReportFormat& format)
{
    return std::clamp(format.lines(), 0, kMaxReportLines);
}

bool placedInRange(const ReportField& f)
{
    return f.Row >= 1 && f.Row <= kMaxReportLines && f.Col >= 1 && f.Col <= kPrintLineLen;
}

// Writes text into line from column col on, over at most maxLen characters
// and never past column 255.
void putAt(std::string& line, int col, const std::string& text, size_t maxLen)
{
    const size_t start = static_cast<size_t>(col - 1);
    if (start >= line.size())
        return;
    const size_t n = std::min({text.size(), maxLen, line.size() - start});
    std::memcpy(line.data() + start, text.data(), n); // the line's length stays
}

std::string fieldName(const FieldDefs& fields, int item)
{
    if (item == kEntryNoItem)
        return kEntryNoName;
    return fields[static_cast<size_t>(item)].Name;
}

// Blanks the print lines of the format; the lines past them are never
// printed, so an entry of a long report costs one line's blanking, not 21.
void clearPrintLines(ReportState& rs)
{
    auto& lines = rs.Print.PrintLines;
    for (size_t l = 0; l < static_cast<size_t>(std::max(formatLines(rs.Current), 1)); ++l) // the top line always
        lines[l].assign(kPrintLineLen, ' ');
}

// Fills the print lines with the entry's placed items, in item order (later
// items overwrite earlier ones where they meet), and adds its sum fields.
void formatEntryLines(PrintContext& ctx, const EntryRecord& e, int32_t entryNo)
{
    ReportState& rs = ctx.reports;
    AddToTotals(rs.FieldTotals, ctx.catalog.Fields, e);
    const ReportFormat& fmt = rs.Current;
    const bool titles = fmt.showTitles();
    for (int i = 0; i < kReportItems; ++i) {
        const ReportField& f = fmt.Fields[static_cast<size_t>(i)];
        if (!placedInRange(f))
            continue;
        std::string& line = rs.Print.PrintLines[static_cast<size_t>(f.Row - 1)];
        if (!titles && i != kEntryNoItem) {
            // The common case, without a copy of the text.
            putAt(line, f.Col, e.Text[static_cast<size_t>(i)], static_cast<size_t>(std::max<int>(f.Width, 0)));
            continue;
        }
        std::string prefix;
        if (titles) {
            prefix = fieldName(ctx.catalog.Fields, i);
            prefix.resize(kFieldNameLen, ' ');
            prefix += ": ";
        }
        const std::string value = i == kEntryNoItem ? std::to_string(entryNo) : e.Text[static_cast<size_t>(i)];
        putAt(line, f.Col, prefix + value, prefix.size() + static_cast<size_t>(std::max<int>(f.Width, 0)));
    }
}

// The headings: each placed item's field name, without trailing blanks and
// whatever the item's width, at the item's place.
bool printColumnHeadings(PrintContext& ctx)
{
    clearPrintLines(ctx.reports);
    PrintState& p = ctx.reports.Print;
    const ReportFormat& fmt = ctx.reports.Current;
    for (int i = 0; i < kReportItems; ++i) {
        const ReportField& f = fmt.Fields[static_cast<size_t>(i)];
        if (!placedInRange(f))
            continue;
        const std::string name(rtrim(fieldName(ctx.catalog.Fields, i)));
        putAt(p.PrintLines[static_cast<size_t>(f.Row - 1)], f.Col, name, name.size());
    }
    for (int l = 0; l < formatLines(fmt); ++l) {
        if (!outputLine(ctx, std::string(rtrim(p.PrintLines[static_cast<size_t>(l)]))))
            return false;
        ++p.LineCount;
    }
    p.NewPageFlag = false;
    return true;
}

void pageBreakError(const ReportState& reports)
{
    Beep();
    MsgBox(printerFailureMessage(reports, "Printer Error."));
}

// A page break on the printer: the next sheet (after asking for it on single
// sheets; labels run on without one), the count from 0, and the page number
// when page numbers are on. A failing step is reported and the next one
// carried out.
void newPrinterPage(PrintContext& ctx, const PageOptions& o)
{
    PrintState& p = ctx.reports.Print;
    ReportDevice* d = ctx.reports.Output.Printer;
    const int paper = ctx.program.PaperType;
    if (paper == PaperSingleSheet)
        MsgBox("Insert a New Sheet of Paper in the Printer", MsgButtons::OK, MsgIcon::Exclamation);
    if (paper != PaperLabels && (d == nullptr || !d->newPage()))
        pageBreakError(ctx.reports);
    p.LineCount = 0;
    if (o.pageNumbers) {
        ++p.PageNo;
        if (d == nullptr || !d->printLine(std::string(kPageNumberTab, ' ') + " " + std::to_string(p.PageNo)))
            pageBreakError(ctx.reports);
    }
    p.NewPageFlag = true;
}

// The separator, the group rule of lock top line and the entry's lines.
bool writeEntryLines(PrintContext& ctx, int32_t entryNo, bool printer, const PageOptions& o)
{
    PrintState& p = ctx.reports.Print;
    // The printer draws the separator for any value but 0, the file only
    // for 1.
    if (printer ? o.dashedLine != 0 : o.dashedLine == 1) {
        if (!outputLine(ctx, dashedLine(entryNo)))
            return false;
        ++p.LineCount;
    }
    int first = 1;
    if (o.lockTopLine > 0) {
        const std::string& top = p.PrintLines[0];
        if (IsSubstr(top, p.LastTopLine, kTrue) != 0) {
            // The entry goes on with the group: its top line is not repeated.
            first = 2;
        } else {
            p.LastTopLine = top;
            if (o.lockTopLine == 1) {
                if (!outputLine(ctx, " "))
                    return false;
                ++p.LineCount;
            }
        }
    }
    const int lines = formatLines(ctx.reports.Current);
    for (int l = first; l <= lines; ++l) {
        // The line goes out without its trailing blanks, cut in place
        // rather than copied, then filled out again.
        std::string& line = p.PrintLines[static_cast<size_t>(l - 1)];
        const size_t full = line.size();
        line.resize(rtrim(line).size());
        const bool written = outputLine(ctx, line);
        line.resize(full, ' ');
        if (!written)
            return false;
        ++p.LineCount;
    }
    return true;
}

bool outputFailed(const PrintContext& ctx)
{
    if (toPrinter(ctx))
        MsgBox(printerFailureMessage(ctx.reports, "Printer Error"));
    else
        MsgBox(failureMessage("The ASCII file " + ctx.reports.Print.AsciiPath + " could not be written",
            LastFileFailure(ctx.reports.Print.AsciiPath), {}));
    return true;
}

} // namespace

std::optional<std::string> AskReportTitle(const ReportState& reports)
{
    if (reports.Output.TitlePrompt)
        return reports.Output.TitlePrompt();
    NamePrompt p;
    p.caption = "Report Title";
    p.prompt = "Enter Report Title:";
    p.maxLength = 130;
    p.tag = "1";
    return EnterName(p);
}

std::string printerFailureMessage(const ReportState& reports, const std::string& usual)
{
    const ReportDevice* d = reports.Output.Printer;
    std::string why = d != nullptr ? d->failureText() : std::string();
    return why.empty() ? usual : why;
}

std::string dashedLine(int32_t entryNo)
{
    return std::string(kDashes, '-') + "ENTRY:" + std::string(5, ' ') + " " + std::to_string(entryNo);
}

bool ApplyPrinterFont(const ReportState& reports)
{
    const PrinterFont& f = reports.Font;
    if (f.Name.empty())
        return true;
    // The font is handed to the printer for its next lines; no document is
    // opened for it, so choosing a font never wastes a sheet.
    ReportDevice* d = reports.Output.Printer;
    return d != nullptr && d->setFont(f);
}

int PageColumns(const ReportState& reports)
{
    const ReportDevice* d = reports.Output.Printer;
    return d != nullptr ? d->pageColumns(reports.Font) : 0;
}

bool CheckReportFormatChosen(const CatalogSession& catalog)
{
    if (!catalog.CurReportName.empty())
        return true;
    MsgBox("Catalog " + catalog.CatName
            + " has no report format selected, and printing lays entries out by one. Select one in Reports > Report "
              "Maintenance, then print again.",
        MsgButtons::OK, MsgIcon::Exclamation);
    return false;
}

bool ConfirmReportFitsPage(const PrintContext& ctx)
{
    const int columns = PageColumns(ctx.reports);
    const std::vector<PastEdge> past = pastPageEdge(ctx, columns);
    if (past.empty())
        return true;
    return MsgBox(pastEdgeQuestion(ctx.catalog.CurReportName, past, columns), MsgButtons::YesNo, MsgIcon::Exclamation)
        == AnsYes;
}

void PrintReportTitle(PrintContext& ctx, bool& error)
{
    error = false;
    if (ctx.program.PaperType == PaperLabels)
        return;
    auto stepFailed = [&error, &ctx] {
        MsgBox(printerFailureMessage(ctx.reports, "Printer error. Please try again."));
        error = true;
    };
    if (!ApplyPrinterFont(ctx.reports)) {
        stepFailed();
        return;
    }
    PrintState& p = ctx.reports.Print;
    p.LineCount = 0;
    p.PageNo = 1;
    p.NewPageFlag = true;

    const std::optional<std::string> title = AskReportTitle(ctx.reports);
    if (!title)
        return;

    ReportDevice* d = ctx.reports.Output.Printer;
    auto print = [d](const std::string& line) { return d != nullptr && d->printLine(line); };
    bool ok = true;
    for (int k = 0; k < currentPageOptions(ctx.catalog.CatSettings).topMargin; ++k) {
        ok = ok && print(" ");
        --p.LineCount;
    }
    if (!ok) {
        // The run is abandoned: the title lines would fail the same way,
        // and one message is enough.
        stepFailed();
        return;
    }

    // The first page's number stands in column 65 of the title line; a
    // title that reaches past column 64 pushes it to the next line.
    if (title->size() <= kTitleWidth) {
        std::string line = *title;
        line.resize(kTitleWidth, ' ');
        ok = print(line + "1");
    } else {
        ok = print(*title) && print(std::string(kTitleWidth, ' ') + "1");
    }
    ok = ok && print(" ");
    p.LineCount -= 2;
    if (!ok)
        stepFailed();
}

std::string PromptAsciiFileName(PrintContext& ctx)
{
    NamePrompt prompt;
    prompt.caption = "ASCII File";
    prompt.prompt = "Enter ASCII File Name, Extension will be .TXT";
    prompt.maxLength = kMaxReportNameLen;
    prompt.defaultText = ctx.catalog.CatName;
    prompt.tag = "0";
    for (;;) {
        const std::optional<std::string> name = EnterName(prompt);
        if (!name)
            return {};
        // The prompt lets only letters and digits be typed; pasted text is
        // held to the same rule here, since the name becomes a path.
        if (!isValidReportName(*name)) {
            Beep();
            MsgBox("An ASCII file name is 1 to 8 letters and digits.");
            continue;
        }
        const std::string path = ctx.program.ProgDir + "/" + *name + ".TXT";
        if (FileExists(path)) {
            const int answer
                = MsgBox("ASCII File: " + path + " already exists, OVERWRITE?", MsgButtons::YesNo, MsgIcon::Question);
            if (answer != AnsYes)
                return {};
        }
        PrintState& p = ctx.reports.Print;
        p.LineCount = 0;
        p.NewPageFlag = true;
        return *name;
    }
}

bool PrintEntry(PrintContext& ctx, int32_t entryNo, const EntryRecord& entry)
{
    PrintState& p = ctx.reports.Print;
    const PageOptions o = currentPageOptions(ctx.catalog.CatSettings);
    const bool printer = toPrinter(ctx);

    const bool fresh = p.LineCount <= 0;
    if (fresh)
        p.LineCount = std::abs(p.LineCount);
    if (p.LineCount >= o.pageLength && printer)
        newPrinterPage(ctx, o);
    if (o.topMargin > 0 && p.NewPageFlag && !fresh) {
        for (int k = 0; k < o.topMargin; ++k) {
            if (!outputLine(ctx, " "))
                return outputFailed(ctx);
            ++p.LineCount;
        }
    }
    if (o.colHeadings && p.NewPageFlag && !printColumnHeadings(ctx))
        return outputFailed(ctx);
    p.NewPageFlag = false;
    clearPrintLines(ctx.reports);
    formatEntryLines(ctx, entry, entryNo);
    if (!writeEntryLines(ctx, entryNo, printer, o))
        return outputFailed(ctx);
    return false;
}

bool PrintTotals(PrintContext& ctx, int32_t count)
{
    if (ctx.program.PaperType == PaperLabels)
        return true;
    const std::string pad10(10, ' ');
    if (!outputLine(ctx, " ") || !outputLine(ctx, pad10 + "TOTAL PRINTED: " + std::to_string(count))
        || !outputLine(ctx, " "))
        return false;
    const FieldDefs& fields = ctx.catalog.Fields;
    bool first = true;
    for (int i = 0; i < kFieldCount; ++i) {
        if (!isSumFieldNo(fields, i))
            continue;
        if (first && (!outputLine(ctx, pad10 + "ENTRY TOTALS:") || !outputLine(ctx, " ")))
            return false;
        first = false;
        std::string name = fields[static_cast<size_t>(i)].Name;
        name.resize(kFieldNameLen, ' ');
        if (!outputLine(ctx,
                std::string(15, ' ') + name + ": " + standardFormat(ctx.reports.FieldTotals[static_cast<size_t>(i)])))
            return false;
    }
    return true;
}

bool EndPrintJob(const ReportState& reports)
{
    ReportDevice* d = reports.Output.Printer;
    return d == nullptr || d->endDocument();
}

void PrintCurrentEntry(
    ReportState& reports, const CatalogSession& catalog, const ProgramSettings& program, const BrowseCursor& cursor)
{
    // The empty new-entry screen (entry count + 1) has nothing to print yet.
    if (catalog.CatName.empty() || catalog.DatFile == 0 || cursor.CurEntryNo < 1
        || cursor.CurEntryNo > catalog.CatHeader.EntryCount)
        return;
    // The entry goes to the printer whatever the runs' destination is.
    PrintContext ctx {reports, catalog, program, DestPrinter};
    if (!CheckReportFormatChosen(catalog) || !ConfirmReportFitsPage(ctx))
        return;
    if (ApplyPrinterFont(reports))
        PrintEntry(ctx, cursor.CurEntryNo, cursor.CurEntry);
    else
        MsgBox(printerFailureMessage(reports, "Printer Error."));
}

} // namespace qiv
