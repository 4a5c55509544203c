#include "CatMaint.h"

#include "CatMaintFiles.h"
#include "platform/IndexEngine.h"
#include "platform/Progress.h"
#include "platform/UserInterface.h"
#include "store/CatalogFiles.h"
#include "store/CatalogSession.h"
#include "store/CatalogSettings.h"
#include "store/FolderRecovery.h"
#include "store/KeyIndex.h"
#include "store/ProgramSettings.h"
#include "store/Prompts.h"
#include "store/Records.h"
#include "store/SafeOpen.h"
#include "store/SwitchOver.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <strings.h>

namespace qiv {

namespace {

CatalogHooks g_hooks;

std::string fileName(const std::string& path)
{
    return FileTitle(path);
}

// A catalogue's name in the window's boxes.
std::string shownName(const std::string& name)
{
    return upperAscii(name);
}

void rememberCurrentCatalog(const ProgramSettings& program, const std::string& pathNoExt)
{
    if (!SaveCurrentDB(program, pathNoExt))
        MsgBox("QIV.INI could not be written: the catalog to open at the next start is not saved.", MsgButtons::OK,
            MsgIcon::Exclamation);
}

// No catalogue is open any more.
void dropOpenCatalog(CatalogSession& s)
{
    s.CatName.clear();
    s.DatFile = 0;
    s.Lock.release();
    s.Fields = defaultFieldDefs();
    s.CatHeader = CatalogHeader {};
    if (g_hooks.disableCatalogCommands)
        g_hooks.disableCatalogCommands();
}

// The first file among names that exists in dir, empty when none does.
std::string firstExisting(const std::string& dir, const std::vector<std::string>& names)
{
    for (const std::string& n : names)
        if (catalogFileExists(dir + "/" + n))
            return fileName(onDiskPath(dir + "/" + n));
    return {};
}

// The files another catalogue named NAME would have, in dir, other than its
// entries file: a file left there would be taken over by the catalogue.
std::string takenFileOf(const std::string& dir, const std::string& name)
{
    std::vector<std::string> names = catalogFileNames(name);
    names.erase(names.begin()); // .DAT: tested on its own
    return firstExisting(dir, names);
}

// Writes a new catalogue: default settings, the format, an entries file with
// its header, under the build name NEW$$$; then gives the files the
// catalogue's name in one switch-over. On a failure the files written are
// removed again, and a kill leaves no file of the new name that the next
// recovery does not finish.
bool createCatalogFiles(
    const CatalogSession& session, const std::string& dir, const std::string& name, const CatalogFormat& format)
{
    CatalogHeader header = format.Header;
    header.EntryCount = 0;
    const std::string build = kNewBuildName;
    CommandWork work(dir, SwitchCommand::New, name);
    IoResult r = work.begin({build + ".SET", build + ".DAT"});
    if (r)
        r = SaveCatalogSettings(session, build, CatalogSettings {}, dir);
    if (r)
        r = WriteCatalogFormat(dir + "/" + build, format.Fields, header);
    // Read back what was written, so that a file cut short by a full disk
    // is not left as a catalogue.
    FieldDefs readFields;
    CatalogHeader readHeader;
    if (r
        && !(ReadCatalogFormat(dir, build, readFields, readHeader) && readHeader.EntryCount == 0
            && !layoutDiffers(readHeader, header)))
        r = IoResult::failed(kErrDamaged, catalogPath(dir, name, ".DAT"));
    if (r) {
        r = work.switchOver(
            {moveStep(work.dir(), build + ".SET", name + ".SET"), moveStep(work.dir(), build + ".DAT", name + ".DAT")});
        if (r)
            return true;
        if (r.changed) {
            MsgBox("Catalog " + name + " could not be given its name: " + writeFailureText(r)
                    + ". This is finished the next time the folder is listed. NEW Aborted.",
                MsgButtons::OK, MsgIcon::Exclamation);
            return false;
        }
    }
    work.abandon();
    const std::string cause
        = r.err == kErrDamaged ? std::string("it did not read back as written") : writeFailureText(r);
    MsgBox("Catalog " + name + " could not be written in " + dir + ": " + cause + ". NEW Aborted.", MsgButtons::OK,
        MsgIcon::Exclamation);
    return false;
}

// The path a file of catalogue name takes under newName in dir; empty, with
// error set, when it has none or (an index file) the log beside it cannot
// be written into it first: an index file moves without its log files.
std::string renamedPath(const std::string& dir, const std::string& leaf, const std::string& name,
    const std::string& newName, std::string& error)
{
    // The part of the file name after the catalogue name: the extension, or
    // the field digits and ".WDX" of an index file.
    if (leaf.size() == name.size() + 4)
        return dir + "/" + newName + upperAscii(leaf.substr(name.size()));
    std::string to;
    for (int field = 0; field < kFieldCount && to.empty(); ++field)
        if (::strcasecmp(IndexFileName(field, name).c_str(), leaf.c_str()) == 0)
            to = dir + "/" + IndexFileName(field, newName);
    if (to.empty()) {
        error = "no name for it";
        return {};
    }
    // What a log left by a stopped run holds goes into the file first, and
    // logs left under the new name go.
    if (SettleIndexFile(dir + "/" + leaf) != kNdxOk || (!catalogFileExists(to) && SettleIndexFile(to) != kNdxOk)) {
        // A file the engine cannot read says so; a refusal of the disk or
        // the folder is the cause, told of the file being renamed.
        IoResult r = LastIndexFailure();
        r.path = dir + "/" + leaf;
        error = r.err > 0 ? writeFailureText(r) : std::string("its log file could not be written into it");
        return {};
    }
    return to;
}

// Moves every file of a rename, under an intent record NAME.SWX: a kill at
// any moment is finished by the next recovery, and a failure puts the files
// moved so far back and drops the record. failedFile and error name a
// failure. The caller holds the locks of both names.
void moveCatalogFiles(const std::string& dir, const std::string& name,
    const std::vector<std::pair<std::string, std::string>>& moves, std::string& failedFile, std::string& error)
{
    SwitchRecord rec {SwitchCommand::Rename, name, {}, {}};
    for (const auto& [from, to] : moves)
        rec.steps.push_back(moveStep(dir, fileName(from), fileName(to)));
    if (const IoResult r = WriteSwitchRecord(dir, name, rec); !r) {
        failedFile = shownName(name);
        error = writeFailureText(r);
        return;
    }
    std::vector<std::pair<std::string, std::string>> done;
    for (const auto& [from, to] : moves) {
        if (!renameNoReplace(from, to, error)) {
            failedFile = fileName(from);
            break;
        }
        done.emplace_back(from, to);
    }
    if (!failedFile.empty()) {
        // Back to the old names, last moved first, under a record of that:
        // a kill part way is then finished back to the old names.
        SwitchRecord back {SwitchCommand::Rename, name, {}, {}};
        for (auto it = done.rbegin(); it != done.rend(); ++it)
            back.steps.push_back(moveStep(dir, fileName(it->second), fileName(it->first)));
        static_cast<void>(WriteSwitchRecord(dir, name, back));
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            std::string ignored;
            renameNoReplace(it->second, it->first, ignored);
        }
    }
    static_cast<void>(RemoveSwitchRecord(dir, name)); // left, the next recovery finishes the record
}

} // namespace

