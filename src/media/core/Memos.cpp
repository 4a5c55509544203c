#include "Memos.h"

#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/UserInterface.h"
#include "store/CatalogFiles.h"
#include "store/SafeOpen.h"
#include "store/WriteUndo.h"

#include <unistd.h>

namespace qiv {

namespace {

constexpr const char* kMemoFileFull = "The memo file has no room for another memo.";

bool catalogueOpen(const CatalogSession& cat, const BrowseCursor& cursor)
{
    return !cat.CatName.empty() && cat.DatFile != 0 && cursor.CurEntryNo >= 1;
}

int64_t recordStart(int64_t rec)
{
    return (rec - 1) * kMemoLen;
}

// Closes the memo file on every path.
class MemoFile
{
public:
    explicit MemoFile(const std::string& path)
        : no(SafeOpen(path, FileRandom, kMemoLen))
    {
    }
    ~MemoFile()
    {
        if (no != 0)
            files::close(no);
    }
    MemoFile(const MemoFile&) = delete;
    MemoFile& operator=(const MemoFile&) = delete;
    const int no;
};

// Writes CurEntry with the memo link rec; on failure the entry in memory
// keeps its old link, as the file does.
IoResult linkEntry(const CatalogSession& cat, BrowseCursor& cursor, int32_t rec)
{
    EntryRecord linked = cursor.CurEntry;
    linked.MemoRec = rec;
    // Only the link changes, so the keys stay as they are: the slot alone is
    // written.
    IoResult r = WriteEntry(linked, cat.CatHeader, cursor.CurEntryNo, cat.DatFile);
    if (r)
        cursor.CurEntry.MemoRec = rec;
    return r;
}

// One message for a failed memo command: the memo file's writes were put
// back (or could not be), the entry's link is as before.
MemoStatus failedWith(const char* what, const IoResult& r)
{
    if (!r.reported)
        MsgBox(failureMessage(what, r,
                   r.changed ? "Part of it may be in the memo file; the entry's link to its memo is as it was."
                             : "Nothing was changed."),
            MsgButtons::OK, MsgIcon::Exclamation);
    return MemoStatus::WriteFailed;
}

} // namespace

std::string memoFilePath(const CatalogSession& cat)
{
    return catalogPath(cat.DataDir, cat.CatName, ".MEM");
}

std::string memoRecordFor(const std::string& text)
{
    std::string record = text.substr(0, kMemoLen);
    record.resize(kMemoLen, ' ');
    return record;
}

int64_t nextMemoRecord(int64_t fileLength)
{
    if (fileLength < 0)
        fileLength = 0;
    return (fileLength + kMemoLen - 1) / kMemoLen + 1;
}

MemoText ReadMemoRecord(const CatalogSession& cat, int32_t rec)
{
    MemoText result;
    if (rec < 1)
        return result;
    if (cat.CatName.empty() || !isValidCatalogName(cat.CatName)) {
        result.status = MemoStatus::Refused;
        return result;
    }
    const std::string path = memoFilePath(cat);
    // A link into a memo file that is not there: nothing to read, and no
    // empty file is made for it.
    if (!FileExists(path)) {
        result.status = MemoStatus::Missing;
        return result;
    }
    MemoFile file(path);
    if (file.no == 0) {
        result.status = MemoStatus::OpenFailed;
        return result;
    }
    std::string record(kMemoLen, ' ');
    const int64_t got = files::readAt(file.no, recordStart(rec), record.data(), record.size());
    if (got <= 0) {
        result.status = MemoStatus::Missing;
        return result;
    }
    // Bytes the file did not hold count as the blank fill.
    for (size_t i = static_cast<size_t>(got); i < record.size(); ++i)
        record[i] = ' ';
    result.status = MemoStatus::Done;
    result.text = std::string(rtrim(record));
    return result;
}

std::string ReadMemo(const CatalogSession& cat, int32_t memoRec)
{
    return ReadMemoRecord(cat, memoRec).text;
}

MemoStatus SaveMemo(const CatalogSession& cat, BrowseCursor& cursor, const std::string& text)
{
    if (!catalogueOpen(cat, cursor) || !isValidCatalogName(cat.CatName))
        return MemoStatus::Refused;
    const std::string record = memoRecordFor(text);

    const std::string path = memoFilePath(cat);
    const bool existed = FileExists(path);
    MemoFile file(path);
    if (file.no == 0)
        return MemoStatus::OpenFailed;
    const int64_t length = files::length(file.no);
    if (length < 0)
        return failedWith(kMemoSaveFailed, IoResult::failed(files::lastError(), path));

    int64_t rec = cursor.CurEntry.MemoRec;
    // No memo yet, or a link to a record the file does not hold: the memo
    // takes a new record of its own at the end.
    if (rec < 1 || recordStart(rec) >= length)
        rec = nextMemoRecord(length);
    if (rec > kMaxWholeSingle) {
        MsgBox(kMemoFileFull);
        return MemoStatus::Refused;
    }

    // The memo first, then the entry's link to it; a failure of either puts
    // the memo file back, so the two never disagree.
    const int64_t start = recordStart(rec);
    WriteUndo undo;
    IoResult r;
    // A short last record is filled out with blanks before the new one.
    if (start > length) {
        const std::string fill(static_cast<size_t>(start - length), ' ');
        r = undo.write(file.no, length, fill.data(), fill.size());
    }
    r &= undo.write(file.no, start, record.data(), record.size());
    if (r)
        r = linkEntry(cat, cursor, static_cast<int32_t>(rec));
    if (r)
        return MemoStatus::Done;
    r.changed = !undo.undo();
    if (!existed && !r.changed && files::length(file.no) == 0)
        files::removePath(files::pathOf(file.no)); // made just now: gone again
    return failedWith(kMemoSaveFailed, r);
}

MemoStatus RemoveMemo(const CatalogSession& cat, BrowseCursor& cursor)
{
    if (!catalogueOpen(cat, cursor) || !isValidCatalogName(cat.CatName))
        return MemoStatus::Refused;
    const int32_t rec = cursor.CurEntry.MemoRec;
    if (rec < 1) {
        MsgBox("No memo to delete.");
        return MemoStatus::NoMemo;
    }
    const std::string path = memoFilePath(cat);
    // A record the file does not hold has nothing to blank: only the link
    // goes. A missing memo file is not created for it.
    if (!FileExists(path)) {
        const IoResult r = linkEntry(cat, cursor, 0);
        return r ? MemoStatus::Done : failedWith(kMemoRemoveFailed, r);
    }
    MemoFile file(path);
    if (file.no == 0)
        return MemoStatus::OpenFailed;
    const int64_t length = files::length(file.no);
    if (length < 0)
        return failedWith(kMemoRemoveFailed, IoResult::failed(files::lastError(), path));
    WriteUndo undo;
    IoResult r;
    if (recordStart(rec) < length) {
        const std::string blanks(kMemoLen, ' ');
        r = undo.write(file.no, recordStart(rec), blanks.data(), blanks.size());
    }
    if (r)
        r = linkEntry(cat, cursor, 0);
    if (r)
        return MemoStatus::Done;
    r.changed = !undo.undo();
    return failedWith(kMemoRemoveFailed, r);
}

} // namespace qiv
