#include "CatalogSettings.h"

#include "CatalogNames.h"
#include "SafeOpen.h"
#include "State.h"
#include "WriteUndo.h"
#include "platform/CodePage.h"
#include "platform/Endian.h"
#include "platform/Files.h"
#include "platform/Mbf.h"

#include <unistd.h>

namespace qiv {

namespace {

// The settings area is written in two runs around bytes 412..621, which
// belong to nobody and are never touched.
constexpr int64_t kFirstRunStart = 336;
constexpr int64_t kSecondRunStart = 622;
// From byte 622 on every value opens a 16-byte slot.
constexpr size_t kSlotPad = 14;

} // namespace

bool ReadCatalogSettings(const std::string& name, CatalogSettings& settings)
{
    if (!isValidCatalogName(name))
        return false;
    ProgramState& st = state();
    const std::string path = catalogPath(st.DataDir, name, ".SET");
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
    at(336);
    s.ReportName = r.bytes(kReportNameLen);
    s.ReportSelected = r.le16();
    s.ColHeadings = r.le16();
    at(366);
    s.DashedLine = r.le16();
    at(382);
    s.PageLength = r.le16();
    at(kSettingsSortedAt);
    s.Sorted = r.whole();
    s.LastRec = r.whole();
    s.FirstRec = r.whole();
    at(622);
    s.TopMargin = r.le16();
    at(638);
    s.QVColWidth = r.le16();
    at(654);
    s.LockTopLine = r.le16();
    at(670);
    s.QVMaxLines = r.le16();
    at(686);
    s.CaseFlag = r.le16();
    at(702);
    s.Spare1 = r.le16();
    at(718);
    s.Spare2 = r.le16();
    at(734);
    s.PageNumbers = r.le16();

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
        st.CurReportName = std::string(rtrim(stored));
    } else {
        st.CurReportName.clear();
    }
    st.CaseSensitive = s.CaseFlag == 0;
    return true;
}

IoResult SaveCatalogSettings(const std::string& name, const CatalogSettings& settings, const std::string& dir)
{
    if (!isValidCatalogName(name))
        return IoResult::failed(kErrRefused, catalogPath(dir, name, ".SET"));
    const ProgramState& st = state();

    ByteWriter first;
    first.fixed(st.CurReportName, kReportNameLen, ' ');
    first.le16(settings.ReportSelected);
    first.le16(settings.ColHeadings);
    first.zeros(12);
    first.le16(settings.DashedLine);
    first.zeros(14);
    first.le16(settings.PageLength);
    first.zeros(16);
    first.whole(settings.Sorted);
    first.whole(settings.LastRec);
    first.whole(settings.FirstRec);

    ByteWriter second;
    const int16_t caseFlag = st.CaseSensitive ? 0 : 1;
    for (const int16_t v : {settings.TopMargin, settings.QVColWidth, settings.LockTopLine, settings.QVMaxLines,
             caseFlag, settings.Spare1, settings.Spare2}) {
        second.le16(v);
        second.zeros(kSlotPad);
    }
    second.le16(settings.PageNumbers);

    const std::string path = catalogPath(dir, name, ".SET");
    const bool existed = FileExists(path);
    const int fileNo = SafeOpen(path, FileBinary);
    if (fileNo == 0)
        return LastSafeOpenFailure();
    WriteUndo undo;
    IoResult r = undo.write(fileNo, kFirstRunStart, first.data().data(), first.size());
    r &= undo.write(fileNo, kSecondRunStart, second.data().data(), second.size());
    return FinishFileWrites(fileNo, undo, r, existed);
}

} // namespace qiv
