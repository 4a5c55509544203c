/*
 * Checks how start-up reopens the catalogue named by CurrentDB in the [Database] section of the
 * settings file. A full path splits into directory and name, while bare names and relative paths
 * resolve against the program directory. Values naming no catalogue leave DataDir alone.
 * GetCurrentCatalog only resolves the name and DataDir; OpenCurrentCatalog also opens the entries
 * file, clears leftovers under one box and finishes renames or deletes that were cut short. The
 * defaults without a settings file are covered too.
 */
#include "store/StartupCatalog.h"

#include "platform/Files.h"
#include "platform/Profile.h"
#include "store/CatalogSession.h"
#include "store/ProgramSettings.h"
#include "store/SwitchOver.h"
#include "support/CatalogFixture.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/TestState.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace qiv {
namespace {

using test::CatalogFixture;
using test::ScriptedUi;
using test::TempProgramDir;
using test::TestState;

// Fails the calling test if the settings file cannot be written.
void setCurrentDB(const ProgramSettings& program, const std::string& value)
{
    ASSERT_TRUE(WriteProfileString("Database", "CurrentDB", value, program.IniPath));
}

// ---- the last catalogue --------------------------------------------------

// A program directory of its own, which the test's state points at.
class InProgramDir : public ::testing::Test
{
protected:
    // Points the test's state at a fresh temporary program directory before each test body runs.
    InProgramDir() { setProgramDir(st.program, st.catalog, dir.path()); }

