#pragma once
// What a write (or an open that a write needs) answers: done, or why not and
// on which file. The reason is the errno of the system call that failed, kept
// unchanged from the file layer up, or one of the two causes below that are
// not system errors. The result converts to bool explicitly, so
//
//   if (!WriteEntry(...))
//
// reads as before, and [[nodiscard]] makes sure no caller drops it.
//
// reported is set when a box has already told the user about this failure
// (SafeOpen's "File Error" boxes, the index boxes): the command that meets
// it then shows nothing more, so one failure gives one message.
//
// changed is set when the failure left part of the change in a file: the
// writes made before it could not be put back either. Without it, a failed
// store write has left every file as it was.

#include <string>
#include <utility>

namespace qiv {

// A file whose content is damaged (not one of ours, or broken inside).
constexpr int kErrDamaged = -1;
// Refused before any file was touched: a bad argument, nothing open, a
// read-only run. Such results are normally reported where they arise.
constexpr int kErrRefused = -2;
// Not an ordinary file (a named pipe, a device, a socket): the program opens
// none, so a file planted under one of its names cannot stop or steer it.
constexpr int kErrNotOrdinary = -3;
// Held by another copy of the program (a catalogue's lock).
constexpr int kErrInUse = -4;

struct [[nodiscard]] IoResult
{
    int err = 0; // 0 = done
    std::string path; // the file concerned (full path), may be empty
    bool reported = false; // the user has been told already
    bool changed = false; // part of the change stayed in a file

    explicit operator bool() const noexcept { return err == 0; }

    static IoResult done() { return {}; }
    static IoResult failed(int err, std::string path, bool reported = false)
    {
        return IoResult {err == 0 ? kErrRefused : err, std::move(path), reported};
    }
    static IoResult refused(bool reported = true) { return IoResult {kErrRefused, {}, reported}; }

    // The last name of path ("BOOKS.DAT").
    std::string fileName() const;
    // Keeps the first failure: a later step's failure replaces only success.
    IoResult& operator&=(const IoResult& other)
    {
        if (err == 0)
            *this = other;
        return *this;
    }
};

// A close that failed after the writes before it went through: their bytes
// may well be in the file.
inline IoResult closeFailure(int err, std::string path)
{
    IoResult r = IoResult::failed(err, std::move(path));
    r.changed = true;
    return r;
}

// A write refused outright, before any byte reached the file: the file or
// its disk may not be written (EACCES, EPERM, EROFS).
bool isWriteRefusal(int err);

// Why a file could not be written, as the end of a sentence that names the
// file: "the disk holding BOOKS.DAT is full", "you have no permission to
// change BOOKS.DAT", "BOOKS.DAT is on a disk that is read-only", ... Falls
// back to "the file" when the result names none.
std::string writeFailureText(const IoResult& r);

// The same for a file that could not be read.
std::string readFailureText(const IoResult& r);

// A whole message: what could not be done, the cause, and what became of the
// change, e.g. failureMessage("The entry could not be saved", r, "Nothing was
// changed.") gives "The entry could not be saved: the disk holding BOOKS.DAT
// is full. Nothing was changed." A damaged key index (a .WDX file) adds that
// re-indexing the catalogue rebuilds it.
std::string failureMessage(const std::string& what, const IoResult& r, const std::string& outcome);

} // namespace qiv
