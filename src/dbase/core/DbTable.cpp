/*
 * Opens, creates, describes and closes dBase tables held in the engine's slots. DbOpen takes a
 * free slot and file number and checks the mode. It then reads an existing file's header and field
 * descriptors, or creates an empty file. A created table takes fields through DbDefineField, then
 * gets descriptors, terminator and header from DbWriteStructure before any record can be written;
 * DbCreate runs those steps from a table of definitions. DbClose writes gathered appends, stamps
 * and syncs a changed header, and frees the slot; the info calls read the header again unless it
 * is held.
 */
#include "DbTable.h"

#include "DbInternal.h"
#include "platform/Files.h"
#include "store/SafeOpen.h"

#include <algorithm>

namespace qiv {

using namespace dbinternal;

namespace {

// The bits above the low two must form exactly one of these combinations; anything else is an
// invalid mode.
constexpr int kModeFlags[] = {0, 4, 8, 12, 16, 24, 32, 40, 48, 52, 56, 60};

bool validMode(int16_t mode)
{
    if (mode < 0)
        return false;
    // The low two bits are the base that modeBase returns; they are masked off before the lookup.
    const int flags = mode & ~3;
    return std::find(std::begin(kModeFlags), std::end(kModeFlags), flags) != std::end(kModeFlags);
}

int modeBase(int16_t mode)
{
    return mode & 3;
}

bool isCreateBase(int base)
{
    return base == DbModeCreateNew || base == DbModeCreate;
}

// Only a table just created takes field definitions and a structure; the
// word 5 (create new, header held) is refused as it always was.
bool mayDefine(const DbfTable& t)
{
    return isCreateBase(modeBase(t.Mode)) && t.Mode != (DbModeCreateNew | DbModeHoldHeader);
}

// The widths a descriptor may carry when a table is opened; the level the
// field asks for comes back (4 for F fields and N fields of width 20).
bool openWidthOk(char type, int width, int16_t& level)
{
    switch (type) {
    case 'C': return width >= 1 && width <= 254;
    case 'N':
        // A width-20 N field raises the level to 4 and is still accepted.
        if (width == 20)
            level = 4;
        return width >= 1 && width <= 20;
    // F raises the level before its width is tested; a bad width fails the open anyway.
    case 'F': level = 4; return width >= 1 && width <= 20;
    case 'L': return width == 1;
    case 'D': return width == 8;
    case 'M': return width == 10;
    default: return false;
    }
}

bool knownType(char type)
{
    return type == 'C' || type == 'N' || type == 'F' || type == 'L' || type == 'D' || type == 'M';
}

bool defineWidthOk(char type, int width, int level)
{
    switch (type) {
    case 'C': return width >= 1 && width <= 254;
    // Below level 4, N stops at 19, so a width-20 N field cannot be defined in a level-3 table.
    case 'N': return width >= 1 && width <= (level == 4 ? 20 : 19);
    case 'F': return width >= 1 && width <= 20;
    case 'L': return width == 1;
    case 'D': return width == 8;
    case 'M': return width == 10;
    default: return false;
    }
}

bool isNameChar(char c)
{
    // Only upper-case letters are allowed; DbDefineField upper-cases the name before this test.
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The name as stored, cut at its first NUL.
std::string storedName(const DbfFieldDef& f)
{
    // Names are kept padded with NULs to kDbfNameLen; a name with no NUL comes back whole.
    return f.Name.substr(0, f.Name.find('\0'));
}

// Reads the descriptors and tests them. The level rises to 4 for fields
// that only level 4 has.
int16_t readStructure(DbfTable& t, int16_t& level)
{
    // A file too short for a header is reported as not a dBase file rather than as a read error.
    if (const int16_t err = readHeader(t))
        return err == files::ErrPastEndOfFile ? int16_t(DbErrNotDbf) : err;
    const unsigned char v = t.Header.Version;
    if (v != kDbfVersion3 && v != kDbfVersion3Memo && v != kDbfVersion4Memo && v != kDbfVersion4Sql)
        return DbErrNotDbf;
    // Descriptors are counted from the header length; the integer division drops the terminator
    // byte and any leftover bytes.
    const int n = (static_cast<int>(t.Header.HeaderLength) - kDbfHeaderLen) / kDbfFieldDescLen;
    // The count is checked before reading, so the buffer never grows past MaxFlds descriptors.
    if (n > dbEngine().MaxFlds)
        return DbErrFieldNumber;
    if (n > 0) {
        std::string desc(static_cast<size_t>(n) * kDbfFieldDescLen, '\0');
        if (const int16_t err = readBytes(t.FileNum, kDbfHeaderLen, desc.data(), desc.size()))
            return err == files::ErrPastEndOfFile ? int16_t(DbErrNotDbf) : err;
        // Byte 1 is the deletion flag, so the first field starts at 2 and each next one follows
        // the last: widths 10 and 8 give positions 2 and 12.
        int position = 2;
        for (int i = 1; i <= n; ++i) {
            const char* d = desc.data() + static_cast<size_t>(i - 1) * kDbfFieldDescLen;
            // Each descriptor holds its type at byte 11 and its width at byte 16, the width read
            // as an unsigned byte.
            const char type = d[11];
            const int width = static_cast<unsigned char>(d[16]);
            if (!knownType(type))
                return DbErrNotDbf;
            if (!openWidthOk(type, width, level))
                return DbErrFieldLength;
            DbfFieldDef& f = t.Fields[static_cast<size_t>(i)];
            f.FieldType = type;
            // The name is kept with its NUL padding; storedName cuts it for callers.
            f.Name.assign(d, kDbfNameLen);
            f.Length = static_cast<int16_t>(width);
            f.Decimals = static_cast<unsigned char>(d[17]);
            f.Position = static_cast<int16_t>(position);
            position += width;
        }
    }
    // A header too short for even one descriptor is not a dBase file.
    if (n <= 0)
        return DbErrNotDbf;
    t.FieldCount = static_cast<int16_t>(n);
    int sum = 0;
    for (int i = 1; i <= n; ++i)
        sum += t.Fields[static_cast<size_t>(i)].Length;
    // The record length is worked out again from the widths, replacing the header's value;
    // refreshHeader keeps this one.
    t.Header.RecordLength = static_cast<uint16_t>(1 + sum);

    unsigned char end[2];
    // The last two header bytes are read to find the descriptor terminator, and any of the three
    // accepted placements passes.
    if (readBytes(t.FileNum, static_cast<int64_t>(t.Header.HeaderLength) - 2, end, 2) != 0)
        return DbErrNotDbf;
    if (end[1] != kDbfHeaderEnd && end[0] != kDbfHeaderEnd && end[0] != kDbfEof)
        return DbErrNotDbf;
    return 0;
}

// Opens the file of a slot; a lock met on the way is retried by the rule.
int16_t openFile(int fileNo, const std::string& path, bool readOnly)
{
    return withRetry([&]() -> int16_t {
        return static_cast<int16_t>(files::open(fileNo, path, readOnly ? files::Input : files::Binary));
    });
}

// Creates path empty (an existing file of the name is emptied) and opens it.
int16_t createFile(int fileNo, const std::string& path, bool readOnly)
{
    // A read-only table is also opened writable first, since truncating needs write access; it is
    // reopened read-only afterwards.
    if (const int16_t err = openFile(fileNo, path, false))
        return err;
    if (!files::truncate(fileNo, 0)) {
        const int16_t err = ioError();
        // On a failed truncate the file is closed so its number is not left open.
        files::close(fileNo);
        return err;
    }
    if (!readOnly)
        return 0;
    files::close(fileNo);
    return openFile(fileNo, path, true);
}

} // namespace

std::string DbFileName(const std::string& name, bool creating)
{
    std::string n = name;
    // ".DBF" is added only when the name has no dot at all. A dot anywhere, even in a folder name,
    // leaves the name as given.
    if (n.find('.') == std::string::npos)
        n = trimBlanks(n) + ".DBF";
    if (!creating)
        return n;
    const auto slash = n.find_last_of('/');
    const size_t leaf = slash == std::string::npos ? 0 : slash + 1;
    // Only the leaf is upper-cased when creating: "data/roads" becomes "data/ROADS.DBF".
    return n.substr(0, leaf) + asciiUpper(n.substr(leaf));
}

void DbOpen(int16_t& handle, int16_t& err, std::string& fileName, int16_t& level, int16_t mode)
{
    DbInit();
    DbEngineState& e = dbEngine();
    const int next = files::freeFile();
    // A free number of 0 means none is free; numbers above MaxOpenFiles are refused too.
    if (next == 0 || next > e.MaxOpenFiles) {
        err = DbErrNoFileHandles;
        return;
    }
    const int base = modeBase(mode);
    // An invalid mode never upper-cases the name.
    const bool creating = validMode(mode) && isCreateBase(base);
    fileName = DbFileName(fileName, creating);

    int16_t slot = 0;
    // Takes the first slot from 1 whose FileNum is negative, that is a cleared slot.
    for (int16_t i = 1; i <= e.MaxDbfs && slot == 0; ++i)
        if (e.Tables[static_cast<size_t>(i)].FileNum < 0)
            slot = i;
    if (slot == 0) {
        err = DbErrNoSlot;
        return;
    }
    // handle is set before the mode check, so an invalid mode returns the slot number with its
    // error and leaves the slot untouched.
    handle = slot;
    if (!validMode(mode)) {
        err = DbErrModeRequest;
        return;
    }

    DbfTable& t = e.Tables[static_cast<size_t>(slot)];
    clearSlot(t);
    const bool readOnly = (mode & DbModeReadOnly) != 0;
    int16_t tableLevel = 3;
    int16_t result = 0;
    if (base == DbModeOpen || base == DbModeHeaderOnly) {
        if (!FileExists(fileName)) {
            err = DbErrFileNotFound;
            return;
        }
        result = openFile(next, fileName, readOnly);
        if (result == 0) {
            t.FileNum = static_cast<int16_t>(next);
            // HeaderOnly reads the header bytes alone, without the descriptors.
            result = base == DbModeOpen ? readStructure(t, tableLevel) : readHeader(t);
            const unsigned char v = t.Header.Version;
            // A level-4 version byte forces level 4 whatever the fields gave.
            if (v == kDbfVersion4Memo || v == kDbfVersion4Sql)
                tableLevel = 4;
        }
    } else {
        if (base == DbModeCreateNew && FileExists(fileName)) {
            err = DbErrFileExists;
            return;
        }
        result = createFile(next, fileName, readOnly);
        if (result == 0) {
            t.FileNum = static_cast<int16_t>(next);
            t.Header = DBF3Header {};
            t.Header.Version = kDbfVersion3;
            // A created table takes the level asked for when it is 3 or 4, else 3.
            tableLevel = (level == 3 || level == 4) ? level : int16_t(3);
        }
    }
    if (result != 0) {
        // FileNum is set only after the file opened, so a failed open has nothing to close.
        if (t.FileNum >= 0)
            files::close(t.FileNum);
        clearSlot(t);
        err = result;
        return;
    }
    // fileName goes back as the path the files layer holds for the opened number.
    fileName = files::pathOf(next);
    // The mode, level and held-header flag are stored only after a successful open.
    t.HeaderHeld = (mode & DbModeHoldHeader) != 0;
    t.Level = tableLevel;
    t.Mode = mode;
    t.CurRec = 0;
    t.Dirty = false;
    level = tableLevel;
    err = 0;
}

void DbCreate(std::string& fileName, int16_t& handle, const DbDefinitions& defs, int16_t mode, int16_t& err)
{
    // More than 129 rows (row 0 plus over 128 field rows) asks for level 4 before the table
    // exists.
    int16_t level = defs.size() > 129 ? 4 : 3;
    DbOpen(handle, err, fileName, level, mode);
    if (err != 0)
        return;
    // Rows past the end of defs read as empty cells.
    auto cell = [&](size_t row, size_t col) -> std::string { return row < defs.size() ? defs[row][col] : ""; };
    // Row 0, column 0 holds the field count. Field row i holds decimals in column 1, width in 2,
    // type in 3 and name in 4.
    const long n = leadingNumber(cell(0, 0));
    for (long i = 1; i <= n; ++i) {
        const auto row = static_cast<size_t>(i);
        const std::string type = asciiUpper(cell(row, 3).substr(0, 1));
        // The value is clamped so that a huge number fails the width test instead of wrapping into
        // range.
        const auto width = static_cast<int16_t>(std::clamp(leadingNumber(cell(row, 2)), -32768L, 32767L));
        const auto decimals = static_cast<int16_t>(std::clamp(leadingNumber(cell(row, 1)), -32768L, 32767L));
        // Fields are numbered 1..n in row order, each one added after the last, and the first
        // refusal stops the creation.
        DbDefineField(handle, err, static_cast<int16_t>(std::min(i, 32767L)), asciiUpper(trimBlanks(cell(row, 4))),
            type, width, decimals);
        if (err != 0)
            return;
    }
    int16_t ignored = 0;
    if (DbfTable* t = dbSlot(handle, ignored))
        t->FieldCount = static_cast<int16_t>(std::clamp(n, 0L, 32767L));
    DbWriteStructure(handle, err);
}

void DbDefineField(int16_t handle, int16_t& err, int16_t fieldNo, const std::string& name, const std::string& type,
    int16_t width, int16_t decimals)
{
    DbfTable* t = dbSlot(handle, err);
    if (!t)
        return;
    if (!mayDefine(*t)) {
        err = DbErrFileMode;
        return;
    }
    // Only the first character of type counts; an empty type gives NUL, which is refused as an
    // unknown type.
    const char letter = type.empty() ? '\0' : type[0];
    const bool numeric = letter == 'N' || letter == 'F';
    if (width < 1) {
        err = DbErrFieldLength;
        return;
    }
    // At level 4, N and F decimals may be at most width - 2 (width 10 allows 8); below level 4, N
    // decimals may be at most 15.
    if (decimals < 0 || (t->Level == 4 && numeric && decimals > width - 2)
        || (t->Level != 4 && letter == 'N' && decimals > 15)) {
        err = DbErrDecimals;
        return;
    }
    std::string n = asciiUpper(trimBlanks(name));
    // A name may be at most kDbfNameLen long, must not be empty and must start with a letter.
    if (n.size() > kDbfNameLen || n.empty() || n[0] < 'A' || n[0] > 'Z') {
        err = DbErrFieldName;
        return;
    }
    // A field number can go at most one past the last, so fields are defined without gaps.
    if (fieldNo > t->FieldCount + 1) {
        err = DbErrFieldNumberHigh;
        return;
    }
    if (!std::all_of(n.begin(), n.end(), isNameChar)) {
        err = DbErrFieldName;
        return;
    }
    if (!knownType(letter) || (letter == 'F' && t->Level != 4)) {
        err = DbErrFieldType;
        return;
    }
    if (!defineWidthOk(letter, width, t->Level)) {
        err = DbErrFieldLength;
        return;
    }
    // Decimals must also be below the width: width 5 allows 0 to 4.
    if (decimals >= width) {
        err = DbErrDecimals;
        return;
    }
    // The name is padded with NULs so it compares equal to stored names, which carry the same
    // padding.
    n.resize(kDbfNameLen, '\0');
    // fieldNo 0 redefines the field already of that name, else adds a new one.
    if (fieldNo == 0) {
        fieldNo = static_cast<int16_t>(t->FieldCount + 1);
        for (int16_t i = 1; i <= t->FieldCount; ++i)
            if (t->Fields[static_cast<size_t>(i)].Name == n) {
                fieldNo = i;
                break;
            }
    }
    if (fieldNo < 0) {
        err = DbErrFieldNumber;
        return;
    }
    // A name already used by another field is refused; a field redefined under its own name
    // passes.
    for (int16_t i = 1; i <= t->FieldCount; ++i)
        if (i != fieldNo && t->Fields[static_cast<size_t>(i)].Name == n) {
            err = DbErrFieldNameInUse;
            return;
        }
    if (fieldNo > dbEngine().MaxFlds) {
        err = DbErrFieldNumber;
        return;
    }
    DbfFieldDef& f = t->Fields[static_cast<size_t>(fieldNo)];
    f.Name = n;
    f.FieldType = letter;
    f.Length = width;
    f.Decimals = decimals;
    // Position stays 0 until DbWriteStructure lays out the fields, and DbPutFields refuses a field
    // at position 0.
    f.Position = 0;
    // A redefinition keeps the count; a field at FieldCount + 1 raises it.
    t->FieldCount = std::max(t->FieldCount, fieldNo);
    err = 0;
}

void DbWriteStructure(int16_t handle, int16_t& err)
{
    DbInit();
    DbfTable* t = dbSlot(handle, err);
    if (!t)
        return;
    if (!mayDefine(*t)) {
        err = DbErrFileMode;
        return;
    }
    if (t->FieldCount < 1) {
        err = DbErrNoFields;
        return;
    }
    if (t->FieldCount > dbEngine().MaxFlds) {
        err = DbErrFieldNumberHigh;
        return;
    }
    const int n = t->FieldCount;
    std::string desc(static_cast<size_t>(n) * kDbfFieldDescLen, '\0');
    int position = 2;
    for (int i = 1; i <= n; ++i) {
        DbfFieldDef& f = t->Fields[static_cast<size_t>(i)];
        char* d = desc.data() + static_cast<size_t>(i - 1) * kDbfFieldDescLen;
        // At most kDbfNameLen name bytes go into the zeroed descriptor, so shorter names end in
        // NULs.
        std::copy_n(f.Name.data(), std::min<size_t>(f.Name.size(), kDbfNameLen), d);
        d[11] = f.FieldType;
        d[16] = static_cast<char>(f.Length);
        d[17] = static_cast<char>(f.Decimals);
        // Any memo field sets the header version to the memo one.
        if (f.FieldType == 'M')
            t->Header.Version = kDbfVersion3Memo;
        f.Position = static_cast<int16_t>(position);
        position += f.Length;
    }
    // The descriptors go right after the 32-byte header.
    if (const int16_t e = writeBytes(t->FileNum, kDbfHeaderLen, desc.data(), desc.size())) {
        err = e;
        return;
    }
    // position ends one past the last byte, so the length, flag byte included, is position - 1:
    // widths 10 and 8 give 19.
    const int recordLength = position - 1;
    t->Header.RecordLength = static_cast<uint16_t>(recordLength);
    // Below level 4, a record over kDbfMaxRecordLen is refused after the descriptors were written;
    // the header is then not written.
    if (t->Level != 4 && recordLength > kDbfMaxRecordLen) {
        err = DbErrRecordTooLong;
        return;
    }
    stampDate(t->Header, dbToday());
    t->Header.RecordCount = 0;
    // The header length covers the header, the descriptors and one terminator byte. The
    // end-of-file byte written after it therefore sits where the first append writes.
    t->Header.HeaderLength = static_cast<uint16_t>(kDbfHeaderLen + 1 + kDbfFieldDescLen * n);
    const char tail[2] = {static_cast<char>(kDbfHeaderEnd), static_cast<char>(kDbfEof)};
    if (const int16_t e = writeBytes(t->FileNum, kDbfHeaderLen + static_cast<int64_t>(desc.size()), tail, 2)) {
        err = e;
        return;
    }
    t->Dirty = true;
    // With a held header, only the copy in memory changes; Dirty makes DbClose write it.
    err = t->HeaderHeld ? int16_t(0) : writeHeader(*t);
}

void DbClose(int16_t handle, int16_t& err, int16_t closeMode)
{
    DbInit();
    DbfTable* t = dbSlot(handle, err);
    if (!t)
        return;
    // Gathered appends are written first, whatever closeMode is.
    int16_t result = flushPending(*t);
    // closeMode 2 or above skips the header rewrite and the sync.
    if (result == 0 && closeMode < 2 && t->Dirty) {
        // A header not held is taken from the file, where the record writes
        // keep it; either way it gets today's date.
        result = readHeaderUnlessHeld(*t);
        if (result == 0) {
            stampDate(t->Header, dbToday());
            result = writeHeader(*t);
        }
        // The header is the last write of a table: have it on disk before
        // the file is closed and perhaps renamed into place.
        if (result == 0 && !files::sync(t->FileNum))
            result = ioError();
    }
    // The file is closed and the slot cleared even after an earlier error, and that first error is
    // the one returned.
    if (!files::close(t->FileNum) && result == 0)
        result = ioError();
    clearSlot(*t);
    err = result;
}

void DbGetInfo(int16_t handle, int16_t& err, int16_t& level, bool& memo, int32_t& recordCount, int16_t& fieldCount,
    int32_t& recordLength)
{
    DbInit();
    DbfTable* t = dbSlot(handle, err);
    if (!t)
        return;
    if (const int16_t e = readHeaderUnlessHeld(*t)) {
        err = e;
        return;
    }
    level = t->Level;
    // Memo is judged from the version byte alone.
    memo = t->Header.Version == kDbfVersion3Memo || t->Header.Version == kDbfVersion4Memo;
    recordCount = t->Header.RecordCount;
    fieldCount = t->FieldCount;
    recordLength = t->Header.RecordLength;
    err = 0;
}

void DbGetFieldInfo(
    int16_t handle, int16_t& err, int16_t& fieldNo, std::string& name, char& type, int16_t& width, int16_t& decimals)
{
    DbInit();
    DbfTable* t = dbSlot(handle, err);
    if (!t)
        return;
    // fieldNo 0 means a search by name.
    if (fieldNo < 0 || fieldNo > t->FieldCount) {
        err = DbErrFieldNumber;
        return;
    }
    if (fieldNo == 0) {
        const std::string wanted = asciiUpper(trimBlanks(name));
        for (int16_t i = 1; i <= t->FieldCount && fieldNo == 0; ++i)
            if (t->Fields[static_cast<size_t>(i)].Name.find(wanted) != std::string::npos)
                fieldNo = i;
        if (fieldNo == 0) {
            err = DbErrFieldName;
            return;
        }
    }
    const DbfFieldDef& f = t->Fields[static_cast<size_t>(fieldNo)];
    // fieldNo now holds the number found, and name comes back without its padding.
    name = storedName(f);
    type = f.FieldType;
    width = f.Length;
    decimals = f.Decimals;
    err = 0;
}

void DbGetRecordRoom(int16_t handle, int16_t& err, int64_t& room)
{
    DbInit();
    DbfTable* t = dbSlot(handle, err);
    if (!t)
        return;
    // Gathered appends are written first so the file length includes them.
    if (const int16_t e = flushPending(*t)) {
        err = e;
        return;
    }
    const int64_t length = files::length(t->FileNum);
    if (length < 0) {
        err = ioError();
        return;
    }
    const int64_t body = length - t->Header.HeaderLength;
    // This counts whole records between the header's end and the file's end; a trailing
    // end-of-file byte is only a partial record. Example: length 1000, header 97 and record 50
    // give 903 / 50 = 18.
    room = t->Header.RecordLength > 0 && body > 0 ? body / t->Header.RecordLength : 0;
    err = 0;
}

void DbSetLanguageDriver(int16_t handle, int16_t& err, unsigned char driver)
{
    DbInit();
    DbfTable* t = dbSlot(handle, err);
    if (!t)
        return;
    if (const int16_t e = readHeaderUnlessHeld(*t)) {
        err = e;
        return;
    }
    // Reserved starts at header byte 12, so the driver byte at kDbfLanguageDriverPos is
    // Reserved[pos - 12].
    t->Header.Reserved[kDbfLanguageDriverPos - 12] = driver;
    t->Dirty = true;
    err = t->HeaderHeld ? int16_t(0) : writeHeader(*t);
}

void DbGetLanguageDriver(int16_t handle, int16_t& err, unsigned char& driver)
{
    DbInit();
    DbfTable* t = dbSlot(handle, err);
    if (!t)
        return;
    // The byte comes from the header as last read or held, without reading the file again.
    driver = t->Header.Reserved[kDbfLanguageDriverPos - 12];
    err = 0;
}

} // namespace qiv
