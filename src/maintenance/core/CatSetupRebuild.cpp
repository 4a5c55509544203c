// Change Format: the edited format is written as the temporary catalogue
// TMP$$$ first (setup file, and for a change of lengths every entry), the
// result is checked, and only then do the temporary files take the place of
// the old ones, each by one rename. Until that moment the catalogue's own
// files are only read.

#include "CatMaint.h"
#include "CatMaintFiles.h"
#include "CatSetup.h"
#include "EntryBatch.h"
#include "platform/Files.h"
#include "platform/Progress.h"
#include "platform/UserInterface.h"
#include "store/CatalogFiles.h"
#include "store/CatalogSession.h"
#include "store/Records.h"
#include "store/SafeOpen.h"
#include "store/SwitchOver.h"
#include "store/WriteUndo.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qiv {

namespace {

// The old setup file is kept under this name while its replacement is put
// in place, so that a failure of the second rename can bring it back.
constexpr const char* kOldSetupExt = ".OST";

// Why a change failed; empty while all goes well.
struct Failure
{
    std::string cause;
    // The catalogue could not be put back as it was.
    bool damaged = false;
    // The gauge's Cancel stopped the rebuild before anything was replaced.
    bool cancelled = false;
    bool failed() const { return cancelled || !cause.empty(); }
    bool set(std::string text)
    {
        if (cause.empty())
            cause = std::move(text);
        return false;
    }
    // What could not be done, and why (the cause names the file).
    bool set(const std::string& what, const IoResult& r, bool reading = false)
    {
        return set(what + ": " + (reading ? readFailureText(r) : writeFailureText(r)));
    }
};

std::string tmpPath(const std::string& dir, const char* ext)
{
    return catalogPath(dir, kRebuildName, ext);
}

void removeTemporaryFiles(const std::string& dir, bool keepOldSetup = false)
{
    std::string ignored;
    std::vector<const char*> exts = {".SET", ".DAT"};
    if (!keepOldSetup)
        exts.push_back(kOldSetupExt);
    for (const char* ext : exts)
        if (catalogFileExists(tmpPath(dir, ext)))
            removeFile(onDiskPath(tmpPath(dir, ext)), ignored);
}

// Reads the whole file; the failure names it.
IoResult readWholeFile(const std::string& path, std::string& bytes)
{
    const std::string real = onDiskPath(path);
    const int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return IoResult::failed(errno, real);
    bytes.clear();
    char buf[1 << 14];
    int err = 0;
    for (;;) {
        const ssize_t got = ::read(fd, buf, sizeof buf);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            err = got < 0 ? errno : 0;
            break;
        }
        bytes.append(buf, static_cast<size_t>(got));
    }
    ::close(fd);
    return err == 0 ? IoResult::done() : IoResult::failed(err, real);
}

int64_t sizeOf(const std::string& path)
{
    struct stat st;
    return ::stat(onDiskPath(path).c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

// Puts the file's contents on the disk before it is renamed into place.
IoResult syncFile(const std::string& path)
{
    const std::string real = onDiskPath(path);
    const int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return IoResult::failed(errno, real);
    const int err = ::fsync(fd) == 0 ? 0 : errno;
    if (::close(fd) != 0 && err == 0)
        return IoResult::failed(errno, real);
    return err == 0 ? IoResult::done() : IoResult::failed(err, real);
}

// Writes bytes as a new file at path through the numbered files (removed
// again when it cannot be written whole).
IoResult writeNewFile(const std::string& path, const std::string& bytes)
{
    return WriteNewFile(path, bytes, 0666);
}

// TMP$$$.SET: the old setup file whole (its settings area and every other
// byte), then the new definitions over it; TMP$$$.DAT: the new header.
bool writeTemporaryCatalog(
    const std::string& dir, const CatalogFormat& format, const std::string& oldSetup, Failure& failure)
{
    const std::string setPath = tmpPath(dir, ".SET");
    if (const IoResult r = writeNewFile(setPath, oldSetup); !r)
        return failure.set("the temporary file " + FileTitle(setPath) + " could not be written", r);
    if (const IoResult r = WriteCatalogFormat(dir + "/" + kRebuildName, format.Fields, format.Header); !r)
        return failure.set("the temporary catalog " + std::string(kRebuildName) + " could not be written", r);
    // What was written must read back as the new format.
    FieldDefs fields;
    CatalogHeader header;
    if (!ReadCatalogFormat(dir, kRebuildName, fields, header) || header.EntryCount != format.Header.EntryCount
        || layoutDiffers(header, format.Header))
        return failure.set("the temporary catalog " + std::string(kRebuildName) + " did not read back as written");
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].Attr != format.Fields[i].Attr)
            return failure.set("the temporary catalog " + std::string(kRebuildName) + " did not read back as written");
    const auto expected = static_cast<int64_t>(std::max<size_t>(oldSetup.size(), 1076));
    if (sizeOf(setPath) != expected)
        return failure.set("the temporary file " + FileTitle(setPath) + " has the wrong length");
    return true;
}

