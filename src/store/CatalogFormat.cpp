#include "CatalogFormat.h"

#include "SafeOpen.h"
#include "WriteUndo.h"
#include "platform/CodePage.h"
#include "platform/Endian.h"
#include "platform/Files.h"
#include "platform/Mbf.h"
#include "platform/UserInterface.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qiv {

namespace {

// The marker that closes the setup file: a tagged 16-bit 0 at byte 1072.
constexpr int64_t kMarkerPos = 1072;
constexpr char kMarker[4] = {'\x02', '\0', '\0', '\0'};
// Status, three links: the fixed part of a slot besides the texts.
constexpr int kSlotFixed = 16;

// The stored whole number at p; anything that is not one reads as 0.
// Every slot carries four of them, so the usual ones are decoded here with
// integers alone: zero (exponent 0) and whole numbers from 1 to 2^24 - 1,
// whose value is the 24-bit mantissa shifted right by 152 - exponent with
// no bit lost. The rest go the general way.
int32_t wholeAt(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    const int exponent = b[3];
    if (exponent == 0)
        return 0;
    if (exponent >= 129 && exponent <= 152) {
        const uint32_t mantissa
            = 0x800000u | (static_cast<uint32_t>(b[2] & 0x7F) << 16) | (static_cast<uint32_t>(b[1]) << 8) | b[0];
        const int shift = 152 - exponent;
        if ((mantissa & ((1u << shift) - 1)) == 0) {
            const auto magnitude = static_cast<int32_t>(mantissa >> shift);
            return (b[2] & 0x80) ? -magnitude : magnitude;
        }
    }
    int32_t value = 0;
    mbfToWhole(b, value);
    return value;
}

std::string headerBytes(const CatalogHeader& header)
{
    ByteWriter w;
    w.whole(header.EntryCount);
    for (const int16_t len : header.FieldLen)
        w.le16(len);
    w.le16(header.RecLen);
    w.zeros(6); // Reserved
    return w.data();
}

enum class FormatRead { Ok, Missing, Failed };

// Reads both files into the given records; they are changed only on Ok.
// why gets the reason of any other answer.
FormatRead readFormat(
    const std::string& dir, const std::string& name, FieldDefs& fields, CatalogHeader& header, std::string& why)
{
    if (!isValidCatalogName(name)) {
        why = NotACatalogNameText(name);
        return FormatRead::Missing;
    }
    const std::string setPath = catalogPath(dir, name, ".SET");
    const std::string datPath = catalogPath(dir, name, ".DAT");
    // Both opens below would create a missing file, so look first.
    if (!FileExists(setPath) || !FileExists(datPath)) {
        why = name + (FileExists(setPath) ? ".DAT" : ".SET") + " is missing.";
        return FormatRead::Missing;
    }

    std::string defs(kFieldDefsLen, '\0');
    const int setNo = SafeOpen(setPath, FileRandom, kFieldDefLen);
    if (setNo == 0) {
        why = OpenFailureText(setPath);
        return FormatRead::Failed;
    }
    const bool setLong = files::length(setNo) >= kFieldDefsLen;
    const bool setRead = setLong && files::readAt(setNo, 0, defs.data(), defs.size()) == kFieldDefsLen;
    const int setErr = files::lastError();
    files::close(setNo);
    if (!setRead) {
        why = setLong ? ReadFailureSentence(IoResult::failed(setErr, setPath))
                      : name + ".SET is too short to hold the field definitions: it is damaged.";
        return FormatRead::Failed;
    }

    std::string head(kHeaderLen, '\0');
    const int datNo = SafeOpen(datPath, FileRandom, kHeaderLen);
    if (datNo == 0) {
        why = OpenFailureText(datPath);
        return FormatRead::Failed;
    }
    const bool datLong = files::length(datNo) >= kHeaderLen;
    const bool datRead = datLong && files::readAt(datNo, 0, head.data(), head.size()) == kHeaderLen;
    const int datErr = files::lastError();
    files::close(datNo);
    if (!datRead) {
        why = datLong ? ReadFailureSentence(IoResult::failed(datErr, datPath))
                      : name + ".DAT is too short to hold its header: it is damaged.";
        return FormatRead::Failed;
    }

    FieldDefs newFields;
    ByteReader d(defs);
    for (FieldDef& f : newFields) {
        f.Name = OemToAnsi(d.bytes(kFieldNameLen));
        f.Attr = d.le16();
    }

    CatalogHeader newHeader = header;
    ByteReader h(head);
    const std::string count = h.bytes(4);
    if (!mbfToWhole(reinterpret_cast<const unsigned char*>(count.data()), newHeader.EntryCount)) {
        why = "The header of " + name + ".DAT is damaged: its entry count is not a whole number.";
        return FormatRead::Failed;
    }
    for (int16_t& w : newHeader.FieldLen)
        w = h.le16();
    newHeader.RecLen = h.le16();
    if (!d.ok() || !h.ok()) {
        why = "The header of " + name + ".DAT is damaged.";
        return FormatRead::Failed;
    }

    fields = newFields;
    header = newHeader;
    return FormatRead::Ok;
}

} // namespace

