#include "EntryBatch.h"

#include "store/CatalogFiles.h"

#include <algorithm>

namespace qiv {

namespace {

// About a mebibyte of slots per write.
constexpr size_t kBatchBytes = 1 << 20;

} // namespace

EntryBatch::EntryBatch(const CatalogHeader& header, int fileNo)
    : m_header(header)
    , m_fileNo(fileNo)
    , m_capacity(std::max<size_t>(1, kBatchBytes / static_cast<size_t>(std::max<int16_t>(header.RecLen, 1))))
{
}

bool EntryBatch::add(const EntryRecord& entry, int32_t recNo)
{
    if (m_failedAt != 0)
        return false;
    if (m_count > 0 && (recNo != m_first + static_cast<int32_t>(m_count) || m_count == m_capacity) && !flush())
        return false;
    if (m_count == 0)
        m_first = recNo;
    // The records are kept and assigned to, so their texts' storage is used
    // again from one batch to the next.
    if (m_entries.size() <= m_count)
        m_entries.push_back(entry);
    else
        m_entries[m_count] = entry;
    ++m_count;
    return true;
}

bool EntryBatch::flush()
{
    if (m_failedAt != 0)
        return false;
    if (m_count == 0)
        return true;
    m_entries.resize(m_count);
    m_failure = WriteEntries(m_entries, m_header, m_first, m_fileNo);
    const bool ok = static_cast<bool>(m_failure);
    if (!ok)
        m_failedAt = m_first;
    m_count = 0;
    return ok;
}

} // namespace qiv
