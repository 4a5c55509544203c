#include "SwitchOver.h"

#include "CatalogNames.h"
#include "SwitchRules.h"
#include "platform/Checksum.h"
#include "platform/Endian.h"
#include "platform/Files.h"
#include "platform/IndexEngine.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

namespace qiv {

namespace {

// NAME.SWX: the mark, the command (one byte), the catalogue (a 16-bit
// length and its bytes), the number of temporaries and each name, the
// number of steps and each step (kind, from, to, from's length as two
// 32-bit halves), then an FNV-1a checksum of all before it. A record of the
// first form (mark QIVSWX1: the command as its name, no temporaries) is
// still read, so a switch cut short before an update is finished after it.
constexpr char kMark[8] = {'Q', 'I', 'V', 'S', 'W', 'X', '2', '\0'};
constexpr char kFirstMark[8] = {'Q', 'I', 'V', 'S', 'W', 'X', '1', '\0'};
constexpr const char* kRecordExt = ".SWX";
constexpr const char* kRecordTempExt = ".SW$";

constexpr SwitchCommand kCommands[]
    = {SwitchCommand::New, SwitchCommand::Import, SwitchCommand::Rename, SwitchCommand::Delete,
        SwitchCommand::ChangeFormat, SwitchCommand::EliminateDeleted, SwitchCommand::Sort, SwitchCommand::ReIndex};

void putText(ByteWriter& w, const std::string& s)
{
    w.le16(static_cast<int16_t>(s.size()));
    w.bytes(s);
}

std::string getText(ByteReader& r)
{
    const auto n = static_cast<uint16_t>(r.le16());
    return r.bytes(n);
}

// A plain name of a file in the folder: no folder part, no way out of it.
bool isLeaf(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
        && name.find('\0') == std::string::npos;
}

// The length of an ordinary file (not a link), -1 when there is none.
int64_t lengthOf(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : -1;
}

bool isThere(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::string inDir(const std::string& dir, const std::string& leaf)
{
    return files::resolveCase(dir + "/" + leaf);
}

// Writes a record under its temporary name, made new: what the program
// left under that name before is removed first (the caller holds the
// catalogue's lock, so no other copy is writing it).
IoResult writeRecordFile(const std::string& temp, const std::string& bytes)
{
    const int no = files::freeFile();
    if (no == 0)
        return IoResult::failed(EMFILE, temp);
    if (!files::removePath(temp))
        return IoResult::failed(files::lastError(), temp);
    if (files::openNew(no, temp, files::Output, 0, 0644) != 0)
        return IoResult::failed(files::lastError(), temp);
    IoResult r;
    if (!files::writeAt(no, 0, bytes.data(), bytes.size()))
        r = IoResult::failed(files::lastError(), temp);
    if (!files::close(no))
        r &= IoResult::failed(files::lastError(), temp);
    return r;
}

IoResult indexFailure(const std::string& path)
{
    IoResult r = IoResult::failed(EIO, path);
    if (const int err = files::lastError())
        r.err = err;
    return r;
}

IoResult doStep(const std::string& dir, const SwitchStep& step)
{
    const std::string from = inDir(dir, step.from);
    if (step.kind == SwitchStep::Remove) {
        if (endsWithNoCase(step.from, ".WDX"))
            return RemoveIndexFile(from) == kNdxOk ? IoResult::done() : indexFailure(from);
        return files::removePath(from) ? IoResult::done() : IoResult::failed(files::lastError(), from);
    }
    if (lengthOf(from) < 0)
        return IoResult::done(); // moved before
    const std::string to = inDir(dir, step.to);
    if (endsWithNoCase(step.to, ".WDX")) {
        // The old index file's connection and log files go with it, so the
        // log of the old file is never read into the new one.
        return ReplaceIndexFile(from, to) == kNdxOk ? IoResult::done() : indexFailure(to);
    }
    return files::renamePath(from, to) ? IoResult::done() : IoResult::failed(files::lastError(), to);
}

bool decodeSteps(ByteReader& r, std::vector<SwitchStep>& steps)
{
    const auto count = static_cast<uint16_t>(r.le16());
    for (uint16_t i = 0; i < count && r.ok(); ++i) {
        SwitchStep s;
        const std::string kind = r.bytes(1);
        s.kind = static_cast<SwitchStep::Kind>(kind.empty() ? 0 : static_cast<uint8_t>(kind[0]));
        s.from = getText(r);
        s.to = getText(r);
        const auto low = static_cast<uint32_t>(r.le32());
        const auto high = static_cast<uint32_t>(r.le32());
        s.length = static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
        const bool valid = (s.kind == SwitchStep::Move && isLeaf(s.to)) || (s.kind == SwitchStep::Remove);
        if (!valid || !isLeaf(s.from))
            return false;
        steps.push_back(std::move(s));
    }
    return r.ok();
}

} // namespace

std::string commandName(SwitchCommand command)
{
    switch (command) {
    case SwitchCommand::New: return "New";
    case SwitchCommand::Import: return "Import";
    case SwitchCommand::Rename: return "Rename";
    case SwitchCommand::Delete: return "Delete";
    case SwitchCommand::ChangeFormat: return "Change Format";
    case SwitchCommand::EliminateDeleted: return "Eliminate Deleted";
    case SwitchCommand::Sort: return "Sort";
    case SwitchCommand::ReIndex: return "ReIndex";
    }
    return {};
}

std::string SwitchRecordPath(const std::string& dir, const std::string& name)
{
    return dir + "/" + name + kRecordExt;
}

std::string SwitchRecordTempPath(const std::string& dir, const std::string& name)
{
    return dir + "/" + name + kRecordTempExt;
}

SwitchStep moveStep(const std::string& dir, const std::string& from, const std::string& to)
{
    return SwitchStep {SwitchStep::Move, from, to, lengthOf(inDir(dir, from))};
}

SwitchStep removeStep(const std::string& name)
{
    return SwitchStep {SwitchStep::Remove, name, {}, -1};
}

std::string encodeSwitchRecord(const SwitchRecord& record)
{
    ByteWriter w;
    w.bytes(std::string(kMark, sizeof kMark));
    w.bytes(std::string(1, static_cast<char>(record.command)));
    putText(w, record.catalog);
    w.le16(static_cast<int16_t>(record.temporaries.size()));
    for (const std::string& leaf : record.temporaries)
        putText(w, leaf);
    w.le16(static_cast<int16_t>(record.steps.size()));
    for (const SwitchStep& s : record.steps) {
        w.bytes(std::string(1, static_cast<char>(s.kind)));
        putText(w, s.from);
        putText(w, s.to);
        w.le32(static_cast<int32_t>(static_cast<uint64_t>(s.length) & 0xFFFFFFFFu));
        w.le32(static_cast<int32_t>(static_cast<uint64_t>(s.length) >> 32));
    }
    return sealRecord(w.data());
}

bool decodeSwitchRecord(const std::string& bytes, SwitchRecord& record)
{
    if (bytes.size() < sizeof kMark + 4 || !isSealedRecord(bytes))
        return false;
    const bool first = bytes.compare(0, sizeof kFirstMark, kFirstMark, sizeof kFirstMark) == 0;
    if (!first && bytes.compare(0, sizeof kMark, kMark, sizeof kMark) != 0)
        return false;
    ByteReader r(std::string_view(bytes).substr(0, bytes.size() - 4));
    r.seek(sizeof kMark);
    SwitchRecord out;
    if (first) {
        // The command by its name.
        const std::string name = getText(r);
        const auto* known = std::find_if(
            std::begin(kCommands), std::end(kCommands), [&](SwitchCommand c) { return commandName(c) == name; });
        if (known == std::end(kCommands))
            return false;
        out.command = *known;
    } else {
        const std::string code = r.bytes(1);
        out.command = static_cast<SwitchCommand>(code.empty() ? 0 : static_cast<uint8_t>(code[0]));
    }
    out.catalog = getText(r);
    if (!first) {
        const auto count = static_cast<uint16_t>(r.le16());
        for (uint16_t i = 0; i < count && r.ok(); ++i) {
            out.temporaries.push_back(getText(r));
            if (!isLeaf(out.temporaries.back()))
                return false;
        }
    }
    if (!decodeSteps(r, out.steps) || r.pos() != bytes.size() - 4)
        return false;
    record = std::move(out);
    return true;
}

std::string switchRecordDisagreement(const std::string& dir, const SwitchRecord& record)
{
    for (const SwitchStep& s : record.steps) {
        if (s.kind != SwitchStep::Move)
            continue;
        const std::string from = inDir(dir, s.from);
        const int64_t now = lengthOf(from);
        if (now < 0 && isThere(from))
            return s.from + " is not an ordinary file";
        if (now < 0 && lengthOf(inDir(dir, s.to)) < 0)
            return "neither " + s.from + " nor " + s.to + " is there";
        if (now >= 0 && s.length >= 0 && now != s.length)
            return s.from + " holds " + std::to_string(now) + " bytes, not " + std::to_string(s.length);
        // A rename takes names that were free: it never moves a file over
        // one that is there.
        if (record.command == SwitchCommand::Rename && now >= 0 && isThere(inDir(dir, s.to)))
            return s.to + " is there already";
    }
    return {};
}

bool removeTemporary(const std::string& dir, const std::string& leaf)
{
    const std::string path = dir + "/" + leaf;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return true;
    if (!S_ISREG(st.st_mode))
        return false;
    if (endsWithNoCase(leaf, ".WDX.tmp") || endsWithNoCase(leaf, ".WDX"))
        return RemoveIndexFile(path) == kNdxOk;
    return files::removePath(path);
}

IoResult CompleteSwitch(const std::string& dir, const SwitchRecord& record, const std::string& recordPath)
{
    for (const SwitchStep& s : record.steps) {
        IoResult r = doStep(dir, s);
        if (!r) {
            r.changed = true;
            return r;
        }
    }
    // What the command made and the switch did not take (a set-up kept
    // aside in case the switch had to be put back) goes with the record.
    for (const std::string& leaf : record.temporaries)
        static_cast<void>(removeTemporary(dir, leaf));
    if (!files::removePath(recordPath)) {
        IoResult r = IoResult::failed(files::lastError(), recordPath);
        r.changed = true;
        return r;
    }
    return IoResult::done();
}

IoResult WriteSwitchRecord(const std::string& dir, const std::string& name, const SwitchRecord& record)
{
    const std::string temp = SwitchRecordTempPath(dir, name);
    const std::string path = SwitchRecordPath(dir, name);
    IoResult r = writeRecordFile(temp, encodeSwitchRecord(record));
    if (r && !files::renamePath(temp, path))
        r = IoResult::failed(files::lastError(), path);
    if (!r)
        files::removePath(temp);
    return r;
}

IoResult RemoveSwitchRecord(const std::string& dir, const std::string& name)
{
    const std::string path = SwitchRecordPath(dir, name);
    return files::removePath(path) ? IoResult::done() : IoResult::failed(files::lastError(), path);
}

IoResult SwitchOver(const std::string& dir, const std::string& name, const SwitchRecord& record)
{
    if (IoResult r = WriteSwitchRecord(dir, name, record); !r)
        return r;
    return CompleteSwitch(dir, record, SwitchRecordPath(dir, name));
}

// ---- one command's work ------------------------------------------------------

CommandWork::CommandWork(std::string dir, SwitchCommand command, std::string catalog)
    : m_dir(files::resolveCase(dir))
{
    m_record.command = command;
    m_record.catalog = std::move(catalog);
}

CommandWork::~CommandWork()
{
    if (m_begun)
        abandon();
}

IoResult CommandWork::begin(const std::vector<std::string>& temporaries)
{
    m_record.temporaries = temporaries;
    for (const std::string& name : switchRecordLocks(m_record)) {
        CatalogLock lock;
        if (IoResult r = LockCatalog(m_dir, name, lock); !r)
            return r;
        m_locks.push_back(std::move(lock));
    }
    // A file under a temporary's name that no record of the program names
    // (recovery has removed those) is someone else's: it stays, and the
    // command does not run.
    for (const std::string& leaf : temporaries)
        if (const std::string path = inDir(m_dir, leaf); isThere(path))
            return IoResult::failed(EEXIST, path);
    if (IoResult r = WriteSwitchRecord(m_dir, m_record.catalog, m_record); !r)
        return r;
    m_begun = true;
    return IoResult::done();
}

IoResult CommandWork::switchOver(std::vector<SwitchStep> steps)
{
    m_record.steps = std::move(steps);
    if (IoResult r = WriteSwitchRecord(m_dir, m_record.catalog, m_record); !r)
        return r; // still begun: the destructor undoes the work
    m_begun = false;
    return CompleteSwitch(m_dir, m_record, SwitchRecordPath(m_dir, m_record.catalog));
}

void CommandWork::abandon()
{
    if (!m_begun)
        return;
    bool allGone = true;
    for (const std::string& leaf : m_record.temporaries)
        allGone = removeTemporary(m_dir, leaf) && allGone;
    // Should a temporary stay, the record stays with it for the next
    // recovery to remove.
    if (allGone)
        static_cast<void>(RemoveSwitchRecord(m_dir, m_record.catalog));
    m_begun = false;
}

// ---- unfinished backups ----------------------------------------------------

bool isUnfinishedBackupFolder(const std::string& leaf, std::string* name)
{
    const size_t tail = std::strlen(kUnfinishedBackup);
    if (!isLeaf(leaf) || leaf.size() <= tail || leaf.compare(leaf.size() - tail, tail, kUnfinishedBackup) != 0)
        return false;
    std::string rest = leaf.substr(0, leaf.size() - tail);
    // An optional -N after the time.
    const auto digitsAt = [&](size_t from, size_t n) {
        return from + n <= rest.size()
            && std::all_of(rest.begin() + static_cast<std::ptrdiff_t>(from),
                rest.begin() + static_cast<std::ptrdiff_t>(from + n), [](char c) { return c >= '0' && c <= '9'; });
    };
    for (const size_t n : {size_t {2}, size_t {1}}) {
        if (rest.size() > n + 16 && rest[rest.size() - n - 1] == '-' && digitsAt(rest.size() - n, n)
            && rest[rest.size() - n - 8] == '-') {
            rest.resize(rest.size() - n - 1);
            break;
        }
    }
    // -YYYYMMDD-HHMMSS
    if (rest.size() < 17)
        return false;
    const size_t at = rest.size() - 16;
    if (rest[at] != '-' || !digitsAt(at + 1, 8) || rest[at + 9] != '-' || !digitsAt(at + 10, 6))
        return false;
    if (!isValidCatalogName(rest.substr(0, at)))
        return false;
    if (name)
        *name = rest.substr(0, at);
    return true;
}

bool holdsBackupMark(const std::string& folder)
{
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    std::string bytes;
    if (files::readSmallFile(folder + "/" + kBackupMarkFile, 64, bytes) == 0)
        return bytes == kBackupMark;
    return false;
}

namespace {

// A folder the backup program made and was stopped in before its mark was
// whole: nothing in it but the mark's file, empty or cut short, if that.
bool isMarkOnlyFolder(const std::string& folder)
{
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    for (const files::FolderEntry& e : files::listFolder(folder)) {
        std::string bytes;
        if (e.name != kBackupMarkFile || e.kind != files::EntryKind::File
            || files::readSmallFile(folder + "/" + e.name, 64, bytes) != 0
            || std::string(kBackupMark).compare(0, bytes.size(), bytes) != 0)
            return false;
    }
    return true;
}

} // namespace

int writeBackupMark(const std::string& folder)
{
    const int no = files::freeFile();
    if (no == 0)
        return EMFILE;
    if (files::openNew(no, folder + "/" + kBackupMarkFile, files::Output, 0, 0644) != 0)
        return files::lastError();
    const std::string mark = kBackupMark;
    const bool written = files::writeAt(no, 0, mark.data(), mark.size());
    const int err = written ? 0 : files::lastError();
    if (!files::close(no) && written)
        return files::lastError();
    return err;
}

bool removeBackupFolder(const std::string& folder, const std::string& name)
{
    if (!holdsBackupMark(folder) && !isMarkOnlyFolder(folder))
        return false;
    for (const files::FolderEntry& e : files::listFolder(folder))
        if (e.kind == files::EntryKind::File && catalogFileKind(name, e.name) >= 0)
            files::removePath(folder + "/" + e.name);
    files::removePath(folder + "/" + kBackupMarkFile);
    return files::removeDir(folder);
}

} // namespace qiv
