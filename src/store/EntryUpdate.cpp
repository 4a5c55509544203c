#include "EntryUpdate.h"

#include "CatalogFormat.h"
#include "KeyIndex.h"
#include "WriteUndo.h"
#include "platform/Checksum.h"
#include "platform/Endian.h"
#include "platform/Files.h"
#include "platform/IndexEngine.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qiv {

namespace {

// NAME.JNL: the mark, the entry number, the entry count and the length of
// NAME.DAT before the change, the 54 header bytes of NAME.DAT before it,
// the slot length and the slot's bytes, then a checksum of all before it.
constexpr char kMark[8] = {'Q', 'I', 'V', 'J', 'N', 'L', '1', '\0'};
constexpr size_t kFixedLen = 8 + 4 + 4 + 8 + kHeaderLen + 2;

struct Journal
{
    int32_t recNo = 0;
    int32_t oldCount = 0;
    int64_t oldLength = 0;
    std::string header; // the header bytes before the change
    std::string slot; // RecLen bytes: the slot before the change
};

std::string encode(const Journal& j)
{
    ByteWriter w;
    w.bytes(std::string(kMark, sizeof kMark));
    w.le32(j.recNo);
    w.le32(j.oldCount);
    w.le32(static_cast<int32_t>(j.oldLength & 0xFFFFFFFF));
    w.le32(static_cast<int32_t>(j.oldLength >> 32));
    w.bytes(j.header);
    w.le16(static_cast<int16_t>(j.slot.size()));
    w.bytes(j.slot);
    return sealRecord(w.data());
}

bool decode(const std::string& bytes, Journal& j)
{
    if (bytes.size() < kFixedLen + 4 || bytes.compare(0, sizeof kMark, kMark, sizeof kMark) != 0)
        return false;
    ByteReader r(bytes);
    r.seek(sizeof kMark);
    j.recNo = r.le32();
    j.oldCount = r.le32();
    const auto low = static_cast<uint32_t>(r.le32());
    const auto high = static_cast<uint32_t>(r.le32());
    j.oldLength = static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
    j.header = r.bytes(kHeaderLen);
    const int slotLen = r.le16();
    if (slotLen <= 0 || bytes.size() != kFixedLen + static_cast<size_t>(slotLen) + 4)
        return false;
    j.slot = r.bytes(static_cast<size_t>(slotLen));
    return r.ok() && isSealedRecord(bytes);
}

// Writes the journal through the file layer (so a test can make it fail);
// a journal that could not be written whole is removed again.
IoResult writeJournal(const std::string& path, const Journal& j)
{
    return WriteNewFile(path, encode(j), 0644);
}

IoResult removeJournal(const std::string& path)
{
    if (!files::removePath(path))
        return IoResult::failed(files::lastError(), path);
    return IoResult::done();
}

// True when bytes can be a journal of the program's, whole or cut short
// while it was being written: empty, or beginning with the journal's mark.
bool isJournalOrPart(const std::string& bytes)
{
    const size_t n = std::min(bytes.size(), sizeof kMark);
    return bytes.compare(0, n, kMark, n) == 0;
}

// The key index files of one change, opened through the engine without
// boxes (the command tells the one failure), rolled back and closed on
// every path: a close never commits anything left over.
class KeyFiles
{
public:
    KeyFiles() = default;
    KeyFiles(const KeyFiles&) = delete;
    KeyFiles& operator=(const KeyFiles&) = delete;
    ~KeyFiles()
    {
        for (const Slot& s : m_slots) {
            RollbackNDX(s.handle);
            CloseNDX(s.handle);
        }
    }

    // Opens the index of every key field; a missing file is made (for a
    // change) or passed over (for an undo: it has no keys to bring back).
    IoResult open(const std::string& dir, const std::string& name, const FieldDefs& fields, bool makeMissing)
    {
        for (int f = 0; f < kFieldCount; ++f) {
            if (!IsKeyField(fields[static_cast<size_t>(f)].Attr))
                continue;
            const std::string file = IndexFileName(f, name);
            if (file.empty())
                return IoResult::failed(kErrRefused, {});
            const std::string path = dir + "/" + file;
            int16_t h = -1;
            int32_t rc = OpenNDX(h, path, kNdxModeOpen);
            if (rc == kNdxNoFile) {
                if (!makeMissing)
                    continue;
                rc = OpenNDX(h, path, kNdxModeCreate);
            }
            if (rc != kNdxOk)
                return engineFailure(path);
            m_slots.push_back(Slot {h, f, false});
        }
        return IoResult::done();
    }

