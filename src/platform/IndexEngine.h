#pragma once
// The key index engine: ordered lists of (key, order value, entry number)
// kept in .WDX files, each an SQLite database of its own.
//
// Keys are Windows-1252 byte strings. A key is cut to its first 24
// characters and its trailing blanks are dropped; keys compare by their
// Windows upper-case form byte for byte, then by the order value, then by
// the entry number. Equal keys of different entries are allowed, and the
// same key and entry may be added twice (a delete removes one of them). A
// copy of a key, order value and entry already there goes after the copies
// there, unless the first of them has been deleted: then it takes its place.
//
// Files are opened under handles, small positive numbers. Every handle on
// one file shares one database connection, so each sees the changes of the
// others at once. Each handle has a cursor of its own that remembers the key
// it stands on by value: keys added or deleted under it do not disturb it.
//
// Work on a file is gathered in one transaction, begun at the first
// operation and committed by CommitNDX or when any handle on that file is
// closed, so a bulk build of a million keys pays for one commit, and a short
// update that ends with a close is in the file when the close returns.
// RollbackNDX drops the pending changes instead: the file stays as it was at
// its last commit. A commit either puts every change of its transaction into
// the file or none (a commit that fails is rolled back). A file made anew in
// mode 2 collects the keys added to it and puts them in at the first other
// operation on it (or its commit), all at once: the file is written anew
// beside itself (NAME.WDX-build), its pages laid out from the sorted keys,
// and renamed over the empty one, so a failure leaves it empty. FlushIndexes
// commits what is pending; the engine also does so when the program ends. A
// file no handle holds may stay open, idle, for the next open of it.
//
// Opening and reading never change a file: a file that is only read stays
// byte for byte as it was. Changes go through a log file beside the .WDX
// (NAME.WDX-wal) and into the .WDX itself at checkpoints and when the last
// handle's file is let go. The engine does not wait for the disk: a commit
// is safe against the program being killed at any moment (the system keeps
// what was written), not against a power loss, which can leave an index
// file damaged; re-indexing rebuilds it.
//
// Every operation that answers kNdxFailed records why: LastIndexFailure()
// gives the errno of the system call that failed (ENOSPC, EACCES, EIO, ...)
// or kErrDamaged for a file that is not an index file or is damaged inside,
// with the index file concerned. Writes to index files go through the file
// layer's write-failure hook (Files.h), so tests can make them fail.
//
// Not thread-safe: the program calls it from one thread.

#include "IoResult.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace qiv {

// Results of the index operations.
constexpr int32_t kNdxOk = 0;
constexpr int32_t kNdxFailed = -1; // not an index file, damaged, or an I/O error
constexpr int32_t kNdxBadHandle = -2; // no such handle, or a bad argument
constexpr int32_t kNdxNoFile = -3; // open in mode 0: the file does not exist
constexpr int32_t kNdxNoKey = -4; // no (further) key; DeleteKey: no such key
constexpr int32_t kNdxTooMany = -5; // every handle number is in use

// Keys are significant up to this many characters.
constexpr int kNdxKeyLength = 24;

// Open modes.
constexpr int16_t kNdxModeOpen = 0; // open an existing file
constexpr int16_t kNdxModeCreate = 2; // create the file anew, empty

// Called once before the other operations; calling it again does no harm.
int32_t InitIndexes();

// Opens the index file at path and gives its handle. Mode 0 opens an
// existing file (kNdxNoFile when there is none; kNdxFailed when the file is
// not an index file or is damaged, and then no byte of it is changed);
// mode 2 creates it anew and empty, replacing what was there (handles
// already open on it see it empty). An existing file is found whatever the
// case of its name; a new one is created in the spelling given. handle is -1
// after a failure.
int32_t OpenNDX(int16_t& handle, const std::string& path, int16_t mode);
// Closes the handle, committing the pending changes of its file.
int32_t CloseNDX(int16_t handle);
// Opens the index file at path ahead of its first use and leaves it open,
// idle, with the statements of a key change made ready, so that the next
// OpenNDX of it and the change after it find everything set up. Nothing of
// the file is changed. kNdxNoFile when there is no file; kNdxFailed for one
// that is not an index file (as OpenNDX).
int32_t PrepareIndexFile(const std::string& path);
// Commits the pending changes of the handle's file (of every handle on it).
int32_t CommitNDX(int16_t handle);
// Drops the pending changes of the handle's file (of every handle on it);
// the file stays as it was at its last commit. Always kNdxOk for a handle
// that exists.
int32_t RollbackNDX(int16_t handle);

int32_t AddKey(int16_t handle, const std::string& key, int32_t entryNo, int32_t order);

