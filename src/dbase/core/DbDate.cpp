/*
 * Reads typed dates into QDate by splitting them into runs of digits and placing day, month and
 * year in the order of the engine's short-date pattern. It also writes dates in the stored
 * YYYYMMDD form and in the short mm/dd/yy form.
 */
#include "DbDate.h"

#include "DbEngine.h"

#include <array>
#include <cstdio>
#include <vector>

namespace qiv {

namespace {

struct Part
{
    int value = 0;
    size_t digits = 0;
};

// The runs of digits of a text; nullopt when anything but digits, blanks
// and the usual separators stands in it.
std::optional<std::vector<Part>> numberRuns(const std::string& text)
{
    std::vector<Part> parts;
    bool inRun = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            if (!inRun)
                parts.push_back({});
            inRun = true;
            Part& p = parts.back();
            // A run of more than eight digits rejects the text, which also keeps value within int
            // range.
            if (++p.digits > 8)
                return std::nullopt;
            p.value = p.value * 10 + (c - '0');
        } else if (c == ' ' || c == '/' || c == '.' || c == '-' || c == ',') {
            inRun = false;
        } else {
            return std::nullopt;
        }
    }
    return parts;
}

int fullYear(const Part& p)
{
    // A one- or two-digit year pivots at 30: 29 gives 2029 and 30 gives 1930.
    if (p.digits <= 2)
        return p.value < 30 ? 2000 + p.value : 1900 + p.value;
    return p.value;
}

// Where day, month and year stand in the short-date pattern (0, 1, 2).
std::array<int, 3> patternOrder()
{
    const std::string& pattern = dbEngine().ShortDateFormat;
    const size_t d = pattern.find_first_of("dD");
    const size_t m = pattern.find('M');
    const size_t y = pattern.find_first_of("yY");
    if (d == std::string::npos || m == std::string::npos || y == std::string::npos)
        return {1, 0, 2}; // month, day, year
    // The rank of a letter is how many of the other two stand before it. "dd.MM.yyyy" gives {0, 1,
    // 2}, and "M/d/yy" (M at 0, d at 2, y at 4) gives {1, 0, 2}. Only 'M' is searched, since in
    // Qt's notation 'm' is minutes.
    auto rank = [&](size_t pos) { return (pos > d) + (pos > m) + (pos > y); };
    return {rank(d), rank(m), rank(y)};
}

std::optional<QDate> validDate(int year, int month, int day)
{
    const QDate date(year, month, day);
    // QDate on its own accepts years outside 1 to 9999, so that range is checked here as well.
    if (!date.isValid() || year < 1 || year > 9999)
        return std::nullopt;
    return date;
}

} // namespace

std::optional<QDate> dbReadDate(const std::string& text)
{
    const std::optional<std::vector<Part>> runs = numberRuns(text);
    if (!runs)
        return std::nullopt;
    const std::vector<Part>& p = *runs;
    // A single run of eight digits is read as YYYYMMDD, whatever the pattern.
    if (p.size() == 1 && p[0].digits == 8) {
        const int v = p[0].value;
        return validDate(v / 10000, v / 100 % 100, v % 100);
    }
    if (p.size() != 3)
        return std::nullopt;
    if (p[0].digits == 4)
        return validDate(p[0].value, p[1].value, p[2].value);
    const std::array<int, 3> at = patternOrder();
    const Part& day = p[static_cast<size_t>(at[0])];
    const Part& month = p[static_cast<size_t>(at[1])];
    const Part& year = p[static_cast<size_t>(at[2])];
    // Day and month may have at most two digits. A three-digit year is rejected, while a
    // four-digit year is taken as it is.
    if (day.digits > 2 || month.digits > 2 || year.digits == 3)
        return std::nullopt;
    return validDate(fullYear(year), month.value, day.value);
}

std::string dbStoredDate(const QDate& day)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", day.year(), day.month(), day.day());
    return buf;
}

std::string dbShortDate(const QDate& day)
{
    const char sep = dbEngine().DateSeparator;
    char buf[16];
    // The month always comes first, whatever the pattern; only the separator comes from it.
    std::snprintf(buf, sizeof buf, "%02d%c%02d%c%02d", day.month(), sep, day.day(), sep, day.year() % 100);
    return buf;
}

} // namespace qiv