    // Every key of recNo out of each index and, for an active entry, the
    // entry's key in; nothing committed.
    IoResult setKeys(int32_t recNo, const EntryRecord* entry)
    {
        for (const Slot& s : m_slots) {
            if (DeleteEntryKeysOf(s.handle, recNo) != kNdxOk)
                return engineFailure({});
            if (entry && entry->Status == StatusActive
                && AddKey(s.handle, EntryKey(*entry, s.field), recNo, 0) != kNdxOk)
                return engineFailure({});
        }
        return IoResult::done();
    }

    // Commits the indexes in turn; stops at the first that fails.
    IoResult commit()
    {
        for (Slot& s : m_slots) {
            if (CommitNDX(s.handle) != kNdxOk)
                return engineFailure({});
            s.committed = true;
        }
        return IoResult::done();
    }

    void rollback()
    {
        for (const Slot& s : m_slots)
            RollbackNDX(s.handle);
    }

    bool anyCommitted() const
    {
        for (const Slot& s : m_slots)
            if (s.committed)
                return true;
        return false;
    }

    // Brings the keys of recNo back in step with entry in the indexes that
    // committed the change, and commits them.
    IoResult repairCommitted(int32_t recNo, const EntryRecord* entry)
    {
        for (Slot& s : m_slots) {
            if (!s.committed)
                continue;
            if (DeleteEntryKeysOf(s.handle, recNo) != kNdxOk)
                return engineFailure({});
            if (entry && entry->Status == StatusActive
                && AddKey(s.handle, EntryKey(*entry, s.field), recNo, 0) != kNdxOk)
                return engineFailure({});
            if (CommitNDX(s.handle) != kNdxOk)
                return engineFailure({});
            s.committed = false;
        }
        return IoResult::done();
    }

private:
    struct Slot
    {
        int16_t handle;
        int field;
        bool committed;
    };

    static IoResult engineFailure(const std::string& path)
    {
        IoResult r = LastIndexFailure();
        if (r.err == 0)
            r = IoResult::failed(EIO, path);
        return r;
    }

