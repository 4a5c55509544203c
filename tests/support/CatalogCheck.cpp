/*
 * Test helpers for writes that fail or stop short. indexRows reads an index file straight through
 * SQLite, and checkKeysInStep uses it to compare each key field's index with the keys that the
 * catalogue's active entries should have. folderBytes and restoreFolder take a snapshot of a
 * folder's files and put it back, so a test can restore the folder before each try and compare
 * after. writeKeyIndexes builds indexes from a list of entries. addKeyAndStop adds a key in a
 * child process. walkEntries and indexEntries list an index's entry numbers in key order.
 */
#include "CatalogCheck.h"

#include "ChildProcess.h"
#include "TempDir.h"
#include "platform/IndexEngine.h"
#include "store/CatalogFiles.h"
#include "store/CatalogSession.h"
#include "store/KeyIndex.h"
#include "store/Records.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>

namespace qiv::test {

std::vector<std::string> indexRows(const std::string& path)
{
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    // If the file cannot be opened, one marker row is returned instead of keys, so any comparison
    // with expected keys fails and shows the path. SQLite can hand back a handle even when the
    // open fails, which is why it is closed here.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return {"<cannot open " + path + ">"};
    }
    sqlite3_stmt* s = nullptr;
    // The ordering makes equal folded keys come out in a fixed order, so two reads of the same
    // file give the same list.
    if (sqlite3_prepare_v2(db, "SELECT fold, entry FROM qiv_keys ORDER BY fold, ord, entry, dup", -1, &s, nullptr)
        == SQLITE_OK) {
        int rc = 0;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            const auto* b = static_cast<const char*>(sqlite3_column_blob(s, 0));
            // A null blob, as SQLite gives for an empty value, becomes an empty fold, not a crash.
            const std::string fold = b ? std::string(b, static_cast<size_t>(sqlite3_column_bytes(s, 0))) : "";
            rows.push_back(fold + "|" + std::to_string(sqlite3_column_int64(s, 1)));
        }
        // Any step result other than SQLITE_DONE means the read stopped partway, so a marker row
        // is added and the list cannot match.
        if (rc != SQLITE_DONE)
            rows.push_back("<read failed>");
    } else {
        rows.push_back("<no keys table>");
    }
    // This is reached on both branches; finalizing a null statement does nothing in SQLite.
    sqlite3_finalize(s);
    sqlite3_close(db);
    return rows;
}

std::string checkKeysInStep(const CatalogSession& session)
{
    const CatalogSession& st = session;
    // Slot 0 is left unused so that entries can be indexed by entry number, from 1 to EntryCount.
    std::vector<EntryRecord> entries(static_cast<size_t>(st.CatHeader.EntryCount) + 1);
    for (int32_t r = 1; r <= st.CatHeader.EntryCount; ++r) {
        EntryRecord& e = entries[static_cast<size_t>(r)];
        // The first entry that cannot be read, or that has a status other than active or deleted,
        // ends the check before any index is compared.
        if (!ReadEntry(e, st.CatHeader, r, st.DatFile))
            return "entry " + std::to_string(r) + " cannot be read";
        if (e.Status != StatusActive && e.Status != StatusDeleted)
            return "entry " + std::to_string(r) + " has status " + std::to_string(e.Status);
    }
    for (int f = 0; f < kFieldCount; ++f) {
        if (!IsKeyField(st.Fields[static_cast<size_t>(f)].Attr))
            continue;
        std::vector<std::string> expected;
        for (int32_t r = 1; r <= st.CatHeader.EntryCount; ++r) {
            const EntryRecord& e = entries[static_cast<size_t>(r)];
            // Only active entries are expected in an index; a deleted entry's key found in the
            // file shows up as extra.
            if (e.Status == StatusActive)
                expected.push_back(FoldIndexKey(EntryKey(e, f)) + "|" + std::to_string(r));
        }
        // Both lists are sorted so that std::set_difference can run and the file's order does not
        // matter. Duplicates count: with expected {"A|1"} and actual {"A|1","A|1"}, extra holds
        // one "A|1".
        std::sort(expected.begin(), expected.end());
        std::vector<std::string> actual = indexRows(st.DataDir + "/" + IndexFileName(f, st.CatName));
        std::sort(actual.begin(), actual.end());
        if (actual == expected)
            continue;
        std::vector<std::string> missing;
        std::vector<std::string> extra;
        std::set_difference(
            expected.begin(), expected.end(), actual.begin(), actual.end(), std::back_inserter(missing));
        std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(), std::back_inserter(extra));
        // Only the first key of each difference is named, with counts for both kinds, so the
        // message stays one line.
        return "index of field " + std::to_string(f) + ": " + std::to_string(missing.size()) + " keys missing"
            + (missing.empty() ? "" : " (" + missing.front() + ")") + ", " + std::to_string(extra.size())
            + " keys too many" + (extra.empty() ? "" : " (" + extra.front() + ")");
    }
    return {};
}

