#include "Purge.h"

#include "EntryBatch.h"
#include "ReIndex.h"

#include "platform/Files.h"
#include "platform/IndexEngine.h"
#include "platform/Progress.h"
#include "platform/UserInterface.h"
#include "store/CatalogFiles.h"
#include "store/CatalogSettings.h"
#include "store/SafeOpen.h"
#include "store/SwitchOver.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <vector>

namespace qiv {

namespace {

constexpr const char* kQuestion = "This operation will PERMANENTLY erase all\rrecords marked as deleted. Proceed?";
constexpr const char* kWorkSuffix = ".tmp";

// Copies bytes [from, to) of one open file into another at the same
// offsets. The failure names the file that could not be read or written,
// and whether it was the read (readFailed).
IoResult copyRange(int src, int dst, int64_t from, int64_t to, bool& readFailed)
{
    std::vector<char> buf(1 << 20);
    readFailed = false;
    for (int64_t pos = from; pos < to;) {
        const auto n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(buf.size()), to - pos));
        if (files::readAt(src, pos, buf.data(), n) < 0) {
            readFailed = true;
            return LastFileFailure(src);
        }
        if (!files::writeAt(dst, pos, buf.data(), n))
            return LastFileFailure(dst);
        pos += static_cast<int64_t>(n);
    }
    return IoResult::done();
}

// The new entries file while it is written; deleted again unless it took
// the old one's place.
class WorkFile
{
public:
    explicit WorkFile(std::string path)
        : m_path(std::move(path))
    {
    }
    ~WorkFile() { drop(); }
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;

    // Made new: the command's record names it, and a file of its name that
    // is there is not the program's to write into. The command's message
    // tells a failure: no box here.
    IoResult open(const std::string& like)
    {
        m_no = files::freeFile();
        if (m_no == 0 || files::openNew(m_no, m_path, files::Binary) != 0) {
            m_no = 0;
            return IoResult::failed(files::lastError(), m_path);
        }
        m_made = true;
        struct stat st;
        if (::stat(like.c_str(), &st) == 0)
            ::chmod(m_path.c_str(), st.st_mode & 07777);
        return files::truncate(m_no, 0) ? IoResult::done() : LastFileFailure(m_no);
    }
    int no() const { return m_no; }
    const std::string& path() const { return m_path; }
    // The file now holds the catalogue's entries under the other name: it
    // is no longer ours to delete. Answers its number.
    int keep()
    {
        const int n = m_no;
        m_no = 0;
        m_kept = true;
        return n;
    }
    void drop()
    {
        if (m_no != 0)
            files::close(m_no);
        m_no = 0;
        if (m_made && !m_kept)
            files::removePath(m_path);
    }

private:
    std::string m_path;
    int m_no = 0;
    bool m_made = false; // made by open: ours to remove
    bool m_kept = false;
};

class PurgeRun
{
public:
    explicit PurgeRun(CatalogSession& catalog)
        : m_catalog(catalog)
    {
    }
    PurgeOutcome run();

private:
    // What could not be done, and why: the cause names the file.
    bool fail(const std::string& what, const IoResult& r, bool reading = false)
    {
        m_failure = what + ": " + (reading ? readFailureText(r) : writeFailureText(r));
        return false;
    }
    bool failWriting(const IoResult& r) { return fail("the work file could not be written", r); }
    // Why the command could not begin: the cause alone.
    bool failBecause(const IoResult& r)
    {
        m_failure = writeFailureText(r);
        return false;
    }
    bool writeCompacted(WorkFile& work, KeyIndexRebuild& rebuild, CatalogHeader& compacted);
    bool copyKeptEntries(WorkFile& work, KeyIndexRebuild& rebuild, int32_t& kept);
    bool putInPlace(WorkFile& work, KeyIndexRebuild& rebuild, const std::string& datPath,
        const CatalogHeader& compacted, CommandWork& command);

    CatalogSession& m_catalog;
    std::string m_failure;
    std::string m_unfinished; // why the switch-over stopped part way
    bool m_cancelled = false; // the gauge's Cancel stopped the copy
};

