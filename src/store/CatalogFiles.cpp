#include "CatalogFiles.h"

#include "CatalogSettings.h"
#include "SafeOpen.h"
#include "State.h"
#include "platform/CodePage.h"
#include "platform/Endian.h"
#include "platform/Files.h"
#include "platform/Mbf.h"
#include "platform/UserInterface.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace qiv {

namespace {

// The marker that closes the setup file: a tagged 16-bit 0 at byte 1072.
constexpr int64_t kMarkerPos = 1072;
constexpr char kMarker[4] = {'\x02', '\0', '\0', '\0'};
// Status, three links: the fixed part of a slot besides the texts.
constexpr int kSlotFixed = 16;

// Size in bytes of an existing file, -1 when there is none.
int64_t fileSize(const std::string& path)
{
    struct stat st;
    const std::string resolved = files::resolveCase(path);
    if (::stat(resolved.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return static_cast<int64_t>(st.st_size);
}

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
        const uint32_t mantissa = 0x800000u | (static_cast<uint32_t>(b[2] & 0x7F) << 16)
                                  | (static_cast<uint32_t>(b[1]) << 8) | b[0];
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

void resetCatalogSetup(FieldDefs& fields, CatalogHeader& header)
{
    header = CatalogHeader{};
    fields = defaultFieldDefs();
}

enum class FormatRead { Ok, Missing, Failed };

// Reads both files into the given records; they are changed only on Ok.
FormatRead readFormat(const std::string& dir, const std::string& name, FieldDefs& fields, CatalogHeader& header)
{
    if (!isValidCatalogName(name))
        return FormatRead::Missing;
    const std::string setPath = catalogPath(dir, name, ".SET");
    const std::string datPath = catalogPath(dir, name, ".DAT");
    // Both opens below would create a missing file, so look first.
    if (!FileExists(setPath) || !FileExists(datPath))
        return FormatRead::Missing;

    std::string defs(kFieldDefsLen, '\0');
    const int setNo = SafeOpen(setPath, FileRandom, kFieldDefLen);
    if (setNo == 0)
        return FormatRead::Failed;
    const bool setOk = files::length(setNo) >= kFieldDefsLen
                       && files::readAt(setNo, 0, defs.data(), defs.size()) == kFieldDefsLen;
    files::close(setNo);
    if (!setOk)
        return FormatRead::Failed;

    std::string head(kHeaderLen, '\0');
    const int datNo = SafeOpen(datPath, FileRandom, kHeaderLen);
    if (datNo == 0)
        return FormatRead::Failed;
    const bool datOk = files::length(datNo) >= kHeaderLen
                       && files::readAt(datNo, 0, head.data(), head.size()) == kHeaderLen;
    files::close(datNo);
    if (!datOk)
        return FormatRead::Failed;

    FieldDefs newFields;
    ByteReader d(defs);
    for (FieldDef& f : newFields) {
        f.Name = OemToAnsi(d.bytes(kFieldNameLen));
        f.Attr = d.le16();
    }

    CatalogHeader newHeader = header;
    ByteReader h(head);
    const std::string count = h.bytes(4);
    if (!mbfToWhole(reinterpret_cast<const unsigned char*>(count.data()), newHeader.EntryCount))
        return FormatRead::Failed;
    for (int16_t& w : newHeader.FieldLen)
        w = h.le16();
    newHeader.RecLen = h.le16();
    if (!d.ok() || !h.ok())
        return FormatRead::Failed;

    fields = newFields;
    header = newHeader;
    return FormatRead::Ok;
}

} // namespace

std::string catalogPath(const std::string& dir, const std::string& name, const char* ext)
{
    return dir + "/" + name + ext;
}

bool isValidCatalogName(const std::string& name)
{
    // An index file name adds two digits and ".WDX" to the name and must
    // still fit in one file name of 255 bytes.
    constexpr size_t kLongestName = 249;
    if (name.empty() || name.size() > kLongestName || name == "." || name == "..")
        return false;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == '*' || c == '?')
            return false;
    }
    return true;
}

bool isNewCatalogName(const std::string& name)
{
    if (name.empty() || name.size() > 8)
        return false;
    for (const char c : name) {
        const bool letter = c >= 'A' && c <= 'Z';
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit)
            return false;
    }
    return true;
}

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
    std::array<int16_t, kFieldCount> fieldLen{};
    int16_t recLen = 0;
    int textLen = -1;
    int usedCount = 0;
    std::array<uint8_t, kFieldCount> usedField{};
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

