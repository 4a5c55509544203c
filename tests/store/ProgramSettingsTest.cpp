#include "store/ProgramSettings.h"

#include "platform/Files.h"
#include "platform/Profile.h"
#include "store/CatalogSession.h"
#include "store/StartupCatalog.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/TestState.h"

#include <gtest/gtest.h>

namespace qiv {
namespace {

using test::ScriptedUi;
using test::TempProgramDir;
using test::TestState;

// ---- search mode and report destination ----------------------------------

struct ModeCase
{
    const char* name;
    const char* value; // nullptr: key missing
    int16_t searchMode;
    int16_t reportDest;
};

std::ostream& operator<<(std::ostream& os, const ModeCase& c)
{
    return os << c.name;
}

class StoredModes : public ::testing::TestWithParam<ModeCase>
{
};

TEST_P(StoredModes, ReadWithDefaultsForWhatIsOutOfRange)
{
    TempProgramDir dir;
    TestState st;
    setProgramDir(st.program, st.catalog, dir.path());
    const ModeCase& c = GetParam();
    if (c.value) {
        ASSERT_TRUE(WriteProfileString("Search", "SearchMode", c.value, st.program.IniPath));
        ASSERT_TRUE(WriteProfileString("Reports", "ReportDest", c.value, st.program.IniPath));
    } else {
        ASSERT_TRUE(WriteProfileString("Other", "Key", "1", st.program.IniPath));
    }
    EXPECT_EQ(c.searchMode, GetSearchMode(st.program));
    EXPECT_EQ(c.reportDest, GetReportDest(st.program));
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredModes,
    ::testing::Values(ModeCase {"Missing", nullptr, SearchSequential, DestMainWindow},
        ModeCase {"Empty", "", SearchSequential, DestMainWindow},
        ModeCase {"Zero", "0", SearchAlphabetical, DestMainWindow},
        ModeCase {"One", "1", SearchSequential, DestPrinter}, ModeCase {"Two", "2", SearchSequential, DestQuickView},
        ModeCase {"Four", "4", SearchSequential, DestDBase}, ModeCase {"Five", "5", SearchSequential, DestMainWindow},
        ModeCase {"MinusOne", "-1", SearchSequential, DestMainWindow},
        ModeCase {"Huge", "99999999999999999999", SearchSequential, DestMainWindow},
        ModeCase {"NotANumber", "abc", SearchAlphabetical, DestMainWindow},
        ModeCase {"NumberThenText", "3x", SearchSequential, DestAsciiFile},
        ModeCase {"Blanks", " 3 ", SearchSequential, DestAsciiFile},
        ModeCase {"Plus", "+1", SearchSequential, DestPrinter}),
    [](const ::testing::TestParamInfo<ModeCase>& row) { return std::string(row.param.name); });

// The named codes are the numbers QIV.INI holds: each is written as its
// number and read back as itself.
TEST(ProgramSettings, NamedModesAreTheNumbersStored)
{
    TempProgramDir dir;
    TestState st;
    setProgramDir(st.program, st.catalog, dir.path());
    const std::pair<SearchModeCode, const char*> modes[] = {{SearchAlphabetical, "0"}, {SearchSequential, "1"}};
    for (const auto& [mode, stored] : modes) {
        ASSERT_TRUE(SaveSearchMode(st.program, mode));
        EXPECT_EQ(stored, GetProfileString("Search", "SearchMode", "", st.program.IniPath)) << mode;
        EXPECT_EQ(mode, GetSearchMode(st.program));
    }
    const std::pair<ReportDestCode, const char*> dests[]
        = {{DestMainWindow, "0"}, {DestPrinter, "1"}, {DestQuickView, "2"}, {DestAsciiFile, "3"}, {DestDBase, "4"}};
    for (const auto& [dest, stored] : dests) {
        ASSERT_TRUE(SaveReportDest(st.program, dest));
        EXPECT_EQ(stored, GetProfileString("Reports", "ReportDest", "", st.program.IniPath)) << dest;
        EXPECT_EQ(dest, GetReportDest(st.program));
    }
}

TEST(ProgramSettings, SavesWriteDecimalTextAndKeepOtherKeys)
{
    TempProgramDir dir;
    TestState st;
    setProgramDir(st.program, st.catalog, dir.path());
    ASSERT_TRUE(SaveCurrentDB(st.program, dir.file("BOOKS")));
    ASSERT_TRUE(SaveSearchMode(st.program, SearchAlphabetical));
    ASSERT_TRUE(SaveReportDest(st.program, DestAsciiFile));
    ASSERT_TRUE(SaveReportDest(st.program, DestDBase));
    EXPECT_EQ("[Database]\r\nCurrentDB=" + dir.file("BOOKS")
            + "\r\n[Search]\r\nSearchMode=0\r\n[Reports]\r\nReportDest=4\r\n",
        TempProgramDir::readFile(st.program.IniPath));
    EXPECT_EQ(SearchAlphabetical, GetSearchMode(st.program));
    EXPECT_EQ(DestDBase, GetReportDest(st.program));

    // Values no reader would accept are not written.
    const std::string before = TempProgramDir::readFile(st.program.IniPath);
    EXPECT_FALSE(SaveSearchMode(st.program, 2));
    EXPECT_FALSE(SaveSearchMode(st.program, -1));
    EXPECT_FALSE(SaveReportDest(st.program, 5));
    EXPECT_EQ(before, TempProgramDir::readFile(st.program.IniPath));

    // Deleting the open catalogue writes an empty value.
    ASSERT_TRUE(SaveCurrentDB(st.program, ""));
    EXPECT_EQ("", GetProfileString("Database", "CurrentDB", "def", st.program.IniPath));
    EXPECT_EQ("", GetCurrentCatalog(st.program, st.catalog));
}

TEST(ProgramSettings, DamagedIniReadsAsDefaultsAndStaysAsItWas)
{
    TempProgramDir dir;
    TestState st;
    setProgramDir(st.program, st.catalog, dir.path());
    ScriptedUi ui;
    std::string junk;
    for (int i = 0; i < 2000; ++i)
        junk.push_back(static_cast<char>((i * 37 + 11) % 256));
    junk += std::string("\n[Search]\nSearchMode=\0\n", 24);
    TempProgramDir::writeFile(st.program.IniPath, junk);
    EXPECT_EQ(SearchSequential, GetSearchMode(st.program));
    EXPECT_EQ(DestMainWindow, GetReportDest(st.program));
    OpenCurrentCatalog(st.program, st.catalog);
    EXPECT_EQ("", st.catalog.CatName);
    EXPECT_EQ(junk, TempProgramDir::readFile(st.program.IniPath));
}

} // namespace
} // namespace qiv
