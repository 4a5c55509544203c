#pragma once
// Field values of a stored record: DbGetFields reads a record and cuts it
// into one text per field, turning each date field's YYYYMMDD into the
// short form mm/dd/yy through a date-conversion request that
// DbEvalExpression evaluates.
//
// A date-conversion request is a byte string: a 16-bit length word (the
// whole request's length, low byte first), "C", the table handle, code 1,
// code 254, "*", code 254, the format code ("A7"), code 253, the eight
// stored date characters and two codes 255. Its framing is fixed by
// position, so the eight date characters are only ever read as a date.

#include <cstdint>
#include <string>
#include <vector>

namespace qiv {

// values[0] receives the whole record, values[1..n] the fields as stored
// (date fields converted), fieldCount n. recNo as for DbReadRecord. On an
// error before the record is cut, values and fieldCount stay as passed;
// during the cutting, the fields before the failing one are cut, the
// failing one holds its stored text, the rest and values[0] are empty.
void DbGetFields(int16_t handle, int16_t& err, int16_t& fieldCount, std::vector<std::string>& values, int32_t& recNo);

// As DbGetFields, except that a date field whose stored text names no
// calendar date keeps the characters as stored (say "20240230") instead of
// ending the cutting, so nothing the table held is lost; badDates says how
// many of the record's dates were kept so (when err is 0).
void DbGetFieldsKeepingBadDates(
    int16_t handle, int16_t& err, int16_t& fieldCount, std::vector<std::string>& values, int32_t& recNo, int& badDates);

// Evaluates a date-conversion request; result is left alone on an error.
// recNo and record are those of the record being cut (not used by a date
// conversion).
void DbEvalExpression(
    int16_t& err, const std::string& request, int32_t recNo, const std::string& record, std::string& result);

// The request that converts the eight stored characters of a date field.
std::string dbDateRequest(int16_t handle, const std::string& stored);

} // namespace qiv
