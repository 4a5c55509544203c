#include "FolderRecovery.h"

#include "CatalogFormat.h"
#include "CatalogLock.h"
#include "CatalogNames.h"
#include "LinkWalk.h"
#include "SwitchOver.h"
#include "SwitchRules.h"
#include "platform/Files.h"
#include "platform/UserInterface.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <strings.h>
#include <sys/stat.h>

namespace qiv {

namespace {

constexpr const char* kSetAsideExt = ".BAD";

std::string upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// The catalogue a file of the folder belongs to when it is one of the
// records or record copies recovery reads: NAME.SWX, NAME.SW$, NAME.LWK,
// NAME.LW$. Empty for any other file.
std::string recordStem(const std::string& leaf)
{
    for (const char* ext : {".SWX", ".SW$", ".LWK", ".LW$", ".LCK"})
        if (endsWithNoCase(leaf, ext)) {
            const std::string stem = leaf.substr(0, leaf.size() - 4);
            return isValidCatalogName(stem) ? stem : std::string();
        }
    return {};
}

// The folder's names, by what they are.
struct Listing
{
    std::map<std::string, files::EntryKind> kinds; // leaf -> kind
    bool has(const std::string& leaf) const { return kinds.count(leaf) != 0; }
    // The leaf under which a name of any case is there; empty when none.
    std::string find(const std::string& name) const
    {
        for (const auto& [leaf, kind] : kinds)
            if (::strcasecmp(leaf.c_str(), name.c_str()) == 0)
                return leaf;
        return {};
    }
};

Listing listFolder(const std::string& dir)
{
    Listing l;
    for (files::FolderEntry& e : files::listFolder(dir))
        l.kinds.emplace(std::move(e.name), e.kind);
    return l;
}

// Takes the locks of names for the recovery of one catalogue; false, with
// none held, when another copy holds one of them (or it cannot be taken).
bool lockAll(const std::string& dir, const std::vector<std::string>& names, std::vector<CatalogLock>& locks)
{
    for (const std::string& name : names) {
        CatalogLock lock;
        if (!isValidCatalogName(name) || !LockCatalog(dir, name, lock)) {
            locks.clear();
            return false;
        }
        locks.push_back(std::move(lock));
    }
    return true;
}

void setAside(const std::string& dir, const std::string& leaf, const std::string& what, const std::string& why,
    FolderRecovery& done)
{
    const std::string path = dir + "/" + leaf;
    struct stat st;
    const bool ordinary = ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    const bool moved = ordinary && files::renameNoReplace(path, path + kSetAsideExt);
    done.setAside.push_back("The record " + leaf + " of " + what + " that was cut short was not applied: " + why
        + (moved ? ". It was set aside as " + leaf + kSetAsideExt : std::string(". It was left as it is")) + ".");
}

// Removes the unfinished copy of a record (NAME.SW$, NAME.LW$) when it is
// empty or a whole record: a copy the program was writing. Anything else
// under the name stays.
void removeRecordCopy(const std::string& dir, const std::string& leaf, bool (*isRecord)(const std::string&))
{
    std::string bytes;
    if (files::readSmallFile(dir + "/" + leaf, kLargestSwitchRecord, bytes) == 0 && (bytes.empty() || isRecord(bytes)))
        files::removePath(dir + "/" + leaf);
}

bool isSwitchRecordBytes(const std::string& bytes)
{
    SwitchRecord ignored;
    return decodeSwitchRecord(bytes, ignored);
}

bool isLinkWalkBytes(const std::string& bytes)
{
    LinkWalkRecord ignored;
    return decodeLinkWalk(bytes, ignored);
}

// True when no step of the record has been carried out: a rename or delete
// killed before its first step changed nothing, and is undone.
bool nothingDoneYet(const std::string& dir, const SwitchRecord& record)
{
    if (record.steps.empty())
        return true;
    if (record.command != SwitchCommand::Rename && record.command != SwitchCommand::Delete)
        return false;
    const SwitchStep& first = record.steps.front();
    struct stat st;
    return ::lstat(files::resolveCase(dir + "/" + first.from).c_str(), &st) == 0
        && (first.kind == SwitchStep::Remove || ::lstat(files::resolveCase(dir + "/" + first.to).c_str(), &st) != 0);
}

void noteMoved(const SwitchRecord& record, FolderRecovery& done)
{
    if (record.command == SwitchCommand::Delete)
        done.moved.emplace_back(record.catalog, std::string());
    if (record.command != SwitchCommand::Rename || record.steps.empty())
        return;
    // The name the catalogue has now: that of the .DAT's last move.
    for (const SwitchStep& s : record.steps)
        if (catalogFileKind(record.catalog, s.from) == 0)
            done.moved.emplace_back(record.catalog, s.to.substr(0, s.to.size() - 4));
}

// The switch record of catalogue stem: applied, undone, or set aside.
void recoverSwitch(const std::string& dir, const std::string& stem, const std::string& leaf, FolderRecovery& done)
{
    const std::string path = dir + "/" + leaf;
    std::string bytes;
    SwitchRecord record;
    const int err = files::readSmallFile(path, kLargestSwitchRecord, bytes);
    std::string why;
    if (err == EFBIG)
        why = "it is far larger than such a record can be";
    else if (err != 0)
        why = readFailureText(IoResult::failed(err, path));
    else if (!decodeSwitchRecord(bytes, record))
        why = "it cannot be read as one";
    else
        why = switchRecordForgery(stem, record);
    const std::string what = why.empty() ? commandName(record.command) + " of catalog " + upper(stem) : "a command";
    if (why.empty()) {
        std::vector<CatalogLock> locks;
        if (!lockAll(dir, switchRecordLocks(record), locks))
            return; // another copy is at work on one of its catalogues
        if (nothingDoneYet(dir, record)) {
            for (const std::string& temp : record.temporaries)
                if (removeTemporary(dir, temp)
                    && std::find(done.removed.begin(), done.removed.end(), temp) == done.removed.end())
                    done.removed.push_back(temp);
            if (files::removePath(path) && record.steps.size() > 0)
                done.undone.push_back(what);
            return;
        }
        if (const std::string disagree = switchRecordDisagreement(dir, record); !disagree.empty()) {
            setAside(dir, leaf, what, "it does not agree with the files", done);
            return;
        }
        if (const IoResult r = CompleteSwitch(dir, record, path)) {
            done.finished.push_back(what);
            noteMoved(record, done);
        } else {
            done.failures.push_back(what + " was cut short and could not be finished: " + writeFailureText(r)
                + ". It is tried again at the next open.");
        }
        return;
    }
    setAside(dir, leaf, what, why, done);
}

// The record of a sort's link walk: only to the catalogue it is named
// after, and only when it is exactly as long as one for that catalogue's
// entries (a larger file is not read).
void recoverLinkWalk(const std::string& dir, const std::string& stem, const std::string& leaf, FolderRecovery& done)
{
    const std::string path = dir + "/" + leaf;
    const std::string what = "Sort of catalog " + upper(stem);
    FieldDefs fields;
    CatalogHeader header;
    std::string why;
    std::string bytes;
    LinkWalkRecord record;
    if (!ReadCatalogFormat(dir, stem, fields, header, why)) {
        why = "catalog " + upper(stem) + " cannot be read";
    } else {
        const size_t expected = linkWalkRecordSize(stem, header.EntryCount);
        const int err = files::readSmallFile(path, expected, bytes);
        if (err == EFBIG || (err == 0 && bytes.size() != expected))
            why = "it does not fit catalog " + upper(stem);
        else if (err != 0)
            why = readFailureText(IoResult::failed(err, path));
        else if (!decodeLinkWalk(bytes, record) || ::strcasecmp(record.catalog.c_str(), stem.c_str()) != 0)
            why = "it is not a record this program writes for that catalog";
        else if (!linkWalkDisagreement(dir, record).empty())
            why = "it does not agree with the files";
    }
    if (!why.empty()) {
        setAside(dir, leaf, what, why, done);
        return;
    }
    if (const IoResult r = FinishLinkWalk(dir, record, path))
        done.finished.push_back(what);
    else
        done.failures.push_back(what + " was cut short and could not be finished: " + writeFailureText(r)
            + ". It is tried again at the next open.");
}

// Unfinished backups of catalogue stem in dir/BACKUP, when BACKUP is a real
// folder; BACKUP itself goes when the backup program made it and nothing
// but its mark is left in it.
void removeUnfinishedBackups(const std::string& dir, const std::string& stem, FolderRecovery& done)
{
    const std::string backupDir = dir + "/" + kBackupFolder;
    struct stat st;
    if (::lstat(backupDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    std::vector<std::string> left;
    for (const files::FolderEntry& e : files::listFolder(backupDir)) {
        std::string name;
        if (e.kind != files::EntryKind::Folder)
            continue;
        if (isUnfinishedBackupFolder(e.name, &name) && ::strcasecmp(name.c_str(), stem.c_str()) == 0)
            left.push_back(e.name);
        else if (isUnfinishedBackupFolder(e.name + kUnfinishedBackup, &name)
            && ::strcasecmp(name.c_str(), stem.c_str()) == 0 && holdsBackupMark(backupDir + "/" + e.name))
            files::removePath(
                backupDir + "/" + e.name + "/" + kBackupMarkFile); // finished, stopped before the mark went
    }
    std::sort(left.begin(), left.end());
    for (const std::string& leaf : left)
        if (removeBackupFolder(backupDir + "/" + leaf, stem))
            done.removed.push_back(std::string(kBackupFolder) + "/" + leaf);
    const std::vector<files::FolderEntry> inside = files::listFolder(backupDir);
    if (inside.size() == 1 && inside.front().name == kBackupMarkFile && holdsBackupMark(backupDir)) {
        files::removePath(backupDir + "/" + kBackupMarkFile);
        if (files::removeDir(backupDir))
            done.removed.push_back(kBackupFolder);
    }
}

// The stems of the records, copies and lock files in the folder, and of
// the unfinished backups in its BACKUP folder, each once.
std::vector<std::string> stemsToRecover(const std::string& dir, const Listing& listing)
{
    std::map<std::string, std::string> stems; // upper -> as spelled
    for (const auto& [leaf, kind] : listing.kinds)
        if (const std::string stem = recordStem(leaf); !stem.empty())
            stems.emplace(upper(stem), stem);
    const auto backup = listing.kinds.find(kBackupFolder);
    if (backup != listing.kinds.end() && backup->second == files::EntryKind::Folder)
        for (const files::FolderEntry& e : files::listFolder(dir + "/" + kBackupFolder)) {
            std::string name;
            if (isUnfinishedBackupFolder(e.name, &name))
                stems.emplace(upper(name), name);
        }
    std::vector<std::string> out;
    for (const auto& [key, stem] : stems)
        out.push_back(stem);
    return out;
}

void recoverCatalog(const std::string& dir, const std::string& stem, const Listing& listing, FolderRecovery& done)
{
    CatalogLock lock;
    if (!LockCatalog(dir, stem, lock))
        return; // another copy has it open: its records are its own
    for (const auto& [ext, apply] : {std::pair<const char*, int> {".SW$", 0}, {".SWX", 1}, {".LW$", 2}, {".LWK", 3}}) {
        const std::string leaf = listing.find(stem + ext);
        if (leaf.empty())
            continue;
        const files::EntryKind kind = listing.kinds.at(leaf);
        if (kind != files::EntryKind::File) {
            if (apply == 1 || apply == 3)
                setAside(dir, leaf, "a command", "it is not an ordinary file", done);
            continue;
        }
        switch (apply) {
        case 0: removeRecordCopy(dir, leaf, isSwitchRecordBytes); break;
        case 1: recoverSwitch(dir, stem, leaf, done); break;
        case 2: removeRecordCopy(dir, leaf, isLinkWalkBytes); break;
        default: recoverLinkWalk(dir, stem, leaf, done); break;
        }
    }
    removeUnfinishedBackups(dir, stem, done);
}

// The one catalogue of the folder that has its set-up (or memos or macros)
// but no entries file; empty when there is none or more than one. A .SET
// too short to hold the field definitions is no catalogue's (the program's
// own QIVLOCK.SET, say).
std::string catalogWithoutEntries(const std::string& dir, const Listing& listing)
{
    std::set<std::string> found;
    for (const auto& [leaf, kind] : listing.kinds) {
        for (const char* ext : {".SET", ".MCR", ".MEM"}) {
            if (kind != files::EntryKind::File || !endsWithNoCase(leaf, ext))
                continue;
            struct stat st;
            if (std::strcmp(ext, ".SET") == 0
                && (::lstat((dir + "/" + leaf).c_str(), &st) != 0 || st.st_size < kFieldDefsLen))
                continue;
            const std::string stem = leaf.substr(0, leaf.size() - 4);
            if (isValidCatalogName(stem) && ::strcasecmp(stem.c_str(), kRebuildName) != 0
                && ::strcasecmp(stem.c_str(), kNewBuildName) != 0 && listing.find(stem + ".DAT").empty())
                found.insert(upper(stem));
        }
    }
    return found.size() == 1 ? *found.begin() : std::string();
}

// A Change Format cut short in a program that switches without a record
// (it deletes NAME.DAT and NAME.SET, then renames TMP$$$ into place) leaves
// a complete catalogue TMP$$$ beside a catalogue that has lost its
// entries. TMP$$$ is never removed; when it is whole and the catalogue it
// belongs to is plain, the user is asked whether to put it back.
void offerRebuiltCatalog(const std::string& dir, FolderRecovery& done)
{
    const Listing listing = listFolder(dir);
    const std::string set = listing.find(std::string(kRebuildName) + ".SET");
    const std::string dat = listing.find(std::string(kRebuildName) + ".DAT");
    if (set.empty() || dat.empty() || listing.kinds.at(set) != files::EntryKind::File
        || listing.kinds.at(dat) != files::EntryKind::File)
        return;
    for (const auto& [leaf, kind] : listing.kinds)
        if (endsWithNoCase(leaf, ".SWX"))
            return; // a record of the program's may still name it
    const std::string name = catalogWithoutEntries(dir, listing);
    FieldDefs fields;
    CatalogHeader header;
    std::vector<CatalogLock> locks;
    if (name.empty() || !ReadCatalogFormat(dir, kRebuildName, fields, header) || header.EntryCount < 0
        || !isUsableLayout(header) || !lockAll(dir, {name, kRebuildName}, locks))
        return;
    struct stat st;
    const int64_t expected
        = header.EntryCount == 0 ? kHeaderLen : static_cast<int64_t>(header.EntryCount + 1) * header.RecLen;
    if (::lstat((dir + "/" + dat).c_str(), &st) != 0 || st.st_size != expected)
        return;
    const std::string question = "Catalog " + name + " has lost its entries file " + name
        + ".DAT, and beside it is a complete catalog " + kRebuildName + " with " + std::to_string(header.EntryCount)
        + " entries, left by a change of format that was cut short. Put " + kRebuildName + " back as catalog " + name
        + "?";
    if (MsgBox(question, MsgButtons::YesNo, MsgIcon::Question) != AnsYes) {
        done.failures.push_back(std::string("Catalog ") + kRebuildName + " was kept as it is.");
        return;
    }
    SwitchRecord record {SwitchCommand::ChangeFormat, name, {}, {}};
    record.steps.push_back(moveStep(dir, set, name + ".SET"));
    record.steps.push_back(moveStep(dir, dat, name + ".DAT"));
    if (const IoResult r = SwitchOver(dir, name, record))
        done.finished.push_back("Change Format of catalog " + name);
    else
        done.failures.push_back(std::string("Catalog ") + kRebuildName + " could not be put back as " + name + ": "
            + writeFailureText(r) + ".");
}

} // namespace

FolderRecovery RecoverFolder(const std::string& rawDir)
{
    FolderRecovery done;
    const std::string dir = files::resolveCase(rawDir);
    const Listing listing = listFolder(dir);
    for (const std::string& stem : stemsToRecover(dir, listing))
        recoverCatalog(dir, stem, listing, done);
    offerRebuiltCatalog(dir, done);
    return done;
}

void RemoveProgramFolderLeftovers(const std::string& progDir, FolderRecovery& done)
{
    for (const files::FolderEntry& e : files::listFolder(progDir)) {
        if (e.kind != files::EntryKind::File)
            continue;
        const std::string& leaf = e.name;
        const bool settings = leaf == "QIV.INI.new";
        const bool format = leaf.size() > 10 && leaf[0] == '.' && endsWithNoCase(leaf, ".FMT.part");
        const bool export_ = leaf.size() == 12 && leaf.compare(0, 3, "QIV") == 0 && leaf.compare(8, 4, ".$$$") == 0
            && std::all_of(leaf.begin() + 3, leaf.begin() + 8, [](char c) { return c >= '0' && c <= '9'; });
        if ((settings || format || export_) && files::removePath(progDir + "/" + leaf))
            done.removed.push_back(leaf);
    }
}

std::string recoveryMessage(const FolderRecovery& done)
{
    std::string text;
    auto add = [&](const std::string& line) { text += (text.empty() ? "" : "\r") + line; };
    for (const std::string& what : done.finished)
        add(what + " was cut short; it has now been finished.");
    for (const std::string& what : done.undone)
        add(what + " was cut short before it changed anything; nothing was changed.");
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

void RecoverFolderAndSay(const std::string& dir)
{
    const std::string text = recoveryMessage(RecoverFolder(dir));
    if (!text.empty())
        MsgBox(text, MsgButtons::OK, MsgIcon::Exclamation);
}

FolderRecovery RecoverFoldersAndSay(const std::vector<std::string>& dirs, const std::string& progDir)
{
    FolderRecovery all;
    std::set<std::string> seen;
    const auto add = [](auto& to, const auto& from) { to.insert(to.end(), from.begin(), from.end()); };
    for (const std::string& dir : dirs) {
        if (!seen.insert(files::resolveCase(dir)).second)
            continue;
        const FolderRecovery done = RecoverFolder(dir);
        add(all.finished, done.finished);
        add(all.undone, done.undone);
        add(all.setAside, done.setAside);
        add(all.removed, done.removed);
        add(all.failures, done.failures);
        add(all.moved, done.moved);
    }
    if (!progDir.empty())
        RemoveProgramFolderLeftovers(progDir, all);
    const std::string text = recoveryMessage(all);
    if (!text.empty())
        MsgBox(text, MsgButtons::OK, MsgIcon::Exclamation);
    return all;
}

} // namespace qiv