bool catalogNameIsFree(const std::string& dir, const std::string& name, const std::string& aborted)
{
    if (catalogFileExists(catalogPath(dir, name, ".DAT"))) {
        Beep();
        MsgBox("Catalog already exists. " + aborted);
        return false;
    }
    const std::string taken = takenFileOf(dir, name);
    if (!taken.empty()) {
        Beep();
        MsgBox("A file named " + taken + " already exists. " + aborted);
        return false;
    }
    return true;
}

void setCatalogHooks(CatalogHooks hooks)
{
    g_hooks = std::move(hooks);
}

const CatalogHooks& catalogHooks()
{
    return g_hooks;
}

// ---- the list ----------------------------------------------------------------

bool listsBefore(const std::string& a, const std::string& b)
{
    const int folded = ::strcasecmp(a.c_str(), b.c_str());
    return folded != 0 ? folded < 0 : a < b;
}

CatalogListItem catalogListItem(const std::string& dir, const std::string& name)
{
    CatalogListItem item;
    item.Name = name;
    FieldDefs fields;
    CatalogHeader header;
    if (ReadCatalogFormat(dir, name, fields, header))
        item.EntryCount = header.EntryCount;
    return item;
}

std::vector<CatalogListItem> FillCatalogList(const std::string& dir)
{
    // A command cut short in this folder is finished or undone first, so
    // the list shows whole catalogues only.
    RecoverFolderAndSay(dir);
    std::vector<std::string> stems = datFileStems(dir);
    std::sort(stems.begin(), stems.end(), listsBefore);
    std::vector<CatalogListItem> items;
    for (const std::string& stem : stems) {
        if (!catalogFileExists(catalogPath(dir, stem, ".SET"))) {
            MsgBox("Error loading catalog " + shownName(stem));
            continue;
        }
        items.push_back(catalogListItem(dir, stem));
    }
    return items;
}

