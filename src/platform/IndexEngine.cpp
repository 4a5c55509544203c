// The public surface of the key-index engine: key folding, opening and
// closing handles, commit and rollback, adding and deleting keys.
#include "IndexEngine.h"

#include "IndexEngineInternal.h"

#include "CodePage.h"
#include "Files.h"

#include <algorithm>
#include <cerrno>
#include <string>

namespace qiv::ndx {

Registry& reg()
{
    static Registry r;
    return r;
}

} // namespace qiv::ndx

namespace qiv {

using namespace ndx;

void FoldIndexKeyInto(std::string_view key, IndexKey& k)
{
    // The upper-case form of every byte, worked out once.
    static const std::array<char, 256> upper = [] {
        std::array<char, 256> t {};
        for (size_t c = 0; c < t.size(); ++c)
            t[c] = static_cast<char>(ansiUpper(static_cast<unsigned char>(c)));
        return t;
    }();
    if (key.size() > static_cast<size_t>(kNdxKeyLength))
        key = key.substr(0, kNdxKeyLength);
    key = rtrim(key);
    for (size_t i = 0; i < key.size(); ++i)
        k.text[i] = upper[static_cast<unsigned char>(key[i])];
    std::fill(k.text.begin() + static_cast<std::ptrdiff_t>(key.size()), k.text.end(), '\0');
    k.length = static_cast<uint8_t>(key.size());
}

std::string FoldIndexKey(std::string_view key)
{
    IndexKey k;
    FoldIndexKeyInto(key, k);
    return std::string(k.text.data(), k.length);
}

int32_t InitIndexes()
{
    // The registry is made here, at start, so that it outlives whatever is
    // made after it and still closes its files at exit.
    reg();
    return registerVfs() ? kNdxOk : kNdxFailed;
}

int32_t OpenNDX(int16_t& handle, const std::string& path, int16_t mode)
{
    clearNotes();
    handle = -1;
    if (path.empty() || (mode != kNdxModeOpen && mode != kNdxModeCreate))
        return kNdxBadHandle;
    Registry& r = reg();
    const int16_t h = r.freeHandle();
    if (h == 0)
        return kNdxTooMany;

    // The name as given is looked up first: only a name that is not there
    // is looked for in another case, in a listing of its folder.
    struct stat st;
    std::string real = path;
    bool exists = ::lstat(path.c_str(), &st) == 0;
    if (!exists) {
        real = files::resolveCase(path);
        exists = ::lstat(real.c_str(), &st) == 0;
    }
    if (!exists && errno != ENOENT)
        return failed(real, errno);
    r.dropStale(real, exists ? &st : nullptr);
    // A link is not followed and a pipe or device not opened.
    if (exists && !S_ISREG(st.st_mode))
        return failed(real, S_ISLNK(st.st_mode) ? ELOOP : S_ISDIR(st.st_mode) ? kErrDamaged : kErrNotOrdinary);
    ConnPtr c = exists ? r.findConn(st.st_dev, st.st_ino) : nullptr;
    if (c && c->handles == 0 && c->path != real) {
        // The file was renamed, or is reached by another name: an idle
        // connection lets go (its log files carry the old name, and closing
        // it writes their content into the file) and the file is opened
        // afresh under the name in use now.
        r.dropConn(c);
        c = nullptr;
        if (::lstat(real.c_str(), &st) != 0)
            return failed(real, errno);
    }

    if (mode == kNdxModeOpen) {
        if (!exists)
            return kNdxNoFile;
        if (!c) {
            c = openExisting(real, st);
            if (!c)
                return kNdxFailed;
            r.conns.push_back(c);
        }
    } else if (c && c->handles > 0) {
        // Other handles hold the file: empty it in place, so they see the
        // new, empty index.
        c->pending.clear();
        quiesce(*c); // a table is not emptied under a statement reading it
        if (!readyToWrite(*c) || !runStmt(c->stmt(StClear)))
            return failed(c->path);
    } else {
        if (c)
            r.dropConn(c);
        c = createNew(real);
        if (!c)
            return kNdxFailed;
        r.conns.push_back(c);
    }

    ++c->handles;
    c->lastUse = ++r.clock;
    r.handles[static_cast<size_t>(h)] = HandleRec {c, Cursor {}, Walker {}};
    handle = h;
    return kNdxOk;
}

int32_t CloseNDX(int16_t handle)
{
    clearNotes();
    Registry& r = reg();
    HandleRec* h = r.find(handle);
    if (!h)
        return kNdxBadHandle;
    ConnPtr c = h->conn;
    r.handles[static_cast<size_t>(handle)].reset();
    --c->handles;
    if (c->dead)
        return kNdxOk;
    const bool ok = commit(*c);
    c->lastUse = ++r.clock;
    if (c->handles == 0)
        r.trimIdle();
    return ok ? kNdxOk : failed(c->path);
}

int32_t PrepareIndexFile(const std::string& path)
{
    int16_t handle = -1;
    if (const int32_t rc = OpenNDX(handle, path, kNdxModeOpen); rc != kNdxOk)
        return rc;
    Connection& c = *reg().find(handle)->conn;
    // The statements of a Save: the old keys of the entry out, its new one
    // in, in one transaction. Preparing them reads the schema now.
    bool ok = true;
    for (const StmtId id : {StBegin, StDeleteEntry, StInsert, StDupMax, StCommit, StRollback})
        ok = c.stmt(id) != nullptr && ok;
    // The cache filled and the change rehearsed now, not in the first Save.
    if (ok)
        warmUp(c);
    const int32_t closed = CloseNDX(handle);
    return ok ? closed : failed(path);
}

int32_t CommitNDX(int16_t handle)
{
    HandleRec* h = nullptr;
    Connection* c = nullptr;
    clearNotes();
    h = reg().find(handle);
    if (!h)
        return kNdxBadHandle;
    c = h->conn.get();
    if (c->dead || !c->db)
        return failed(c->path, ENOENT);
    return commit(*c) ? kNdxOk : failed(c->path);
}

int32_t RollbackNDX(int16_t handle)
{
    clearNotes();
    HandleRec* h = reg().find(handle);
    if (!h)
        return kNdxBadHandle;
    Connection* c = h->conn.get();
    if (c->dead || !c->db)
        return kNdxOk; // nothing of it is in any file
    rollback(*c);
    return kNdxOk;
}

int32_t AddKey(int16_t handle, const std::string& key, int32_t entryNo, int32_t order)
{
    IndexKey k;
    FoldIndexKeyInto(key, k);
    k.order = order;
    k.entry = entryNo;
    HandleRec* h = nullptr;
    Connection* c = nullptr;
    if (const int32_t rc = useHandle(handle, h, c, true); rc != kNdxOk)
        return rc;
    if (c->bulk) {
        c->pending.push_back(k);
        return kNdxOk;
    }
    if (!readyToWrite(*c) || !insertKeys(*c, std::span(&k, 1)))
        return failed(c->path);
    return kNdxOk;
}

int32_t AddKeys(int16_t handle, std::vector<IndexKey>&& keys)
{
    std::vector<IndexKey> taken = std::move(keys);
    keys.clear();
    HandleRec* h = nullptr;
    Connection* c = nullptr;
    if (const int32_t rc = useHandle(handle, h, c, true); rc != kNdxOk)
        return rc;
    if (c->bulk) {
        if (c->pending.empty())
            c->pending = std::move(taken);
        else
            c->pending.insert(c->pending.end(), taken.begin(), taken.end());
        return kNdxOk;
    }
    if (!readyToWrite(*c) || !insertKeys(*c, taken))
        return failed(c->path);
    return kNdxOk;
}

int32_t DeleteKey(int16_t handle, const std::string& key, int32_t entryNo)
{
    HandleRec* h = nullptr;
    Connection* c = nullptr;
    if (const int32_t rc = useHandle(handle, h, c); rc != kNdxOk)
        return rc;
    if (!readyToWrite(*c) || !ensureEntryIndex(*c))
        return failed(c->path);
    noteKeyChanges(*c, 1);
    KeyPos p;
    {
        const std::string fold = FoldIndexKey(key);
        sqlite3_stmt* s = c->stmt(StFindOne);
        if (!s)
            return failed(c->path);
        StmtUse use(s);
        sqlite3_bind_int64(s, 1, entryNo);
        bindBlob(s, 2, fold);
        const int rc = step(s);
        if (rc == SQLITE_DONE)
            return kNdxNoKey;
        if (rc != SQLITE_ROW)
            return failed(c->path);
        readPos(s, p);
    }
    sqlite3_stmt* del = c->stmt(StDelete);
    if (!del)
        return failed(c->path);
    StmtUse use(del);
    bindPos(del, p);
    return step(del) == SQLITE_DONE ? kNdxOk : failed(c->path);
}

int32_t DeleteEntryKeysOf(int16_t handle, int32_t entryNo)
{
    HandleRec* h = nullptr;
    Connection* c = nullptr;
    if (const int32_t rc = useHandle(handle, h, c); rc != kNdxOk)
        return rc;
    if (!readyToWrite(*c) || !ensureEntryIndex(*c))
        return failed(c->path);
    noteKeyChanges(*c, 1);
    sqlite3_stmt* del = c->stmt(StDeleteEntry);
    if (!del)
        return failed(c->path);
    StmtUse use(del);
    sqlite3_bind_int64(del, 1, entryNo);
    return step(del) == SQLITE_DONE ? kNdxOk : failed(c->path);
}

IoResult LastIndexFailure()
{
    return g_failure;
}

void CloseAllIndexes()
{
    reg().closeAll();
}

int OpenIndexHandleCount()
{
    int n = 0;
    for (const auto& h : reg().handles)
        if (h)
            ++n;
    return n;
}

} // namespace qiv