// Copies the entries that are not deleted into the work file at numbers
// from 1, and their keys into the new indexes, under the gauge; kept gets
// their number. False after a failure (m_failure set) or a Cancel
// (m_cancelled set): nothing but the work files has been written then.
bool PurgeRun::copyKeptEntries(WorkFile& work, KeyIndexRebuild& rebuild, int32_t& kept)
{
    const CatalogSession& st = m_catalog;
    const CatalogHeader& header = st.CatHeader;
    BusyRun purging(static_cast<float>(header.EntryCount), "Purging deleted entries....", true);
    EntryRecord entry;
    EntryBatch batch(header, work.no());
    int32_t w = 1;
    bool ok = true;
    for (int32_t r = 1; r <= header.EntryCount && ok; ++r) {
        if (StepProgress()) {
            m_cancelled = true;
            ok = false;
        } else if (!ReadEntry(entry, header, r, st.DatFile)) {
            ok = fail("entry " + std::to_string(r) + " could not be read", LastFileFailure(st.DatFile), true);
        } else if (entry.Status != StatusDeleted) {
            if (!batch.add(entry, w))
                ok = failWriting(batch.failure());
            else if (!rebuild.add(entry, w))
                ok = fail("the key indexes could not be built", LastIndexFailure());
            ++w;
        }
    }
    if (ok && !batch.flush())
        ok = failWriting(batch.failure());
    purging.end();
    kept = w - 1;
    return ok;
}

bool PurgeRun::writeCompacted(WorkFile& work, KeyIndexRebuild& rebuild, CatalogHeader& compacted)
{
    const CatalogSession& st = m_catalog;
    const CatalogHeader& header = st.CatHeader;
    const int64_t recLen = header.RecLen;
    const int64_t oldLength = files::length(st.DatFile);
    if (oldLength < 0)
        return fail("the entries file could not be read", LastFileFailure(st.DatFile), true);

    // Slot 0 as it was (the header is written last, with the new count).
    bool readFailed = false;
    if (const IoResult r = copyRange(st.DatFile, work.no(), 0, std::min(recLen, oldLength), readFailed); !r)
        return readFailed ? fail("the entries file could not be read", r, true) : failWriting(r);

    int32_t kept = 0;
    if (!copyKeptEntries(work, rebuild, kept))
        return false;

    // The slots after the last kept entry keep what they held, as they
    // would have if the entries had been moved down in place.
    compacted = header;
    compacted.EntryCount = kept;
    const int64_t tailStart = (static_cast<int64_t>(compacted.EntryCount) + 1) * recLen;
    if (const IoResult r = copyRange(st.DatFile, work.no(), tailStart, oldLength, readFailed); !r)
        return readFailed ? fail("the entries file could not be read", r, true) : failWriting(r);
    if (const IoResult r = WriteCatalogHeader(work.no(), compacted); !r)
        return failWriting(r);
    if (!files::sync(work.no()))
        return failWriting(LastFileFailure(work.no()));
    if (!rebuild.finish())
        return fail("the key indexes could not be written", rebuild.failure());
    return true;
}