std::map<std::string, std::string> folderBytes(const std::string& dir)
{
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        // The index engine's -wal and -shm files and any subfolders are left out of the snapshot.
        if (!e.is_regular_file() || name.ends_with("-wal") || name.ends_with("-shm"))
            continue;
        out[name] = TempProgramDir::readFile(e.path().string());
    }
    return out;
}

void restoreFolder(const std::string& dir, const std::map<std::string, std::string>& files)
{
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        // Any regular file missing from the snapshot is removed, including -wal and -shm logs.
        // Subfolders are never touched.
        if (e.is_regular_file() && !files.count(e.path().filename().string()))
            std::filesystem::remove(e.path());
    }
    for (const auto& [name, bytes] : files)
        TempProgramDir::writeFile(dir + "/" + name, bytes);
}

bool writeKeyIndexes(CatalogSession& session, const FieldDefs& fields, const CatalogHeader& header,
    const std::vector<EntryRecord>& entries, bool withDeleted)
{
    KeyIndexSlots keySlots {};
    if (!CreateKeyIndexes(session, keySlots, fields, header))
        return false;
    bool ok = true;
    // Entry i of the vector is filed as entry number i+1. The loop stops at the first failed add.
    for (size_t i = 0; i < entries.size() && ok; ++i)
        if (withDeleted || entries[i].Status == StatusActive)
            ok = static_cast<bool>(AddEntryKeys(session, keySlots, entries[i], static_cast<int32_t>(i + 1)));
    // CloseKeyIndexes is evaluated first, so the indexes are closed even when an add failed.
    return static_cast<bool>(CloseKeyIndexes(session, keySlots)) && ok;
}

bool addKeyAndStop(const std::string& path, const std::string& key, int32_t entry)
{
    // The parent closes its own index handles before the child runs, so the child starts with no
    // open index.
    CloseAllIndexes();
    // The child ends without closing the file, so its log stays beside it.
    return runInChild([&] {
        int16_t h = -1;
        const bool added
            = OpenNDX(h, path, kNdxModeOpen) == kNdxOk && AddKey(h, key, entry, 0) == kNdxOk && CloseNDX(h) == kNdxOk;
        return added ? 0 : 1;
    }) == 0;
}

std::vector<int32_t> walkEntries(int16_t handle)
{
    std::vector<int32_t> entries;
    int32_t e = 0;
    // The walk ends at the first result that is not kNdxOk, whether that is the end of the keys or
    // an error.
    for (int32_t rc = GetFirst(handle, e); rc == kNdxOk; rc = GetNext(handle, e))
        entries.push_back(e);
    return entries;
}

std::vector<int32_t> indexEntries(const std::string& path)
{
    int16_t h = -1;
    // {-1} can never be a real entry list, so a failed open always differs from what a test
    // expects.
    if (OpenNDX(h, path, kNdxModeOpen) != kNdxOk)
        return {-1};
    std::vector<int32_t> entries = walkEntries(h);
    CloseNDX(h);
    return entries;
}

} // namespace qiv::test
