#pragma once
// Entries bound for consecutive slots of one entries file, gathered and
// written many at a time: a run over a whole catalogue then costs one
// system call per batch instead of one per entry.

#include "platform/IoResult.h"
#include "store/Records.h"

#include <cstdint>
#include <vector>

namespace qiv {

class EntryBatch
{
public:
    EntryBatch(const CatalogHeader& header, int fileNo);

    // Takes entry recNo. What is gathered is written first when recNo does
    // not follow the last entry taken, or when the batch is full. False when
    // a write failed: failedAt() then names the first entry of that write,
    // and nothing more is taken.
    bool add(const EntryRecord& entry, int32_t recNo);
    // Writes what is gathered.
    bool flush();
    int32_t failedAt() const { return m_failedAt; }
    // Why that write failed.
    const IoResult& failure() const { return m_failure; }

private:
    const CatalogHeader& m_header;
    int m_fileNo;
    size_t m_capacity;
    std::vector<EntryRecord> m_entries;
    size_t m_count = 0;
    int32_t m_first = 0;
    int32_t m_failedAt = 0;
    IoResult m_failure;
};

} // namespace qiv
