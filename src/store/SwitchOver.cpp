#include "SwitchOver.h"

#include "CatalogFormat.h"
#include "CatalogNames.h"
#include "LinkWalk.h"
#include "platform/Checksum.h"
#include "platform/Endian.h"
#include "platform/Files.h"
#include "platform/IndexEngine.h"
#include "platform/UserInterface.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <set>
#include <strings.h>
#include <sys/stat.h>

namespace qiv {

namespace {

// NAME.SWX: the mark, the command and catalogue (each a 16-bit length and
// its bytes), the number of steps, each step (kind, from, to, from's
// length as two 32-bit halves), then an FNV-1a checksum of all before it.
constexpr char kMark[8] = {'Q', 'I', 'V', 'S', 'W', 'X', '1', '\0'};
constexpr const char* kRecordExt = ".SWX";
constexpr const char* kRecordTempExt = ".SW$";
constexpr const char* kSetAsideExt = ".BAD";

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

bool endsWithNoCase(const std::string& s, const char* tail)
{
    const size_t n = std::strlen(tail);
    return s.size() > n && ::strcasecmp(s.c_str() + s.size() - n, tail) == 0;
}

bool startsWithNoCase(const std::string& s, const char* head)
{
    return ::strncasecmp(s.c_str(), head, std::strlen(head)) == 0;
}

// A plain name of a file in the folder: no folder part, no way out of it.
bool isLeaf(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
        && name.find('\0') == std::string::npos;
}

int64_t lengthOf(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : -1;
}

std::string inDir(const std::string& dir, const std::string& leaf)
{
    return files::resolveCase(dir + "/" + leaf);
}

bool readWholeFile(const std::string& path, std::string& bytes)
{
    const int64_t n = lengthOf(path);
    const int no = files::freeFile();
    if (n < 0 || n > (1 << 20) || no == 0 || files::open(no, path, files::Input) != 0)
        return false;
    bytes.assign(static_cast<size_t>(n), '\0');
    const bool ok = files::readAt(no, 0, bytes.data(), bytes.size()) == n;
    files::close(no);
    return ok;
}

IoResult writeRecordFile(const std::string& temp, const std::string& bytes)
{
    const int no = files::freeFile();
    if (no == 0)
        return IoResult::failed(EMFILE, temp);
    if (files::open(no, temp, files::Output, 0, 0644) != 0)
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

} // namespace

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
    putText(w, record.command);
    putText(w, record.catalog);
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
    if (bytes.size() < sizeof kMark + 4 || bytes.compare(0, sizeof kMark, kMark, sizeof kMark) != 0)
        return false;
    if (!isSealedRecord(bytes))
        return false;
    ByteReader r(std::string_view(bytes).substr(0, bytes.size() - 4));
    r.seek(sizeof kMark);
    SwitchRecord out;
    out.command = getText(r);
    out.catalog = getText(r);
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
        out.steps.push_back(std::move(s));
    }
    if (!r.ok() || r.pos() != bytes.size() - 4)
        return false;
    record = std::move(out);
    return true;
}

