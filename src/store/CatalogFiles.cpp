#include "CatalogFiles.h"

#include "CatalogSettings.h"
#include "EntryUpdate.h"
#include "FolderRecovery.h"
#include "SafeOpen.h"
#include "platform/Files.h"
#include "platform/UserInterface.h"

#include <cerrno>
#include <sys/stat.h>

namespace qiv {

namespace {

// Size in bytes of an existing file, -1 when there is none.
int64_t fileSize(const std::string& path)
{
    struct stat st;
    const std::string resolved = files::resolveCase(path);
    if (::stat(resolved.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return static_cast<int64_t>(st.st_size);
}

void resetCatalogSetup(FieldDefs& fields, CatalogHeader& header)
{
    header = CatalogHeader {};
    fields = defaultFieldDefs();
}

// Records in the session why OpenCatalog refuses and answers 0.
int refuse(CatalogSession& session, std::string why)
{
    session.OpenRefusal = std::move(why);
    return 0;
}

// What the recovery at an open did, said in one box when the open ends,
// whichever way it ends.
class RecoveryNote
{
public:
    explicit RecoveryNote(std::string text)
        : m_text(std::move(text))
    {
    }
    ~RecoveryNote()
    {
        if (!m_text.empty())
            MsgBox(m_text, MsgButtons::OK, MsgIcon::Exclamation);
    }
    RecoveryNote(const RecoveryNote&) = delete;
    RecoveryNote& operator=(const RecoveryNote&) = delete;
    void add(const std::string& line) { m_text += (m_text.empty() || line.empty() ? "" : "\r") + line; }

private:
    std::string m_text;
};

} // namespace

int OpenCatalog(CatalogSession& session, const std::string& dir, const std::string& name)
{
    session.OpenRefusal.clear();
    session.OpenHeldElsewhere = false;
    if (!isValidCatalogName(name))
        return refuse(session, NotACatalogNameText(name));
    // The catalogue is this copy's from here on; another copy that has it
    // open keeps it.
    CatalogLock lock;
    if (const IoResult locked = LockCatalog(dir, name, lock); !locked) {
        session.OpenHeldElsewhere = locked.err == kErrInUse;
        return refuse(session, lockFailureText(name, locked));
    }
    // A command on the folder's files that was cut short is finished or
    // undone first: this catalogue may be one it was changing.
    RecoveryNote said(recoveryMessage(RecoverFolder(dir)));
    const std::string datPath = catalogPath(dir, name, ".DAT");
    const std::string setPath = catalogPath(dir, name, ".SET");

    // Missing or empty files: refused, the records keep what they held.
    const int64_t datSize = FileExists(datPath) ? fileSize(datPath) : -1;
    if (datSize <= 0)
        return refuse(session, name + (datSize < 0 ? ".DAT is missing." : ".DAT is empty."));
    const int64_t setSize = FileExists(setPath) ? fileSize(setPath) : -1;
    if (setSize <= 0)
        return refuse(session, name + (setSize < 0 ? ".SET is missing." : ".SET is empty."));

    // Files too short to hold a header or the definitions, and formats that
    // cannot be read, are refused with the records reset.
    std::string why;
    if (datSize < kHeaderLen)
        why = name + ".DAT is too short to hold its header: it is damaged.";
    else if (setSize < kFieldDefsLen)
        why = name + ".SET is too short to hold the field definitions: it is damaged.";
    if (!why.empty() || !ReadCatalogFormat(dir, name, session.Fields, session.CatHeader, why)) {
        resetCatalogSetup(session.Fields, session.CatHeader);
        return refuse(session, why);
    }

    // A negative count is refused with the records as read.
    if (session.CatHeader.EntryCount < 0)
        return refuse(session, "The header of " + name + ".DAT is damaged: its entry count is negative.");

    // Widths that do not fit the slot length would make every slot overlap
    // its neighbour: refused like a catalogue with a bad first entry.
    if (!isUsableLayout(session.CatHeader)) {
        resetCatalogSetup(session.Fields, session.CatHeader);
        return refuse(
            session, "The header of " + name + ".DAT is damaged: its field widths do not fit its record length.");
    }

    const int fileNo = SafeOpen(datPath, FileBinary);
    if (fileNo == 0)
        return refuse(session, OpenFailureText(datPath));

    // A change that was cut short is undone before anything is read: the
    // first entry may be the one that was being written. A catalogue whose
    // change cannot be undone now (a write-protected disk) still opens for
    // reading; its next change tries again first.
    std::string note;
    if (const IoResult r = RecoverCatalog(dir, name, fileNo, session.Fields, session.CatHeader, &note);
        !r && (r.err == ELOOP || r.err == kErrNotOrdinary))
        note = "The journal " + FileTitle(r.path) + " of catalog " + name + " cannot be used: " + readFailureText(r)
            + ". The catalog can be read, but no change to it can be saved until that file is moved away.";
    said.add(note);

    EntryRecord first;
    if (session.CatHeader.EntryCount == 0) {
        session.Lock = std::move(lock);
        return fileNo;
    }
    if (ReadEntry(first, session.CatHeader, 1, fileNo)) {
        if (first.Status == StatusActive || first.Status == StatusDeleted) {
            session.Lock = std::move(lock);
            return fileNo;
        }
        why = "The first entry of " + name + ".DAT is neither active nor deleted: the file is damaged.";
    } else {
        why = ReadFailureSentence(IoResult::failed(files::lastError(), datPath));
    }
    files::close(fileNo);
    resetCatalogSetup(session.Fields, session.CatHeader);
    return refuse(session, why);
}

IoResult CloseCatalog(const CatalogSession& session, int fileNo)
{
    if (!files::isOpen(fileNo))
        return IoResult::failed(EBADF, {});
    IoResult r = WriteChangedCatalogHeader(fileNo, session.CatHeader);
    const std::string path = files::pathOf(fileNo);
    if (!files::close(fileNo))
        r &= IoResult::failed(files::lastError(), path);
    return r;
}

IoResult InitCatalogSetup(const CatalogSession& session, const std::string& dir, const std::string& name,
    FieldDefs& fields, CatalogHeader& header)
{
    resetCatalogSetup(fields, header);
    return SaveCatalogSettings(session, name, CatalogSettings {}, dir);
}

} // namespace qiv