std::string catalogListLine(const CatalogListItem& item)
{
    std::string line = item.Name;
    if (line.size() < 8)
        line.append(8 - line.size(), ' ');
    line += '\t';
    if (item.EntryCount >= 0)
        line += std::to_string(item.EntryCount);
    return line;
}

// ---- the open catalogue --------------------------------------------------------

bool isOpenCatalog(const CatalogSession& s, const std::string& dir, const std::string& name)
{
    if (s.CatName.empty() || name.empty())
        return false;
    const std::string open = catalogPath(s.DataDir, s.CatName, ".DAT");
    const std::string other = catalogPath(dir, name, ".DAT");
    if (catalogFileExists(open) && catalogFileExists(other))
        return sameFile(open, other);
    // One of them is gone: compare the paths themselves.
    char a[PATH_MAX];
    char b[PATH_MAX];
    const std::string dirA = ::realpath(onDiskPath(s.DataDir).c_str(), a) ? a : s.DataDir;
    const std::string dirB = ::realpath(onDiskPath(dir).c_str(), b) ? b : dir;
    return dirA == dirB && ::strcasecmp(s.CatName.c_str(), name.c_str()) == 0;
}

namespace {

void tellCountFailure(const CatalogSession& s, const IoResult& r, const std::string& outcome)
{
    const std::string part = r.changed ? "Part of it may be in " + r.fileName() + "." : std::string();
    MsgBox(failureMessage("The entry count of catalog " + shownName(s.CatName) + " could not be written", r,
               part.empty() || outcome.empty() ? part + outcome : part + " " + outcome),
        MsgButtons::OK, MsgIcon::Exclamation);
}

} // namespace

bool closeOpenCatalog(CatalogSession& s, const std::string& outcome)
{
    if (s.DatFile == 0)
        return true;
    const IoResult r = CloseCatalog(s, s.DatFile);
    s.DatFile = 0;
    if (!r)
        tellCountFailure(s, r, outcome);
    return static_cast<bool>(r);
}

bool writeOpenCatalogCount(const CatalogSession& s)
{
    if (s.CatName.empty() || s.DatFile <= 0)
        return true;
    const IoResult r = WriteChangedCatalogHeader(s.DatFile, s.CatHeader);
    if (!r)
        tellCountFailure(s, r, {});
    return static_cast<bool>(r);
}

bool reopenOpenCatalog(CatalogSession& s)
{
    if (s.CatName.empty())
        return false;
    s.DatFile = OpenCatalog(s, s.DataDir, s.CatName);
    if (s.DatFile > 0)
        return true;
    MsgBox("Catalog " + shownName(s.CatName) + " could not be opened again. No catalog selected.", MsgButtons::OK,
        MsgIcon::Exclamation);
    dropOpenCatalog(s);
    return false;
}

// ---- Select ----------------------------------------------------------------------