// Marks the catalogue unsorted, then puts the new entries file and the new
// key indexes in place in one switch-over (so a kill at any moment leaves
// the old entries with the old indexes or the new with the new); the open
// entries file is then the new one. On a failure before the switch began
// the settings are put back and the old files are untouched.
bool PurgeRun::putInPlace(WorkFile& work, KeyIndexRebuild& rebuild, const std::string& datPath,
    const CatalogHeader& compacted, CommandWork& command)
{
    CatalogSession& st = m_catalog;
    const CatalogSettings before = st.CatSettings;
    st.CatSettings.Sorted = 0;
    if (const IoResult saved = SaveCatalogSettings(st, st.CatName, st.CatSettings, st.DataDir); !saved) {
        st.CatSettings = before;
        // The save writes nothing when it fails; the second one only makes sure.
        static_cast<void>(SaveCatalogSettings(st, st.CatName, st.CatSettings, st.DataDir));
        return fail("the catalog settings could not be saved", saved);
    }
    const std::string dir = files::resolveCase(st.DataDir);
    std::vector<SwitchStep> steps {moveStep(dir, FileTitle(work.path()), FileTitle(datPath))};
    IoResult settled; // every new index file whole on its own, or why not
    const auto indexes = rebuild.handOver();
    for (const auto& [temp, target] : indexes) {
        // The new index file is whole on its own, without a log beside it.
        if (settled && SettleIndexFile(temp) != kNdxOk) {
            settled = LastIndexFailure();
            settled.err = settled.err == 0 ? EIO : settled.err;
            settled.path = temp;
        }
        steps.push_back(moveStep(dir, FileTitle(temp), FileTitle(target)));
    }
    const IoResult r = settled ? command.switchOver(std::move(steps)) : settled;
    if (!r && !r.changed) {
        for (const auto& paths : indexes)
            RemoveIndexFile(paths.first);
        st.CatSettings = before;
        static_cast<void>(SaveCatalogSettings(st, st.CatName, st.CatSettings, st.DataDir));
        return settled ? fail("the new files could not be put in place", r)
                       : fail("the new index files could not be completed", settled);
    }
    if (!r) {
        // The switch stopped part way and its record stays: the open that
        // follows finishes it, or the next one does.
        files::close(work.keep());
        files::close(st.DatFile);
        m_unfinished = writeFailureText(r);
        st.DatFile = OpenCatalog(st, dir, st.CatName);
        return true;
    }
    // The work file's number already holds the new file; a number opened
    // under the catalogue's own name is preferred, so that it is known by
    // that name.
    const int workNo = work.keep();
    int newNo = SafeOpen(datPath, FileBinary);
    if (newNo == 0)
        newNo = workNo;
    else
        files::close(workNo);
    files::close(st.DatFile);
    st.DatFile = newNo;
    st.CatHeader = compacted;
    return true;
}

PurgeOutcome PurgeRun::run()
{
    if (MsgBox(kQuestion, MsgButtons::YesNo, MsgIcon::Question) != AnsYes)
        return PurgeOutcome::NotConfirmed;
    CatalogSession& st = m_catalog;
    if (st.DatFile == 0 || !isValidCatalogName(st.CatName) || !isUsableLayout(st.CatHeader))
        return PurgeOutcome::Failed;

    const std::string datPath = files::resolveCase(catalogPath(st.DataDir, st.CatName, ".DAT"));
    WorkFile work(datPath + kWorkSuffix);
    KeyIndexRebuild rebuild(st);
    CatalogHeader compacted;
    // The work file and the new indexes are made under the command's record.
    CommandWork command(st.DataDir, SwitchCommand::EliminateDeleted, st.CatName);
    std::vector<std::string> temporaries = rebuild.temporaries();
    temporaries.insert(temporaries.begin(), FileTitle(work.path()));

    BusyRun busy;
    const IoResult begun = command.begin(temporaries);
    bool ok = begun || failBecause(begun);
    const IoResult opened = ok ? work.open(datPath) : IoResult::done();
    ok = ok && (opened || fail("a work file could not be made in the catalog directory", opened));
    ok = ok
        && (!rebuild.hasKeyFields() || rebuild.create()
            || fail("the key indexes could not be created", rebuild.failure()));
    ok = ok && writeCompacted(work, rebuild, compacted);
    ok = ok && putInPlace(work, rebuild, datPath, compacted, command);
    busy.end();
    if (!ok) {
        rebuild.discard();
        work.drop();
        if (m_cancelled) {
            MsgBox("Purging aborted. The catalog was left as it was.");
            return PurgeOutcome::Cancelled;
        }
        MsgBox("Deleted entries could not be eliminated: " + m_failure + ". Nothing was changed.");
        return PurgeOutcome::Failed;
    }
    if (!m_unfinished.empty())
        MsgBox("Deleted entries were eliminated, but the new files could not all be put in place: " + m_unfinished
            + ". This is finished the next time the catalog is opened.");
    return PurgeOutcome::Purged;
}

} // namespace

PurgeOutcome EliminateDeleted(CatalogSession& catalog)
{
    return PurgeRun(catalog).run();
}

} // namespace qiv
