/*
 * Wraps the index engine's numbered handles with the program's boxes and remembers, per handle, a
 * failure once met. failHandle stores the failure in a static map. Every later add, delete, walk
 * or commit on that handle answers the stored failure without calling the engine, until
 * closeHandle rolls the handle back, closes it and forgets it. The calls over all slots go through
 * eachSlot, which keeps the first failure; tellAfter gives a box only to the first failure of a
 * call. IndexFileName builds every index file name and makes one only from a valid catalogue name
 * and field number.
 */
#include "KeyIndex.h"

#include "CatalogFormat.h"
#include "platform/CodePage.h"
#include "platform/IndexEngine.h"
#include "platform/UserInterface.h"

#include <cerrno>
#include <cstdio>
#include <map>

namespace qiv {

namespace {

// kCloseText also heads a failed commit in CommitKeyIndexes, where a commit failure is told like a
// failed close.
constexpr const char* kOpenTitle = "ERROR OPENING INDEX FILE";
constexpr const char* kAddText = "Error adding Key to Index";
constexpr const char* kCloseText = "Error Closing Index File";
constexpr const char* kGetText = "Error Getting Key";

// How a failure of one step is told: with its own box, not at all (the
// caller reports it), or not again (a box of the same command has told it).
enum class Tell { Box, Caller, Told };

// Handles that have failed, with their failure: not used again until closed.
std::map<int16_t, IoResult>& failedHandles()
{
    // A function-local static, so the map exists on first use. Entries are erased only in
    // closeHandle, so a handle number handed out again after a close starts with no failure.
    static std::map<int16_t, IoResult> m;
    return m;
}

// Null when the handle has not failed. Otherwise a pointer into the map, which stays valid until
// closeHandle erases that handle.
const IoResult* failureOf(int16_t handle)
{
    const auto it = failedHandles().find(handle);
    return it == failedHandles().end() ? nullptr : &it->second;
}

// Only an ASCII a–z first letter is raised, so "the index file name..." becomes "The index file
// name..."; an empty text comes back empty.
std::string capitalized(std::string text)
{
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

// Marks the handle failed with the engine's last failure and tells it. The
// answer is the failure.
IoResult failHandle(int16_t handle, const char* text, bool reading, Tell tell)
{
    // The engine may report no error code; EIO stands in so that the stored failure never carries
    // err 0.
    IoResult r = LastIndexFailure();
    if (r.err == 0)
        r.err = EIO;
    if (tell == Tell::Box)
        MsgBox(std::string(text) + ": " + IndexFailureText(r, reading, false));
    // Box and Told both count as reported. Only Caller leaves the failure for the caller to show.
    r.reported = tell != Tell::Caller;
    // Stored after the box so every later use of the handle answers this same failure.
    failedHandles()[handle] = r;
    return r;
}

// Within one call over the slots: a box for the first failure, none after.
Tell tellAfter(const IoResult& first)
{
    // A result still successful means no slot has failed yet, so this failure is the first and
    // gets the box. Later failures show none; they are marked told only if the first one was
    // reported.
    if (first)
        return Tell::Box;
    return first.reported ? Tell::Told : Tell::Caller;
}

// The failure of a slot whose open failed or whose handle has failed: the
// command has been told already.
IoResult skipped(int16_t handle)
{
    // A handle of -1 is a slot whose open failed and was boxed then, hence refused with reported
    // set.
    if (const IoResult* f = failureOf(handle))
        return *f;
    return IoResult::refused(true);
}

int16_t openKeyIndexesWith(CatalogSession& s, KeyIndexSlots& keySlots, const FieldDefs& fields,
    const CatalogHeader& header, int16_t mode, bool stopAtFailure, IoResult& first)
{
    // Slots are renumbered from scratch. Slot 0 is never used: n is incremented before use, so key
    // fields 2 and 5 take slots 1 and 2 and KeyIndexCount ends at 2.
    s.KeyIndexCount = 0;
    for (int f = 0; f < kFieldCount; ++f) {
        if (!IsKeyField(fields[static_cast<size_t>(f)].Attr))
            continue;
        const int n = ++s.KeyIndexCount;
        KeyIndexSlot& slot = keySlots[static_cast<size_t>(n)];
        slot.FieldNo = static_cast<int16_t>(f);
        // Only the first failure is shown: the next ones have the same cause.
        slot.Handle = -1;
        const std::string name = IndexFileName(f, s.CatName);
        int16_t handle = -1;
        // An empty name leaves rc failed without touching the engine. The failure path then words
        // it as kErrRefused with no path: "the index file name could not be made".
        int32_t rc = kNdxFailed;
        if (!name.empty()) {
            const std::string path = s.DataDir + "/" + name;
            rc = OpenNDX(handle, path, mode);
            // In either mode a missing file is opened again in create mode, so a key field without
            // an index file gets an empty one.
            if (rc == kNdxNoFile)
                rc = OpenNDX(handle, path, NdxCreate);
        }
        if (rc == kNdxOk) {
            slot.Handle = handle;
            continue;
        }
        // Only while first is still a success is the failure taken and boxed; later failures leave
        // first as it is and show nothing.
        if (first) {
            first = name.empty() ? IoResult::failed(kErrRefused, {}) : LastIndexFailure();
            if (first.err == 0)
                first.err = EIO;
            MsgBox(IndexFailureText(first, true), MsgButtons::OK, MsgIcon::Exclamation, kOpenTitle);
            first.reported = true;
        }
        // Returning here leaves KeyIndexCount counting the failed slot as the last one;
        // CreateKeyIndexes relies on that.
        if (stopAtFailure)
            return -1;
    }
    static_cast<void>(header);
    return 0;
}

// Slots 1 to KeyIndexCount, bounded also by the array's size. A slot with a FieldNo outside the
// field range is passed over. op gets the result so far, so it can choose its Tell from it.
template <typename Op> IoResult eachSlot(const CatalogSession& session, const KeyIndexSlots& keySlots, Op op)
{
    IoResult first;
    const int count = session.KeyIndexCount;
    for (int n = 1; n <= count && n < static_cast<int>(keySlots.size()); ++n) {
        const KeyIndexSlot& slot = keySlots[static_cast<size_t>(n)];
        if (slot.FieldNo < 0 || slot.FieldNo >= kFieldCount)
            continue;
        first &= op(slot, first);
    }
    return first;
}

} // namespace

// Three wordings: a damaged file, with its name and the re-index advice; a refused failure without
// a path, from an unmakeable name; and otherwise the read or write text. A read that met ENOSPC or
// EDQUOT takes the write wording, since those causes are about writing.
std::string IndexFailureText(const IoResult& failure, bool reading, bool sentence)
{
    std::string text;
    if (failure.err == kErrDamaged)
        text = (failure.path.empty() ? std::string("the index file") : failure.fileName())
            + " is damaged. Re-indexing the catalogue rebuilds it.";
    else if (failure.err == kErrRefused && failure.path.empty())
        text = "the index file name could not be made from the catalogue name.";
    else
        text = (reading && failure.err != ENOSPC && failure.err != EDQUOT ? readFailureText(failure)
                                                                          : writeFailureText(failure))
            + ".";
    return sentence ? capitalized(text) : text;
}

std::string IndexFileName(int fieldNo, const std::string& catName)
{
    // Only a catalogue's own name and field make an index file name, so
    // no other file can be opened or deleted through one.
    if (fieldNo < 0 || fieldNo >= kFieldCount || !isValidCatalogName(catName))
        return {};
    std::string base = catName;
    if (base.size() < 6)
        base.append(6 - base.size(), 'X');
    char digits[8];
    std::snprintf(digits, sizeof digits, "%02d", fieldNo);
    return base + digits + ".WDX";
}

std::string EntryKey(const EntryRecord& entry, int fieldNo)
{
    // Saving and deleting compute it alike, so a delete finds what the save
    // added.
    std::string_view text = entry.Text[static_cast<size_t>(fieldNo)];
    // Cut to kKeyLength first, then trailing blanks dropped. Callers here pass a slot's FieldNo,
    // which eachSlot has range-checked.
    if (text.size() > static_cast<size_t>(kKeyLength))
        text = text.substr(0, kKeyLength);
    return std::string(rtrim(text));
}

int16_t OpenFieldIndex(const CatalogSession& session, int fieldNo, const CatalogHeader& /*header*/,
    const std::string& catName, int16_t mode)
{
    int16_t handle = -1;
    const std::string name = IndexFileName(fieldNo, catName);
    // A refused name gets the same box title as a failed open; nothing is opened.
    if (name.empty()) {
        MsgBox(IndexFailureText(IoResult::failed(kErrRefused, {}), true), MsgButtons::OK, MsgIcon::Exclamation,
            kOpenTitle);
        return -1;
    }
    if (!NdxOpen(session.DataDir + "/" + name, handle, mode))
        return -1;
    return handle;
}

bool NdxOpen(const std::string& path, int16_t& handle, int16_t mode)
{
    // Unlike the per-slot calls, a failed open here is not stored in the failure map; the handle
    // is simply -1.
    int32_t rc = OpenNDX(handle, path, mode);
    if (rc == kNdxNoFile)
        rc = OpenNDX(handle, path, NdxCreate);
    if (rc == kNdxOk)
        return true;
    handle = -1;
    IoResult r = LastIndexFailure();
    // When the engine gives no cause, EIO with the path is used so the box can still name the
    // file.
    if (r.err == 0)
        r = IoResult::failed(EIO, path);
    MsgBox(IndexFailureText(r, true), MsgButtons::OK, MsgIcon::Exclamation, kOpenTitle);
    return false;
}

namespace {

IoResult closeHandle(int16_t handle, Tell tell)
{
    if (handle < 0)
        return IoResult::done();
    const auto it = failedHandles().find(handle);
    // Erased before the rollback and close, so the number is clean if the engine hands it out
    // again.
    if (it != failedHandles().end()) {
        // A failed handle keeps nothing of what it did since the last commit.
        const IoResult failure = it->second;
        failedHandles().erase(it);
        // Rolled back first because a close commits. The stored failure, with its reported flag,
        // is answered and no second box appears.
        RollbackNDX(handle);
        CloseNDX(handle);
        return failure;
    }
    const int32_t rc = CloseNDX(handle);
    if (rc == kNdxOk)
        return IoResult::done();
    // A handle the engine does not know is refused without a box.
    if (rc == kNdxBadHandle)
        return IoResult::refused(true);
    IoResult r = LastIndexFailure();
    if (r.err == 0)
        r.err = EIO;
    if (tell == Tell::Box)
        MsgBox(std::string(kCloseText) + ": " + IndexFailureText(r, false, false));
    r.reported = tell != Tell::Caller;
    return r;
}

} // namespace

IoResult NdxClose(int16_t handle)
{
    return closeHandle(handle, Tell::Box);
}

IoResult NdxAddKey(int16_t handle, const std::string& key, int32_t entryNo, int32_t order)
{
    // A failed or never-opened handle answers its earlier failure without a new box.
    if (handle < 0 || failureOf(handle))
        return skipped(handle);
    const int32_t rc = AddKey(handle, key, entryNo, order < 1 ? 0 : order);
    if (rc == kNdxOk)
        return IoResult::done();
    // A handle the engine does not know gets the bare box and is not marked failed.
    if (rc == kNdxBadHandle) {
        MsgBox(kAddText);
        return IoResult::refused(true);
    }
    return failHandle(handle, kAddText, false, Tell::Box);
}

IoResult NdxDeleteKey(int16_t handle, const std::string& key, int32_t entryNo)
{
    if (handle < 0 || failureOf(handle))
        return skipped(handle);
    const int32_t rc = DeleteKey(handle, std::string(rtrim(key)), entryNo);
    // A key already absent counts as done, so deleting twice is not an error.
    if (rc == kNdxOk || rc == kNdxNoKey)
        return IoResult::done();
    if (rc == kNdxBadHandle)
        return IoResult::refused(false);
    // Tell::Caller: no box here, and the failure comes back unreported for the caller to show.
    return failHandle(handle, kAddText, false, Tell::Caller);
}

int32_t NdxFirst(int16_t handle)
{
    if (failureOf(handle))
        return -1;
    int32_t entryNo = 0;
    const int32_t rc = GetFirst(handle, entryNo);
    if (rc == kNdxOk)
        return entryNo;
    // Only a read failure marks the handle failed. Any other non-OK answer, such as an empty
    // index, shows the bare box and still answers -1.
    if (rc == kNdxFailed)
        static_cast<void>(failHandle(handle, kGetText, true, Tell::Box));
    else
        MsgBox(kGetText);
    return -1;
}

namespace {

// The next, previous or found entry: 0 at the end, -1 when the file could
// not be read (the box has said why).
int32_t walkStep(int16_t handle, int32_t rc, int32_t entryNo)
{
    if (rc == kNdxOk)
        return entryNo;
    if (rc == kNdxFailed) {
        static_cast<void>(failHandle(handle, kGetText, true, Tell::Box));
        return -1;
    }
    // Any other answer, such as no further key or nothing not less than the text, is taken as the
    // end: 0.
    return 0;
}

} // namespace

int32_t NdxNext(int16_t handle)
{
    if (failureOf(handle))
        return -1;
    int32_t entryNo = 0;
    const int32_t rc = GetNext(handle, entryNo);
    return walkStep(handle, rc, entryNo);
}

int32_t NdxPrev(int16_t handle)
{
    if (failureOf(handle))
        return -1;
    int32_t entryNo = 0;
    const int32_t rc = GetPrev(handle, entryNo);
    return walkStep(handle, rc, entryNo);
}

int32_t NdxFindKey(int16_t handle, const std::string& text)
{
    if (failureOf(handle))
        return -1;
    int32_t entryNo = 0;
    const int32_t rc = GetKey(handle, std::string(rtrim(text)), entryNo);
    return walkStep(handle, rc, entryNo);
}

IoResult DeleteFieldIndex(const CatalogSession& session, int fieldNo, const std::string& catName)
{
    const std::string name = IndexFileName(fieldNo, catName);
    if (name.empty())
        return IoResult::failed(kErrRefused, {});
    // The result of RemoveIndexFile decides; the engine's last failure is answered as is.
    if (RemoveIndexFile(session.DataDir + "/" + name) != kNdxOk)
        return LastIndexFailure();
    return IoResult::done();
}

IoResult OpenKeyIndexes(CatalogSession& session, KeyIndexSlots& keySlots)
{
    IoResult first;
    // The answer of openKeyIndexesWith is dropped: without stopAtFailure it is always 0, and first
    // carries any failure.
    openKeyIndexesWith(session, keySlots, session.Fields, session.CatHeader, NdxOpenOrCreate, false, first);
    return first;
}

IoResult CreateKeyIndexes(
    CatalogSession& session, KeyIndexSlots& keySlots, const FieldDefs& fields, const CatalogHeader& header)
{
    IoResult first;
    if (openKeyIndexesWith(session, keySlots, fields, header, NdxCreate, true, first) < 0) {
        // Close the ones opened before the failure; no slot stays in use, so
        // a later CloseKeyIndexes cannot close a number handed out again.
        for (int n = 1; n < session.KeyIndexCount; ++n) {
            KeyIndexSlot& slot = keySlots[static_cast<size_t>(n)];
            static_cast<void>(NdxClose(slot.Handle));
            slot.Handle = -1;
        }
        session.KeyIndexCount = 0;
        return first;
    }
    // No key field leaves nothing to open; refused with reported set, so no box follows.
    if (session.KeyIndexCount == 0)
        return IoResult::refused(true);
    return IoResult::done();
}

IoResult CloseKeyIndexes(const CatalogSession& session, KeyIndexSlots& keySlots)
{
    IoResult first;
    const int count = session.KeyIndexCount;
    // Every slot is closed even after a failure; only the first failure shows a box.
    for (int n = 1; n <= count && n < static_cast<int>(keySlots.size()); ++n) {
        KeyIndexSlot& slot = keySlots[static_cast<size_t>(n)];
        first &= closeHandle(slot.Handle, tellAfter(first));
        slot.Handle = -1;
    }
    return first;
}

IoResult CommitKeyIndexes(const CatalogSession& session, const KeyIndexSlots& keySlots)
{
    return eachSlot(session, keySlots, [](const KeyIndexSlot& slot, const IoResult& first) {
        if (slot.Handle < 0 || failureOf(slot.Handle))
            return skipped(slot.Handle);
        if (CommitNDX(slot.Handle) == kNdxOk)
            return IoResult::done();
        // A failed commit marks the handle failed, so its later close rolls it back. Files
        // committed earlier in the loop keep theirs.
        return failHandle(slot.Handle, kCloseText, false, tellAfter(first));
    });
}

void RollbackKeyIndexes(const CatalogSession& session, const KeyIndexSlots& keySlots)
{
    // Rolls back every open handle, failed ones too. The failure map is left as it is, so failed
    // handles stay unusable until closed.
    static_cast<void>(eachSlot(session, keySlots, [](const KeyIndexSlot& slot, const IoResult&) {
        if (slot.Handle >= 0)
            RollbackNDX(slot.Handle);
        return IoResult::done();
    }));
}

IoResult AddEntryKeys(
    const CatalogSession& session, const KeyIndexSlots& keySlots, const EntryRecord& entry, int32_t entryNo)
{
    return eachSlot(session, keySlots, [&](const KeyIndexSlot& slot, const IoResult& first) {
        if (slot.Handle < 0 || failureOf(slot.Handle))
            return skipped(slot.Handle);
        // Order 0 for every key, as NdxAddKey gives orders below 1.
        if (AddKey(slot.Handle, EntryKey(entry, slot.FieldNo), entryNo, 0) == kNdxOk)
            return IoResult::done();
        return failHandle(slot.Handle, kAddText, false, tellAfter(first));
    });
}

IoResult DeleteEntryKeys(
    const CatalogSession& session, const KeyIndexSlots& keySlots, const EntryRecord& entry, int32_t entryNo)
{
    return eachSlot(session, keySlots, [&](const KeyIndexSlot& slot, const IoResult&) {
        // NdxDeleteKey shows no box, so a failure here reaches the caller unreported.
        return NdxDeleteKey(slot.Handle, EntryKey(entry, slot.FieldNo), entryNo);
    });
}

void PrepareKeyIndexes(const std::string& dir, const std::string& catName, const FieldDefs& fields)
{
    for (int f = 0; f < kFieldCount; ++f) {
        if (!IsKeyField(fields[static_cast<size_t>(f)].Attr))
            continue;
        const std::string file = IndexFileName(f, catName);
        // An empty name is passed over silently, as are PrepareIndexFile's own failures, since
        // nothing is answered.
        if (!file.empty())
            PrepareIndexFile(dir + "/" + file);
    }
}

IoResult DeleteKeyIndexFiles(const CatalogSession& session)
{
    IoResult first;
    // Goes on deleting after a failure; the answer is the first failure.
    for (int f = 0; f < kFieldCount; ++f)
        if (IsKeyField(session.Fields[static_cast<size_t>(f)].Attr))
            first &= DeleteFieldIndex(session, f, session.CatName);
    return first;
}

} // namespace qiv
