#include "ProgramSettings.h"

#include "platform/Profile.h"

#include <climits>

namespace qiv {

namespace {

// The number at the start of a text, as Val reads it: blanks, a sign, then
// digits; 0 when there are none. Values far out of any range stay out of it.
long leadingNumber(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value < INT_MAX)
            value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

// A stored setting in [min, max]; def when the key is missing or empty or
// the number lies outside the range.
int16_t readSetting(
    const ProgramSettings& program, const char* section, const char* key, long min, long max, int16_t def)
{
    const std::string text = GetProfileString(section, key, "", program.IniPath);
    if (text.empty())
        return def;
    const long value = leadingNumber(text);
    return value < min || value > max ? def : static_cast<int16_t>(value);
}

} // namespace

void setProgramDir(ProgramSettings& program, CatalogSession& session, const std::string& dir)
{
    std::string d = dir;
    while (d.size() > 1 && d.back() == '/')
        d.pop_back();
    program.ProgDir = d;
    program.IniPath = d + "/QIV.INI";
    session.DataDir = d;
}

int16_t GetSearchMode(const ProgramSettings& program)
{
    return readSetting(program, "Search", "SearchMode", SearchAlphabetical, SearchSequential, kDefaultSearchMode);
}

IoResult SaveSearchMode(const ProgramSettings& program, int mode)
{
    if (mode < SearchAlphabetical || mode > SearchSequential)
        return IoResult::failed(kErrRefused, program.IniPath);
    return WriteProfileString("Search", "SearchMode", std::to_string(mode), program.IniPath);
}

int16_t GetReportDest(const ProgramSettings& program)
{
    return readSetting(program, "Reports", "ReportDest", DestMainWindow, DestDBase, kDefaultReportDest);
}

IoResult SaveReportDest(const ProgramSettings& program, int dest)
{
    if (dest < DestMainWindow || dest > DestDBase)
        return IoResult::failed(kErrRefused, program.IniPath);
    return WriteProfileString("Reports", "ReportDest", std::to_string(dest), program.IniPath);
}

IoResult SaveCurrentDB(const ProgramSettings& program, const std::string& pathNoExt)
{
    return WriteProfileString("Database", "CurrentDB", pathNoExt, program.IniPath);
}

} // namespace qiv
