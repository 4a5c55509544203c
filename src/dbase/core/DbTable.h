#pragma once
// dBase III tables: open an existing .DBF file or create a new one from a
// definition array, define its fields, write its structure, close it, and
// report facts about it and its fields.
//
// The file: a 32-byte header, one 32-byte descriptor per field, the byte
// 0x0D, then the records (each a deletion flag and the fields, blank
// filled), then 0x1A. Numbers are little-endian. Texts are stored as given;
// the engine converts no code page.
//
// File names: a name without "." is trimmed and gets ".DBF". A table that is
// created gets its file name (not its directory) in capitals; an existing
// file is found whatever the case of its name.

#include "DbEngine.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qiv {

// The definition array of DbCreate: row 0 column 0 holds the number of
// fields n as digits; row i (1 to n) holds the decimals (column 1), the width
// (column 2), the type letter (column 3, first character, either case) and
// the name (column 4). Numbers are read as the leading number of the text.
using DbDefinitionRow = std::array<std::string, 6>;
using DbDefinitions = std::vector<DbDefinitionRow>;

// The file name a table is opened or created under, as DbOpen uses it.
std::string DbFileName(const std::string& name, bool creating);

// Opens or creates a table (mode: a base plus flags, DbMode) in a free slot.
// The name and level come back as used.
void DbOpen(int16_t& handle, int16_t& err, std::string& fileName, int16_t& level, int16_t mode);

// Creates a table with the fields of the array and writes its structure.
// After an error past the open, the table stays open under the handle (no
// structure written); the caller closes it.
void DbCreate(std::string& fileName, int16_t& handle, const DbDefinitions& defs, int16_t mode, int16_t& err);

// Tests one field definition of a table just created and enters it. Field
// number 0: the field of that name, else the next new one.
void DbDefineField(int16_t handle, int16_t& err, int16_t fieldNo, const std::string& name, const std::string& type,
    int16_t width, int16_t decimals);

// Writes the descriptors, the terminator and (unless the header is held)
// the header of a table just created.
void DbWriteStructure(int16_t handle, int16_t& err);

// Close mode 0 or 1 writes a changed header with today's date; 2 and above
// close without writing. The slot is freed whatever happens.
void DbClose(int16_t handle, int16_t& err, int16_t closeMode);

void DbGetInfo(int16_t handle, int16_t& err, int16_t& level, bool& memo, int32_t& recordCount, int16_t& fieldCount,
    int32_t& recordLength);

// Field fieldNo (1 to the field count), or with 0 the first field whose
// stored name contains name (upper-cased, trimmed); the number found comes
// back. The name is returned as stored, cut at its first NUL.
void DbGetFieldInfo(
    int16_t handle, int16_t& err, int16_t& fieldNo, std::string& name, char& type, int16_t& width, int16_t& decimals);

// The number of whole records that the file holds behind its header, to
// test the header's record count against.
void DbGetRecordRoom(int16_t handle, int16_t& err, int64_t& room);

// The header's language-driver byte, which names the code page of the
// texts. Setting it marks the header changed, so DbClose writes it.
void DbSetLanguageDriver(int16_t handle, int16_t& err, unsigned char driver);
void DbGetLanguageDriver(int16_t handle, int16_t& err, unsigned char& driver);

} // namespace qiv
