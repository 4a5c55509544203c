// One entry and its keys changed all or nothing: StoreEntry, its undo when
// a write fails at any point, and the journal that OpenCatalog uses to undo
// a change that was cut short.

#include "store/EntryUpdate.h"
#include "platform/Files.h"
#include "platform/IndexEngine.h"
#include "store/CatalogFiles.h"
#include "store/CatalogSession.h"
#include "store/KeyIndex.h"
#include "store/Records.h"

#include "support/CatalogCheck.h"
#include "support/CatalogFixture.h"
#include "support/TempDir.h"
#include "support/TestState.h"
#include "support/WriteFailure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

namespace qiv {
namespace {

using test::CatalogFixture;
using test::FailWrite;
using test::TempProgramDir;

// BOOKS: Title (key, 12), Author (key and sum, 30), Shelf (plain, 4); 20
// entries, entry 7 deleted (its keys out of the indexes, as Delete leaves
// them).
class EntryUpdateTest : public ::testing::Test
{
protected:
    EntryUpdateTest()
        : books(dir.path(), "BOOKS", {})
    {
        InitIndexes();
        books.setField(0, "Title", 12, AttrKey);
        books.setField(1, "Author", 30, AttrKeySum);
        books.setField(2, "Shelf", 4, AttrPlain);
        std::vector<EntryRecord> entries;
        for (int i = 1; i <= 20; ++i)
            entries.push_back(
                books.entry({"T" + std::to_string(i * 37 % 101), "Author " + std::to_string(i % 7), std::to_string(i)},
                    i == 7 ? StatusDeleted : StatusActive));
        EXPECT_TRUE(books.write(entries, st.catalog));
        open();
        EXPECT_TRUE(test::writeKeyIndexes(st.catalog, st.catalog.Fields, st.catalog.CatHeader, entries, false));
        close();
        pristine = test::folderBytes(dir.path());
        for (const auto& [name, bytes] : pristine)
            if (name.ends_with(".WDX"))
                pristineKeys[name] = test::indexRows(dir.file(name));
        open();
    }
    ~EntryUpdateTest() override { close(); }

    void open()
    {
        st.catalog.DataDir = dir.path();
        st.catalog.CatName = "BOOKS";
        st.catalog.DatFile = OpenCatalog(st.catalog, dir.path(), "BOOKS");
        ASSERT_NE(0, st.catalog.DatFile) << st.catalog.OpenRefusal;
    }

    // Every file let go, the logs written into the index files.
    void close()
    {
        CloseAllIndexes();
        files::closeAll();
        st.catalog.DatFile = 0;
    }

    // The catalogue back as the fixture made it, and opened.
    void reset()
    {
        close();
        test::restoreFolder(dir.path(), pristine);
        open();
    }

    EntryRecord read(int32_t n)
    {
        EntryRecord e;
        EXPECT_TRUE(ReadEntry(e, st.catalog.CatHeader, n, st.catalog.DatFile));
        return e;
    }

    std::vector<std::string> keys(int field) { return test::indexRows(dir.file(IndexFileName(field, "BOOKS"))); }

