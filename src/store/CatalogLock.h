#pragma once
// One copy of the program at a time changes a catalogue. While a copy has a
// catalogue open, and while a command changes or recovers one, it holds the
// catalogue's lock: an OS file lock (flock) on the lock file NAME.LCK beside
// the catalogue's files. The system lets go of the lock when the process
// ends however it ends, so a copy that was killed holds nothing; the lock
// file it leaves is taken over by the next copy that locks the catalogue
// and removed when that copy lets go.
//
// A lock file is made whole in one step (written unnamed, then linked under
// its name) and holds a mark of the program's, so a file under a lock
// file's name that the program did not make is never removed: it is locked
// all the same and left where it is. A link or a special file under the name
// is refused.
//
// Within one copy a lock is shared: taking a lock the copy holds already
// answers the same lock, let go of when its last holder lets go, so the open
// catalogue's session and a command on that catalogue hold it together.
//
// Where the folder cannot be written (a read-only disk or folder) no copy
// can change the catalogue, and no lock file can be made: the lock is then
// held without a file. Where the file system keeps no locks, the lock file
// is made and the lock counts as held.

#include "platform/IoResult.h"

#include <memory>
#include <string>

namespace qiv {

struct HeldCatalogLock;

class CatalogLock
{
public:
    CatalogLock() = default;
    bool held() const { return m_held != nullptr; }
    explicit operator bool() const { return held(); }
    // Lets go of this holder's share.
    void release() { m_held.reset(); }
    // The descriptor of the lock file, -1 without one: a program started to
    // work on the catalogue for this copy inherits it (see inheritLock).
    int descriptor() const;

private:
    friend IoResult LockCatalog(const std::string& dir, const std::string& name, CatalogLock& lock);
    friend IoResult inheritLock(const std::string& dir, const std::string& name, int fd, CatalogLock& lock);
    std::shared_ptr<HeldCatalogLock> m_held;
};

// dir/NAME.LCK, the name in capitals.
std::string catalogLockPath(const std::string& dir, const std::string& name);

// Takes the lock of catalogue name in dir, at once and never waiting, into
// lock (which lets go of what it held before). Fails, leaving lock as it
// was, with kErrInUse when another copy of the program holds it, and with
// ELOOP or kErrNotOrdinary when a link or special file has the lock file's
// name; the result's path is the lock file.
IoResult LockCatalog(const std::string& dir, const std::string& name, CatalogLock& lock);

// Takes over the lock that the program which started this one holds, as
// the descriptor fd it left open: done when fd is that catalogue's lock
// file and the lock is held through it; otherwise as LockCatalog.
IoResult inheritLock(const std::string& dir, const std::string& name, int fd, CatalogLock& lock);

// "BOOKS is open in another copy of the program."
std::string catalogInUseText(const std::string& name);

// The message for a lock that could not be taken: in use, or the lock
// file's name taken by something else.
std::string lockFailureText(const std::string& name, const IoResult& r);

} // namespace qiv
