// The store's writes of several steps, each of their writes made to fail in
// turn: the answer names the cause and the file, and every file is as it
// was (a file the write made is gone again).

#include "platform/Files.h"
#include "platform/Profile.h"
#include "store/CatalogFiles.h"
#include "store/CatalogSettings.h"
#include "store/ProgramSettings.h"
#include "store/Records.h"

#include "support/CatalogCheck.h"
#include "support/CatalogFixture.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/TestState.h"
#include "support/WriteFailure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

namespace qiv::test {
namespace {

// One write of the store under test. run performs it in the test folder. file is the name the
// failure answer must give; when it is null, the expected name is the base name of whichever
// file's write was made to fail.
struct StoreWrite
{
    const char* name;
    std::function<IoResult(TestState& st, const std::string& dir)> run;
    const char* file; // the file the answer names
};

// Lets gtest print a parameter by its name rather than as raw bytes.
void PrintTo(const StoreWrite& w, std::ostream* os)
{
    *os << w.name;
}

CatalogHeader widerHeader()
{
    CatalogHeader h;
    // These lengths differ from the fixture's {10, 20}, so rewriting BOOKS really changes its
    // bytes. RecLen is derived from the lengths, and the count matches the fixture's two entries.
    h.FieldLen[0] = 12;
    h.FieldLen[1] = 30;
    h.RecLen = static_cast<int16_t>(recordLengthFor(h.FieldLen));
    h.EntryCount = 2;
    return h;
}

FieldDefs renamedFields()
{
    FieldDefs f = defaultFieldDefs();
    f[0].Name = "Titel         ";
    f[0].Attr = AttrKey;
    return f;
}

CatalogSettings changedSettings()
{
    CatalogSettings s;
    s.PageLength = 72;
    s.TopMargin = 3;
    s.QVMaxLines = 500;
    return s;
}

// The format is written twice: over the existing BOOKS and as a new FRESH. These rows write
// several files, so no single name is fixed for them. The three QIV.INI rows each change a
// different setting.
const StoreWrite kWrites[] = {
    {"CatalogFormat",
        [](TestState&, const std::string& d) {
            return WriteCatalogFormat(d + "/BOOKS", renamedFields(), widerHeader());
        },
        nullptr},
    {"NewCatalogFormat",
        [](TestState&, const std::string& d) {
            return WriteCatalogFormat(d + "/FRESH", renamedFields(), widerHeader());
        },
        nullptr},
    {"CatalogSettings",
        [](TestState& st, const std::string& d) { return SaveCatalogSettings(st, "BOOKS", changedSettings(), d); },
        "BOOKS.SET"},
    {"NewCatalogSetup",
        [](TestState& st, const std::string& d) {
            FieldDefs f;
            CatalogHeader h;
            return InitCatalogSetup(st, d, "FRESH", f, h);
        },
        "FRESH.SET"},
    {"SecurityCode",
        [](TestState& st, const std::string&) {
            // The code is changed from the default lock file's, so that saving alters the file.
            st.LockData.SecurityCode = 321;
            return SaveLockFile(st);
        },
        "QIVLOCK.SET"},
    {"NewSecurityFile", [](TestState&, const std::string& d) { return writeDefaultLockFile(d + "/NEWLOCK.SET"); },
        "NEWLOCK.SET"},
    {"SearchMode", [](TestState& st, const std::string&) { return SaveSearchMode(st, SearchAlphabetical); }, "QIV.INI"},
    {"ReportDest", [](TestState& st, const std::string&) { return SaveReportDest(st, DestAsciiFile); }, "QIV.INI"},
    {"CurrentCatalogue", [](TestState& st, const std::string& d) { return SaveCurrentDB(st, d + "/BOOKS"); },
        "QIV.INI"},
};

class StoreWrites : public ::testing::TestWithParam<std::tuple<StoreWrite, int>>
{
protected:
    // Builds BOOKS with two entries, a default lock file and a QIV.INI holding one setting, then
    // snapshots them as the state every try must leave.
    StoreWrites()
    {
        CatalogFixture cat(dir.path(), "BOOKS", {10, 20});
        EXPECT_TRUE(cat.write({cat.entry({"Dune", "Herbert"}), cat.entry({"Emma", "Austen"})}, st));
        EXPECT_TRUE(writeDefaultLockFile(dir.file("QIVLOCK.SET")));
        EXPECT_TRUE(WriteProfileString("Search", "SearchMode", "1", dir.file("QIV.INI")));
        pristine = folderBytes(dir.path());
    }

    void reset()
    {
        // Files are closed before the folder is rewritten, so no handle from the last try stays
        // open on a replaced file.
        files::closeAll();
        restoreFolder(dir.path(), pristine);
        st = TestState {};
        setProgramDir(st, st, dir.path());
        // The lock data is loaded from the restored file, so SaveLockFile starts from the file as
        // it is on disk.
        ASSERT_TRUE(LoadLockFile(st));
    }

    TempProgramDir dir;
    TestState st;
    std::map<std::string, std::string> pristine;
};

TEST_P(StoreWrites, EachFailedWriteIsAnsweredAndChangesNothing)
{
    const StoreWrite& w = std::get<0>(GetParam());
    const int err = std::get<1>(GetParam());
    ScriptedUi ui; // no box: the caller reports

    // A first run with no failures counts how many writes the operation makes. Each of those
    // writes is then failed in turn, one run per write.
    int writes = 0;
    {
        reset();
        CountWrites count;
        ASSERT_TRUE(w.run(st, dir.path()));
        writes = count.writes();
    }
    ASSERT_GT(writes, 0);
    EXPECT_NE(pristine, folderBytes(dir.path())) << "the write changed nothing: the case tests nothing";

    for (int n = 1; n <= writes; ++n) {
        SCOPED_TRACE("write " + std::to_string(n) + " of " + std::to_string(writes));
        reset();
        IoResult r;
        std::string failed;
        {
            FailWrite fail(n, err);
            r = w.run(st, dir.path());
            // Makes sure the nth write really happened in this run, so the case does test a
            // failure.
            ASSERT_TRUE(fail.hit());
            failed = fail.failedPath();
        }
        EXPECT_FALSE(r);
        EXPECT_EQ(err, r.err);
        EXPECT_FALSE(r.reported);
        EXPECT_FALSE(r.changed);
        // The file named is the one whose write failed (QIV.INI for the new
        // file it is replaced with).
        EXPECT_EQ(w.file ? std::string(w.file) : failed.substr(failed.find_last_of('/') + 1), r.fileName());
        // Handles are closed before the bytes are read back, so the comparison sees the files as
        // they are on disk.
        files::closeAll();
        EXPECT_TRUE(pristine == folderBytes(dir.path())) << "a file changed, was made or is gone";
    }
}

INSTANTIATE_TEST_SUITE_P(Writes, StoreWrites,
    ::testing::Combine(::testing::ValuesIn(kWrites), ::testing::Values(ENOSPC, EROFS, EIO)), [](const auto& row) {
        const int e = std::get<1>(row.param);
        return std::string(std::get<0>(row.param).name)
            + (e == ENOSPC       ? "DiskFull"
                    : e == EROFS ? "ReadOnlyDisk"
                                 : "IoError");
    });

} // namespace
} // namespace qiv::test
