#include "WriteUndo.h"

#include "platform/Files.h"

#include <cerrno>
#include <unistd.h>

namespace qiv {

IoResult WriteUndo::write(int fileNo, int64_t pos, const void* data, size_t n)
{
    if (!m_failure)
        return m_failure;
    const int64_t length = files::length(fileNo);
    std::string before(n, '\0');
    if (length < 0 || (n > 0 && files::readAt(fileNo, pos, before.data(), n) < 0)) {
        m_failure = IoResult::failed(length < 0 ? EBADF : files::lastError(), files::pathOf(fileNo));
        return m_failure;
    }
    // Saved before the write: a write that fails part way is put back too.
    m_saved.push_back(Saved {fileNo, pos, std::move(before), length});
    if (!files::writeAt(fileNo, pos, data, n))
        m_failure = IoResult::failed(files::lastError(), files::pathOf(fileNo));
    return m_failure;
}

bool WriteUndo::undo()
{
    bool all = true;
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
        // Bytes that lay past the old end are cut off below; writing them
        // back first keeps the order simple and costs nothing.
        if (!files::writeAt(it->fileNo, it->pos, it->bytes.data(), it->bytes.size()))
            all = false;
        if (files::length(it->fileNo) > it->lengthBefore && !files::truncate(it->fileNo, it->lengthBefore))
            all = false;
    }
    m_saved.clear();
    m_failure = IoResult::done();
    return all;
}

IoResult FinishFileWrites(int fileNo, WriteUndo& undo, IoResult r, bool existed)
{
    if (!r)
        r.changed = !undo.undo();
    const std::string opened = files::pathOf(fileNo);
    if (!files::close(fileNo))
        r &= closeFailure(files::lastError(), opened);
    if (!r && !existed && files::removePath(opened))
        r.changed = false; // made just now: gone again
    return r;
}

IoResult WriteNewFile(const std::string& path, const std::string& bytes, mode_t perms)
{
    const int no = files::freeFile();
    if (no == 0)
        return IoResult::failed(EMFILE, path);
    // Made new in the spelling given, which is the one removed on a failure
    // below and the one looked for later: a file or link of that name that
    // is there already is never written into.
    if (files::openNew(no, path, files::Output, 0, perms) != 0)
        return IoResult::failed(files::lastError(), path);
    IoResult r;
    if (!files::writeAt(no, 0, bytes.data(), bytes.size()))
        r = IoResult::failed(files::lastError(), path);
    if (!files::close(no))
        r &= IoResult::failed(files::lastError(), path);
    if (!r)
        files::removePath(path);
    return r;
}

} // namespace qiv