namespace {

// The sum S of the header's widths when its layout is usable, else -1.
int usableTextLength(const CatalogHeader& header)
{
    int sum = 0;
    int lowest = 0;
    for (const int16_t w : header.FieldLen) {
        sum += w;
        lowest = std::min(lowest, static_cast<int>(w));
    }
    if (lowest < 0 || header.RecLen < kHeaderLen || header.RecLen < sum + 17)
        return -1;
    return sum;
}

// Where the texts lie in a slot of one header's layout: the used fields in
// order with their widths, and S (-1 when the layout is unusable).
struct SlotLayout
{
    bool known = false;
    std::array<int16_t, kFieldCount> fieldLen {};
    int16_t recLen = 0;
    int textLen = -1;
    int usedCount = 0;
    std::array<uint8_t, kFieldCount> usedField {};
};

// The layout of the header's slots. Whole catalogues are read entry by entry
// with one header, so the layout last worked out is kept and only compared.
const SlotLayout& slotLayout(const CatalogHeader& header)
{
    thread_local SlotLayout last;
    if (last.known && last.recLen == header.RecLen && last.fieldLen == header.FieldLen)
        return last;
    last.known = true;
    last.fieldLen = header.FieldLen;
    last.recLen = header.RecLen;
    last.textLen = usableTextLength(header);
    last.usedCount = 0;
    for (int i = 0; i < kFieldCount; ++i)
        if (header.FieldLen[static_cast<size_t>(i)] > 0)
            last.usedField[static_cast<size_t>(last.usedCount++)] = static_cast<uint8_t>(i);
    return last;
}

// The status, texts and links of a slot, each text copied into the string
// the record already holds (no allocation when its length is right).
void decodeSlot(const char* slot, const SlotLayout& layout, EntryRecord& entry)
{
    const char* p = slot;
    entry.Status = wholeAt(p);
    p += 4;
    for (int u = 0; u < layout.usedCount; ++u) {
        const size_t field = layout.usedField[static_cast<size_t>(u)];
        const auto len = static_cast<size_t>(layout.fieldLen[field]);
        std::string& text = entry.Text[field];
        if (text.size() == len)
            std::memcpy(text.data(), p, len);
        else
            text.assign(p, len);
        p += len;
    }
    entry.NextRec = wholeAt(p);
    entry.PrevRec = wholeAt(p + 4);
    entry.MemoRec = wholeAt(p + 8);
}

} // namespace

bool isUsableLayout(const CatalogHeader& header)
{
    return usableTextLength(header) >= 0;
}

std::string NotACatalogNameText(const std::string& name)
{
    return "\"" + name + "\" is not a catalogue name: a name has 1 to 8 letters and digits.";
}

std::string OpenFailureText(const std::string& path)
{
    IoResult r = LastSafeOpenFailure();
    if (r.reported)
        return {};
    if (r.path.empty())
        r.path = path;
    return ReadFailureSentence(r);
}

std::string ReadFailureSentence(const IoResult& failure)
{
    std::string text = readFailureText(failure);
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text + ".";
}

bool ReadCatalogFormat(const std::string& dir, const std::string& name, FieldDefs& fields, CatalogHeader& header)
{
    std::string why;
    return ReadCatalogFormat(dir, name, fields, header, why);
}

