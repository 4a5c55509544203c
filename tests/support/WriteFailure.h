#pragma once
// Makes writes fail for a test, through the file layer's write-failure hook,
// which sees every write of the numbered files and of the key index engine.
//
//   FailWrite fail(3, ENOSPC);      // the third write from now fails
//   ... run the command ...
//   if (!fail.hit()) ...            // the command made fewer than 3 writes
//
// With Persist::Yes every write after the n-th fails too, as on a disk that
// stays full. The hook is removed when the object goes.

#include <functional>
#include <string>

namespace qiv::test {

class FailWrite
{
public:
    enum class Persist { No, Yes };

    FailWrite(int n, int err, Persist persist = Persist::No);
    ~FailWrite();
    FailWrite(const FailWrite&) = delete;
    FailWrite& operator=(const FailWrite&) = delete;

    // Writes seen so far, and whether the n-th has come (and failed).
    int writes() const { return m_writes; }
    bool hit() const { return m_writes >= m_n; }
    // The path of the write that failed first.
    const std::string& failedPath() const { return m_failedPath; }

private:
    int m_n;
    int m_err;
    Persist m_persist;
    int m_writes = 0;
    std::string m_failedPath;
};

// Counts the writes of a piece of code without failing any.
class CountWrites
{
public:
    CountWrites();
    ~CountWrites();
    CountWrites(const CountWrites&) = delete;
    CountWrites& operator=(const CountWrites&) = delete;
    int writes() const { return m_writes; }

private:
    int m_writes = 0;
};

// Runs fn in a child process without the rights of root (as the user
// nobody when the tests run as root), for the permission cases that root
// would pass. fn answers "" when all went as expected, else what did not;
// the answer is fn's, or what became of the child.
std::string runUnprivileged(const std::function<std::string()>& fn);

} // namespace qiv::test