std::string switchRecordDisagreement(const std::string& dir, const SwitchRecord& record)
{
    for (const SwitchStep& s : record.steps) {
        if (s.kind != SwitchStep::Move)
            continue;
        const int64_t now = lengthOf(inDir(dir, s.from));
        if (now < 0 && lengthOf(inDir(dir, s.to)) < 0)
            return "neither " + s.from + " nor " + s.to + " is there";
        if (now >= 0 && s.length >= 0 && now != s.length)
            return s.from + " holds " + std::to_string(now) + " bytes, not " + std::to_string(s.length);
    }
    return {};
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

bool isProgramTemporary(const std::string& leaf)
{
    if (!isLeaf(leaf))
        return false;
    if (leaf[0] == '.') // a report format being written: .NAME.FMT.part
        return leaf.size() > 10 && endsWithNoCase(leaf, ".FMT.part");
    // An index temporary's own log files go with it.
    for (const char* log : {"-wal", "-shm", "-journal", "-build"})
        if (endsWithNoCase(leaf, log) && leaf.size() > std::strlen(log)
            && isProgramTemporary(leaf.substr(0, leaf.size() - std::strlen(log))))
            return true;
    for (const char* name : {"TMP$$$", "NEW$$$"}) {
        if (!startsWithNoCase(leaf, name))
            continue;
        const std::string rest = leaf.substr(std::strlen(name));
        if (rest.size() > 1 && rest[0] == '.')
            return true;
        if (rest.size() >= 6 && std::isdigit(static_cast<unsigned char>(rest[0]))
            && std::isdigit(static_cast<unsigned char>(rest[1])) && startsWithNoCase(rest.substr(2), ".WDX"))
            return true;
    }
    if (endsWithNoCase(leaf, ".DAT.tmp") || endsWithNoCase(leaf, ".WDX.tmp") || endsWithNoCase(leaf, ".WDX-build")
        || endsWithNoCase(leaf, kRecordTempExt) || endsWithNoCase(leaf, ".LW$"))
        return true;
    if (::strcasecmp(leaf.c_str(), "QIV.INI.new") == 0)
        return true;
    if (leaf.size() == 12 && startsWithNoCase(leaf, "QIV") && endsWithNoCase(leaf, ".$$$"))
        return std::all_of(leaf.begin() + 3, leaf.begin() + 8, [](char c) { return c >= '0' && c <= '9'; });
    return false;
}

bool isUnfinishedBackupFolder(const std::string& leaf)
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
    return isValidCatalogName(rest.substr(0, at));
}

bool removeBackupFolder(const std::string& folder)
{
    std::vector<std::string> inside;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(d))
            inside.emplace_back(e->d_name);
        ::closedir(d);
    }
    for (const std::string& leaf : inside) {
        const std::string path = folder + "/" + leaf;
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            files::removePath(path);
    }
    return files::removeDir(folder);
}

namespace {

// Removes the unfinished backup folders in dir/BACKUP, adding each removed
// to done.removed.
void removeUnfinishedBackups(const std::string& dir, FolderRecovery& done)
{
    const std::string backupDir = files::resolveCase(dir + "/" + kBackupFolder);
    std::vector<std::string> left;
    if (DIR* d = ::opendir(backupDir.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (isUnfinishedBackupFolder(e->d_name))
                left.emplace_back(e->d_name);
        ::closedir(d);
    }
    std::sort(left.begin(), left.end());
    for (const std::string& leaf : left) {
        struct stat st;
        const std::string path = backupDir + "/" + leaf;
        if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && removeBackupFolder(path))
            done.removed.push_back(std::string(kBackupFolder) + "/" + leaf);
    }
}

// Finishes the link walk of every sort cut short in dir (leaves: the
// folder's names); a record that does not fit its catalogue is set aside.
void finishLinkWalks(const std::string& dir, const std::vector<std::string>& leaves, FolderRecovery& done)
{
    for (const std::string& leaf : leaves) {
        const std::string path = dir + "/" + leaf;
        if (!isLinkWalkRecord(leaf) || lengthOf(path) < 0)
            continue;
        std::string bytes;
        LinkWalkRecord record;
        std::string why;
        const int64_t n = lengthOf(path);
        const int no = files::freeFile();
        if (n > (1 << 28) || no == 0 || files::open(no, path, files::Input) != 0) {
            why = "it cannot be read";
        } else {
            bytes.assign(static_cast<size_t>(n), '\0');
            const bool read = files::readAt(no, 0, bytes.data(), bytes.size()) == n;
            files::close(no);
            why = !read || !decodeLinkWalk(bytes, record) ? "it cannot be read" : linkWalkDisagreement(dir, record);
        }
        if (why.empty()) {
            const std::string what = "Sort of catalog " + record.catalog;
            if (const IoResult r = FinishLinkWalk(dir, record, path))
                done.finished.push_back(what);
            else
                done.failures.push_back(what + " was cut short and could not be finished: " + writeFailureText(r)
                    + ". It is tried again at the next open.");
            continue;
        }
        const std::string aside = path + kSetAsideExt;
        const bool moved = files::renamePath(path, aside);
        done.setAside.push_back("The record " + leaf + " of a sort that was cut short does not agree with the files ("
            + why + "). It was not applied" + (moved ? "; it was set aside as " + leaf + kSetAsideExt : std::string())
            + ".");
    }
}

} // namespace

