#pragma once
// Shared ground of the dBase III tests: a fixture that starts every test
// with a fresh engine (pinned short date M/d/yy, today 9 March 2024) in a
// program directory of its own, and .DBF files written out by hand,
// independently of the engine's writers.

#include "dbase/core/DbEngine.h"
#include "dbase/core/DbTable.h"
#include "support/Bytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qiv::test {

struct DbfSpec;

class DbfTest : public ::testing::Test
{
protected:
    DbfTest()
    {
        DbReset();
        setDbStartLimits({});
        setDbLockRetryHook(nullptr);
        setDbShortDateFormat(std::string("M/d/yy"));
        setDbClock([] { return QDate(2024, 3, 9); });
    }
    ~DbfTest() override
    {
        DbReset();
        setDbStartLimits({});
        setDbLockRetryHook(nullptr);
        setDbShortDateFormat(std::nullopt);
        setDbClock(nullptr);
    }

public:
    std::string file(const std::string& name) const { return dir.file(name); }
    std::string read(const std::string& name) const { return TempProgramDir::readFile(dir.file(name)); }
    void write(const std::string& name, const std::string& bytes) const
    {
        TempProgramDir::writeFile(dir.file(name), bytes);
    }
    // Writes the table spec as name and opens it with the mode word (12 by
    // default); answers the open's error, the handle in handle.
    int16_t openWritten(const std::string& name, const DbfSpec& spec, int16_t& handle, int16_t mode = 12) const;

protected:
    TempProgramDir dir;
};

struct FieldSpec
{
    std::string name;
    char type = 'C';
    int width = 1;
    int decimals = 0;
};

// A 32-byte descriptor: name NUL-filled to 11 bytes, type, 4 zeros, width,
// decimals, 14 zeros.
inline std::string descriptor(const FieldSpec& f)
{
    std::string d = f.name;
    d.resize(11, '\0');
    d += f.type;
    d += nuls(4);
    d += static_cast<char>(f.width);
    d += static_cast<char>(f.decimals);
    d += nuls(14);
    return d;
}

inline std::string le32(int32_t v)
{
    const auto u = static_cast<uint32_t>(v);
    return {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF), static_cast<char>((u >> 16) & 0xFF),
        static_cast<char>((u >> 24) & 0xFF)};
}

struct DbfSpec
{
    std::vector<FieldSpec> fields;
    std::vector<std::string> records; // each the whole record, deletion flag first
    unsigned char version = 0x03;
    unsigned char languageDriver = 0;
    int32_t recordCount = -1; // -1: the number of records
    int headerLength = -1; // -1: 33 + 32 n
    std::string terminator = "\x0D";
    bool eofByte = true;
};

inline int recordLengthOf(const std::vector<FieldSpec>& fields)
{
    int len = 1;
    for (const FieldSpec& f : fields)
        len += f.width;
    return len;
}

// The file's bytes: header (last update 2001-02-03), descriptors,
// terminator, records, 0x1A.
inline std::string dbfBytes(const DbfSpec& s)
{
    const int n = static_cast<int>(s.fields.size());
    const int headerLength = s.headerLength >= 0 ? s.headerLength : 33 + 32 * n;
    const int32_t count = s.recordCount >= 0 ? s.recordCount : static_cast<int32_t>(s.records.size());
    std::string b;
    b += static_cast<char>(s.version);
    b += raw({101, 2, 3});
    b += le32(count);
    b += le16(headerLength);
    b += le16(recordLengthOf(s.fields));
    std::string reserved = nuls(20);
    reserved[29 - 12] = static_cast<char>(s.languageDriver);
    b += reserved;
    for (const FieldSpec& f : s.fields)
        b += descriptor(f);
    b += s.terminator;
    for (const std::string& r : s.records)
        b += r;
    if (s.eofByte)
        b += '\x1A';
    return b;
}

// A record in use with the given field texts, each padded to its width.
inline std::string dbfRecord(
    const std::vector<FieldSpec>& fields, const std::vector<std::string>& texts, char flag = ' ')
{
    std::string r(1, flag);
    for (size_t i = 0; i < fields.size(); ++i)
        r += padded(i < texts.size() ? texts[i] : std::string(), static_cast<size_t>(fields[i].width));
    return r;
}

inline int16_t DbfTest::openWritten(const std::string& name, const DbfSpec& spec, int16_t& handle, int16_t mode) const
{
    write(name, dbfBytes(spec));
    std::string path = file(name);
    int16_t err = 0;
    int16_t level = 3;
    DbOpen(handle, err, path, level, mode);
    return err;
}

} // namespace qiv::test
