/*
 * Converts report formats between ReportFormat and the 276-byte NAME.FMT file. Reading goes
 * ReadReportFormat, decodeReportFormat, clampReportFormat, so a format handed back has every Lines
 * in 1 to 21 and widths, rows and columns in range; saving goes through encodeReportFormat and
 * writeWholeFile. ClampReportWidths and InitReportFormat fit a format to a catalogue header, and
 * CheckSelectedReportFormat ties loading to the catalogue's selected name.
 */
#include "ReportFormat.h"

#include "ReportFiles.h"

#include "platform/Endian.h"
#include "platform/Files.h"
#include "platform/Progress.h"
#include "platform/UserInterface.h"
#include "store/SafeOpen.h"

#include <algorithm>

namespace qiv {

namespace {

bool isAsciiAlnum(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

void putRecord(ByteWriter& w, const ReportField& f)
{
    // Each record is 2 reserved bytes filled out with '\0', four 16-bit little-endian values and 2
    // more reserved bytes: 12 bytes.
    w.fixed(f.Tag1, 2, '\0');
    w.le16(f.Width);
    w.le16(f.Row);
    w.le16(f.Col);
    w.le16(f.Lines);
    w.fixed(f.Tag2, 2, '\0');
}

ReportField getRecord(ByteReader& r)
{
    ReportField f;
    f.Tag1 = r.bytes(2);
    f.Width = r.le16();
    f.Row = r.le16();
    f.Col = r.le16();
    f.Lines = r.le16();
    f.Tag2 = r.bytes(2);
    return f;
}

} // namespace

bool isReportFileStem(std::string_view name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), isAsciiAlnum);
}

bool isValidReportName(std::string_view name)
{
    return name.size() <= kMaxReportNameLen && isReportFileStem(name);
}

std::string reportFormatPath(const std::string& progDir, const std::string& name)
{
    return progDir + "/" + name + ".FMT";
}

std::string encodeReportFormat(const ReportFormat& format)
{
    ByteWriter w;
    for (const ReportField& f : format.Fields)
        putRecord(w, f);
    // The options record follows the 22 item records, so its Width lands at byte 22 x 12 + 2 =
    // 266.
    putRecord(w, format.Options);
    return w.data();
}

FormatProblem decodeReportFormat(std::string_view bytes, ReportFormat& format, int* badItem)
{
    // A short file reads as zeros past its end.
    std::string whole(bytes.substr(0, std::min<size_t>(bytes.size(), kFormatFileLen)));
    whole.resize(kFormatFileLen, '\0');
    ByteReader r(whole);
    ReportFormat read;
    for (int i = 0; i < kReportItems; ++i) {
        ReportField f = getRecord(r);
        // Only Lines can refuse a file; widths, rows and columns out of range are repaired
        // afterwards by clampReportFormat.
        if (f.Lines < 1 || f.Lines > kMaxReportLines) {
            if (badItem)
                *badItem = i;
            return FormatProblem::BadLines;
        }
        read.Fields[static_cast<size_t>(i)] = f;
    }
    read.Options = getRecord(r);
    clampReportFormat(read);
    // Decoding into a local and assigning only here leaves format untouched on BadLines.
    format = read;
    return FormatProblem::None;
}

void clampReportFormat(ReportFormat& format)
{
    for (ReportField& f : format.Fields) {
        f.Width = std::clamp<int16_t>(f.Width, 0, kPrintLineLen);
        const bool rowOk = f.Row >= 1 && f.Row <= kMaxReportLines;
        const bool colOk = f.Col >= 1 && f.Col <= kPrintLineLen;
        // Row and Col are cleared together so placed() is false; an item with Row 5 and Col 0 ends
        // with Row 0 too.
        if (!rowOk || !colOk) {
            f.Row = 0;
            f.Col = 0;
        }
    }
}

FormatProblem ReadReportFormat(const std::string& progDir, const std::string& name, ReportFormat& format)
{
    // The name becomes part of a path: only letters and digits may.
    if (!isReportFileStem(name))
        return FormatProblem::BadName;
    const std::string path = reportFormatPath(progDir, name);
    if (!FileExists(path))
        return FormatProblem::Missing;
    const int fileNo = SafeOpen(path, FileRandom, kFormatRecordLen);
    if (fileNo == 0)
        return FormatProblem::Unreadable;
    const int64_t length = files::length(fileNo);
    std::string bytes(kFormatFileLen, '\0');
    // The read is skipped for an empty file and never takes more than 276 bytes; got then trims
    // the buffer so decodeReportFormat pads a short file itself.
    const int64_t got = length > 0 ? files::readAt(fileNo, 0, bytes.data(), bytes.size()) : 0;
    files::close(fileNo);
    if (length == 0)
        return FormatProblem::Empty;
    if (length < 0 || got < 0)
        return FormatProblem::Unreadable;
    bytes.resize(static_cast<size_t>(got));
    return decodeReportFormat(bytes, format);
}

bool LoadReportFormat(const std::string& progDir, const std::string& name, ReportFormat& format)
{
    return ReadReportFormat(progDir, name, format) == FormatProblem::None;
}

bool SaveReportFormat(const std::string& progDir, const std::string& name, ReportFormat& format)
{
    if (!isReportFileStem(name)) {
        MsgBox("The report format " + name + " could not be written: that is not a report name.");
        return false;
    }
    // All 22 item records then carry one Lines value, and the caller's format is changed too,
    // being passed by reference.
    for (ReportField& f : format.Fields)
        f.Lines = format.Fields[0].Lines;
    return writeWholeFile(reportFormatPath(progDir, name), encodeReportFormat(format));
}

void ClampReportWidths(ReportFormat& format, const CatalogHeader& header)
{
    for (int i = 0; i < kFieldCount; ++i) {
        ReportField& f = format.Fields[static_cast<size_t>(i)];
        // A negative field length counts as 0, so a field the catalogue does not use ends with
        // Width 0 unless it was already 0 or less.
        const int16_t len = std::max<int16_t>(header.FieldLen[static_cast<size_t>(i)], 0);
        if (len < f.Width)
            f.Width = len;
    }
}

void InitReportFormat(ReportFormat& format, const CatalogHeader& header)
{
    for (int i = 0; i < kReportItems; ++i) {
        ReportField& f = format.Fields[static_cast<size_t>(i)];
        // The entry number item has no catalogue field length, so it gets the fixed default width.
        f.Width = i == kEntryNoItem ? int16_t(kEntryNoDefaultWidth)
                                    : std::max<int16_t>(header.FieldLen[static_cast<size_t>(i)], 0);
        f.Row = 0;
        f.Col = 0;
        f.Lines = 1;
    }
    format.Options.Width = 0;
}

bool CheckSelectedReportFormat(CatalogSession& s, const std::string& progDir, ReportFormat& current)
{
    if (s.CurReportName.empty())
        return false;
    if (LoadReportFormat(progDir, s.CurReportName, current)) {
        ClampReportWidths(current, s.CatHeader);
        return true;
    }
    Beep();
    const BusyRun::Pause telling;
    MsgBox("Report " + s.CurReportName + " is missing or invalid. No report selected.", MsgButtons::OK,
        MsgIcon::Exclamation);
    s.CurReportName.clear();
    return false;
}

} // namespace qiv