// The entry in the new layout: each line in use holds the start of its old
// text, filled with blanks to its new length.
void convertEntry(
    const EntryRecord& in, const CatalogHeader& oldHeader, const CatalogHeader& newHeader, EntryRecord& out)
{
    out.Status = in.Status;
    out.NextRec = in.NextRec;
    out.PrevRec = in.PrevRec;
    out.MemoRec = in.MemoRec;
    for (size_t i = 0; i < static_cast<size_t>(kFieldCount); ++i) {
        const auto newLen = static_cast<size_t>(std::max<int16_t>(newHeader.FieldLen[i], 0));
        const auto oldLen = static_cast<size_t>(std::max<int16_t>(oldHeader.FieldLen[i], 0));
        std::string& text = out.Text[i];
        text.assign(newLen, ' ');
        if (newLen > 0 && oldLen > 0)
            text.replace(0, std::min(newLen, oldLen), in.Text[i], 0, std::min(newLen, oldLen));
    }
}

// Every entry, deleted ones included, from NAME.DAT into TMP$$$.DAT at the
// same numbers.
bool copyEntries(const std::string& dir, const std::string& name, const CatalogHeader& oldHeader,
    const CatalogHeader& newHeader, Failure& failure)
{
    const int32_t count = oldHeader.EntryCount;
    if (count == 0)
        return true;
    const std::string oldPath = catalogPath(dir, name, ".DAT");
    // Every slot must be there: a file cut short would give entries of NULs.
    int oldUsed = 0;
    for (const int16_t w : oldHeader.FieldLen)
        oldUsed += std::max<int16_t>(w, 0);
    const int64_t needed = static_cast<int64_t>(count) * oldHeader.RecLen + oldUsed + 16;
    if (sizeOf(oldPath) < needed)
        return failure.set(FileTitle(onDiskPath(oldPath)) + " holds fewer entries than its header counts");

    // Opened without the "File Error" boxes: the one message says why.
    const int oldNo = OpenQuietly(onDiskPath(oldPath), FileInput);
    if (oldNo == 0)
        return failure.set(FileTitle(oldPath) + " could not be opened", LastSafeOpenFailure(), true);
    const std::string newPath = tmpPath(dir, ".DAT");
    const std::string newFile = "the temporary file " + std::string(kRebuildName) + ".DAT";
    const int newNo = OpenQuietly(newPath, FileBinary);
    if (newNo == 0) {
        files::close(oldNo);
        return failure.set(newFile + " could not be opened", LastSafeOpenFailure());
    }
    EntryRecord in;
    EntryRecord out;
    EntryBatch batch(newHeader, newNo);
    BusyRun rebuilding(static_cast<float>(count), "Rebuilding Catalog....", true);
    bool ok = true;
    for (int32_t r = 1; r <= count && ok; ++r) {
        if (StepProgress()) {
            failure.cancelled = true;
            ok = false;
            break;
        }
        if (!ReadEntry(in, oldHeader, r, oldNo)) {
            ok = failure.set("entry " + std::to_string(r) + " could not be read", LastFileFailure(oldPath), true);
            break;
        }
        convertEntry(in, oldHeader, newHeader, out);
        if (!batch.add(out, r))
            ok = failure.set(newFile + " could not be written", batch.failure());
    }
    ok = ok && (batch.flush() || failure.set(newFile + " could not be written", batch.failure()));
    rebuilding.end();
    ok = ok
        && (files::sync(newNo) || failure.set(newFile + " could not be written to the disk", LastFileFailure(newPath)));
    const bool closedNew = files::close(newNo);
    const IoResult closeFailed = LastFileFailure(newPath);
    files::close(oldNo);
    return ok && (closedNew || failure.set(newFile + " could not be closed", closeFailed));
}