int OpenCatalog(const std::string& dir, const std::string& name)
{
    if (!isValidCatalogName(name))
        return 0;
    ProgramState& st = state();
    const std::string datPath = catalogPath(dir, name, ".DAT");
    const std::string setPath = catalogPath(dir, name, ".SET");

    // Missing or empty files: refused, the records keep what they held.
    const int64_t datSize = FileExists(datPath) ? fileSize(datPath) : -1;
    if (datSize <= 0)
        return 0;
    const int64_t setSize = FileExists(setPath) ? fileSize(setPath) : -1;
    if (setSize <= 0)
        return 0;

    // Files too short to hold a header or the definitions, and formats that
    // cannot be read, are refused with the records reset.
    if (datSize < kHeaderLen || setSize < kFieldDefsLen
        || readFormat(dir, name, st.Fields, st.CatHeader) != FormatRead::Ok) {
        resetCatalogSetup(st.Fields, st.CatHeader);
        return 0;
    }

    // A negative count is refused with the records as read.
    if (st.CatHeader.EntryCount < 0)
        return 0;

    // Widths that do not fit the slot length would make every slot overlap
    // its neighbour: refused like a catalogue with a bad first entry.
    if (!isUsableLayout(st.CatHeader)) {
        resetCatalogSetup(st.Fields, st.CatHeader);
        return 0;
    }

    const int fileNo = SafeOpen(datPath, FileBinary);
    if (fileNo == 0)
        return 0;
    if (st.CatHeader.EntryCount == 0)
        return fileNo;

    EntryRecord first;
    if (ReadEntry(first, st.CatHeader, 1, fileNo)
        && (first.Status == StatusActive || first.Status == StatusDeleted))
        return fileNo;

    files::close(fileNo);
    resetCatalogSetup(st.Fields, st.CatHeader);
    return 0;
}

bool CloseCatalog(int fileNo)
{
    if (!files::isOpen(fileNo))
        return false;
    const bool written = WriteCatalogHeader(fileNo, state().CatHeader);
    const bool closed = files::close(fileNo);
    return written && closed;
}

bool ReadCatalogFormat(const std::string& dir, const std::string& name, FieldDefs& fields, CatalogHeader& header)
{
    return readFormat(dir, name, fields, header) == FormatRead::Ok;
}

bool WriteCatalogFormat(const std::string& pathNoExt, const FieldDefs& fields, const CatalogHeader& header)
{
    ByteWriter defs;
    for (const FieldDef& f : fields) {
        defs.fixed(AnsiToOem(f.Name), kFieldNameLen, ' ');
        defs.le16(f.Attr);
    }

    // Both files are opened for access at any byte and written in place, so
    // the settings area and the entry slots of existing files survive.
    const int setNo = SafeOpen(pathNoExt + ".SET", FileBinary);
    if (setNo == 0)
        return false;
    bool ok = files::writeAt(setNo, 0, defs.data().data(), defs.size())
              && files::writeAt(setNo, kMarkerPos, kMarker, sizeof kMarker);
    ok = files::close(setNo) && ok;
    if (!ok)
        return false;

    const int datNo = SafeOpen(pathNoExt + ".DAT", FileBinary);
    if (datNo == 0)
        return false;
    ok = WriteCatalogHeader(datNo, header);
    ok = files::close(datNo) && ok;
    return ok;
}

bool WriteCatalogHeader(int fileNo, const CatalogHeader& header)
{
    if (!files::isOpen(fileNo))
        return false;
    ByteWriter w;
    w.whole(header.EntryCount);
    for (const int16_t len : header.FieldLen)
        w.le16(len);
    w.le16(header.RecLen);
    w.zeros(6); // Reserved
    return files::writeAt(fileNo, 0, w.data().data(), w.size());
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

bool WriteEntry(const EntryRecord& entry, const CatalogHeader& header, int32_t recNo, int fileNo)
{
    if (recNo < 1) {
        MsgBox("Bad RecNum", MsgButtons::OK, MsgIcon::None, "");
        return false;
    }
    if (recNo > kMaxWholeSingle || !isUsableLayout(header) || !files::isOpen(fileNo))
        return false;

    // The whole slot is built first and written with one positional write:
    // a crash leaves either the old or the new record as far as the system
    // allows, and a text of the wrong length can never reach the links or
    // the next slot.
    const std::string slot = EntrySlotBytes(entry, header);
    const int64_t pos = static_cast<int64_t>(recNo) * header.RecLen;
    return files::writeAt(fileNo, pos, slot.data(), slot.size());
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

bool WriteEntries(const std::vector<EntryRecord>& entries, const CatalogHeader& header, int32_t firstRecNo,
                  int fileNo)
{
    const int64_t last = static_cast<int64_t>(firstRecNo) + static_cast<int64_t>(entries.size()) - 1;
    if (firstRecNo < 1 || last > kMaxWholeSingle || !isUsableLayout(header) || !files::isOpen(fileNo))
        return false;
    std::string bytes;
    bytes.reserve(entries.size() * static_cast<size_t>(header.RecLen));
    for (const EntryRecord& e : entries)
        bytes += EntrySlotBytes(e, header);
    const int64_t pos = static_cast<int64_t>(firstRecNo) * header.RecLen;
    return files::writeAt(fileNo, pos, bytes.data(), bytes.size());
}

void InitCatalogSetup(const std::string& dir, const std::string& name, FieldDefs& fields, CatalogHeader& header)
{
    resetCatalogSetup(fields, header);
    SaveCatalogSettings(name, CatalogSettings{}, dir);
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