bool SelectCatalog(CatalogSession& s, const ProgramSettings& program, const std::string& dir, const std::string& name)
{
    const bool wasOpen = !s.CatName.empty();
    if (wasOpen) {
        IoResult r = SaveCatalogSettings(s, s.CatName, s.CatSettings, s.DataDir);
        if (s.DatFile != 0)
            r &= CloseCatalog(s, s.DatFile);
        s.DatFile = 0;
        if (!r)
            MsgBox(
                failureMessage(
                    "The settings and entry count of catalog " + shownName(s.CatName) + " could not be saved", r, {}),
                MsgButtons::OK, MsgIcon::Exclamation);
    }

    const int fileNo = OpenCatalog(s, dir, name);
    if (fileNo == 0) {
        // A catalogue another copy has open is no fault of the catalogue's:
        // the box says where it is.
        MsgBox(s.OpenHeldElsewhere ? s.OpenRefusal + " No catalog selected."
                                   : std::string("The default catalog is invalid or missing. No catalog selected."),
            MsgButtons::OK, MsgIcon::Exclamation);
        if (wasOpen)
            reopenOpenCatalog(s);
        return false;
    }

    if (!wasOpen && g_hooks.enableCatalogCommands)
        g_hooks.enableCatalogCommands();
    s.CatName = name;
    s.DatFile = fileNo;
    s.DataDir = dir;
    if (!ReadCatalogSettings(s, name, s.CatSettings)) {
        // No usable settings area: the defaults, not what the catalogue
        // open before left behind.
        s.CatSettings = CatalogSettings {};
        s.CurReportName.clear();
        s.CaseSensitive = false;
    }
    if (!s.CurReportName.empty() && g_hooks.loadReportFormat
        && !g_hooks.loadReportFormat(s.CurReportName, s.CatHeader)) {
        Beep();
        MsgBox("Report " + s.CurReportName + " is missing or invalid. No report selected.", MsgButtons::OK,
            MsgIcon::Exclamation);
        s.CurReportName.clear();
    }
    if (g_hooks.showSorted)
        g_hooks.showSorted(s.CatSettings.Sorted == 1);
    if (catalogFileExists(catalogPath(dir, name, ".MCR")) && g_hooks.loadMacros)
        g_hooks.loadMacros(s);
    rememberCurrentCatalog(program, dir + "/" + name);
    return true;
}

// ---- New -------------------------------------------------------------------------

std::optional<std::string> askNewCatalogName(
    const std::string& dir, const std::string& caption, const std::string& command)
{
    NamePrompt prompt;
    prompt.caption = caption;
    prompt.prompt = "Enter New Catalog Name";
    prompt.maxLength = 8;
    prompt.tag = "0";
    const std::optional<std::string> typed = EnterName(prompt);
    if (!typed)
        return std::nullopt;
    const std::string name = upperAscii(*typed);
    if (!isNewCatalogName(name)) {
        Beep();
        MsgBox("A catalog name is 1 to 8 letters and digits. " + command + " Aborted.");
        return std::nullopt;
    }
    if (!catalogNameIsFree(dir, name, command + " Aborted."))
        return std::nullopt;
    return name;
}

std::optional<std::string> NewCatalog(
    const CatalogSession& session, const std::string& dir, const std::string& highlighted, const EditFormat& edit)
{
    const std::optional<std::string> name = askNewCatalogName(dir, "New Catalog", "NEW");
    if (!name)
        return std::nullopt;

    CatalogFormat format = defaultCatalogFormat();
    if (!highlighted.empty()
        && MsgBox("Copy format from highlighted catalog " + shownName(highlighted) + "?", MsgButtons::YesNo,
               MsgIcon::Question)
            == AnsYes) {
        CatalogFormat other;
        if (ReadCatalogFormat(dir, highlighted, other.Fields, other.Header)) {
            format = other;
            format.Header.EntryCount = 0;
        } else {
            MsgBox("Error loading catalog " + shownName(highlighted));
        }
    }
    if (!edit(format, setupCaption(*name)))
        return std::nullopt;
    // The prompts and the dialog let the message loop run: look again.
    if (!catalogNameIsFree(dir, *name, "NEW Aborted."))
        return std::nullopt;
    if (!createCatalogFiles(session, dir, *name, format))
        return std::nullopt;
    return name;
}

// ---- Rename ------------------------------------------------------------------------

