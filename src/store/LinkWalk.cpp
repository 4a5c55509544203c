/*
 * Writes, reads, checks and replays a record of a catalogue's entry order, so that relinking its
 * entries' PrevRec and NextRec can be finished after being cut short. WriteLinkWalkRecord writes
 * the bytes under NAME.LW$, syncs them and renames that to NAME.LWK. decodeLinkWalk accepts only a
 * record whose mark, checksum, sizes and catalogue name all hold. linkWalkDisagreement checks the
 * order against the catalogue's header. FinishLinkWalk marks the catalogue unsorted, rewrites the
 * links, marks it sorted with its last and first entries, and removes the record only at the end,
 * so a stop partway leaves the record for another run.
 */
#include "LinkWalk.h"

#include "CatalogFormat.h"
#include "CatalogNames.h"
#include "CatalogSettings.h"
#include "platform/Checksum.h"
#include "platform/Endian.h"
#include "platform/Files.h"

#include <cerrno>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

namespace qiv {

namespace {

// NAME.LWK: the mark, the catalogue's name (a 16-bit length and its bytes),
// the number of entries (32 bits), each entry number (32 bits), then an
// FNV-1a checksum of all before it.
constexpr char kMark[8] = {'Q', 'I', 'V', 'L', 'W', 'K', '1', '\0'};
constexpr const char* kRecordExt = ".LWK";
constexpr const char* kRecordTempExt = ".LW$";

// A missing error code becomes EIO, so the answer is always a failure.
IoResult lastFailure(const std::string& path)
{
    return IoResult::failed(files::lastError() == 0 ? EIO : files::lastError(), path);
}

// An open file of the catalogue, closed when it goes.
class OpenFile
{
public:
    // A new file is made new (never over a file there); others are found.
    IoResult open(const std::string& path, files::Mode mode, bool makeNew = false)
    {
        // m_no 0 means no file is open; freeFile giving 0 means no number is free.
        m_no = files::freeFile();
        if (m_no == 0)
            return IoResult::failed(EMFILE, path);
        const int code = makeNew ? files::openNew(m_no, path, mode, 0, 0644) : files::open(m_no, path, mode, 0, 0644);
        if (code != 0) {
            m_no = 0;
            return lastFailure(path);
        }
        return IoResult::done();
    }
    ~OpenFile()
    {
        if (m_no != 0)
            files::close(m_no);
    }
    OpenFile() = default;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int no() const { return m_no; }
    // Closes the file; false when the close reports a failure.
    bool close()
    {
        // m_no is cleared before closing, so the destructor never closes the number a second time,
        // even when this close fails.
        const int n = m_no;
        m_no = 0;
        return files::close(n);
    }

private:
    int m_no = 0;
};

// Writes the sort state into NAME.SET: Sorted, then LastRec and FirstRec
// when given.
IoResult writeSortState(const std::string& setPath, const std::vector<int32_t>& values)
{
    // The values are written one after another starting at kSettingsSortedAt. {0} touches only
    // Sorted; three values also set LastRec and FirstRec.
    ByteWriter w;
    for (const int32_t v : values)
        w.whole(v);
    OpenFile set;
    if (IoResult r = set.open(setPath, files::Binary); !r)
        return r;
    // Synced before closing, so the sort state is on disk before the caller's next step.
    if (!files::writeAt(set.no(), kSettingsSortedAt, w.data().data(), w.size()) || !files::sync(set.no()))
        return lastFailure(setPath);
    return set.close() ? IoResult::done() : lastFailure(setPath);
}

} // namespace

std::string LinkWalkRecordPath(const std::string& dir, const std::string& name)
{
    return dir + "/" + name + kRecordExt;
}

bool isLinkWalkRecord(const std::string& leaf)
{
    // The extension is compared without regard to case, so "books.lwk" matches; any leaf holding a
    // '/' is refused.
    return endsWithNoCase(leaf, kRecordExt) && leaf.find('/') == std::string::npos;
}

size_t linkWalkRecordSize(const std::string& name, int32_t count)
{
    // Mark 8, length 2, name, count 4, 4 per entry, checksum 4. "BOOKS" with 3 entries:
    // 8+2+5+4+12+4 = 35; a negative count counts as none.
    return sizeof kMark + 2 + name.size() + 4 + 4 * static_cast<size_t>(count < 0 ? 0 : count) + 4;
}

std::string encodeLinkWalk(const LinkWalkRecord& record)
{
    ByteWriter w;
    w.bytes(std::string(kMark, sizeof kMark));
    w.le16(static_cast<int16_t>(record.catalog.size()));
    w.bytes(record.catalog);
    w.le32(static_cast<int32_t>(record.order.size()));
    for (const int32_t e : record.order)
        w.le32(e);
    // sealRecord finishes the bytes with the checksum that isSealedRecord checks.
    return sealRecord(w.data());
}

bool decodeLinkWalk(const std::string& bytes, LinkWalkRecord& record)
{
    // 18 bytes is the least a record can be: mark, name length, count and checksum with an empty
    // name and no entries.
    if (bytes.size() < sizeof kMark + 2 + 4 + 4 || bytes.compare(0, sizeof kMark, kMark, sizeof kMark) != 0)
        return false;
    if (!isSealedRecord(bytes))
        return false;
    // The reader sees the bytes without the checksum, so reads stop short of it.
    ByteReader r(std::string_view(bytes).substr(0, bytes.size() - 4));
    r.seek(sizeof kMark);
    LinkWalkRecord out;
    out.catalog = r.bytes(static_cast<uint16_t>(r.le16()));
    const int32_t count = r.le32();
    // The count must fill exactly what is left, checked before reserve so a bad count cannot ask
    // for a huge vector. For "BOOKS" with 35 bytes, pos is 19 after the count and (35-4-19)/4 = 3.
    if (!r.ok() || count < 0 || static_cast<size_t>(count) != (bytes.size() - 4 - r.pos()) / 4)
        return false;
    out.order.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        out.order.push_back(r.le32());
    // The position check rejects leftover bytes the division dropped. record is assigned only when
    // every check has passed.
    if (!r.ok() || r.pos() != bytes.size() - 4 || !isValidCatalogName(out.catalog))
        return false;
    record = std::move(out);
    return true;
}

IoResult WriteLinkWalkRecord(const std::string& dir, const LinkWalkRecord& record)
{
    const std::string temp = dir + "/" + record.catalog + kRecordTempExt;
    const std::string path = LinkWalkRecordPath(dir, record.catalog);
    const std::string bytes = encodeLinkWalk(record);
    // What is left under the copy's name is the program's own: the caller
    // holds the catalogue's lock.
    IoResult r = files::removePath(temp) ? IoResult::done() : lastFailure(temp);
    if (r) {
        OpenFile out;
        r = out.open(temp, files::Output, true);
        if (r && (!files::writeAt(out.no(), 0, bytes.data(), bytes.size()) || !files::sync(out.no())))
            r = lastFailure(temp);
        if (r && !out.close())
            r = lastFailure(temp);
    }
    // The record appears under its own name only after its bytes are synced and closed, so
    // NAME.LWK is never seen half written.
    if (r && !files::renamePath(temp, path))
        r = lastFailure(path);
    // On any failure the copy is removed and the answer names the step's path.
    if (!r)
        files::removePath(temp);
    return r;
}

IoResult RemoveLinkWalkRecord(const std::string& dir, const std::string& name)
{
    const std::string path = LinkWalkRecordPath(dir, name);
    return files::removePath(path) ? IoResult::done() : lastFailure(path);
}

std::string linkWalkDisagreement(const std::string& dir, const LinkWalkRecord& record)
{
    FieldDefs fields;
    CatalogHeader header;
    if (!ReadCatalogFormat(dir, record.catalog, fields, header))
        return "catalog " + record.catalog + " cannot be read";
    // Equal in size, not empty, with each number in 1..EntryCount once: a reordering of every
    // entry. For EntryCount 3, {2,3,1} passes and {2,2,1} fails.
    if (record.order.size() != static_cast<size_t>(header.EntryCount) || record.order.empty())
        return "it does not hold each entry of " + record.catalog + " once";
    std::vector<bool> seen(record.order.size() + 1, false);
    for (const int32_t e : record.order) {
        if (e < 1 || e > header.EntryCount || seen[static_cast<size_t>(e)])
            return "it does not hold each entry of " + record.catalog + " once";
        seen[static_cast<size_t>(e)] = true;
    }
    return {};
}

IoResult FinishLinkWalk(const std::string& dir, const LinkWalkRecord& record, const std::string& recordPath)
{
    // The record must be one linkWalkDisagreement accepted: position is indexed by the record's
    // entry numbers and by each entry up to EntryCount, and nothing here checks them again.
    FieldDefs fields;
    CatalogHeader header;
    const std::string datPath = files::resolveCase(catalogPath(dir, record.catalog, ".DAT"));
    const std::string setPath = files::resolveCase(catalogPath(dir, record.catalog, ".SET"));
    // A catalogue that cannot be read is answered as EIO naming the data file.
    if (!ReadCatalogFormat(dir, record.catalog, fields, header))
        return IoResult::failed(EIO, datPath);
    // Unsorted while the links are written, as the walk itself keeps it.
    if (IoResult r = writeSortState(setPath, {0}); !r)
        return r;
    // position[e] is the place of entry e in the order. For {2,3,1}: position[2]=0, position[3]=1,
    // position[1]=2.
    std::vector<size_t> position(record.order.size() + 1, 0);
    for (size_t i = 0; i < record.order.size(); ++i)
        position[static_cast<size_t>(record.order[i])] = i;
    OpenFile dat;
    if (IoResult r = dat.open(datPath, files::Binary); !r)
        return r;
    EntryRecord entry;
    for (int32_t e = 1; e <= header.EntryCount; ++e) {
        if (!ReadEntry(entry, header, e, dat.no()))
            return lastFailure(datPath);
        const size_t i = position[static_cast<size_t>(e)];
        // The first entry's previous and the last entry's next point to themselves. In {2,3,1},
        // entry 2 gets prev 2 and next 3; entry 1 gets prev 3 and next 1.
        const int32_t prev = i == 0 ? e : record.order[i - 1];
        const int32_t next = i + 1 == record.order.size() ? e : record.order[i + 1];
        // Entries already linked right are not rewritten, so a rerun after a partial pass writes
        // only the rest.
        if (entry.PrevRec == prev && entry.NextRec == next)
            continue;
        entry.PrevRec = prev;
        entry.NextRec = next;
        if (IoResult r = WriteEntry(entry, header, e, dat.no()); !r)
            return r;
    }
    // The links are synced before the catalogue is marked sorted again.
    if (!files::sync(dat.no()) || !dat.close())
        return lastFailure(datPath);
    // Sorted 1, then LastRec = the order's last entry and FirstRec = its first; for {2,3,1},
    // LastRec 1 and FirstRec 2.
    if (IoResult r = writeSortState(setPath, {1, record.order.back(), record.order.front()}); !r)
        return r;
    // The record goes last, once everything else is on disk; if its removal fails, the next
    // recovery replays a walk that is already done.
    return files::removePath(recordPath) ? IoResult::done() : lastFailure(recordPath);
}

} // namespace qiv