    std::vector<Slot> m_slots;
};

int64_t slotPos(int32_t recNo, const CatalogHeader& header)
{
    return static_cast<int64_t>(recNo) * header.RecLen;
}

// Puts the entries file back as the journal found it: the slot, the length
// and the header. header.EntryCount follows.
IoResult restoreEntries(int fileNo, const Journal& j, CatalogHeader& header)
{
    const std::string path = files::pathOf(fileNo);
    if (!files::writeAt(fileNo, slotPos(j.recNo, header), j.slot.data(), j.slot.size()))
        return IoResult::failed(files::lastError(), path);
    const int64_t length = files::length(fileNo);
    if (length > j.oldLength && !files::truncate(fileNo, j.oldLength))
        return IoResult::failed(files::lastError(), path);
    std::string now(kHeaderLen, '\0');
    if (files::readAt(fileNo, 0, now.data(), now.size()) < 0)
        return IoResult::failed(files::lastError(), path);
    if (now != j.header && !files::writeAt(fileNo, 0, j.header.data(), j.header.size()))
        return IoResult::failed(files::lastError(), path);
    header.EntryCount = j.oldCount;
    return IoResult::done();
}

// The old entry of the journal, as the indexes should know it: nullptr for
// a slot that held no entry (a new entry's slot) or a deleted one.
const EntryRecord* oldEntry(const Journal& j, int fileNo, const CatalogHeader& header, EntryRecord& buffer)
{
    if (j.recNo > j.oldCount || !ReadEntry(buffer, header, j.recNo, fileNo))
        return nullptr;
    return buffer.Status == StatusActive ? &buffer : nullptr;
}

// Undoes a change that failed part way: the entries file from the journal,
// the index changes dropped or, where committed, brought back in step.
// True when all of it is done and the journal removed.
bool undoChange(const Journal& j, int fileNo, CatalogHeader& header, KeyFiles& keys, const std::string& journal)
{
    keys.rollback();
    if (!restoreEntries(fileNo, j, header))
        return false;
    if (keys.anyCommitted()) {
        EntryRecord buffer;
        if (!keys.repairCommitted(j.recNo, oldEntry(j, fileNo, header, buffer)))
            return false;
    }
    return static_cast<bool>(removeJournal(journal));
}

// The header bytes as they stand in the file, to tell at recovery that the
// journal belongs to it.
bool readHeaderBytes(int fileNo, std::string& bytes)
{
    bytes.assign(kHeaderLen, '\0');
    return files::readAt(fileNo, 0, bytes.data(), bytes.size()) == kHeaderLen;
}

// The header bytes with another count.
std::string withCount(const std::string& header, int32_t count)
{
    CatalogHeader h;
    ByteReader r(header);
    r.seek(4);
    for (int16_t& w : h.FieldLen)
        w = r.le16();
    h.RecLen = r.le16();
    h.EntryCount = count;
    ByteWriter w;
    w.whole(h.EntryCount);
    for (const int16_t len : h.FieldLen)
        w.le16(len);
    w.le16(h.RecLen);
    w.zeros(6);
    return w.data();
}

// Empty when the entries file, now length bytes long, can be the one the
// journal was written for; else what disagrees. Before the change the file
// held its header and every counted slot, the changed slot among them or
// right after them; since, it can only have grown by that one slot.
std::string journalDisagreement(const Journal& j, const CatalogHeader& header, int64_t length)
{
    const int64_t slotEnd = slotPos(j.recNo + 1, header);
    const int64_t counted = j.oldCount > 0 ? slotPos(j.oldCount + 1, header) : kHeaderLen;
    if (j.oldLength < counted)
        return "its length before, " + std::to_string(j.oldLength) + " bytes, is too small for "
            + std::to_string(j.oldCount) + " entries";
    if (j.recNo <= j.oldCount && j.oldLength < slotEnd)
        return "entry " + std::to_string(j.recNo) + " lies past its length before";
    if (length < j.oldLength || length > std::max(j.oldLength, slotEnd))
        return "the file holds " + std::to_string(length) + " bytes, not " + std::to_string(j.oldLength);
    return {};
}

// Sets a journal that cannot be applied aside as NAME.JNL.BAD, saying why
// into note.
IoResult setJournalAside(
    const std::string& path, const std::string& name, const std::string& problem, std::string* note)
{
    const bool moved = files::renameNoReplace(path, path + ".BAD");
    if (note)
        *note = "The journal " + name + ".JNL of a change that was cut short " + problem + ". It was not applied"
            + (moved ? "; it was set aside as " + name + ".JNL.BAD" : std::string()) + ".";
    return moved ? IoResult::done() : IoResult::failed(files::lastError(), path);
}

} // namespace

std::string JournalPath(const std::string& dir, const std::string& name)
{
    return catalogPath(dir, name, ".JNL");
}

bool RecoveryPending(const CatalogSession& session)
{
    struct stat st;
    return isValidCatalogName(session.CatName)
        && ::lstat(JournalPath(session.DataDir, session.CatName).c_str(), &st) == 0;
}

