#pragma once
// Reading a range of entries in ascending number order many slots at a
// time: each batch is one read of the entries file, and its slots are
// looked at in place (status, texts) and decoded only when needed. A whole
// catalogue read this way costs about as much as reading its file.

#include "platform/SystemMemory.h"
#include "store/Records.h"

#include <cstdint>

namespace qiv {

class EntryBatches
{
public:
    // Entries first to last of the open entries file laid out by header.
    // Nothing is read until next().
    EntryBatches(
        const CatalogHeader& header, int fileNo, int32_t first, int32_t last, size_t batchBytes = kDefaultBatchBytes);

    static constexpr size_t kDefaultBatchBytes = 256 * 1024;

    // Reads the next batch; false when the range is done or the read
    // failed (failed() tells which).
    bool next();
    bool failed() const { return m_failed; }

    int32_t batchFirst() const { return m_batchFirst; }
    int32_t batchLast() const { return m_batchLast; }
    // The bytes of the batch: slot n starts at (n - batchFirst()) * recLen().
    const char* data() const { return m_buffer.data(); }
    size_t size() const { return m_size; }
    size_t recLen() const { return m_recLen; }
    const char* slot(int32_t recNo) const
    {
        return m_buffer.data() + static_cast<size_t>(recNo - m_batchFirst) * m_recLen;
    }

private:
    const CatalogHeader& m_header;
    int m_fileNo;
    int32_t m_next;
    int32_t m_last;
    size_t m_recLen;
    int32_t m_perBatch;
    int32_t m_batchFirst = 0;
    int32_t m_batchLast = -1;
    size_t m_size = 0;
    bool m_failed = false;
    SystemArray<char> m_buffer; // given back with the batches
};

} // namespace qiv
