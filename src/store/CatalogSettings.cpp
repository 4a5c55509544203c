#include "CatalogSettings.h"

#include "CatalogNames.h"
#include "SafeOpen.h"
#include "WriteUndo.h"
#include "platform/CodePage.h"
#include "platform/Endian.h"
#include "platform/Files.h"
#include "platform/Mbf.h"

#include <unistd.h>

namespace qiv {

namespace {

// Where each setting lies in NAME.SET: the one table both the read and the
// write go by. The area is written in two runs around bytes 412..621, which
// belong to nobody and are never touched; from byte 622 on every value
// opens a 16-byte slot. Bytes of a run that hold no setting are written as
// zeros.
struct SettingsOffsets
{
    static constexpr int64_t FirstRunStart = kSettingsStart; // 336
    static constexpr int64_t ReportName = 336; // kReportNameLen bytes
    static constexpr int64_t ReportSelected = 350;
    static constexpr int64_t ColHeadings = 352;
    static constexpr int64_t DashedLine = 366;
    static constexpr int64_t PageLength = 382;
    static constexpr int64_t Sorted = kSettingsSortedAt; // 400
    static constexpr int64_t LastRec = 404;
    static constexpr int64_t FirstRec = 408;
    static constexpr int64_t FirstRunEnd = 412;

    static constexpr int64_t SecondRunStart = 622;
    static constexpr int64_t TopMargin = 622;
    static constexpr int64_t QVColWidth = 638;
    static constexpr int64_t LockTopLine = 654;
    static constexpr int64_t QVMaxLines = 670;
    static constexpr int64_t CaseFlag = 686;
    static constexpr int64_t Spare1 = 702;
    static constexpr int64_t Spare2 = 718;
    static constexpr int64_t PageNumbers = 734;
    static constexpr int64_t SecondRunEnd = kSettingsEnd; // 736
};
using Off = SettingsOffsets;

// The 16-bit settings and the stored whole numbers, with their places.
struct Int16Setting
{
    int64_t offset;
    int16_t CatalogSettings::*member;
};
constexpr Int16Setting kInt16Settings[] = {
    {Off::ReportSelected, &CatalogSettings::ReportSelected},
    {Off::ColHeadings, &CatalogSettings::ColHeadings},
    {Off::DashedLine, &CatalogSettings::DashedLine},
    {Off::PageLength, &CatalogSettings::PageLength},
    {Off::TopMargin, &CatalogSettings::TopMargin},
    {Off::QVColWidth, &CatalogSettings::QVColWidth},
    {Off::LockTopLine, &CatalogSettings::LockTopLine},
    {Off::QVMaxLines, &CatalogSettings::QVMaxLines},
    {Off::CaseFlag, &CatalogSettings::CaseFlag},
    {Off::Spare1, &CatalogSettings::Spare1},
    {Off::Spare2, &CatalogSettings::Spare2},
    {Off::PageNumbers, &CatalogSettings::PageNumbers},
};

struct WholeSetting
{
    int64_t offset;
    int32_t CatalogSettings::*member;
};
constexpr WholeSetting kWholeSettings[] = {
    {Off::Sorted, &CatalogSettings::Sorted},
    {Off::LastRec, &CatalogSettings::LastRec},
    {Off::FirstRec, &CatalogSettings::FirstRec},
};

// The two runs the write puts in place, zeros where no setting lies.
struct SettingsRuns
{
    std::string first = std::string(static_cast<size_t>(Off::FirstRunEnd - Off::FirstRunStart), '\0');
    std::string second = std::string(static_cast<size_t>(Off::SecondRunEnd - Off::SecondRunStart), '\0');