IoResult RecoverCatalog(const std::string& dir, const std::string& name, int fileNo, const FieldDefs& fields,
    CatalogHeader& header, std::string* note)
{
    if (!isValidCatalogName(name))
        return IoResult::failed(kErrRefused, {});
    const std::string path = JournalPath(dir, name);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return IoResult::done();
    // A link or a special file is nobody's journal: it is not opened, and
    // no change is made until it is gone.
    if (!S_ISREG(st.st_mode))
        return IoResult::failed(S_ISLNK(st.st_mode) ? ELOOP : kErrNotOrdinary, path);
    // No journal of this catalogue can be longer than its header and one
    // slot: a larger file is not read.
    std::string bytes;
    const size_t largest = kFixedLen + static_cast<size_t>(std::max<int16_t>(header.RecLen, 0)) + 4;
    const int err = files::readSmallFile(path, largest, bytes);
    if (err != 0 && err != EFBIG)
        return IoResult::failed(err, path);
    Journal j;
    std::string now;
    // A file that is not a journal of the program's is set aside, never
    // removed: it may be someone's.
    if (err == EFBIG || !isJournalOrPart(bytes))
        return setJournalAside(path, name, "is not a journal of this program", note);
    // A journal whose own write was cut short was written before any other
    // file was touched: there is nothing to undo. One that does not match
    // the entries file (its header neither as before the change nor with
    // the count one up, another slot length) is not this catalogue's.
    if (!decode(bytes, j) || !readHeaderBytes(fileNo, now) || j.slot.size() != static_cast<size_t>(header.RecLen)
        || j.recNo < 1 || j.recNo > j.oldCount + 1 || (now != j.header && now != withCount(j.header, j.oldCount + 1)))
        return removeJournal(path);
    // A whole journal of this catalogue whose lengths or counts the entries
    // file cannot have had is not applied: it would cut the file short or
    // put a slot where none was. It is kept aside for a look and reported.
    if (const std::string why = journalDisagreement(j, header, files::length(fileNo)); !why.empty())
        return setJournalAside(path, name, "does not agree with " + name + ".DAT (" + why + ")", note);

    IoResult r = restoreEntries(fileNo, j, header);
    if (!r)
        return r;
    KeyFiles keys;
    r = keys.open(dir, name, fields, false);
    EntryRecord buffer;
    if (r)
        r = keys.setKeys(j.recNo, oldEntry(j, fileNo, header, buffer));
    if (r)
        r = keys.commit();
    if (!r)
        return r;
    return removeJournal(path);
}

IoResult StoreEntry(CatalogSession& session, const EntryRecord& entry, int32_t recNo)
{
    const std::string datPath = files::pathOf(session.DatFile);
    if (!files::isOpen(session.DatFile) || !isValidCatalogName(session.CatName) || !isUsableLayout(session.CatHeader))
        return IoResult::failed(kErrRefused, datPath);
    if (const int refusal = files::writeRefusal(session.DatFile))
        return IoResult::failed(refusal, datPath);

    // A change that was cut short is undone first: it may be this entry's.
    IoResult r = RecoverCatalog(session.DataDir, session.CatName, session.DatFile, session.Fields, session.CatHeader);
    if (!r)
        return r;
    CatalogHeader& header = session.CatHeader;
    if (recNo < 1 || recNo > header.EntryCount + 1 || recNo > kMaxWholeSingle)
        return IoResult::failed(kErrRefused, datPath);
    const bool isNew = recNo == header.EntryCount + 1;

    // 1. The key indexes, and what the change replaces.
    KeyFiles keys;
    r = keys.open(session.DataDir, session.CatName, session.Fields, true);
    if (!r)
        return r;
    Journal j;
    j.recNo = recNo;
    j.oldCount = header.EntryCount;
    j.oldLength = files::length(session.DatFile);
    j.slot.assign(static_cast<size_t>(header.RecLen), '\0');
    if (j.oldLength < 0 || files::readAt(session.DatFile, slotPos(recNo, header), j.slot.data(), j.slot.size()) < 0
        || !readHeaderBytes(session.DatFile, j.header))
        return IoResult::failed(files::lastError(), datPath);

    // 2. The journal, before any other file is touched.
    const std::string journal = JournalPath(session.DataDir, session.CatName);
    r = writeJournal(journal, j);
    if (!r)
        return r;

    // 3. to 5. The keys, the slot, the header, the commits.
    r = keys.setKeys(recNo, &entry);
    if (r)
        r = WriteEntry(entry, header, recNo, session.DatFile);
    if (r && isNew) {
        CatalogHeader raised = header;
        raised.EntryCount += 1;
        r = WriteCatalogHeader(session.DatFile, raised);
    }
    if (r)
        r = keys.commit();
    // 6. Complete once the journal is gone.
    if (r)
        r = removeJournal(journal);
    if (r) {
        if (isNew)
            header.EntryCount += 1;
        return r;
    }
    r.changed = !undoChange(j, session.DatFile, header, keys, journal);
    return r;
}

} // namespace qiv