bool ReadCatalogFormat(
    const std::string& dir, const std::string& name, FieldDefs& fields, CatalogHeader& header, std::string& why)
{
    return readFormat(dir, name, fields, header, why) == FormatRead::Ok;
}

IoResult WriteCatalogFormat(const std::string& pathNoExt, const FieldDefs& fields, const CatalogHeader& header)
{
    ByteWriter defs;
    for (const FieldDef& f : fields) {
        defs.fixed(AnsiToOem(f.Name), kFieldNameLen, ' ');
        defs.le16(f.Attr);
    }
    const std::string head = headerBytes(header);

    // Both files are opened for access at any byte and written in place, so
    // the settings area and the entry slots of existing files survive. Both
    // are open before either is written, so that a failure can put back
    // what was written; a file made here is removed again.
    const std::string setPath = pathNoExt + ".SET";
    const std::string datPath = pathNoExt + ".DAT";
    const bool setExisted = FileExists(setPath);
    const bool datExisted = FileExists(datPath);
    auto removeMade = [&] {
        if (!setExisted)
            files::removePath(files::resolveCase(setPath));
        if (!datExisted)
            files::removePath(files::resolveCase(datPath));
    };
    // The caller's message tells a failure, with its cause: no box here.
    const int setNo = OpenQuietly(setPath, FileBinary);
    if (setNo == 0)
        return LastSafeOpenFailure();
    const int datNo = OpenQuietly(datPath, FileBinary);
    if (datNo == 0) {
        const IoResult failure = LastSafeOpenFailure();
        files::close(setNo);
        removeMade();
        return failure;
    }

    WriteUndo undo;
    IoResult r = undo.write(setNo, 0, defs.data().data(), defs.size());
    r &= undo.write(setNo, kMarkerPos, kMarker, sizeof kMarker);
    r &= undo.write(datNo, 0, head.data(), head.size());
    if (!r)
        r.changed = !undo.undo();
    for (const int no : {setNo, datNo}) {
        const std::string path = files::pathOf(no);
        if (!files::close(no))
            r &= closeFailure(files::lastError(), path);
    }
    if (!r)
        removeMade();
    return r;
}

IoResult WriteCatalogHeader(int fileNo, const CatalogHeader& header)
{
    if (!files::isOpen(fileNo))
        return IoResult::failed(EBADF, {});
    const std::string bytes = headerBytes(header);
    if (!files::writeAt(fileNo, 0, bytes.data(), bytes.size()))
        return IoResult::failed(files::lastError(), files::pathOf(fileNo));
    return IoResult::done();
}

namespace {

// The header bytes the file holds, read from the disk itself rather than
// through the file layer's read-ahead, which does not see a change made by
// other means. False when they cannot be read.
bool headerOnDisk(const std::string& path, std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bytes.assign(kHeaderLen, '\0');
    const ssize_t got = ::pread(fd, bytes.data(), bytes.size(), 0);
    ::close(fd);
    return got == kHeaderLen;
}

} // namespace

IoResult WriteChangedCatalogHeader(int fileNo, const CatalogHeader& header)
{
    if (!files::isOpen(fileNo))
        return IoResult::failed(EBADF, {});
    std::string onDisk;
    const bool read = headerOnDisk(files::pathOf(fileNo), onDisk);
    if (read && onDisk == headerBytes(header))
        return IoResult::done();
    IoResult r = WriteCatalogHeader(fileNo, header);
    // A write that failed part way may have left part of the new header:
    // the old one goes back. A refused write changed nothing.
    if (!r) {
        const bool putBack = read && files::writeAt(fileNo, 0, onDisk.data(), onDisk.size());
        r.changed = !putBack && !isWriteRefusal(r.err);
    }
    return r;
}