// Puts TMP$$$.SET (and TMP$$$.DAT when the entries were rebuilt) in place of
// the catalogue's files. The setup file goes first; should the entries file
// then fail, the old setup file comes back, so the catalogue is the old one.
// An intent record NAME.SWX names the renames while they are under way, so
// a kill between them is finished by the next recovery; the putting back
// replaces it with a record of its own.
bool replaceFiles(const std::string& dir, const std::string& name, bool withEntries, const std::string& oldSetup,
    CommandWork& work, Failure& failure)
{
    const std::string setPath = onDiskPath(catalogPath(dir, name, ".SET"));
    const std::string datPath = onDiskPath(catalogPath(dir, name, ".DAT"));
    const std::string keptSet = tmpPath(dir, kOldSetupExt);
    IoResult synced = syncFile(tmpPath(dir, ".SET"));
    if (synced && withEntries)
        synced = syncFile(tmpPath(dir, ".DAT"));
    if (!synced)
        return failure.set("the temporary files could not be written to the disk", synced);
    if (withEntries) {
        IoResult kept = writeNewFile(keptSet, oldSetup);
        if (kept)
            kept = syncFile(keptSet);
        if (!kept)
            return failure.set("a copy of " + FileTitle(setPath) + " could not be kept", kept);
    }

    const std::string recordDir = onDiskPath(dir);
    SwitchRecord rec {SwitchCommand::ChangeFormat, name, work.temporaries(), {}};
    rec.steps.push_back(moveStep(recordDir, FileTitle(tmpPath(dir, ".SET")), FileTitle(setPath)));
    if (withEntries)
        rec.steps.push_back(moveStep(recordDir, FileTitle(tmpPath(dir, ".DAT")), FileTitle(datPath)));
    if (withEntries) {
        if (const IoResult r = WriteSwitchRecord(recordDir, name, rec); !r)
            return failure.set("the record of the change could not be written: " + writeFailureText(r));
        work.handOver();
    }
    std::string error;
    if (!renameReplacing(tmpPath(dir, ".SET"), setPath, error)) {
        static_cast<void>(RemoveSwitchRecord(recordDir, name));
        return failure.set(FileTitle(setPath) + " could not be replaced: " + error);
    }
    if (withEntries && !renameReplacing(tmpPath(dir, ".DAT"), datPath, error)) {
        SwitchRecord back {SwitchCommand::ChangeFormat, name, work.temporaries(), {}};
        back.steps.push_back(moveStep(recordDir, FileTitle(keptSet), FileTitle(setPath)));
        std::string undo;
        const IoResult recorded = WriteSwitchRecord(recordDir, name, back);
        if (!recorded || !renameReplacing(keptSet, setPath, undo)) {
            failure.damaged = true;
            if (!recorded)
                undo = writeFailureText(recorded);
            return failure.set(FileTitle(datPath) + " could not be replaced (" + error + ") and " + FileTitle(setPath)
                + " could not be put back (" + undo + "); the old definitions are kept in " + FileTitle(keptSet));
        }
        // The temporaries go before the record that names them.
        static_cast<void>(removeTemporary(recordDir, FileTitle(tmpPath(dir, ".DAT"))));
        static_cast<void>(RemoveSwitchRecord(recordDir, name));
        return failure.set(FileTitle(datPath) + " could not be replaced: " + error);
    }
    // The kept set-up goes before the record that names it.
    std::string ignored;
    removeFile(keptSet, ignored);
    if (withEntries)
        static_cast<void>(RemoveSwitchRecord(recordDir, name));
    return true;
}