    TempProgramDir dir;
    TestState st;
};

using StartupCatalogTest = InProgramDir;
using CurrentCatalogName = InProgramDir;

TEST_F(StartupCatalogTest, NoIniMeansNoCatalogueSequentialSearchMainWindow)
{
    ScriptedUi ui; // no box expected
    EXPECT_EQ(SearchSequential, GetSearchMode(st.program));
    EXPECT_EQ(DestMainWindow, GetReportDest(st.program));
    OpenCurrentCatalog(st.program, st.catalog);
    EXPECT_EQ("", st.catalog.CatName);
    EXPECT_EQ(0, st.catalog.DatFile);
    EXPECT_EQ(dir.path(), st.catalog.DataDir);
    // Reading defaults must leave no settings file behind.
    EXPECT_FALSE(TempProgramDir::exists(dir.file("QIV.INI"))) << "reading must not create the settings file";
}

TEST_F(StartupCatalogTest, CatalogueWhoseEntriesFileIsGone)
{
    ScriptedUi ui;
    TempProgramDir::makeDir(dir.file("coll"));
    CatalogFixture cat(dir.file("coll"), "BOOKS", {10});
    ASSERT_TRUE(cat.write({cat.entry({"Dune"})}, st.catalog));
    // The catalogue's other files stay; only the missing entries file makes it unusable.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(cat.datPath())));
    setCurrentDB(st.program, dir.file("coll/BOOKS"));
    OpenCurrentCatalog(st.program, st.catalog);
    EXPECT_EQ("", st.catalog.CatName);
    EXPECT_EQ(0, st.catalog.DatFile);
    EXPECT_EQ(dir.path(), st.catalog.DataDir) << "the catalogue directory stays the program directory";
}

TEST_F(StartupCatalogTest, FullPathSplitsIntoDirectoryAndName)
{
    ScriptedUi ui;
    TempProgramDir::makeDir(dir.file("coll"));
    // The settings saved with the catalogue say "match case"; reading them
    // must set the program-wide flag.
    st.catalog.CaseSensitive = true;
    CatalogFixture cat(dir.file("coll"), "BOOKS", {10, 5});
    ASSERT_TRUE(cat.write({cat.entry({"Dune", "1965"}), cat.entry({"Emma", "1815"})}, st.catalog));
    st.catalog.CaseSensitive = false;

    setCurrentDB(st.program, dir.file("coll/BOOKS"));
    EXPECT_EQ("BOOKS", GetCurrentCatalog(st.program, st.catalog));
    EXPECT_EQ(dir.file("coll"), st.catalog.DataDir);

    // Reset so that OpenCurrentCatalog must set DataDir itself rather than inherit it from
    // GetCurrentCatalog.
    st.catalog.DataDir = dir.path();
    OpenCurrentCatalog(st.program, st.catalog);
    EXPECT_EQ("BOOKS", st.catalog.CatName);
    EXPECT_EQ(dir.file("coll"), st.catalog.DataDir);
    EXPECT_GT(st.catalog.DatFile, 0);
    EXPECT_EQ(2, st.catalog.CatHeader.EntryCount);
    EXPECT_EQ(10, st.catalog.CatHeader.FieldLen[0]);
    EXPECT_TRUE(st.catalog.CaseSensitive);
}

// At start-up the program's folder and the last catalogue's are both
// recovered, and what was removed from either is said in one box.
TEST_F(StartupCatalogTest, LeftoversInBothFoldersAreRemovedWithOneBox)
{
    TempProgramDir::makeDir(dir.file("coll"));
    CatalogFixture cat(dir.file("coll"), "BOOKS", {10});
    ASSERT_TRUE(cat.write({cat.entry({"Dune"})}, st.catalog));
    setCurrentDB(st.program, dir.file("coll/BOOKS"));
    // One leftover sits in each folder; the switch record names the catalogue's one.
    TempProgramDir::writeFile(dir.file("QIV.INI.new"), "half made");
    TempProgramDir::writeFile(dir.file("coll/BOOKS.DAT.tmp"), "half made");
    ASSERT_TRUE(WriteSwitchRecord(
        dir.file("coll"), "BOOKS", SwitchRecord {SwitchCommand::EliminateDeleted, "BOOKS", {"BOOKS.DAT.tmp"}, {}}));
    ScriptedUi ui;
    ui.expectBox(std::nullopt, AnsOK);
    OpenCurrentCatalog(st.program, st.catalog);
    ASSERT_EQ(1u, ui.shown.size());
    // The single box lists both names in one bracket.
    EXPECT_NE(std::string::npos, ui.shown[0].prompt.find("(BOOKS.DAT.tmp, QIV.INI.new)")) << ui.shown[0].prompt;
    EXPECT_FALSE(TempProgramDir::exists(dir.file("QIV.INI.new")));
    EXPECT_FALSE(TempProgramDir::exists(dir.file("coll/BOOKS.DAT.tmp")));
    EXPECT_EQ("BOOKS", st.catalog.CatName);
}

// A rename of the last catalogue cut short is finished at start-up, and the
// start opens the catalogue under its new name (QIV.INI now names it); a
// delete finished there leaves no catalogue to open, which its message said.
TEST(StartupCatalog, ARenameOrDeleteOfTheLastCatalogueFinishedAtStartUpIsFollowed)
{
    // Each pass uses its own temporary directory.
    for (const bool rename : {true, false}) {
        SCOPED_TRACE(rename ? "rename" : "delete");
        TempProgramDir dir;
        TestState st;
        setProgramDir(st.program, st.catalog, dir.path());
        TempProgramDir::makeDir(dir.file("coll"));
        CatalogFixture cat(dir.file("coll"), "BOOKS", {10});
        ASSERT_TRUE(cat.write({cat.entry({"Dune"})}, st.catalog));
        setCurrentDB(st.program, dir.file("coll/BOOKS"));
        SwitchRecord record {rename ? SwitchCommand::Rename : SwitchCommand::Delete, "BOOKS", {}, {}};
        if (rename) {
            record.steps = {moveStep(dir.file("coll"), "BOOKS.DAT", "NOVELS.DAT"),
                moveStep(dir.file("coll"), "BOOKS.SET", "NOVELS.SET")};
            // The first step is done by hand, as if the run stopped after it; the .SET move is
            // left for start-up to finish.
            ASSERT_EQ(0, ::rename(dir.file("coll/BOOKS.DAT").c_str(), dir.file("coll/NOVELS.DAT").c_str()));
        } else {
            record.steps = {removeStep("BOOKS.DAT"), removeStep("BOOKS.SET")};
            ASSERT_EQ(0, ::unlink(dir.file("coll/BOOKS.DAT").c_str()));
        }
        ASSERT_TRUE(WriteSwitchRecord(dir.file("coll"), "BOOKS", record));
        ScriptedUi ui;
        ui.expectBox(
            std::string(rename ? "Rename" : "Delete") + " of catalog BOOKS was cut short; it has now been finished.",
            AnsOK);
        // The catalogue opened is checked through st.catalog.CatName.
        EXPECT_EQ("", OpenCurrentCatalog(st.program, st.catalog));
        EXPECT_EQ(rename ? "NOVELS" : "", st.catalog.CatName);
        // After a rename CurrentDB holds the new path; after a delete it is emptied. The default
        // "x" would show a missing key.
        EXPECT_EQ(
            rename ? dir.file("coll/NOVELS") : "", GetProfileString("Database", "CurrentDB", "x", st.program.IniPath));
        // Releases the lock and closes open files before this pass's directory is removed.
        st.catalog.Lock.release();
        files::closeAll();
    }
}

TEST_F(StartupCatalogTest, BareNameIsLookedUpInTheProgramDirectory)
{
    ScriptedUi ui;
    CatalogFixture cat(dir.path(), "STAMPS", {8});
    ASSERT_TRUE(cat.write({cat.entry({"Penny"})}, st.catalog));
    // The working directory is not the program directory: the name must
    // still be found.
    ASSERT_NE(QDir::currentPath().toStdString(), dir.path());
    setCurrentDB(st.program, "STAMPS");
    OpenCurrentCatalog(st.program, st.catalog);
    EXPECT_EQ("STAMPS", st.catalog.CatName);
    EXPECT_EQ(dir.path(), st.catalog.DataDir);
    EXPECT_GT(st.catalog.DatFile, 0);
}

TEST_F(StartupCatalogTest, RelativePathIsTakenFromTheProgramDirectory)
{
    ScriptedUi ui;
    TempProgramDir::makeDir(dir.file("sub"));
    CatalogFixture cat(dir.file("sub"), "COINS", {8});
    ASSERT_TRUE(cat.write({cat.entry({"Dime"})}, st.catalog));
    setCurrentDB(st.program, "sub/COINS");
    EXPECT_EQ("COINS", GetCurrentCatalog(st.program, st.catalog));
    EXPECT_EQ(dir.file("sub"), st.catalog.DataDir);
}

TEST_F(StartupCatalogTest, RefusedCatalogueLeavesNoneOpenWithoutAMessage)
{
    ScriptedUi ui; // a box would fail the test
    CatalogFixture cat(dir.path(), "BAD", {10});
    // A catalogue whose only entry is StatusBlank is refused.
    ASSERT_TRUE(cat.write({cat.entry({"blank"}, StatusBlank)}, st.catalog));
    setCurrentDB(st.program, dir.file("BAD"));
    OpenCurrentCatalog(st.program, st.catalog);
    EXPECT_EQ("", st.catalog.CatName);
    EXPECT_EQ(0, st.catalog.DatFile);
    EXPECT_TRUE(ui.shown.empty());
}

struct CurrentDbCase
{
    const char* name;
    std::string value; // "@" stands for the program directory
};

std::ostream& operator<<(std::ostream& os, const CurrentDbCase& c)
{
    return os << c.name;
}

class CurrentDbNoCatalogue : public InProgramDir, public ::testing::WithParamInterface<CurrentDbCase>
{
};

// Values that name no catalogue, while a catalogue X and a file X.DAT do
// exist: no catalogue, DataDir left alone.
TEST_P(CurrentDbNoCatalogue, GivesNone)
{
    ScriptedUi ui;
    CatalogFixture cat(dir.path(), "X", {4});
    ASSERT_TRUE(cat.write({cat.entry({"x"})}, st.catalog));
    std::string value = GetParam().value;
    // Substitutes the program directory for "@".
    if (const size_t at = value.find('@'); at != std::string::npos)
        value.replace(at, 1, dir.path());
    setCurrentDB(st.program, value);
    st.catalog.DataDir = "/untouched";
    EXPECT_EQ("", GetCurrentCatalog(st.program, st.catalog));
    EXPECT_EQ("/untouched", st.catalog.DataDir);
}

// Each value fails in its own way: empty, a trailing slash, wildcards, a backslash path, a
// directory without the catalogue, or a name with an extension.
INSTANTIATE_TEST_SUITE_P(Cases, CurrentDbNoCatalogue,
    ::testing::Values(CurrentDbCase {"Empty", ""}, CurrentDbCase {"TrailingSlash", "@/"},
        CurrentDbCase {"Wildcard", "@/*"}, CurrentDbCase {"Question", "@/?"},
        CurrentDbCase {"WindowsPath", "C:\\COLL\\X"}, CurrentDbCase {"OtherDirectory", "@/nowhere/X"},
        CurrentDbCase {"WithExtension", "@/X.DAT"}),
    [](const ::testing::TestParamInfo<CurrentDbCase>& row) { return std::string(row.param.name); });

TEST_F(StartupCatalogTest, LongCurrentDbIsReadWhole)
{
    ScriptedUi ui;
    // A directory path well past 97 characters.
    std::string deep = dir.path();
    while (deep.size() < 150)
        deep += "/directory_level";
    TempProgramDir::makeDir(deep);
    CatalogFixture cat(deep, "DEEP", {4});
    ASSERT_TRUE(cat.write({cat.entry({"d"})}, st.catalog));
    // The long path must survive both the save and the read intact.
    ASSERT_TRUE(SaveCurrentDB(st.program, deep + "/DEEP"));
    EXPECT_EQ("DEEP", GetCurrentCatalog(st.program, st.catalog));
    EXPECT_EQ(deep, st.catalog.DataDir);
}

} // namespace
} // namespace qiv

namespace qiv::test {
namespace {

TEST_F(CurrentCatalogName, TakesTheSpellingOnDisk)
{
    CatalogFixture cat(dir.path(), "BOOKS", {10});
    ASSERT_TRUE(cat.write({}, st.catalog));
    // Written in lower case, while the files on disk are upper case.
    ASSERT_TRUE(WriteProfileString("Database", "CurrentDB", dir.path() + "/books", st.program.IniPath));
    EXPECT_EQ("BOOKS", GetCurrentCatalog(st.program, st.catalog));
}

} // namespace
} // namespace qiv::test
