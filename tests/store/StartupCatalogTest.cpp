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

bool exists(const std::string& path)
{
    return QFile::exists(QString::fromStdString(path));
}

void makeDir(const std::string& path)
{
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path)));
}

void setCurrentDB(const ProgramSettings& program, const std::string& value)
{
    ASSERT_TRUE(WriteProfileString("Database", "CurrentDB", value, program.IniPath));
}

// ---- the last catalogue --------------------------------------------------

TEST(StartupCatalog, NoIniMeansNoCatalogueSequentialSearchMainWindow)
{
    TempProgramDir dir;
    TestState st;
    setProgramDir(st, st, dir.path());
    ScriptedUi ui; // no box expected
    EXPECT_EQ(1, GetSearchMode(st));
    EXPECT_EQ(0, GetReportDest(st));
    OpenCurrentCatalog(st, st);
    EXPECT_EQ("", st.CatName);
    EXPECT_EQ(0, st.DatFile);
    EXPECT_EQ(dir.path(), st.DataDir);
    EXPECT_FALSE(exists(dir.file("QIV.INI"))) << "reading must not create the settings file";
}

TEST(StartupCatalog, CatalogueWhoseEntriesFileIsGone)
{
    TempProgramDir dir;
    TestState st;
    setProgramDir(st, st, dir.path());
    ScriptedUi ui;
    makeDir(dir.file("coll"));
    CatalogFixture cat(dir.file("coll"), "BOOKS", {10});
    ASSERT_TRUE(cat.write({cat.entry({"Dune"})}, st));
    ASSERT_TRUE(QFile::remove(QString::fromStdString(cat.datPath())));
    setCurrentDB(st, dir.file("coll/BOOKS"));
    OpenCurrentCatalog(st, st);
    EXPECT_EQ("", st.CatName);
    EXPECT_EQ(0, st.DatFile);
    EXPECT_EQ(dir.path(), st.DataDir) << "the catalogue directory stays the program directory";
}

TEST(StartupCatalog, FullPathSplitsIntoDirectoryAndName)
{
    TempProgramDir dir;
    TestState st;
    setProgramDir(st, st, dir.path());
    ScriptedUi ui;
    makeDir(dir.file("coll"));
    // The settings saved with the catalogue say "match case"; reading them
    // must set the program-wide flag.
    st.CaseSensitive = true;
    CatalogFixture cat(dir.file("coll"), "BOOKS", {10, 5});
    ASSERT_TRUE(cat.write({cat.entry({"Dune", "1965"}), cat.entry({"Emma", "1815"})}, st));
    st.CaseSensitive = false;

    setCurrentDB(st, dir.file("coll/BOOKS"));
    EXPECT_EQ("BOOKS", GetCurrentCatalog(st, st));
    EXPECT_EQ(dir.file("coll"), st.DataDir);

    st.DataDir = dir.path();
    OpenCurrentCatalog(st, st);
    EXPECT_EQ("BOOKS", st.CatName);
    EXPECT_EQ(dir.file("coll"), st.DataDir);
    EXPECT_GT(st.DatFile, 0);
    EXPECT_EQ(2, st.CatHeader.EntryCount);
    EXPECT_EQ(10, st.CatHeader.FieldLen[0]);
    EXPECT_TRUE(st.CaseSensitive);
}

// At start-up the program's folder and the last catalogue's are both
// recovered, and what was removed from either is said in one box.
TEST(StartupCatalog, LeftoversInBothFoldersAreRemovedWithOneBox)
{
    TempProgramDir dir;
    TestState st;
    setProgramDir(st, st, dir.path());
    makeDir(dir.file("coll"));
    CatalogFixture cat(dir.file("coll"), "BOOKS", {10});
    ASSERT_TRUE(cat.write({cat.entry({"Dune"})}, st));
    setCurrentDB(st, dir.file("coll/BOOKS"));
    TempProgramDir::writeFile(dir.file("QIV.INI.new"), "half made");
    TempProgramDir::writeFile(dir.file("coll/BOOKS.DAT.tmp"), "half made");
    ASSERT_TRUE(WriteSwitchRecord(
        dir.file("coll"), "BOOKS", SwitchRecord {SwitchCommand::EliminateDeleted, "BOOKS", {"BOOKS.DAT.tmp"}, {}}));
    ScriptedUi ui;
    ui.expectBox(std::nullopt, AnsOK);
    OpenCurrentCatalog(st, st);
    ASSERT_EQ(1u, ui.shown.size());
    EXPECT_NE(std::string::npos, ui.shown[0].prompt.find("(BOOKS.DAT.tmp, QIV.INI.new)")) << ui.shown[0].prompt;
    EXPECT_FALSE(exists(dir.file("QIV.INI.new")));
    EXPECT_FALSE(exists(dir.file("coll/BOOKS.DAT.tmp")));
    EXPECT_EQ("BOOKS", st.CatName);
}

