#pragma once
// Memos: one free text of up to 1420 characters per entry, kept in the
// catalogue's memo file NAME.MEM as fixed records of 1420 bytes (no header;
// record n at byte (n - 1) x 1420). The entry points to its record through
// MemoRec; below 1 means no memo. A record holds the text in the Windows code
// page with CR LF line breaks, filled with blanks. New memos are appended,
// a removed memo's record is blanked and never used again, so the file only
// grows.

#include "store/BrowseCursor.h"
#include "store/CatalogSession.h"

#include <cstdint>
#include <string>

namespace qiv {

constexpr int kMemoLen = 1420;

// dir/NAME.MEM of the catalogue.
std::string memoFilePath(const CatalogSession& cat);

// The record for a text: cut at, or filled with blanks up to, 1420 bytes.
std::string memoRecordFor(const std::string& text);

// The record number a new memo takes in a memo file of this length: the
// first record wholly past the end. A file whose length is not a whole
// number of records keeps its short last record.
int64_t nextMemoRecord(int64_t fileLength);

enum class MemoStatus {
    Done, // read, written or removed
    NoMemo, // the current entry has no memo
    Missing, // the entry's record lies past the end of the memo file
    OpenFailed, // the memo file could not be opened (already reported)
    WriteFailed, // the memo file or the entries file could not be written (told)
    Refused, // no catalogue open, or no room for another record
};

struct MemoText
{
    MemoStatus status = MemoStatus::NoMemo;
    std::string text; // without trailing blanks
};

// The memo in record memoRec (an entry's MemoRec) of the catalogue's memo
// file. A record cut short by the end of the file reads as far as it goes;
// one wholly past the end reads as empty (Missing). The file is not touched
// when the entry has no memo (memoRec below 1).
MemoText ReadMemoRecord(const CatalogSession& cat, int32_t memoRec);
// ReadMemo as the editor takes it: just the text.
std::string ReadMemo(const CatalogSession& cat, int32_t memoRec);

// The first words of the one message a failed memo command shows, followed
// by the cause and the file: "The memo could not be saved: the disk holding
// BOOKS.MEM is full. Nothing was changed."
constexpr const char* kMemoSaveFailed = "The memo could not be saved";
constexpr const char* kMemoRemoveFailed = "The memo could not be removed";

// Stores text (CR LF line breaks) as the cursor's CurEntry's memo: in its
// own record when it has one, else in a new record appended to the file.
// CurEntry then goes to the catalogue's entries file at CurEntryNo with its
// MemoRec. All or nothing: on failure the memo file is put back, the entry
// in memory and on disk is as before, and one message says why
// (WriteFailed).
MemoStatus SaveMemo(const CatalogSession& cat, BrowseCursor& cursor, const std::string& text);

// Blanks CurEntry's memo record and unlinks it (MemoRec 0, entry rewritten),
// all or nothing as SaveMemo. NoMemo (after the "No memo to delete." box)
// when there is none.
MemoStatus RemoveMemo(const CatalogSession& cat, BrowseCursor& cursor);

} // namespace qiv