std::optional<std::string> RenameCatalog(
    CatalogSession& session, const ProgramSettings& program, const std::string& dir, const std::string& name)
{
    const std::optional<std::string> newName = askNewCatalogName(dir, "Rename Catalog", "Rename");
    if (!newName)
        return std::nullopt;
    // Both names are this copy's while the files move: no other copy opens
    // the old name or makes the new one meanwhile.
    std::vector<CatalogLock> locks(2);
    for (size_t i = 0; i < 2; ++i) {
        const std::string& which = i == 0 ? name : *newName;
        if (const IoResult r = LockCatalog(dir, which, locks[i]); !r) {
            MsgBox(lockFailureText(which, r) + " Rename Aborted.", MsgButtons::OK, MsgIcon::Exclamation);
            return std::nullopt;
        }
    }

    const bool open = isOpenCatalog(session, dir, name);
    if (open && !closeOpenCatalog(session, "Rename Aborted.")) {
        reopenOpenCatalog(session);
        return std::nullopt;
    }
    // Index changes still waiting in the engine go into the files before
    // the files move.
    FlushIndexes();

    std::string failedFile;
    std::string error;
    {
        BusyRun busy;
        DoEvents();
        std::vector<std::pair<std::string, std::string>> moves;
        for (const std::string& from : existingCatalogFiles(dir, name)) {
            const std::string to = renamedPath(dir, fileName(from), name, *newName, error);
            if (to.empty()) {
                failedFile = fileName(from);
                break;
            }
            moves.emplace_back(from, to);
        }
        if (failedFile.empty())
            moveCatalogFiles(dir, name, moves, failedFile, error);
    }

    if (!failedFile.empty()) {
        MsgBox("Could not rename " + failedFile + ": " + error + ". Rename Aborted.", MsgButtons::OK,
            MsgIcon::Exclamation);
        if (open)
            reopenOpenCatalog(session);
        return std::nullopt;
    }
    if (open) {
        session.CatName = *newName;
        if (reopenOpenCatalog(session))
            rememberCurrentCatalog(program, session.DataDir + "/" + *newName);
    }
    return newName;
}

// ---- Delete ------------------------------------------------------------------------

bool DeleteCatalog(
    CatalogSession& session, const ProgramSettings& program, const std::string& dir, const std::string& name)
{
    if (MsgBox("Really want to delete catalog " + shownName(name) + "?", MsgButtons::YesNo, MsgIcon::Question)
        != AnsYes)
        return false;
    CatalogLock lock;
    if (const IoResult r = LockCatalog(dir, name, lock); !r) {
        MsgBox(lockFailureText(name, r) + " Catalog " + shownName(name) + " was not deleted.", MsgButtons::OK,
            MsgIcon::Exclamation);
        return false;
    }

    const bool open = isOpenCatalog(session, dir, name);
    if (open) {
        // The header is written although the files go: a failure here
        // matters to nobody, so no box.
        (void)CloseCatalog(session, session.DatFile);
        session.DatFile = 0;
    }
    FlushIndexes();

    std::string failedFile;
    std::string error;
    bool anyDeleted = false;
    {
        BusyRun busy;
        DoEvents();
        // The removals are recorded first: a kill part way is finished by
        // the next recovery.
        const std::vector<std::string> paths = existingCatalogFiles(dir, name);
        SwitchRecord rec {SwitchCommand::Delete, name, {}, {}};
        for (const std::string& path : paths)
            rec.steps.push_back(removeStep(fileName(path)));
        const IoResult recorded = WriteSwitchRecord(dir, name, rec);
        if (!recorded) {
            failedFile = shownName(name);
            error = writeFailureText(recorded);
        }
        // The entries file goes first: once it is gone the rest is no
        // catalogue, so a failure later cannot leave half of one.
        for (const std::string& path : failedFile.empty() ? paths : std::vector<std::string> {}) {
            const std::string leaf = fileName(path);
            bool ok = true;
            if (isIndexFile(leaf)) {
                ok = RemoveIndexFile(path) == kNdxOk;
                if (!ok) {
                    IoResult r = LastIndexFailure();
                    r.path = path;
                    error = r.err > 0 ? writeFailureText(r) : std::string("the file could not be removed");
                }
            } else {
                ok = removeFile(path, error);
            }
            if (!ok) {
                failedFile = leaf;
                break;
            }
            anyDeleted = true;
        }
        if (recorded)
            static_cast<void>(RemoveSwitchRecord(dir, name));
    }

    if (!anyDeleted && !failedFile.empty()) {
        MsgBox("Could not delete " + failedFile + ": " + error + ". Catalog " + shownName(name) + " was not deleted.",
            MsgButtons::OK, MsgIcon::Exclamation);
        if (open)
            reopenOpenCatalog(session);
        return false;
    }
    if (!failedFile.empty())
        MsgBox(
            "Catalog " + shownName(name) + " was deleted, but " + failedFile + " could not be removed: " + error + ".",
            MsgButtons::OK, MsgIcon::Exclamation);
    if (open) {
        dropOpenCatalog(session);
        rememberCurrentCatalog(program, "");
    }
    return true;
}

} // namespace qiv
