#pragma once
// Writes in place through file numbers, keeping what each write replaced,
// so that a command that fails part way can put every byte back and leave
// its files as they were. Typical use:
//
//   WriteUndo undo;
//   IoResult r = undo.write(no, 336, first.data(), first.size());
//   r &= undo.write(no, 622, second.data(), second.size());
//   if (!r)
//       undo.undo();

#include "platform/IoResult.h"

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace qiv {

class WriteUndo
{
public:
    // Writes n bytes at pos of the open file fileNo, after reading the bytes
    // they replace and the file's length. A write that follows a failed one
    // is not made (it answers that failure), so the first failure is the one
    // reported.
    IoResult write(int fileNo, int64_t pos, const void* data, size_t n);

    // Puts back every byte written, the last write first, and cuts each file
    // back to the length it had before its first write here. Also puts back
    // the bytes of a write that failed part way. True when every file is as
    // it was; the writes are forgotten either way.
    bool undo();

    // Forgets the writes (the command succeeded).
    void clear() { m_saved.clear(); }

private:
    struct Saved
    {
        int fileNo;
        int64_t pos;
        std::string bytes; // what the file held at [pos, pos + size)
        int64_t lengthBefore; // the file's length before this write
    };
    std::vector<Saved> m_saved;
    IoResult m_failure;
};

// Ends the writes made through undo to the file fileNo, opened for them
// alone: when r failed, puts its bytes back; closes it; and when it was made
// for these writes (existed false) and they failed, removes it again.
// Answers r, with a failed close added and r.changed saying whether the file
// is left changed.
IoResult FinishFileWrites(int fileNo, WriteUndo& undo, IoResult r, bool existed);

// Writes bytes as the whole of a new file at path (in that spelling, no
// other case of its name looked for), made with the given permissions,
// through the file layer (so a test can make the write fail). Fails with
// EEXIST, writing nothing, when a file or link of that name is there. A
// file that could not be written whole is removed again.
IoResult WriteNewFile(const std::string& path, const std::string& bytes, mode_t perms);

} // namespace qiv