    void put(int64_t offset, const std::string& bytes)
    {
        const bool inFirst = offset < Off::FirstRunEnd;
        std::string& run = inFirst ? first : second;
        const int64_t start = inFirst ? Off::FirstRunStart : Off::SecondRunStart;
        run.replace(static_cast<size_t>(offset - start), bytes.size(), bytes);
    }
};

// True when the file holds these bytes at pos (all of them in the file).
bool holds(int fileNo, int64_t pos, const std::string& bytes)
{
    std::string now(bytes.size(), '\0');
    return files::readAt(fileNo, pos, now.data(), now.size()) == static_cast<int64_t>(now.size()) && now == bytes;
}

} // namespace

bool ReadCatalogSettings(CatalogSession& session, const std::string& name, CatalogSettings& settings)
{
    if (!isValidCatalogName(name))
        return false;
    const std::string path = catalogPath(session.DataDir, name, ".SET");
    // The open below would create a missing file; a catalogue without its
    // setup file has no settings to read.
    if (!FileExists(path))
        return false;
    const int fileNo = SafeOpen(path, FileBinary);
    if (fileNo == 0)
        return false;
    // A short file reads as NULs past its end: a setup file whose settings
    // were never written reads as an area of zeros.
    std::string area(static_cast<size_t>(kSettingsEnd - kSettingsStart), '\0');
    const bool ok = files::readAt(fileNo, kSettingsStart, area.data(), area.size()) >= 0;
    files::close(fileNo);
    if (!ok)
        return false;

    CatalogSettings s;
    ByteReader r(area);
    auto at = [&](int64_t offset) { r.seek(static_cast<size_t>(offset - kSettingsStart)); };
    at(Off::ReportName);
    s.ReportName = r.bytes(kReportNameLen);
    for (const Int16Setting& v : kInt16Settings) {
        at(v.offset);
        s.*v.member = r.le16();
    }
    for (const WholeSetting& v : kWholeSettings) {
        at(v.offset);
        s.*v.member = r.whole();
    }

    if (s.PageLength > 500 || s.PageLength < 4)
        s.PageLength = 60;
    if (s.QVMaxLines > 2000)
        s.QVMaxLines = 2000;
    if (s.QVColWidth > kMaxFieldWidth)
        s.QVColWidth = kMaxFieldWidth;
    else if (s.QVColWidth < 3)
        s.QVColWidth = 3;

    settings = s;
    if (s.ReportSelected == 2) {
        // A NUL ends the name: a name that never was written is no name.
        std::string_view stored(s.ReportName);
        stored = stored.substr(0, stored.find('\0'));
        session.CurReportName = std::string(rtrim(stored));
    } else {
        session.CurReportName.clear();
    }
    session.CaseSensitive = s.CaseFlag == 0;
    return true;
}

IoResult SaveCatalogSettings(
    const CatalogSession& session, const std::string& name, const CatalogSettings& settings, const std::string& dir)
{
    if (!isValidCatalogName(name))
        return IoResult::failed(kErrRefused, catalogPath(dir, name, ".SET"));

    // The report name and case flag are the session's, whatever the record
    // holds.
    CatalogSettings stored = settings;
    stored.CaseFlag = session.CaseSensitive ? 0 : 1;
    SettingsRuns runs;
    ByteWriter reportName;
    reportName.fixed(session.CurReportName, kReportNameLen, ' ');
    runs.put(Off::ReportName, reportName.data());
    for (const Int16Setting& v : kInt16Settings) {
        ByteWriter w;
        w.le16(stored.*v.member);
        runs.put(v.offset, w.data());
    }
    for (const WholeSetting& v : kWholeSettings) {
        ByteWriter w;
        w.whole(stored.*v.member);
        runs.put(v.offset, w.data());
    }

    const std::string path = catalogPath(dir, name, ".SET");
    const bool existed = FileExists(path);
    // The caller's message tells a failure, with its cause: no box here.
    const int fileNo = OpenQuietly(path, FileBinary);
    if (fileNo == 0)
        return LastSafeOpenFailure();
    // Settings that did not change are not written again, so a catalogue
    // on a disk that may not be written is left without a failure.
    if (existed && holds(fileNo, Off::FirstRunStart, runs.first) && holds(fileNo, Off::SecondRunStart, runs.second)) {
        files::close(fileNo);
        return IoResult::done();
    }
    WriteUndo undo;
    IoResult r = undo.write(fileNo, Off::FirstRunStart, runs.first.data(), runs.first.size());
    r &= undo.write(fileNo, Off::SecondRunStart, runs.second.data(), runs.second.size());
    return FinishFileWrites(fileNo, undo, r, existed);
}

} // namespace qiv