TEST(StartupCatalog, BareNameIsLookedUpInTheProgramDirectory)
{
    TempProgramDir dir;
    TestState st;
    setProgramDir(st, st, dir.path());
    ScriptedUi ui;
    CatalogFixture cat(dir.path(), "STAMPS", {8});
    ASSERT_TRUE(cat.write({cat.entry({"Penny"})}, st));
    // The working directory is not the program directory: the name must
    // still be found.
    ASSERT_NE(QDir::currentPath().toStdString(), dir.path());
    setCurrentDB(st, "STAMPS");
    OpenCurrentCatalog(st, st);
    EXPECT_EQ("STAMPS", st.CatName);
    EXPECT_EQ(dir.path(), st.DataDir);
    EXPECT_GT(st.DatFile, 0);
}

TEST(StartupCatalog, RelativePathIsTakenFromTheProgramDirectory)
{
    TempProgramDir dir;
    TestState st;
    setProgramDir(st, st, dir.path());
    ScriptedUi ui;
    makeDir(dir.file("sub"));
    CatalogFixture cat(dir.file("sub"), "COINS", {8});
    ASSERT_TRUE(cat.write({cat.entry({"Dime"})}, st));
    setCurrentDB(st, "sub/COINS");
    EXPECT_EQ("COINS", GetCurrentCatalog(st, st));
    EXPECT_EQ(dir.file("sub"), st.DataDir);
}

TEST(StartupCatalog, RefusedCatalogueLeavesNoneOpenWithoutAMessage)
{
    TempProgramDir dir;
    TestState st;
    setProgramDir(st, st, dir.path());
    ScriptedUi ui; // a box would fail the test
    CatalogFixture cat(dir.path(), "BAD", {10});
    ASSERT_TRUE(cat.write({cat.entry({"blank"}, StatusBlank)}, st));
    setCurrentDB(st, dir.file("BAD"));
    OpenCurrentCatalog(st, st);
    EXPECT_EQ("", st.CatName);
    EXPECT_EQ(0, st.DatFile);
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

class CurrentDbNoCatalogue : public ::testing::TestWithParam<CurrentDbCase>
{
};

// Values that name no catalogue, while a catalogue X and a file X.DAT do
// exist: no catalogue, DataDir left alone.
TEST_P(CurrentDbNoCatalogue, GivesNone)
{
    TempProgramDir dir;
    TestState st;
    setProgramDir(st, st, dir.path());
    ScriptedUi ui;
    CatalogFixture cat(dir.path(), "X", {4});
    ASSERT_TRUE(cat.write({cat.entry({"x"})}, st));
    std::string value = GetParam().value;
    if (const size_t at = value.find('@'); at != std::string::npos)
        value.replace(at, 1, dir.path());
    setCurrentDB(st, value);
    st.DataDir = "/untouched";
    EXPECT_EQ("", GetCurrentCatalog(st, st));
    EXPECT_EQ("/untouched", st.DataDir);
}

INSTANTIATE_TEST_SUITE_P(Cases, CurrentDbNoCatalogue,
    ::testing::Values(CurrentDbCase {"Empty", ""}, CurrentDbCase {"TrailingSlash", "@/"},
        CurrentDbCase {"Wildcard", "@/*"}, CurrentDbCase {"Question", "@/?"},
        CurrentDbCase {"WindowsPath", "C:\\COLL\\X"}, CurrentDbCase {"OtherDirectory", "@/nowhere/X"},
        CurrentDbCase {"WithExtension", "@/X.DAT"}),
    [](const ::testing::TestParamInfo<CurrentDbCase>& row) { return std::string(row.param.name); });

TEST(StartupCatalog, LongCurrentDbIsReadWhole)
{
    TempProgramDir dir;
    TestState st;
    setProgramDir(st, st, dir.path());
    ScriptedUi ui;
    // A directory path well past 97 characters.
    std::string deep = dir.path();
    while (deep.size() < 150)
        deep += "/directory_level";
    makeDir(deep);
    CatalogFixture cat(deep, "DEEP", {4});
    ASSERT_TRUE(cat.write({cat.entry({"d"})}, st));
    ASSERT_TRUE(SaveCurrentDB(st, deep + "/DEEP"));
    EXPECT_EQ("DEEP", GetCurrentCatalog(st, st));
    EXPECT_EQ(deep, st.DataDir);
}

} // namespace
} // namespace qiv

namespace qiv::test {
namespace {

TEST(CurrentCatalogName, TakesTheSpellingOnDisk)
{
    TempProgramDir dir;
    TestState st;
    setProgramDir(st, st, dir.path());
    CatalogFixture cat(dir.path(), "BOOKS", {10});
    ASSERT_TRUE(cat.write({}, st));
    ASSERT_TRUE(WriteProfileString("Database", "CurrentDB", dir.path() + "/books", st.IniPath));
    EXPECT_EQ("BOOKS", GetCurrentCatalog(st, st));
}

} // namespace
} // namespace qiv::test