std::string recoveryMessage(const FolderRecovery& done)
{
    std::string text;
    auto add = [&](const std::string& line) { text += (text.empty() ? "" : "\r") + line; };
    for (const std::string& what : done.finished)
        add(what + " was cut short; it has now been finished.");
    for (const std::string& line : done.setAside)
        add(line);
    for (const std::string& line : done.failures)
        add(line);
    if (!done.removed.empty()) {
        std::string names;
        for (size_t i = 0; i < done.removed.size() && i < 6; ++i)
            names += (i ? ", " : "") + done.removed[i];
        if (done.removed.size() > 6)
            names += " and " + std::to_string(done.removed.size() - 6) + " more";
        add("A command that was cut short has been undone: its unfinished files were removed (" + names + ").");
    }
    return text;
}

FolderRecovery RecoverFolder(const std::string& rawDir)
{
    FolderRecovery done;
    const std::string dir = files::resolveCase(rawDir);
    std::vector<std::string> leaves;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d))
            leaves.emplace_back(e->d_name);
        ::closedir(d);
    }
    std::sort(leaves.begin(), leaves.end());
    std::set<std::string> keep; // the files a set-aside record still names
    for (const std::string& leaf : leaves) {
        if (!endsWithNoCase(leaf, kRecordExt) || lengthOf(dir + "/" + leaf) < 0)
            continue;
        const std::string path = dir + "/" + leaf;
        std::string bytes;
        SwitchRecord record;
        std::string why;
        if (!readWholeFile(path, bytes) || !decodeSwitchRecord(bytes, record))
            why = "it cannot be read";
        else
            why = switchRecordDisagreement(dir, record);
        if (why.empty()) {
            const IoResult r = CompleteSwitch(dir, record, path);
            const std::string what = record.command + " of catalog " + record.catalog;
            if (r)
                done.finished.push_back(what);
            else
                done.failures.push_back(what + " was cut short and could not be finished: " + writeFailureText(r)
                    + ". It is tried again at the next open.");
            for (const SwitchStep& s : record.steps)
                keep.insert(s.from); // until it is finished
            continue;
        }
        for (const SwitchStep& s : record.steps)
            keep.insert(s.from);
        const std::string aside = path + kSetAsideExt;
        const bool moved = files::renamePath(path, aside);
        done.setAside.push_back("The record " + leaf
            + " of a command that was cut short does not agree with the files (" + why + "). It was not applied"
            + (moved ? "; it was set aside as " + leaf + kSetAsideExt : std::string()) + ".");
    }
    for (const std::string& leaf : leaves) {
        if (!isProgramTemporary(leaf) || keep.count(leaf) || lengthOf(dir + "/" + leaf) < 0)
            continue;
        const std::string path = dir + "/" + leaf;
        const bool gone = endsWithNoCase(leaf, ".WDX") || endsWithNoCase(leaf, ".WDX.tmp")
            ? RemoveIndexFile(path) == kNdxOk
            : files::removePath(path);
        if (gone)
            done.removed.push_back(leaf);
    }
    finishLinkWalks(dir, leaves, done);
    removeUnfinishedBackups(dir, done);
    return done;
}

void RecoverFoldersAndSay(const std::vector<std::string>& dirs)
{
    FolderRecovery all;
    std::set<std::string> seen;
    for (const std::string& dir : dirs) {
        if (!seen.insert(files::resolveCase(dir)).second)
            continue;
        const FolderRecovery done = RecoverFolder(dir);
        const auto add = [](std::vector<std::string>& to, const std::vector<std::string>& from) {
            to.insert(to.end(), from.begin(), from.end());
        };
        add(all.finished, done.finished);
        add(all.setAside, done.setAside);
        add(all.removed, done.removed);
        add(all.failures, done.failures);
    }
    const std::string text = recoveryMessage(all);
    if (!text.empty())
        MsgBox(text, MsgButtons::OK, MsgIcon::Exclamation);
}

void RecoverFolderAndSay(const std::string& dir)
{
    const std::string text = recoveryMessage(RecoverFolder(dir));
    if (!text.empty())
        MsgBox(text, MsgButtons::OK, MsgIcon::Exclamation);
}

} // namespace qiv
