#include "EntryBatches.h"

#include "platform/Files.h"
#include "store/CatalogFiles.h"

#include <algorithm>

namespace qiv {

EntryBatches::EntryBatches(const CatalogHeader& header, int fileNo, int32_t first, int32_t last, size_t batchBytes)
    : m_header(header)
    , m_fileNo(fileNo)
    , m_next(std::max(first, 1))
    , m_last(std::min(last, kMaxWholeSingle))
    , m_recLen(header.RecLen > 0 ? static_cast<size_t>(header.RecLen) : 0)
{
    m_perBatch = m_recLen == 0 ? 1 : static_cast<int32_t>(std::max<size_t>(batchBytes / m_recLen, 1));
    // A layout that cannot be read is a failed read, as ReadEntry answers.
    if (!isUsableLayout(header)) {
        m_failed = true;
        m_next = m_last + 1;
    }
}

bool EntryBatches::next()
{
    if (m_next > m_last || m_failed)
        return false;
    const int32_t count = std::min(m_perBatch, m_last - m_next + 1);
    m_size = static_cast<size_t>(count) * m_recLen;
    if (m_buffer.size() < m_size)
        m_buffer.assign(m_size, 0);
    const int64_t pos = static_cast<int64_t>(m_next) * static_cast<int64_t>(m_recLen);
    // Bytes past the end of the file read as NULs, as a single slot's do.
    if (files::readAt(m_fileNo, pos, m_buffer.data(), m_size) < 0) {
        m_failed = true;
        return false;
    }
    m_batchFirst = m_next;
    m_batchLast = m_next + count - 1;
    m_next = m_batchLast + 1;
    return true;
}

} // namespace qiv
