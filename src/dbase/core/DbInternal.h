#pragma once
// What the engine's own files share: file steps with the lock-retry rule,
// the header's bytes, and the error numbers of failed reads and writes (and,
// through DbText.h, the text helpers).

#include "DbEngine.h"
#include "DbText.h"

#include <cstdint>
#include <string>

namespace qiv::dbinternal {

// Runs a file step (answering 0 or an error number) and, while it fails on
// a locked file, asks the retry hook whether to try it again.
template <typename Step> int16_t withRetry(Step step)
{
    for (;;) {
        const int16_t err = step();
        if (err != DbErrLocked)
            return err;
        int16_t answer = err;
        DbLockRetryHook(answer);
        if (answer != 0)
            return answer;
    }
}

// Empties a slot: every member cleared, the file number -1.
void clearSlot(DbfTable& t);

// The error number for the errno that a failed read or write left.
int16_t ioError();

// Reads and writes the 32 header bytes at byte 0 of the table's file.
int16_t readHeader(DbfTable& t);
int16_t writeHeader(DbfTable& t);
// Reads the header unless the table holds it (changes not yet written).
int16_t readHeaderUnlessHeld(DbfTable& t);

// Reads n bytes at pos; a read that the file cannot satisfy in full is an
// error (62, past the end of the file).
int16_t readBytes(int16_t fileNo, int64_t pos, void* buf, size_t n);
int16_t writeBytes(int16_t fileNo, int64_t pos, const void* buf, size_t n);

// Writes the gathered appended records, followed by the end-of-file byte.
// On a failure they are dropped and the record count goes back to the
// records in the file.
int16_t flushPending(DbfTable& t);

// The header date bytes for a day.
void stampDate(DBF3Header& h, const QDate& day);

} // namespace qiv::dbinternal
