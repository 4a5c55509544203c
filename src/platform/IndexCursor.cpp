// Handles and their cursors: the live connection of a handle, the key
// search, and the GetNext/GetPrev stepping with the kept walk statements
// and the seeks it falls back on.
#include "IndexEngineInternal.h"

#include <cerrno>
#include <string>

namespace qiv::ndx {

namespace {

// The open, not deleted connection of a handle, inside its transaction,
// with the keys collected for a new file put in (unless the caller is adding
// keys itself). Reads take part in the transaction too: a statement outside
// one would take and drop the file's locks every time, which costs more
// than the look-up itself.
Connection* liveConn(HandleRec* h, bool adding = false)
{
    if (!h || !h->conn || !h->conn->db)
        return nullptr;
    Connection* c = h->conn.get();
    if (c->dead)
        return nullptr;
    if (c->bulk) {
        if (adding)
            return c; // the key is only collected
        if (!flushPending(*c))
            return nullptr;
    }
    return beginIfNeeded(*c) ? c : nullptr;
}

// The handle's walk statement of that kind on the connection, prepared at
// first use; nullptr when it cannot be. Statements of a connection since
// closed are let go.
sqlite3_stmt* walkStmt(HandleRec& h, Connection& c, StmtId id)
{
    Walker& w = h.walker;
    if (w.db != c.db) {
        w.live = nullptr;
        for (StmtPtr& p : w.stmts)
            p.reset();
        w.db = c.db;
    }
    StmtPtr& p = w.stmts[id == StWalkAfter ? 0 : 1];
    if (!p) {
        sqlite3_stmt* s = nullptr;
        const int rc = sqlite3_prepare_v3(c.db, kStmtSql[id], -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
        if (rc != SQLITE_OK) {
            noteRc(rc);
            sqlite3_finalize(s);
            return nullptr;
        }
        p.reset(s);
    }
    return p.get();
}

// Whether the handle's walk still stands on its cursor's key with nothing
// changed since, so that one step gives the next key.
bool walkHolds(const HandleRec& h, const Connection& c)
{
    const Walker& w = h.walker;
    return w.live && w.db == c.db && w.epoch == c.epoch && w.changes == sqlite3_total_changes64(c.db);
}

// Reads the cursor's key from the walk that stands on it.
void keepPlace(HandleRec& h)
{
    if (h.cursor.onWalk && h.walker.live)
        readPos(h.walker.live, h.cursor.pos);
    h.cursor.onWalk = false;
}

// Stops the handle's walk, its key read first.
void stopWalk(HandleRec& h)
{
    keepPlace(h);
    Walker& w = h.walker;
    if (w.live)
        sqlite3_reset(w.live);
    w.live = nullptr;
}

int32_t moveCursor(HandleRec& h, Connection& c, StmtId id, const KeyPos* from, int32_t& entryNo, bool pastEndWhenNone);

// Steps the walk statement s once and puts the cursor on the key it
// answers, keeping s there. At the end (kNdxNoKey) or on a failure the
// cursor stays and s is stopped. A walk that stood on its key and steps
// past the end stood on the last key (nothing has changed since it stepped
// there), which is read anew; one that fails there loses its place, and
// the cursor then stands nowhere.
int32_t walkOn(HandleRec& h, Connection& c, sqlite3_stmt* s, int32_t& entryNo)
{
    Walker& w = h.walker;
    w.live = nullptr;
    const int rc = step(s);
    if (rc == SQLITE_ROW) {
        h.cursor.state = Cursor::At;
        h.cursor.onWalk = true;
        entryNo = static_cast<int32_t>(sqlite3_column_int64(s, 2));
        w.live = s;
        w.epoch = c.epoch;
        w.changes = sqlite3_total_changes64(c.db);
        return kNdxOk;
    }
    sqlite3_reset(s);
    if (h.cursor.onWalk) {
        h.cursor.onWalk = false;
        int32_t last = 0;
        if (rc != SQLITE_DONE || moveCursor(h, c, StLast, nullptr, last, false) != kNdxOk)
            h.cursor.state = Cursor::Unset;
    }
    return rc == SQLITE_DONE ? kNdxNoKey : failed(c.path);
}

int32_t moveCursor(HandleRec& h, Connection& c, StmtId id, const KeyPos* from, int32_t& entryNo, bool pastEndWhenNone)
{
    stopWalk(h);
    sqlite3_stmt* s = c.stmt(id);
    if (!s)
        return failed(c.path);
    StmtUse use(s);
    if (from)
        bindPos(s, *from);
    const int rc = step(s);
    if (rc == SQLITE_ROW) {
        readPos(s, h.cursor.pos);
        h.cursor.state = Cursor::At;
        entryNo = static_cast<int32_t>(h.cursor.pos.entry);
        return kNdxOk;
    }
    if (rc == SQLITE_DONE) {
        if (pastEndWhenNone)
            h.cursor.state = Cursor::PastEnd;
        return kNdxNoKey;
    }
    return failed(c.path);
}

} // namespace

// The handle's record and its connection, ready for work; the answer is
// kNdxOk, or the code the operation returns (an unknown handle, a file that
// is gone or failed, with the failure recorded).
int32_t useHandle(int16_t handle, HandleRec*& h, Connection*& c, bool adding)
{
    clearNotes();
    h = reg().find(handle);
    if (!h)
        return kNdxBadHandle;
    c = liveConn(h, adding);
    if (c)
        return kNdxOk;
    const ConnPtr& conn = h->conn;
    return failed(conn ? conn->path : std::string(), conn && (conn->dead || !conn->db) ? ENOENT : 0);
}

void keepPlaces(const Connection& c)
{
    for (std::optional<HandleRec>& h : reg().handles)
        if (h && h->cursor.onWalk && h->conn.get() == &c)
            keepPlace(*h);
}

} // namespace qiv::ndx

namespace qiv {

using namespace ndx;

int32_t GetFirst(int16_t handle, int32_t& entryNo)
{
    entryNo = 0;
    HandleRec* h = nullptr;
    Connection* c = nullptr;
    if (const int32_t rc = useHandle(handle, h, c); rc != kNdxOk)
        return rc;
    return moveCursor(*h, *c, StFirst, nullptr, entryNo, false);
}

int32_t GetNext(int16_t handle, int32_t& entryNo)
{
    entryNo = 0;
    HandleRec* h = nullptr;
    Connection* c = nullptr;
    if (const int32_t rc = useHandle(handle, h, c); rc != kNdxOk)
        return rc;
    if (h->cursor.state != Cursor::At)
        return kNdxNoKey;
    if (walkHolds(*h, *c))
        return walkOn(*h, *c, h->walker.live, entryNo);
    stopWalk(*h);
    sqlite3_stmt* s = walkStmt(*h, *c, StWalkAfter);
    if (!s)
        return failed(c->path);
    const KeyPos& p = h->cursor.pos;
    // Bound as copies: the statement outlives this call, and the cursor's
    // key it starts from changes with every step.
    sqlite3_bind_blob(s, 1, p.fold.empty() ? "" : p.fold.data(), static_cast<int>(p.fold.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 2, p.ord);
    sqlite3_bind_int64(s, 3, p.entry);
    sqlite3_bind_int64(s, 4, p.dup);
    return walkOn(*h, *c, s, entryNo);
}

int32_t GetPrev(int16_t handle, int32_t& entryNo)
{
    entryNo = 0;
    HandleRec* h = nullptr;
    Connection* c = nullptr;
    if (const int32_t rc = useHandle(handle, h, c); rc != kNdxOk)
        return rc;
    switch (h->cursor.state) {
    case Cursor::Unset: return kNdxNoKey;
    case Cursor::PastEnd: return moveCursor(*h, *c, StLast, nullptr, entryNo, false);
    case Cursor::At: break;
    }
    keepPlace(*h);
    const KeyPos from = h->cursor.pos;
    return moveCursor(*h, *c, StPrev, &from, entryNo, false);
}

int32_t GetKey(int16_t handle, const std::string& text, int32_t& entryNo)
{
    entryNo = 0;
    HandleRec* h = nullptr;
    Connection* c = nullptr;
    if (const int32_t rc = useHandle(handle, h, c); rc != kNdxOk)
        return rc;
    // The keys from the text on, kept stepping for the GetNext calls that
    // follow a look-up.
    stopWalk(*h);
    sqlite3_stmt* s = walkStmt(*h, *c, StWalkFrom);
    if (!s)
        return failed(c->path);
    const std::string fold = FoldIndexKey(text);
    sqlite3_bind_blob(s, 1, fold.empty() ? "" : fold.data(), static_cast<int>(fold.size()), SQLITE_TRANSIENT);
    const int32_t rc = walkOn(*h, *c, s, entryNo);
    if (rc == kNdxNoKey)
        h->cursor.state = Cursor::PastEnd;
    return rc;
}

} // namespace qiv
