#pragma once
// dBase III records as strings of exactly the table's record length:
// character 1 is the deletion flag (a blank for a record in use), then each
// field at its place for its width. Record numbers run from 1 to the record
// count.

#include <cstdint>
#include <string>
#include <vector>

namespace qiv {

// Reads a record: recNo 0 is the next after the current one, -1 the one
// before it, else the number itself. recNo becomes the number read, which is
// also the new current record.
void DbReadRecord(int16_t handle, int16_t& err, int32_t& recNo, std::string& record);

// Writes a record string: recNo 0 appends (recNo becomes the new record's
// number), else the record recNo is replaced.
void DbWriteRecord(int16_t handle, int16_t& err, int32_t& recNo, const std::string& record);

// Builds a record from values[1..] (each made exactly its field's width;
// D values read as dates and stored as YYYYMMDD) and writes it through
// DbWriteRecord. values[0] gives the deletion flag (its first character,
// blank when empty) and receives the finished record. count: the number of
// values to place, at most the field count; below 1, all the array holds.
// On any error nothing is written.
void DbPutFields(int16_t handle, int16_t& err, int16_t count, std::vector<std::string>& values, int32_t& recNo);

// The 16-bit number of a two-character length prefix (low byte first).
int16_t BytesToInteger(const std::string& text);

} // namespace qiv
