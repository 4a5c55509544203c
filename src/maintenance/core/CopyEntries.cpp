#include "CopyEntries.h"

#include "EntryBatch.h"

#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/Progress.h"
#include "platform/UserInterface.h"
#include "store/CatalogFiles.h"
#include "store/CatalogLock.h"
#include "store/SafeOpen.h"

#include <algorithm>
#include <cerrno>
#include <numeric>
#include <sys/stat.h>

namespace qiv {

namespace {

int64_t fileLength(const std::string& path)
{
    struct stat st;
    if (::stat(files::resolveCase(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return static_cast<int64_t>(st.st_size);
}

bool isOpenCatalog(const CatalogSession& st, const std::string& name)
{
    return st.DatFile != 0 && !st.CatName.empty() && ansiUpper(st.CatName) == ansiUpper(name);
}

} // namespace

bool IsCopyableCatalog(const std::string& dir, const std::string& name, FieldDefs& fields, CatalogHeader& header)
{
    if (!isValidCatalogName(name))
        return false;
    FieldDefs f;
    CatalogHeader h;
    if (!ReadCatalogFormat(dir, name, f, h) || h.EntryCount < 0 || h.EntryCount > kMaxWholeSingle || !isUsableLayout(h))
        return false;
    // Every slot the header counts must be in the file: a count that runs
    // past the end of the file is not to be believed.
    const int64_t needed
        = h.EntryCount == 0 ? kHeaderLen : (static_cast<int64_t>(h.EntryCount) + 1) * static_cast<int64_t>(h.RecLen);
    if (fileLength(catalogPath(dir, name, ".DAT")) < needed)
        return false;
    fields = f;
    header = h;
    return true;
}

std::vector<std::string> ListCopyCatalogs(const std::string& dir)
{
    std::vector<std::string> names;
    for (const files::FolderEntry& e : files::listFolder(files::resolveCase(dir))) {
        const std::string& file = e.name;
        if (file.size() < 5 || file[0] == '.')
            continue;
        const std::string upper = ansiUpper(file);
        if (upper.compare(upper.size() - 4, 4, ".DAT") != 0)
            continue;
        const std::string name = upper.substr(0, upper.size() - 4);
        FieldDefs fields;
        CatalogHeader header;
        if (IsCopyableCatalog(dir, name, fields, header))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

void CopyFieldMap::reset()
{
    std::iota(m_map.begin(), m_map.end(), int16_t {0});
    m_sourceRow = m_map;
}

int CopyFieldMap::assign(int row, int sourceField)
{
    if (row < 0 || row >= kFieldCount || sourceField < 0 || sourceField >= kFieldCount)
        return -1;
    const auto r = static_cast<size_t>(row);
    const auto s = static_cast<size_t>(sourceField);
    if (m_map[r] == sourceField)
        return -1;
    const int16_t other = m_sourceRow[s];
    const int16_t former = m_map[r];
    m_map[r] = static_cast<int16_t>(sourceField);
    m_map[static_cast<size_t>(other)] = former;
    m_sourceRow[s] = static_cast<int16_t>(row);
    m_sourceRow[static_cast<size_t>(former)] = other;
    return other;
}

bool IsCopyMap(const CopyMapArray& map)
{
    std::array<bool, kFieldCount> seen {};
    for (const int16_t s : map) {
        if (s < 0 || s >= kFieldCount || seen[static_cast<size_t>(s)])
            return false;
        seen[static_cast<size_t>(s)] = true;
    }
    return true;
}

bool CopyCutsTexts(const CatalogHeader& source, const CatalogHeader& dest, int row, int sourceField)
{
    if (row < 0 || row >= kFieldCount || sourceField < 0 || sourceField >= kFieldCount)
        return false;
    return dest.FieldLen[static_cast<size_t>(row)] < source.FieldLen[static_cast<size_t>(sourceField)];
}

void MapCopiedEntry(const EntryRecord& source, const CatalogHeader& sourceHeader, const CatalogHeader& destHeader,
    const CopyMapArray& map, EntryRecord& dest)
{
    dest.Status = StatusActive;
    dest.NextRec = 0;
    dest.PrevRec = 0;
    dest.MemoRec = 0;
    for (size_t i = 0; i < kFieldCount; ++i) {
        const int width = destHeader.FieldLen[i];
        if (width <= 0)
            continue;
        const auto s = static_cast<size_t>(map[i]);
        std::string& out = dest.Text[i];
        out.assign(static_cast<size_t>(width), ' ');
        if (s >= kFieldCount || sourceHeader.FieldLen[s] <= 0)
            continue; // a source field not in use gives blanks
        const std::string& in = source.Text[s];
        out.replace(0, std::min(in.size(), out.size()), in, 0, std::min(in.size(), out.size()));
    }
}

namespace {

// One copy run: the files it opened itself are closed on every way out.
class CopyRun
{
public:
    CopyRun(CatalogSession& catalog, std::string source, std::string dest, const CopyMapArray& map)
        : m_catalog(catalog)
        , m_source(std::move(source))
        , m_dest(std::move(dest))
        , m_map(map)
    {
    }
    ~CopyRun() { closeOwn(); }
    CopyRun(const CopyRun&) = delete;
    CopyRun& operator=(const CopyRun&) = delete;

    CopyOutcome run();

private:
    bool fail(std::string cause)
    {
        m_failure = std::move(cause);
        return false;
    }
    // What could not be done, and why (the cause names the file).
    bool fail(const std::string& what, const IoResult& r, bool reading = false)
    {
        return fail(what + ": " + (reading ? readFailureText(r) : writeFailureText(r)));
    }
    bool openFiles();
    bool keepOverwrittenSlots();
    void putBackOverwrittenSlots();
    bool copyAll(bool& cancelled);
    void closeOwn()
    {
        if (m_srcOwned && m_srcNo != 0 && m_srcNo != m_dstNo)
            files::close(m_srcNo);
        if (m_dstOwned && m_dstNo != 0)
            files::close(m_dstNo);
        m_srcNo = m_dstNo = 0;
        m_srcOwned = m_dstOwned = false;
    }

    CatalogSession& m_catalog;
    std::string m_source;
    std::string m_dest;
    CopyMapArray m_map;
    FieldDefs m_srcFields;
    FieldDefs m_dstFields;
    CatalogHeader m_srcHeader;
    CatalogHeader m_dstHeader;
    int m_srcNo = 0;
    int m_dstNo = 0;
    bool m_srcOwned = false;
    bool m_dstOwned = false;
    CatalogLock m_destLock;
    bool m_headerKept = true; // the destination's header is the one it had
    std::string m_failure;
    int64_t m_lengthBefore = -1; // of the destination's entries file
    std::string m_overwritten; // its bytes after the last entry that the copies go over
};

bool CopyRun::openFiles()
{
    const CatalogSession& st = m_catalog;
    if (!IsCopyableCatalog(st.DataDir, m_source, m_srcFields, m_srcHeader))
        return fail(m_source + " is not a catalog that can be read");
    if (!IsCopyableCatalog(st.DataDir, m_dest, m_dstFields, m_dstHeader))
        return fail(m_dest + " is not a catalog that can be written");
    if (!IsCopyMap(m_map))
        return fail("the field map is not complete");
    if (static_cast<int64_t>(m_dstHeader.EntryCount) + m_srcHeader.EntryCount > kMaxWholeSingle)
        return fail(m_dest + " cannot hold that many entries");
    // The destination is this copy's while entries go into it.
    if (const IoResult r = LockCatalog(st.DataDir, m_dest, m_destLock); !r)
        return fail(writeFailureText(r));

    // The open catalogue is read and written only through its own number,
    // so no second number ever holds bytes of it that are out of date.
    if (isOpenCatalog(st, m_dest)) {
        m_dstNo = st.DatFile;
    } else {
        m_dstNo = OpenQuietly(catalogPath(st.DataDir, m_dest, ".DAT"), FileBinary);
        m_dstOwned = true;
        if (m_dstNo == 0)
            return fail(m_dest + " could not be opened", LastSafeOpenFailure());
    }
    if (isOpenCatalog(st, m_source)) {
        m_srcNo = st.DatFile;
    } else if (ansiUpper(m_source) == ansiUpper(m_dest)) {
        m_srcNo = m_dstNo;
    } else {
        m_srcNo = OpenQuietly(catalogPath(st.DataDir, m_source, ".DAT"), FileInput);
        m_srcOwned = true;
        if (m_srcNo == 0)
            return fail(m_source + " could not be opened", LastSafeOpenFailure(), true);
    }
    return true;
}

// The slots after the destination's last entry may hold something (space
// reserved for new entries, entries left there by Eliminate Deleted): what
// the copies will write over is kept, so that a Cancel or a failure can put
// the file back byte for byte.
bool CopyRun::keepOverwrittenSlots()
{
    m_lengthBefore = files::length(m_dstNo);
    if (m_lengthBefore < 0)
        return fail(m_dest + " could not be read");
    const int64_t recLen = m_dstHeader.RecLen;
    const int64_t first = (static_cast<int64_t>(m_dstHeader.EntryCount) + 1) * recLen;
    const int64_t end = std::min(m_lengthBefore, first + static_cast<int64_t>(m_srcHeader.EntryCount) * recLen);
    m_overwritten.clear();
    if (end <= first)
        return true;
    m_overwritten.resize(static_cast<size_t>(end - first));
    if (files::readAt(m_dstNo, first, m_overwritten.data(), m_overwritten.size())
        != static_cast<int64_t>(m_overwritten.size()))
        return fail(m_dest + " could not be read");
    return true;
}

// Puts back what the copies wrote over and the file's former length.
void CopyRun::putBackOverwrittenSlots()
{
    if (m_lengthBefore < 0)
        return;
    if (!m_overwritten.empty()) {
        const int64_t first = (static_cast<int64_t>(m_dstHeader.EntryCount) + 1) * m_dstHeader.RecLen;
        static_cast<void>(files::writeAt(m_dstNo, first, m_overwritten.data(), m_overwritten.size()));
    }
    // Copies written past the former end are no part of the catalogue.
    if (files::length(m_dstNo) > m_lengthBefore)
        files::truncate(m_dstNo, m_lengthBefore);
}

bool CopyRun::copyAll(bool& cancelled)
{
    const int32_t count = m_srcHeader.EntryCount;
    const int32_t base = m_dstHeader.EntryCount;
    BusyRun copying(static_cast<float>(count), "Copying Entries....", true);
    EntryRecord in; // fields the source does not use stay empty
    EntryRecord out; // fields the destination does not use stay empty
    EntryBatch batch(m_dstHeader, m_dstNo);
    bool ok = true;
    for (int32_t n = 1; n <= count; ++n) {
        if (StepProgress()) {
            cancelled = true;
            break;
        }
        if (!ReadEntry(in, m_srcHeader, n, m_srcNo)) {
            ok = fail("entry " + std::to_string(n) + " of " + m_source + " could not be read", LastFileFailure(m_srcNo),
                true);
            break;
        }
        MapCopiedEntry(in, m_srcHeader, m_dstHeader, m_map, out);
        if (!batch.add(out, base + n))
            break;
    }
    if (ok && !cancelled && !batch.flush())
        ok = fail(
            "entry " + std::to_string(batch.failedAt()) + " of " + m_dest + " could not be written", batch.failure());
    copying.end();
    if (!ok || cancelled)
        return false;
    CatalogHeader raised = m_dstHeader;
    raised.EntryCount = base + count;
    if (const IoResult r = WriteCatalogHeader(m_dstNo, raised); !r) {
        // Part of the header may have gone out: the old one goes back.
        m_headerKept = static_cast<bool>(WriteCatalogHeader(m_dstNo, m_dstHeader));
        return fail("the header of " + m_dest + " could not be written", r);
    }
    return true;
}

CopyOutcome CopyRun::run()
{
    BusyRun busy;
    bool cancelled = false;
    bool ok = openFiles() && keepOverwrittenSlots() && copyAll(cancelled);
    if (!ok)
        putBackOverwrittenSlots();
    closeOwn();

    // The open catalogue's header and definitions as they are now on disk.
    CatalogSession& st = m_catalog;
    if (ok && (isOpenCatalog(st, m_dest) || isOpenCatalog(st, m_source))) {
        if (!ReadCatalogFormat(st.DataDir, st.CatName, st.Fields, st.CatHeader) && isOpenCatalog(st, m_dest))
            st.CatHeader.EntryCount = m_dstHeader.EntryCount + m_srcHeader.EntryCount;
    }
    busy.end();

    if (cancelled) {
        MsgBox("Copying aborted. " + m_dest + " was left as it was.");
        return CopyOutcome::Cancelled;
    }
    if (!ok) {
        MsgBox("The entries could not be copied: " + m_failure + ". "
            + (m_headerKept ? m_dest + " was left as it was." : "Its old header could not be put back either."));
        return CopyOutcome::Failed;
    }
    MsgBox(std::to_string(m_srcHeader.EntryCount) + " entries were copied from " + m_source + " to " + m_dest + ".");
    return CopyOutcome::Copied;
}

} // namespace

CopyOutcome CopyEntries(
    CatalogSession& catalog, const std::string& source, const std::string& dest, const CopyMapArray& map)
{
    return CopyRun(catalog, ansiUpper(source), ansiUpper(dest), map).run();
}

} // namespace qiv