bool rewriteCatalog(const std::string& dir, const std::string& name, const CatalogFormat& current,
    const CatalogFormat& edited, bool rebuild, Failure& failure)
{
    // The temporary catalogue is made under this command's record; a file
    // of its name that is there already is someone else's and stops it.
    CommandWork work(dir, SwitchCommand::ChangeFormat, name);
    const std::string build = kRebuildName;
    if (const IoResult r = work.begin({build + ".SET", build + ".DAT", build + kOldSetupExt}); !r)
        return failure.set(writeFailureText(r));
    std::string oldSetup;
    if (const IoResult r = readWholeFile(catalogPath(dir, name, ".SET"), oldSetup); !r)
        return failure.set(FileTitle(r.path) + " could not be read", r, true);

    bool ok = writeTemporaryCatalog(dir, edited, oldSetup, failure);
    if (ok && rebuild)
        ok = copyEntries(dir, name, current.Header, edited.Header, failure);
    if (ok && rebuild) {
        const int32_t count = edited.Header.EntryCount;
        const int64_t expected = count == 0 ? kHeaderLen : static_cast<int64_t>(count + 1) * edited.Header.RecLen;
        if (sizeOf(tmpPath(dir, ".DAT")) != expected)
            ok = failure.set("the temporary file " + std::string(kRebuildName) + ".DAT has the wrong length");
    }
    if (ok) {
        std::string error;
        if (!rebuild && !removeFile(onDiskPath(tmpPath(dir, ".DAT")), error))
            ok = failure.set("the temporary file " + std::string(kRebuildName) + ".DAT could not be removed: " + error);
    }
    ok = ok && replaceFiles(dir, name, rebuild, oldSetup, work, failure);
    removeTemporaryFiles(dir, failure.damaged);
    return ok;
}

} // namespace

bool ChangeFormat(CatalogSession& session, const std::string& dir, const std::string& name, const EditFormat& edit)
{
    const std::string shown = upperAscii(name);
    if (::strcasecmp(name.c_str(), kRebuildName) == 0) {
        MsgBox("The format of catalog " + shown + " cannot be changed: " + kRebuildName
                + " is the name under which catalogs are rebuilt.",
            MsgButtons::OK, MsgIcon::Exclamation);
        return false;
    }
    CatalogFormat old;
    if (!ReadCatalogFormat(dir, name, old.Fields, old.Header)) {
        MsgBox("Error loading catalog " + shown);
        return false;
    }
    CatalogFormat edited = old;
    if (!edit(edited, setupCaption(name)))
        return false;
    DoEvents();

    const bool rebuild = layoutDiffers(old.Header, edited.Header);
    if (rebuild && MsgBox("Field lengths were changed. About to rebuild catalog.", MsgButtons::OKCancel) != AnsOK)
        return false;

    const bool open = isOpenCatalog(session, dir, name);
    if (open && !closeOpenCatalog(session, "Catalog " + shown + " was not changed.")) {
        reopenOpenCatalog(session);
        return false;
    }

    Failure failure;
    {
        BusyRun busy;
        // Read again now that the open catalogue's entry count is in its
        // file; the layout must still be the one the dialog started from.
        CatalogFormat current;
        if (!ReadCatalogFormat(dir, name, current.Fields, current.Header))
            failure.set(FileTitle(catalogPath(dir, name, ".DAT")) + " could not be read");
        else if (layoutDiffers(current.Header, old.Header) || current.Header.EntryCount < 0
            || !isUsableLayout(current.Header))
            failure.set("the catalog's layout on disk is not the one that was edited");
        else {
            edited.Header.EntryCount = current.Header.EntryCount;
            rewriteCatalog(dir, name, current, edited, rebuild, failure);
        }
    }
    if (failure.cancelled)
        MsgBox("Change Format aborted. Catalog " + shown + " was left as it was.");
    else if (failure.failed())
        MsgBox("Change Format failed: " + failure.cause + "."
                + (failure.damaged ? std::string() : " Catalog " + shown + " was not changed."),
            MsgButtons::OK, MsgIcon::Exclamation);
    if (open)
        reopenOpenCatalog(session);
    return !failure.failed();
}

} // namespace qiv
