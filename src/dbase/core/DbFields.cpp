/*
 * Converts stored dates to the short form through a byte-coded date request, and cuts records into
 * field values. cutRecord takes each field by its position and length, and for each date field
 * holding eight characters it builds a request with requestHead and passes it to DbEvalExpression.
 * DbEvalExpression checks the framing, turns YYYYMMDD into mm/dd/yy and reports 146 for a date it
 * cannot read. DbGetFields stops at such a date, while DbGetFieldsKeepingBadDates keeps it as
 * stored and counts it.
 */
#include "DbFields.h"

#include "DbDate.h"
#include "DbEngine.h"
#include "DbInternal.h"
#include "DbRecord.h"

#include <algorithm>

namespace qiv {

namespace {

constexpr char kOneOp = 1;
constexpr char kOpMark = static_cast<char>(254);
constexpr char kDateMark = static_cast<char>(253);
constexpr char kEnd = static_cast<char>(255);
constexpr char kDateOp = '*';
// The request without its format code: 19 bytes of framing and date.
constexpr size_t kRequestFixed = 19;
constexpr size_t kDateLen = 8;

// The head of a request: everything before the date characters.
std::string requestHead(int16_t handle, const std::string& format)
{
    const size_t length = kRequestFixed + format.size();
    std::string head;
    // The length is written low byte first and counts the whole request, including the date and
    // end bytes.
    head.push_back(static_cast<char>(length & 0xFF));
    head.push_back(static_cast<char>((length >> 8) & 0xFF));
    head.push_back('C');
    head.push_back(static_cast<char>(handle));
    head.push_back(kOneOp);
    head.push_back(kOpMark);
    head.push_back(kDateOp);
    head.push_back(kOpMark);
    head += format;
    head.push_back(kDateMark);
    return head;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int twoDigits(const std::string& s, size_t at)
{
    return (s[at] - '0') * 10 + (s[at + 1] - '0');
}

} // namespace

std::string dbDateRequest(int16_t handle, const std::string& stored)
{
    return requestHead(handle, dbEngine().DbDateFormat) + stored + kEnd + kEnd;
}

void DbEvalExpression(
    int16_t& err, const std::string& request, int32_t recNo, const std::string& record, std::string& result)
{
    (void)recNo;
    (void)record;
    DbInit();
    // The first two bytes are read as the request's length, taken as unsigned 16 bits.
    const auto length = static_cast<size_t>(static_cast<uint16_t>(BytesToInteger(request.substr(0, 2))));
    if (request.size() < 2 || length != request.size() || length < kRequestFixed) {
        err = DbErrExpression;
        return;
    }
    // f is the length of the format code, derived from the total. The date follows the 8 head
    // bytes, the code and the date mark, so it starts at 9 + f.
    const size_t f = length - kRequestFixed;
    const size_t dateAt = 9 + f;
    if (request[2] != 'C' || request[4] != kOneOp || request[5] != kOpMark || request[6] != kDateOp
        || request[7] != kOpMark || request[8 + f] != kDateMark || request[length - 2] != kEnd
        || request[length - 1] != kEnd) {
        err = DbErrExpression;
        return;
    }
    // The code is compared in capitals, so "a7" is accepted too; any other code gives 139.
    const std::string format = dbinternal::asciiUpper(request.substr(8, f));
    if (format != "A7") {
        err = DbErrExpression;
        return;
    }
    const std::string stored = request.substr(dateAt, kDateLen);

    // Month-day-year, or day-month-year where the short date starts with
    // the day; every place must hold a digit.
    std::string text = stored.substr(4, 2) + "-" + stored.substr(6, 2) + "-" + stored.substr(0, 4);
    if (dbEngine().DbDayFirst)
        std::swap_ranges(text.begin(), text.begin() + 2, text.begin() + 3);
    // The separators at 2 and 5 are skipped, and a blank or any other non-digit in the date gives
    // 146.
    for (const size_t i : {0u, 1u, 3u, 4u, 6u, 7u, 8u, 9u})
        if (!isDigit(text[i])) {
            err = DbErrDate;
            return;
        }
    const int first = twoDigits(text, 0);
    const int second = twoDigits(text, 3);
    const int year = twoDigits(text, 6) * 100 + twoDigits(text, 8);
    // Day and month are read back in the order the text was built, so the QDate is the stored date
    // either way. A year of 0000 is rejected.
    const QDate day = dbEngine().DbDayFirst ? QDate(year, second, first) : QDate(year, first, second);
    if (!day.isValid() || year < 1) {
        err = DbErrDate;
        return;
    }
    result = dbShortDate(day);
    err = 0;
}

namespace {

// Cuts a record read from t into values[1..n]; values[0] gets the record
// once every field is cut. With badDates, a date that cannot be converted
// keeps its stored characters and is counted there; without, it ends the
// cutting with 146.
int16_t cutRecord(int16_t handle, const DbfTable& t, const std::string& record, int32_t recNo,
    std::vector<std::string>& values, int* badDates)
{
    const int n = t.FieldCount;
    values.resize(static_cast<size_t>(n) + 1);
    for (std::string& v : values)
        v.clear();
    const std::string head = requestHead(handle, dbEngine().DbDateFormat);
    for (int i = 1; i <= n; ++i) {
        const DbfFieldDef& f = t.Fields[static_cast<size_t>(i)];
        // A field with no position or length gives 110, and a record too short for a field gives
        // 114. Either stops the cutting part way, with some values already filled.
        if (f.Position == 0 || f.Length == 0)
            return DbErrFieldLength;
        const auto start = static_cast<size_t>(f.Position - 1);
        const auto width = static_cast<size_t>(f.Length);
        if (record.size() < start + width)
            return DbErrRecordLength;
        std::string& value = values[static_cast<size_t>(i)];
        value.assign(record, start, width);
        if (f.FieldType == 'D' && value == "00000000") {
            // The empty date that some programs write in place of blanks.
            value.assign(width, ' ');
        } else if (f.FieldType == 'D' && dbinternal::trimBlanks(value).size() == kDateLen) {
            std::string converted;
            int16_t err = 0;
            DbEvalExpression(err, head + value + kEnd + kEnd, recNo, record, converted);
            // Errors other than 146 always stop the cutting, while 146 stops it only when no
            // counter was given.
            if (err != 0 && (err != DbErrDate || !badDates))
                return err;
            if (err != 0)
                ++*badDates; // the value stays as stored
            else
                value = converted;
        }
    }
    // values[0] is filled only once every field has been cut.
    values[0] = record;
    return 0;
}

void getFields(
    int16_t handle, int16_t& err, int16_t& fieldCount, std::vector<std::string>& values, int32_t& recNo, int* badDates)
{
    DbInit();
    DbfTable* t = dbSlot(handle, err);
    if (!t)
        return;
    // Because it is thread_local, the record buffer is reused between calls on the same thread and
    // not shared across threads.
    thread_local std::string record;
    DbReadRecord(handle, err, recNo, record);
    if (err != 0)
        return;
    err = cutRecord(handle, *t, record, recNo, values, badDates);
    // fieldCount changes only on success.
    if (err == 0)
        fieldCount = t->FieldCount;
}

} // namespace

void DbGetFields(int16_t handle, int16_t& err, int16_t& fieldCount, std::vector<std::string>& values, int32_t& recNo)
{
    getFields(handle, err, fieldCount, values, recNo, nullptr);
}

void DbGetFieldsKeepingBadDates(
    int16_t handle, int16_t& err, int16_t& fieldCount, std::vector<std::string>& values, int32_t& recNo, int& badDates)
{
    // The count is cleared on every call, so it covers only the one record read.
    badDates = 0;
    getFields(handle, err, fieldCount, values, recNo, &badDates);
}

} // namespace qiv