// A key in the form an index compares it, for AddKeys: the text cut,
// trimmed and folded as FoldIndexKey does it (FoldIndexKeyInto makes it),
// the rest of the array zeros.
struct IndexKey
{
    std::array<char, kNdxKeyLength> text {};
    uint8_t length = 0;
    int32_t order = 0;
    int32_t entry = 0;
};
// Adds every key of the list as AddKey would add each in turn, and takes
// the list (it is left empty). A file made anew in mode 2 keeps it as it is
// until its keys go in: a build that has its keys in hand (best in index
// order) passes them so, without a call and a copy per key.
int32_t AddKeys(int16_t handle, std::vector<IndexKey>&& keys);
// Removes one key of that text and entry number, whatever its order value:
// of several, the one with the lowest order value, the first added of equal
// ones.
int32_t DeleteKey(int16_t handle, const std::string& key, int32_t entryNo);
// Removes every key of that entry number, whatever its text (kNdxOk also
// when there was none).
int32_t DeleteEntryKeysOf(int16_t handle, int32_t entryNo);

// The cursor moves. After any result other than kNdxOk, entryNo is 0 and
// the cursor has not moved, except that a GetNext that meets a damaged page
// (kNdxFailed) may leave it standing nowhere. A new handle's cursor stands
// nowhere: GetNext and GetPrev answer kNdxNoKey until GetFirst or GetKey has
// placed it.
int32_t GetFirst(int16_t handle, int32_t& entryNo);
int32_t GetNext(int16_t handle, int32_t& entryNo);
int32_t GetPrev(int16_t handle, int32_t& entryNo);
// The first key not less than the text (cut and folded as keys are). When
// there is none (kNdxNoKey) the cursor is put past the last key, where
// GetPrev finds the last key.
int32_t GetKey(int16_t handle, const std::string& text, int32_t& entryNo);

// Commits every pending change, writes everything into the .WDX files
// themselves and lets go of the files no handle holds. Call it before index
// files are copied (a backup) or renamed: until then the latest changes
// may stand in a log file beside the .WDX. (A file renamed or deleted
// behind the engine's back is noticed at the next open of its old or new
// name, or at the end of the run, and its log is then written into it.)
void FlushIndexes();
// Closes every handle and every file (the end of a run, and tests).
void CloseAllIndexes();

// Makes the index file at path whole by itself before it is moved or copied
// on its own: what a log file beside it still holds (left there when the
// program was stopped before it could write it into the file) goes into
// the file, and its log files go. Handles open on it keep working: as
// FlushIndexes does, their pending changes are committed and the log is
// written into the file and emptied. Where no file is at path, log files left under
// that name are removed, so that a file moved there later never takes them
// for its own. kNdxOk when the file alone holds all its keys; it fails for
// a log beside a file the engine cannot open as an index, or one that
// another program holding the file keeps.
int32_t SettleIndexFile(const std::string& path);

// Deletes an index file together with the journal files beside it. Handles
// still open on it fail from then on (CloseNDX still releases them). A
// missing file is no error: the answer is kNdxOk unless a file remained.
int32_t RemoveIndexFile(const std::string& path);

// Puts the finished index file at from in the place of the one at to, in
// one rename, so the old file stays whole until the new one replaces it.
// No handle may be open on from (kNdxBadHandle); its pending changes are
// written into it first. Handles still open on the old file fail from then
// on, and its journal files are removed so that they are never taken for
// the new file's. kNdxFailed, with both files as they were, when from is
// not there or the rename fails.
int32_t ReplaceIndexFile(const std::string& from, const std::string& to);

// The form in which a key is compared: cut to 24 characters, trailing
// blanks dropped, upper case.
std::string FoldIndexKey(std::string_view key);
// The same into k.text and k.length.
void FoldIndexKeyInto(std::string_view key, IndexKey& k);

// Compares the texts of two keys as an index does: bytes as unsigned, a
// shorter text before a longer one that starts with it. Less than, equal
// to or greater than 0. (The texts are filled up with zeros, so comparing
// the whole arrays eight bytes at a time, then the lengths, gives just that.)
inline int CompareIndexKeyText(const IndexKey& a, const IndexKey& b)
{
    static_assert(kNdxKeyLength % 8 == 0);
    for (size_t at = 0; at < kNdxKeyLength; at += 8) {
        uint64_t x;
        uint64_t y;
        std::memcpy(&x, a.text.data() + at, sizeof x);
        std::memcpy(&y, b.text.data() + at, sizeof y);
        if (x != y) {
            if constexpr (std::endian::native == std::endian::little)
                return __builtin_bswap64(x) < __builtin_bswap64(y) ? -1 : 1;
            return x < y ? -1 : 1;
        }
    }
    return a.length == b.length ? 0 : (a.length < b.length ? -1 : 1);
}

// The order of keys in an index: by text, then order value, then entry.
inline bool IndexKeyLess(const IndexKey& a, const IndexKey& b)
{
    if (const int c = CompareIndexKeyText(a, b); c != 0)
        return c < 0;
    if (a.order != b.order)
        return a.order < b.order;
    return a.entry < b.entry;
}

// Why the last operation that answered kNdxFailed failed, and on which
// file.
IoResult LastIndexFailure();

// Number of handles open (for checks and tests).
int OpenIndexHandleCount();

} // namespace qiv
