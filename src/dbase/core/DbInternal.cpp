/*
 * Holds the file steps that the table and record code share. Reads and writes go to byte offsets
 * through withRetry, errno is turned into an engine error number, and the 32-byte header is packed
 * low byte first. The file also writes the append buffer with its end-of-file byte and stamps the
 * header date. Each step answers 0 or an error number.
 */
#include "DbInternal.h"

#include "platform/Endian.h"
#include "platform/Files.h"

#include <algorithm>
#include <cerrno>

namespace qiv {

namespace dbinternal {

void clearSlot(DbfTable& t)
{
    // Fields gets MaxFlds + 1 entries, so field numbers 1..MaxFlds index it directly.
    t = DbfTable {};
    t.Fields.assign(static_cast<size_t>(dbEngine().MaxFlds) + 1, DbfFieldDef {});
}

int16_t ioError()
{
    // errno is copied at once, before any other call can change it.
    const int err = errno;
    // EFBIG (file too large) is reported as disk full rather than through the general errno
    // mapping.
    if (err == EFBIG)
        return files::ErrDiskFull;
    return static_cast<int16_t>(files::errorFromErrno(err, false));
}

int16_t readBytes(int16_t fileNo, int64_t pos, void* buf, size_t n)
{
    return withRetry([&]() -> int16_t {
        // errno is cleared on each attempt so ioError never sees a value left by an earlier one.
        errno = 0;
        const int64_t got = files::readAt(fileNo, pos, buf, n);
        if (got < 0)
            return ioError();
        // A short read, including 0 bytes at the end of the file, is ErrPastEndOfFile;
        // readStructure turns that into not-a-dBase-file.
        return got == static_cast<int64_t>(n) ? int16_t(0) : int16_t(files::ErrPastEndOfFile);
    });
}

int16_t writeBytes(int16_t fileNo, int64_t pos, const void* buf, size_t n)
{
    return withRetry([&]() -> int16_t {
        errno = 0;
        return files::writeAt(fileNo, pos, buf, n) ? int16_t(0) : ioError();
    });
}

int16_t readHeader(DbfTable& t)
{
    unsigned char b[kDbfHeaderLen];
    if (const int16_t err = readBytes(t.FileNum, 0, b, sizeof b))
        return err;
    DBF3Header& h = t.Header;
    h.Version = b[0];
    std::copy(b + 1, b + 4, h.LastUpdate.begin());
    // Bytes 4-7 hold the record count, 8-9 the header length and 10-11 the record length, each low
    // byte first. Bytes 1-3 (the date) and 12-31 are copied as they are.
    h.RecordCount = getLe32(b + 4);
    h.HeaderLength = static_cast<uint16_t>(getLe16(b + 8));
    h.RecordLength = static_cast<uint16_t>(getLe16(b + 10));
    std::copy(b + 12, b + 32, h.Reserved.begin());
    return 0;
}

int16_t readHeaderUnlessHeld(DbfTable& t)
{
    return t.HeaderHeld ? int16_t(0) : readHeader(t);
}

int16_t writeHeader(DbfTable& t)
{
    const DBF3Header& h = t.Header;
    unsigned char b[kDbfHeaderLen];
    b[0] = h.Version;
    std::copy(h.LastUpdate.begin(), h.LastUpdate.end(), b + 1);
    putLe32(b + 4, h.RecordCount);
    putLe16(b + 8, static_cast<int16_t>(h.HeaderLength));
    putLe16(b + 10, static_cast<int16_t>(h.RecordLength));
    std::copy(h.Reserved.begin(), h.Reserved.end(), b + 12);
    return writeBytes(t.FileNum, 0, b, sizeof b);
}

int16_t flushPending(DbfTable& t)
{
    if (t.Pending.empty())
        return 0;
    // The records are counted from the buffer length; the max guards a zero record length against
    // dividing by zero. For example, 150 bytes of 50-byte records give 3.
    const auto records = static_cast<int32_t>(t.Pending.size() / std::max<size_t>(t.Header.RecordLength, 1));
    // The end-of-file byte goes at the end of the buffer so it lands right after the last record
    // in the same write.
    t.Pending.push_back(static_cast<char>(kDbfEof));
    const int16_t err = writeBytes(t.FileNum, t.PendingPos, t.Pending.data(), t.Pending.size());
    // On a failure, the count that DbWriteRecord added for these records is taken back.
    if (err != 0)
        t.Header.RecordCount -= records;
    t.Pending.clear();
    return err;
}

void stampDate(DBF3Header& h, const QDate& day)
{
    // The year is stored as years since 1900, clamped to one byte: 2024 gives 124, years before
    // 1900 give 0 and years after 2155 give 255.
    h.LastUpdate[0] = static_cast<unsigned char>(std::clamp(day.year() - 1900, 0, 255));
    h.LastUpdate[1] = static_cast<unsigned char>(day.month());
    h.LastUpdate[2] = static_cast<unsigned char>(day.day());
}

} // namespace dbinternal

} // namespace qiv