bool ReadEntry(EntryRecord& entry, const CatalogHeader& header, int32_t recNo, int fileNo)
{
    if (recNo < 1) {
        MsgBox("Bad RecNum", MsgButtons::OK, MsgIcon::None, "");
        return false;
    }
    const SlotLayout& layout = slotLayout(header);
    if (recNo > kMaxWholeSingle || layout.textLen < 0)
        return false;

    // Status, texts and links in one read; bytes past the end read as NULs.
    // A number that is not open fails the read. Whole catalogues are read
    // entry by entry, so the slot goes through a buffer on the stack and
    // each text is copied into the string the caller's record already holds,
    // without allocating anew.
    const auto slotLen = static_cast<size_t>(layout.textLen + kSlotFixed);
    char small[2048];
    std::vector<char> large;
    char* slot = small;
    if (slotLen > sizeof small) {
        large.resize(slotLen);
        slot = large.data();
    }
    const int64_t pos = static_cast<int64_t>(recNo) * header.RecLen;
    if (files::readAt(fileNo, pos, slot, slotLen) < 0)
        return false;

    decodeSlot(slot, layout, entry);
    return true;
}

bool DecodeEntrySlot(const char* slot, const CatalogHeader& header, EntryRecord& entry)
{
    const SlotLayout& layout = slotLayout(header);
    if (layout.textLen < 0)
        return false;
    decodeSlot(slot, layout, entry);
    return true;
}

int32_t EntrySlotStatus(const char* slot)
{
    return wholeAt(slot);
}

int EntrySlotNextRecOffset(const CatalogHeader& header)
{
    const SlotLayout& layout = slotLayout(header);
    return layout.textLen < 0 ? -1 : 4 + layout.textLen; // after the status and the texts
}

int32_t EntrySlotNextRec(const char* slot, int offset)
{
    return wholeAt(slot + offset);
}

std::string EntrySlotBytes(const EntryRecord& entry, const CatalogHeader& header)
{
    ByteWriter w;
    w.whole(entry.Status);
    for (int i = 0; i < kFieldCount; ++i) {
        const int16_t len = header.FieldLen[static_cast<size_t>(i)];
        if (len > 0)
            w.fixed(entry.Text[static_cast<size_t>(i)], static_cast<size_t>(len), ' ');
    }
    w.whole(entry.NextRec);
    w.whole(entry.PrevRec);
    w.whole(entry.MemoRec);
    w.zeros(static_cast<size_t>(header.RecLen) - w.size()); // at least one NUL
    return w.data();
}

IoResult WriteEntries(
    const std::vector<EntryRecord>& entries, const CatalogHeader& header, int32_t firstRecNo, int fileNo)
{
    const int64_t last = static_cast<int64_t>(firstRecNo) + static_cast<int64_t>(entries.size()) - 1;
    if (!files::isOpen(fileNo))
        return IoResult::failed(EBADF, {});
    if (firstRecNo < 1 || last > kMaxWholeSingle || !isUsableLayout(header))
        return IoResult::failed(kErrRefused, files::pathOf(fileNo));
    std::string bytes;
    bytes.reserve(entries.size() * static_cast<size_t>(header.RecLen));
    for (const EntryRecord& e : entries)
        bytes += EntrySlotBytes(e, header);
    const int64_t pos = static_cast<int64_t>(firstRecNo) * header.RecLen;
    if (!files::writeAt(fileNo, pos, bytes.data(), bytes.size()))
        return IoResult::failed(files::lastError(), files::pathOf(fileNo));
    return IoResult::done();
}

IoResult WriteEntry(const EntryRecord& entry, const CatalogHeader& header, int32_t recNo, int fileNo)
{
    if (recNo < 1) {
        MsgBox("Bad RecNum", MsgButtons::OK, MsgIcon::None, "");
        return IoResult::refused(true);
    }
    if (!files::isOpen(fileNo))
        return IoResult::failed(EBADF, {});
    if (recNo > kMaxWholeSingle || !isUsableLayout(header))
        return IoResult::failed(kErrRefused, files::pathOf(fileNo));

    // The whole slot is built first and written with one positional write:
    // a text of the wrong length can never reach the links or the next slot.
    const std::string slot = EntrySlotBytes(entry, header);
    const int64_t pos = static_cast<int64_t>(recNo) * header.RecLen;
    if (!files::writeAt(fileNo, pos, slot.data(), slot.size()))
        return IoResult::failed(files::lastError(), files::pathOf(fileNo));
    return IoResult::done();
}

bool IsKeyField(int attr)
{
    return attr == AttrKey || attr == AttrKeySum;
}

bool IsSumField(int attr)
{
    return attr == AttrSum || attr == AttrKeySum;
}

} // namespace qiv