    TempProgramDir dir;
    test::TestState st;
    CatalogFixture books;
    std::map<std::string, std::string> pristine;
    std::map<std::string, std::vector<std::string>> pristineKeys;
};

TEST_F(EntryUpdateTest, SaveDeleteAndUndeleteKeepTheKeysInStep)
{
    EXPECT_EQ("", test::checkKeysInStep(st.catalog));

    // A new entry: slot 21, the count up in memory and on disk.
    ASSERT_TRUE(StoreEntry(st.catalog, books.entry({"Zebra", "Zola"}), 21));
    EXPECT_EQ(21, st.catalog.CatHeader.EntryCount);
    EXPECT_EQ(StatusActive, read(21).Status);

    // An existing entry with new texts: its old keys go.
    EntryRecord e = read(5);
    e.Text[0] = books.entry({"Aardvark"}).Text[0];
    ASSERT_TRUE(StoreEntry(st.catalog, e, 5));
    EXPECT_EQ("AARDVARK|5", keys(0).front());

    // Deleted, then undeleted.
    e.Status = StatusDeleted;
    ASSERT_TRUE(StoreEntry(st.catalog, e, 5));
    EXPECT_NE("AARDVARK|5", keys(0).front());
    e.Status = StatusActive;
    ASSERT_TRUE(StoreEntry(st.catalog, e, 5));
    EXPECT_EQ("AARDVARK|5", keys(0).front());
    EXPECT_EQ("", test::checkKeysInStep(st.catalog));
    EXPECT_FALSE(RecoveryPending(st.catalog));

    // The count survives a reopen.
    close();
    open();
    EXPECT_EQ(21, st.catalog.CatHeader.EntryCount);
    EXPECT_EQ("", test::checkKeysInStep(st.catalog));
}

TEST_F(EntryUpdateTest, NumbersOutsideTheCatalogueAreRefusedWithoutATouch)
{
    EXPECT_EQ(kErrRefused, StoreEntry(st.catalog, books.entry({"X"}), 0).err);
    EXPECT_EQ(kErrRefused, StoreEntry(st.catalog, books.entry({"X"}), 22).err);
    close();
    EXPECT_TRUE(pristine == test::folderBytes(dir.path())) << "a file changed";
}

// ---- a write made to fail at every point of every change -------------------------

struct FailCase
{
    const char* name;
    int32_t recNo;
    std::function<EntryRecord(const CatalogFixture&, EntryRecord)> change; // from the stored entry
    int err;
};

class EntryUpdateFailures : public EntryUpdateTest, public ::testing::WithParamInterface<FailCase>
{
};

TEST_P(EntryUpdateFailures, EveryFailedWriteLeavesEveryFileAsItWas)
{
    const FailCase& c = GetParam();
    int n = 1;
    for (;; ++n) {
        SCOPED_TRACE("write " + std::to_string(n));
        reset();
        const EntryRecord wanted = c.change(books, read(c.recNo));
        IoResult r;
        bool hit = false;
        {
            FailWrite fail(n, c.err);
            r = StoreEntry(st.catalog, wanted, c.recNo);
            hit = fail.hit();
        }
        if (!hit) {
            // The change made fewer writes than n: it went through whole.
            ASSERT_TRUE(r);
            EXPECT_EQ("", test::checkKeysInStep(st.catalog));
            EXPECT_EQ(
                EntrySlotBytes(wanted, st.catalog.CatHeader), EntrySlotBytes(read(c.recNo), st.catalog.CatHeader));
            break;
        }
        ASSERT_FALSE(r);
        EXPECT_EQ(c.err, r.err);
        EXPECT_FALSE(r.reported);
        EXPECT_FALSE(r.changed);
        EXPECT_FALSE(RecoveryPending(st.catalog));
        EXPECT_EQ(20, st.catalog.CatHeader.EntryCount);
        EXPECT_EQ("", test::checkKeysInStep(st.catalog));
        close();
        const auto after = test::folderBytes(dir.path());
        // The entries and setup files byte for byte. An index that had
        // committed the change before another failed is put back by taking
        // one key out and one in: the same keys, which SQLite may lay out
        // differently on its page; so indexes are compared by their keys.
        for (const auto& [name, bytes] : pristine) {
            if (name.ends_with(".WDX"))
                EXPECT_EQ(pristineKeys.at(name), test::indexRows(dir.file(name))) << name;
            else
                EXPECT_TRUE(after.count(name) && after.at(name) == bytes) << name << " changed";
        }
        EXPECT_EQ(pristine.size(), after.size()); // no journal left behind
    }
    // The journal, at least one index page per index, the slot.
    EXPECT_GT(n, 4);
}

EntryRecord retitled(const CatalogFixture& books, EntryRecord e)
{
    e.Text[0] = books.entry({"Aardvark"}).Text[0];
    e.Text[1] = books.entry({"", "Zweig, Stefan"}).Text[1];
    return e;
}

const FailCase kFailCases[] = {
    {"SaveNewDiskFull", 21,
        [](const CatalogFixture& b, EntryRecord) {
            return b.entry({"Walden", "Thoreau", "C2"});
        },
        ENOSPC},
    {"SaveNewIoError", 21,
        [](const CatalogFixture& b, EntryRecord) {
            return b.entry({"Walden", "Thoreau"});
        },
        EIO},
    {"SaveExistingDiskFull", 5, retitled, ENOSPC},
    {"SaveExistingNoPermission", 5, retitled, EACCES},
    {"SaveExistingIoError", 5, retitled, EIO},
    {"DeleteDiskFull", 6,
        [](const CatalogFixture&, EntryRecord e) {
            e.Status = StatusDeleted;
            return e;
        },
        ENOSPC},
    {"DeleteReadOnlyDisk", 6,
        [](const CatalogFixture&, EntryRecord e) {
            e.Status = StatusDeleted;
            return e;
        },
        EROFS},
    {"UndeleteDiskFull", 7,
        [](const CatalogFixture&, EntryRecord e) {
            e.Status = StatusActive;
            return e;
        },
        ENOSPC},
    {"UndeleteIoError", 7,
        [](const CatalogFixture&, EntryRecord e) {
            e.Status = StatusActive;
            return e;
        },
        EIO},
};

INSTANTIATE_TEST_SUITE_P(Changes, EntryUpdateFailures, ::testing::ValuesIn(kFailCases),
    [](const auto& row) { return std::string(row.param.name); });

// ---- a disk that stays full: the undo fails too, the journal undoes it -----------

TEST_F(EntryUpdateTest, WhenTheUndoFailsTooTheNextOpenUndoesTheChange)
{
    int undone = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE("write " + std::to_string(n));
        reset();
        EntryRecord wanted = retitled(books, read(5));
        IoResult r;
        bool hit = false;
        {
            FailWrite fail(n, ENOSPC, FailWrite::Persist::Yes);
            r = StoreEntry(st.catalog, wanted, 5);
            hit = fail.hit();
        }
        if (!hit)
            break;
        ASSERT_FALSE(r);
        EXPECT_EQ(r.changed, RecoveryPending(st.catalog));
        undone += r.changed ? 1 : 0;
        // The next open puts everything back.
        close();
        open();
        EXPECT_FALSE(RecoveryPending(st.catalog));
        EXPECT_EQ("", test::checkKeysInStep(st.catalog));
        close();
        const auto after = test::folderBytes(dir.path());
        EXPECT_TRUE(pristine.at("BOOKS.DAT") == after.at("BOOKS.DAT")) << "BOOKS.DAT changed";
        EXPECT_EQ(pristine.size(), after.size());
    }
    EXPECT_GT(undone, 0) << "no failure needed the journal: the case tests nothing";
}

// ---- the journal ---------------------------------------------------------------

TEST_F(EntryUpdateTest, AJournalCutShortOrNotThisCataloguesIsDroppedUntouched)
{
    // A change that wrote its journal and the slot, then was killed.
    const std::string journal = JournalPath(dir.path(), "BOOKS");
    {
        FailWrite fail(3, EIO, FailWrite::Persist::Yes); // the journal, an index page, then nothing
        EXPECT_FALSE(StoreEntry(st.catalog, retitled(books, read(5)), 5));
    }
    ASSERT_TRUE(std::filesystem::exists(journal));
    const std::string bytes = TempProgramDir::readFile(journal);
    close();

    // Cut short: as if the program stopped while writing it.
    for (const size_t keep : {size_t {0}, size_t {10}, bytes.size() / 2, bytes.size() - 1}) {
        test::restoreFolder(dir.path(), pristine);
        TempProgramDir::writeFile(journal, bytes.substr(0, keep));
        open();
        EXPECT_FALSE(std::filesystem::exists(journal)) << keep;
        close();
        EXPECT_TRUE(pristine == test::folderBytes(dir.path())) << "a file changed, journal of " << keep;
    }

    // Another catalogue's (its header is not this one's).
    test::restoreFolder(dir.path(), pristine);
    std::string other = pristine.at("BOOKS.DAT");
    other[46] = static_cast<char>(other[46] + 1); // another slot length
    TempProgramDir::writeFile(journal, bytes);
    TempProgramDir::writeFile(dir.file("BOOKS.DAT"), other);
    const int no = OpenCatalog(st.catalog, dir.path(), "BOOKS");
    if (no != 0)
        files::close(no);
    EXPECT_FALSE(std::filesystem::exists(journal));
    EXPECT_TRUE(other == TempProgramDir::readFile(dir.file("BOOKS.DAT"))) << "BOOKS.DAT changed";
}

} // namespace
} // namespace qiv
