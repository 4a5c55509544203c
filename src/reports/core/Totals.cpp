/*
 * Adds up the sum fields of entries and shows the totals. textValue reads a number from each
 * field's text, and AddToTotals adds it into a SumTotals array indexed by field number.
 * totalsMessage lists those totals, each formatted by standardFormat with the system's separators.
 * ShowAllTotals clears the array and walks every entry of the catalogue's data file under a gauge
 * that offers Cancel. It shows the totals box only when that walk finishes.
 */
#include "Totals.h"

#include "platform/CodePage.h"
#include "platform/Progress.h"
#include "platform/UserInterface.h"
#include "store/CatalogFiles.h"

#include <QLocale>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qiv {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The system's separators as single Windows-1252 characters; the usual ones
// where the system's cannot be written in that code page.
char separatorOf(const QString& s, char fallback)
{
    const std::string a = toAnsi(s);
    // Only a result of exactly one character other than '?' is used; an empty or longer result
    // falls back.
    return a.size() == 1 && a[0] != '?' ? a[0] : fallback;
}

} // namespace

double textValue(const std::string& text)
{
    // Blanks, tabs and line feeds are dropped everywhere, not only in front, so "1 234" reads as
    // 1234.
    std::string s;
    for (const char c : text)
        if (c != ' ' && c != '\t' && c != '\n')
            s.push_back(c);
    size_t i = 0;
    std::string number;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        number.push_back(s[i++]);
    bool digits = false;
    while (i < s.size() && isDigit(s[i])) {
        number.push_back(s[i++]);
        digits = true;
    }
    if (i < s.size() && s[i] == '.') {
        number.push_back(s[i++]);
        while (i < s.size() && isDigit(s[i])) {
            number.push_back(s[i++]);
            digits = true;
        }
    }
    // A sign or a point with no digit is no number, so "-" and "." both give 0.
    if (!digits)
        return 0.0;
    // D is taken as an exponent letter and written as e for strtod. An exponent letter with no
    // digits after it is left off, so "1.5E" reads as 1.5.
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        size_t j = i + 1;
        std::string exponent = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            exponent.push_back(s[j++]);
        bool expDigits = false;
        while (j < s.size() && isDigit(s[j])) {
            exponent.push_back(s[j++]);
            expDigits = true;
        }
        if (expDigits)
            number += exponent;
    }
    const double v = std::strtod(number.c_str(), nullptr);
    // An exponent too large, such as "1e999", makes strtod return infinity, which is read as 0.
    return std::isfinite(v) ? v : 0.0;
}

std::string standardFormat(double value)
{
    const QLocale locale = QLocale::system();
    const char point = separatorOf(locale.decimalPoint(), '.');
    char group = separatorOf(locale.groupSeparator(), ',');
    // Two equal separators could not be told apart, so the group separator is switched to
    // whichever of comma and point the decimal point is not.
    if (group == point)
        group = point == ',' ? '.' : ',';

    // Large enough for %.2f of the largest double: about 309 integer digits plus the point and two
    // decimals.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.2f", std::fabs(value));
    const std::string digits(buf);
    const size_t dot = digits.find('.');
    const std::string whole = digits.substr(0, dot);
    std::string out;
    // A separator goes before each digit that starts a group of three counted from the right. For
    // "1234" it goes in at i = 1, because 4 - 1 = 3, giving "1,234".
    for (size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            out.push_back(group);
        out.push_back(whole[i]);
    }
    out.push_back(point);
    out += digits.substr(dot + 1);
    // A value that rounds to nothing shows no sign.
    if (value < 0 && digits.find_first_not_of("0.") != std::string::npos)
        out.insert(out.begin(), '-');
    return out;
}

bool isSumFieldNo(const FieldDefs& fields, int field)
{
    return field >= 0 && field < kFieldCount && IsSumField(fields[static_cast<size_t>(field)].Attr);
}

bool hasSumFields(const FieldDefs& fields)
{
    for (int i = 0; i < kFieldCount; ++i)
        if (isSumFieldNo(fields, i))
            return true;
    return false;
}

void InitTotals(SumTotals& totals)
{
    totals.fill(0.0);
}

// Indexes the field definitions directly, since i stays below kFieldCount. A field text that holds
// no number adds 0.
void AddToTotals(SumTotals& totals, const FieldDefs& fields, const EntryRecord& entry)
{
    // Called for every entry of a report: no look-up per field.
    for (size_t i = 0; i < static_cast<size_t>(kFieldCount); ++i)
        if (IsSumField(fields[i].Attr))
            totals[i] += textValue(entry.Text[i]);
}

std::string totalsMessage(const FieldDefs& fields, const SumTotals& totals, const std::string& text)
{
    if (!hasSumFields(fields))
        return text;
    std::string out = text + "\r\rTOTALS:\r\r";
    for (int i = 0; i < kFieldCount; ++i) {
        if (!isSumFieldNo(fields, i))
            continue;
        std::string name = fields[static_cast<size_t>(i)].Name;
        // The name is padded with blanks or cut to kFieldNameLen so the tabs after it line up.
        name.resize(kFieldNameLen, ' ');
        out += name + "\t\t:\t" + standardFormat(totals[static_cast<size_t>(i)]) + "\r";
    }
    return out;
}

void DisplayTotals(const FieldDefs& fields, const SumTotals& totals, const std::string& text)
{
    MsgBox(totalsMessage(fields, totals, text));
}

void ShowAllTotals(SumTotals& totals, const CatalogSession& s, const std::function<void(bool)>& setMainWindowEnabled)
{
    if (!hasSumFields(s.Fields))
        return;
    BusyRun busy;
    busy.disableWindow(setMainWindowEnabled);
    // The totals are cleared before the walk, so after Cancel or a read failure they hold only the
    // entries added so far.
    InitTotals(totals);
    const int32_t count = s.CatHeader.EntryCount;
    busy.showGauge(static_cast<float>(count), "TOTALING ENTRIES....", true);
    int32_t failedAt = 0;
    bool cancelled = false;
    // Entries are numbered from 1 to EntryCount, and each one is read whatever its status.
    for (int32_t n = 1; n <= count; ++n) {
        // StepProgress advances the gauge; a true result is taken as Cancel and ends the walk.
        if (StepProgress()) {
            cancelled = true;
            break;
        }
        EntryRecord e;
        if (!ReadEntry(e, s.CatHeader, n, s.DatFile)) {
            failedAt = n;
            break;
        }
        AddToTotals(totals, s.Fields, e);
    }
    // The gauge ends and the window is enabled again before any message box appears.
    busy.end();
    if (cancelled)
        return;
    if (failedAt > 0) {
        MsgBox("Entry " + std::to_string(failedAt) + " could not be read. No totals are shown.");
        return;
    }
    DisplayTotals(s.Fields, totals, "");
}

} // namespace qiv
