/*
 * Reads and writes fixed-length dBase records, record n starting at HeaderLength + (n - 1) *
 * RecordLength. Unless the header is held in memory, each read or write first reads it again, so
 * the record count follows the file. DbWriteRecord either gathers appends in a buffer (header
 * held) or writes each record directly, an append together with the end-of-file byte. DbPutFields
 * lays the field values into a blank record and hands it to DbWriteRecord.
 */
#include "DbRecord.h"

#include "DbDate.h"
#include "DbEngine.h"
#include "DbInternal.h"

#include <algorithm>
#include <cstring>

namespace qiv {

using namespace dbinternal;

namespace {

// Reads the header again when it is not held in memory. A table whose
// structure was read keeps the record length its descriptors give.
int16_t refreshHeader(DbfTable& t)
{
    // A held header is the current one; reading it again would lose counts not yet written.
    if (t.HeaderHeld)
        return 0;
    const uint16_t recordLength = t.Header.RecordLength;
    const int16_t err = readHeader(t);
    // readHeader overwrites RecordLength with the file's value; a table with fields keeps the
    // length worked out from them.
    if (t.FieldCount > 0)
        t.Header.RecordLength = recordLength;
    return err;
}

int64_t recordPos(const DbfTable& t, int32_t recNo)
{
    // Example: with HeaderLength 97 and RecordLength 20, record 3 starts at 97 + 2 * 20 = 137.
    return static_cast<int64_t>(t.Header.HeaderLength)
        + static_cast<int64_t>(recNo - 1) * static_cast<int64_t>(t.Header.RecordLength);
}

// A table takes records once its structure is in place: fields known and a
// header that ends after their descriptors. A table created whose structure
// write failed has none, and a record written to it would land on its header.
bool hasStructure(const DbfTable& t)
{
    return t.FieldCount > 0 && t.Header.HeaderLength >= kDbfHeaderLen + kDbfFieldDescLen * t.FieldCount;
}

} // namespace

void DbReadRecord(int16_t handle, int16_t& err, int32_t& recNo, std::string& record)
{
    DbInit();
    DbfTable* t = dbSlot(handle, err);
    if (!t)
        return;
    // A record length below 1 is refused before anything is flushed or read.
    if (t->Header.RecordLength < 1) {
        err = DbErrPoolInvalid;
        return;
    }
    // Gathered appends are written first so that a record just appended can be read back.
    if (const int16_t e = flushPending(*t)) {
        err = e;
        return;
    }
    if (const int16_t e = refreshHeader(*t)) {
        err = e;
        return;
    }
    const int32_t count = t->Header.RecordCount;
    int32_t n = recNo;
    // 0 and -1 move from CurRec, which DbOpen sets to 0, so a first read with recNo 0 gets record
    // 1.
    if (recNo == 0)
        n = t->CurRec + 1;
    else if (recNo == -1)
        n = t->CurRec - 1;
    // The number is checked against the count just refreshed. Stepping before record 1 or past the
    // last gives DbErrRecordNumber and leaves CurRec unchanged.
    if (n < 1 || n > count) {
        err = DbErrRecordNumber;
        return;
    }
    if (t->Header.RecordLength > kDbfMaxRecordLen) {
        err = DbErrPoolInvalid;
        return;
    }
    record.resize(t->Header.RecordLength);
    if (const int16_t e = readBytes(t->FileNum, recordPos(*t, n), record.data(), record.size())) {
        err = e;
        return;
    }
    // CurRec and recNo change only after a successful read.
    t->CurRec = n;
    recNo = n;
    err = 0;
}

void DbWriteRecord(int16_t handle, int16_t& err, int32_t& recNo, const std::string& record)
{
    DbInit();
    DbfTable* t = dbSlot(handle, err);
    if (!t)
        return;
    // Read-only tables and tables whose structure is not in place refuse every write.
    if ((t->Mode & DbModeReadOnly) != 0 || !hasStructure(*t)) {
        err = DbErrFileMode;
        return;
    }
    if (const int16_t e = refreshHeader(*t)) {
        err = e;
        return;
    }
    const int32_t count = t->Header.RecordCount;
    const bool append = recNo == 0;
    // An append needs a count that can still grow by one; a replacement needs an existing record
    // number.
    if (append ? (count < 0 || count == INT32_MAX) : (recNo < 1 || recNo > count)) {
        err = DbErrRecordNumber;
        return;
    }
    // The record must be exactly RecordLength, so a write never spills into the next record.
    if (record.size() != t->Header.RecordLength) {
        err = DbErrRecordLength;
        return;
    }
    const int32_t n = append ? count + 1 : recNo;
    if (append && t->HeaderHeld) {
        // Gathered and written a buffer at a time; the header in the file
        // does not show them before the close either.
        if (t->Pending.empty())
            t->PendingPos = recordPos(*t, n);
        // Gathered records lie one after another from PendingPos, which is set only when the
        // buffer starts empty.
        t->Pending += record;
        t->Header.RecordCount = n;
        t->Dirty = true;
        // The buffer is written once it reaches kDbfAppendBuffer. A failed flush takes the count
        // back and leaves recNo unchanged.
        err = t->Pending.size() >= kDbfAppendBuffer ? flushPending(*t) : int16_t(0);
        if (err == 0)
            recNo = n;
        return;
    }
    // Gathered appends go first, so this write lands after them in the file and in the count.
    if (const int16_t e = flushPending(*t)) {
        err = e;
        return;
    }
    int16_t e = 0;
    if (append) {
        // The record and the end-of-file byte behind it in one write; the
        // next append writes over that byte.
        thread_local std::string buf;
        buf.assign(record);
        buf.push_back(static_cast<char>(kDbfEof));
        e = writeBytes(t->FileNum, recordPos(*t, n), buf.data(), buf.size());
    } else {
        e = writeBytes(t->FileNum, recordPos(*t, n), record.data(), record.size());
    }
    if (e != 0) {
        err = e;
        return;
    }
    // The count rises only once the write has succeeded.
    if (append)
        t->Header.RecordCount = n;
    recNo = n;
    t->Dirty = true;
    // Without a held header, the file's header is rewritten after each write, so the file always
    // shows the current count.
    err = t->HeaderHeld ? int16_t(0) : writeHeader(*t);
}

void DbPutFields(int16_t handle, int16_t& err, int16_t count, std::vector<std::string>& values, int32_t& recNo)
{
    DbInit();
    DbfTable* t = dbSlot(handle, err);
    if (!t)
        return;
    // values[0] must exist because it receives the finished record.
    if (values.empty())
        values.resize(1);
    const int highest = static_cast<int>(values.size()) - 1;
    // Example with 5 fields and 4 values (highest 3): count 0 gives places 0, then 3; count 9
    // gives 5, and the min cuts it to 3.
    int places = count > t->FieldCount ? t->FieldCount : count;
    if (places < 1)
        places = highest;
    places = std::min(places, highest);

    const size_t recordLength = t->Header.RecordLength;
    thread_local std::string record;
    // The record starts all blank, so the deletion flag and any fields not placed stay blank.
    record.assign(recordLength, ' ');
    for (int i = 1; i <= places; ++i) {
        const DbfFieldDef* f = i <= t->FieldCount ? &t->Fields[static_cast<size_t>(i)] : nullptr;
        // A field with no position, or not defined at all, stops the build before anything is
        // written.
        if (!f || f->Position == 0 || f->Length == 0) {
            err = DbErrFieldLength;
            return;
        }
        const auto start = static_cast<size_t>(f->Position - 1);
        const auto width = static_cast<size_t>(f->Length);
        if (start + width > recordLength) {
            err = DbErrRecordLength;
            return;
        }
        std::string& value = values[static_cast<size_t>(i)];
        // A blank date passes as blanks. Any other must read as a date and is rewritten as
        // YYYYMMDD, which also changes the caller's values[i].
        if (f->FieldType == 'D' && value.find_first_not_of(' ') != std::string::npos) {
            const std::optional<QDate> day = dbReadDate(value);
            if (!day) {
                err = DbErrDate;
                return;
            }
            value = dbStoredDate(*day);
        }
        char* out = record.data() + start;
        if (f->FieldType == 'N' || f->FieldType == 'F') {
            // Numbers stand right-aligned, as dBase keeps them.
            const std::string number = trimBlanks(value);
            const size_t len = std::min(number.size(), width);
            std::memcpy(out + (width - len), number.data(), len);
        } else {
            // Other types are placed left-aligned and cut at the width; a shorter value leaves the
            // blanks after it.
            std::memcpy(out, value.data(), std::min(value.size(), width));
        }
    }
    // Only the first character of values[0] is used, as the deletion flag.
    if (!values[0].empty())
        record[0] = values[0][0];
    values[0].assign(record);
    DbWriteRecord(handle, err, recNo, values[0]);
}

int16_t BytesToInteger(const std::string& text)
{
    // A missing byte counts as 0: bytes 0x10 then 0x01 give 0x0110 = 272, and an empty string
    // gives 0.
    const auto low = text.size() > 0 ? static_cast<unsigned char>(text[0]) : 0u;
    const auto high = text.size() > 1 ? static_cast<unsigned char>(text[1]) : 0u;
    return static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
}

} // namespace qiv
