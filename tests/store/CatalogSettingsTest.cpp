/*
 * Checks how the catalogue setup file's settings area is saved and read back, by writing settings
 * through SaveCatalogSettings and comparing the exact bytes at fixed offsets of COINS.SET. Saves
 * touch only two ranges, 336..411 and 622..735, and skip the write entirely when those bytes
 * already match. Reads restore the current report name and case matching into the catalogue state
 * and bring out-of-range values back into limits. Each fixture test first points the program and
 * catalogue state at a fresh temporary directory, which the save and read calls then use to find
 * the file.
 */
#include "store/CatalogSettings.h"
#include "store/CatalogFiles.h"
#include "store/ProgramSettings.h"
#include "store/Records.h"
#include "store/SafeOpen.h"
#include "support/Bytes.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/TestState.h"
#include "support/WriteFailure.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace qiv {
namespace {

using test::ScriptedUi;
using test::TempProgramDir;
using test::TestState;

using test::le16;
using test::nuls;
using test::padded;
using test::raw;

// A setup file whose every byte differs from its neighbours and from NUL,
// so any byte a save should not write shows up.
std::string patternFile(size_t n = 1076)
{
    // Values run 1..251 and wrap back to 1, so no byte is NUL and adjacent bytes always differ,
    // even across the wrap (251 then 1).
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(1 + i % 251);
    return s;
}

// Writes `bytes` at `offset` of the file, growing it when needed.
void patch(const std::string& path, size_t offset, const std::string& bytes)
{
    std::string file = TempProgramDir::readFile(path);
    // A patch past the end pads the gap with NULs, so a short file can be given a value at any
    // offset.
    if (file.size() < offset + bytes.size())
        file.resize(offset + bytes.size(), '\0');
    file.replace(offset, bytes.size(), bytes);
    TempProgramDir::writeFile(path, file);
}

class CatalogSettingsTest : public ::testing::Test
{
protected:
    // Runs before each test so that ReadCatalogSettings, which takes no directory, finds COINS.SET
    // in this test's own directory.
    void SetUp() override { setProgramDir(st.program, st.catalog, dir.path()); }
    std::string setPath() const { return dir.file("COINS.SET"); }

    TempProgramDir dir;
    ScriptedUi ui; // no box is expected anywhere here
    TestState st;
};

TEST_F(CatalogSettingsTest, SaveWritesTheGoldenAreaAndNothingElse)
{
    // The file starts filled with the pattern, so any byte the save writes outside its two ranges
    // would no longer match `before`.
    const std::string before = patternFile();
    TempProgramDir::writeFile(setPath(), before);

    CatalogSettings s;
    s.ReportName = "IGNORED"; // the current report name is saved instead
    s.ReportSelected = 2;
    s.DashedLine = 1;
    s.ColHeadings = 1;
    s.PageLength = 66;
    s.Sorted = 1;
    s.FirstRec = 3;
    s.LastRec = 9;
    s.TopMargin = 2;
    s.QVColWidth = 30;
    s.LockTopLine = 1;
    s.QVMaxLines = 500;
    s.CaseFlag = 1; // overruled by CaseSensitive
    s.Spare1 = 7;
    s.Spare2 = -1;
    s.PageNumbers = 2;
    st.catalog.CurReportName = "SALES";
    st.catalog.CaseSensitive = true;
    ASSERT_TRUE(SaveCatalogSettings(st.catalog, "COINS", s, dir.path()));

    // First range, from offset 336: name 336..349, ReportSelected 350, DashedLine 352, ColHeadings
    // 366, PageLength 382, and three 4-byte numbers at 400 (Sorted), 404 (LastRec) and 408
    // (FirstRec). The gaps are written as NULs.
    const std::string first = padded("SALES", 14) + le16(2) + le16(1) + nuls(12) + le16(1) + nuls(14) + le16(66)
        + nuls(16) + raw({0, 0, 0, 0x81}) // Sorted 1
        + raw({0, 0, 0x10, 0x84}) // LastRec 9
        + raw({0, 0, 0x40, 0x82}); // FirstRec 3
    std::string second;
    // Second range, from offset 622: one 16-byte slot per value, giving TopMargin 622, QVColWidth
    // 638, LockTopLine 654, QVMaxLines 670, CaseFlag 686 (0 here, since CaseSensitive is true),
    // Spare1 702, Spare2 718 and PageNumbers 734.
    for (const int v : {2, 30, 1, 500, 0, 7, -1})
        second += le16(v) + nuls(14);
    second += le16(2);
    ASSERT_EQ(76u, first.size());
    ASSERT_EQ(114u, second.size());

    const std::string after = TempProgramDir::readFile(setPath());
    // 336 + 76 = 412 and 412 + 210 = 622, then 622 + 114 = 736: every pattern byte outside the two
    // ranges, including 736..1075, must be unchanged.
    EXPECT_EQ(before.substr(0, 336) + first + before.substr(412, 210) + second + before.substr(736), after);

    // Both values are spoiled first, so the asserts below show the read restoring them from the
    // file.
    st.catalog.CurReportName = "OTHER";
    st.catalog.CaseSensitive = false;
    CatalogSettings back;
    ASSERT_TRUE(ReadCatalogSettings(st.catalog, "COINS", back));
    // The settings keep the name as stored, padded to 14 with spaces, while CurReportName gets it
    // trimmed.
    EXPECT_EQ(padded("SALES", 14), back.ReportName);
    EXPECT_EQ("SALES", st.catalog.CurReportName);
    EXPECT_TRUE(st.catalog.CaseSensitive);
    EXPECT_EQ(2, back.ReportSelected);
    EXPECT_EQ(1, back.DashedLine);
    EXPECT_EQ(1, back.ColHeadings);
    EXPECT_EQ(66, back.PageLength);
    EXPECT_EQ(1, back.Sorted);
    EXPECT_EQ(3, back.FirstRec);
    EXPECT_EQ(9, back.LastRec);
    EXPECT_EQ(2, back.TopMargin);
    EXPECT_EQ(30, back.QVColWidth);
    EXPECT_EQ(1, back.LockTopLine);
    EXPECT_EQ(500, back.QVMaxLines);
    // The stored 0 at 686 is what sets CaseSensitive back to true.
    EXPECT_EQ(0, back.CaseFlag);
    EXPECT_EQ(7, back.Spare1);
    EXPECT_EQ(-1, back.Spare2);
    EXPECT_EQ(2, back.PageNumbers);
}

// Settings the file holds already are not written again, so a catalogue on
// a disk that may not be written keeps them without a failure; a change
// meets the refusal, named with the file, and leaves the file as it was.
TEST_F(CatalogSettingsTest, SettingsTheFileHoldsAreNotWrittenAgain)
{
    TempProgramDir::writeFile(setPath(), patternFile());
    CatalogSettings s;
    s.PageLength = 66;
    ASSERT_TRUE(SaveCatalogSettings(st.catalog, "COINS", s, dir.path()));
    const std::string saved = TempProgramDir::readFile(setPath());
    {
        // Writes now fail with EROFS and keep failing, as on a read-only disk.
        test::FailWrite refused(1, EROFS, test::FailWrite::Persist::Yes);
        // The settings equal what the file already holds, so no write is attempted and the save
        // succeeds.
        EXPECT_TRUE(SaveCatalogSettings(st.catalog, "COINS", s, dir.path()));
        EXPECT_EQ(0, refused.writes());
        s.PageLength = 60;
        // A changed PageLength needs a write, so the refusal reaches the caller with its errno and
        // the file name.
        const IoResult r = SaveCatalogSettings(st.catalog, "COINS", s, dir.path());
        EXPECT_FALSE(r);
        EXPECT_EQ(EROFS, r.err);
        EXPECT_EQ("COINS.SET", r.fileName());
    }
    EXPECT_EQ(saved, TempProgramDir::readFile(setPath()));
    // A file too short to hold every setting is written out in full.
    TempProgramDir::writeFile(setPath(), saved.substr(0, 700));
    test::CountWrites count;
    ASSERT_TRUE(SaveCatalogSettings(st.catalog, "COINS", s, dir.path()));
    EXPECT_GT(count.writes(), 0);
    // The file grows to 736, the end of the second range, and no further.
    EXPECT_EQ(736u, TempProgramDir::readFile(setPath()).size());
}

TEST_F(CatalogSettingsTest, SaveCreatesAMissingSetupFile)
{
    // With no file, the save creates one just long enough for the settings, with NULs before
    // offset 336.
    ASSERT_TRUE(SaveCatalogSettings(st.catalog, "COINS", CatalogSettings {}, dir.path()));
    const std::string file = TempProgramDir::readFile(setPath());
    ASSERT_EQ(736u, file.size());
    EXPECT_EQ(nuls(336), file.substr(0, 336));
    EXPECT_EQ(padded("", 14), file.substr(336, 14));
    EXPECT_EQ(le16(1), file.substr(686, 2)); // CaseSensitive false -> ignore case
    // PageNumbers at 734.
    EXPECT_EQ(le16(1), file.substr(734, 2));
}

TEST_F(CatalogSettingsTest, AZeroByteAreaReadsAsTheNeverWrittenValues)
{
    // The file ends where the settings begin, so every setting reads as if its bytes were zero.
    TempProgramDir::writeFile(setPath(), std::string(336, 'x')); // definitions only
    st.catalog.CurReportName = "STALE";
    st.catalog.CaseSensitive = false;
    CatalogSettings s;
    ASSERT_TRUE(ReadCatalogSettings(st.catalog, "COINS", s));
    EXPECT_EQ(0, s.ReportSelected);
    EXPECT_EQ("", st.catalog.CurReportName);
    EXPECT_EQ(0, s.DashedLine);
    EXPECT_EQ(0, s.ColHeadings);
    // A stored 0 is below PageLength's lowest accepted 4, so it becomes 60; QVColWidth's 0 is
    // raised to its minimum of 3.
    EXPECT_EQ(60, s.PageLength);
    EXPECT_EQ(0, s.Sorted);
    EXPECT_EQ(0, s.FirstRec);
    EXPECT_EQ(0, s.LastRec);
    EXPECT_EQ(0, s.TopMargin);
    EXPECT_EQ(3, s.QVColWidth);
    EXPECT_EQ(0, s.LockTopLine);
    EXPECT_EQ(0, s.QVMaxLines);
    // A zero CaseFlag means case matching is on.
    EXPECT_TRUE(st.catalog.CaseSensitive);
    EXPECT_EQ(0, s.PageNumbers);
    EXPECT_EQ(336u, TempProgramDir::readFile(setPath()).size()); // reading wrote nothing
}

// One clamp check: the little-endian value stored at a file offset, the setting it lands in, and
// what the read must give.
struct ClampCase
{
    const char* name;
    size_t offset;
    int stored;
    // Pointer to the int16_t member of CatalogSettings that the read fills from `offset`.
    int16_t CatalogSettings::*member;
    int expected;
};

// Lets gtest print a case by its name alone.
void PrintTo(const ClampCase& c, std::ostream* os)
{
    *os << c.name;
}

class SettingClamps : public ::testing::TestWithParam<ClampCase>
{
};

TEST_P(SettingClamps, OutOfRangeValuesAreBroughtBack)
{
    const ClampCase c = GetParam();
    // A parameterised test has no fixture, so it builds its own directory and state.
    TempProgramDir dir;
    TestState st;
    setProgramDir(st.program, st.catalog, dir.path());
    // A full default file is saved first, so only the one patched value differs from a known
    // layout.
    ASSERT_TRUE(SaveCatalogSettings(st.catalog, "COINS", CatalogSettings {}, dir.path()));
    patch(dir.file("COINS.SET"), c.offset, le16(c.stored));
    CatalogSettings s;
    ASSERT_TRUE(ReadCatalogSettings(st.catalog, "COINS", s));
    EXPECT_EQ(c.expected, s.*c.member);
}

// Shown rules: PageLength outside 4..500 falls back to 60, QVColWidth is held within 3..64, and
// QVMaxLines is capped at 2000 with no lower bound.
INSTANTIATE_TEST_SUITE_P(Limits, SettingClamps,
    ::testing::Values(ClampCase {"PageLength3", 382, 3, &CatalogSettings::PageLength, 60},
        ClampCase {"PageLength4", 382, 4, &CatalogSettings::PageLength, 4},
        ClampCase {"PageLength500", 382, 500, &CatalogSettings::PageLength, 500},
        ClampCase {"PageLength501", 382, 501, &CatalogSettings::PageLength, 60},
        ClampCase {"PageLengthNegative", 382, -60, &CatalogSettings::PageLength, 60},
        ClampCase {"QVColWidth2", 638, 2, &CatalogSettings::QVColWidth, 3},
        ClampCase {"QVColWidth3", 638, 3, &CatalogSettings::QVColWidth, 3},
        ClampCase {"QVColWidth64", 638, 64, &CatalogSettings::QVColWidth, 64},
        ClampCase {"QVColWidth65", 638, 65, &CatalogSettings::QVColWidth, 64},
        ClampCase {"QVMaxLines5000", 670, 5000, &CatalogSettings::QVMaxLines, 2000},
        ClampCase {"QVMaxLines2000", 670, 2000, &CatalogSettings::QVMaxLines, 2000},
        ClampCase {"QVMaxLinesHasNoLowerLimit", 670, -5, &CatalogSettings::QVMaxLines, -5}),
    [](const ::testing::TestParamInfo<ClampCase>& row) { return std::string(row.param.name); });

TEST_F(CatalogSettingsTest, ReportNameCountsOnlyWhenAReportIsSelected)
{
    st.catalog.CurReportName = "INVENTORY"; // 9 characters
    CatalogSettings s;
    s.ReportSelected = 2;
    ASSERT_TRUE(SaveCatalogSettings(st.catalog, "COINS", s, dir.path()));
    // Nine characters padded with five spaces fill the 14-byte field.
    EXPECT_EQ("INVENTORY     ", TempProgramDir::readFile(setPath()).substr(336, 14));
    st.catalog.CurReportName.clear();
    ASSERT_TRUE(ReadCatalogSettings(st.catalog, "COINS", s));
    EXPECT_EQ("INVENTORY", st.catalog.CurReportName);

    // ReportSelected set to 1 keeps the stored name from becoming the current report.
    patch(setPath(), 350, le16(1));
    ASSERT_TRUE(ReadCatalogSettings(st.catalog, "COINS", s));
    EXPECT_EQ("", st.catalog.CurReportName);

    // A selected report whose name was never written is no report.
    patch(setPath(), 336, nuls(14) + le16(2));
    // Fourteen NULs with ReportSelected 2 still give no current report.
    ASSERT_TRUE(ReadCatalogSettings(st.catalog, "COINS", s));
    EXPECT_EQ("", st.catalog.CurReportName);
}

TEST_F(CatalogSettingsTest, LongReportNamesAreCutToFourteen)
{
    st.catalog.CurReportName = "A_VERY_LONG_REPORT_NAME";
    // A name of 23 characters keeps only its first 14.
    ASSERT_TRUE(SaveCatalogSettings(st.catalog, "COINS", CatalogSettings {}, dir.path()));
    const std::string file = TempProgramDir::readFile(setPath());
    EXPECT_EQ("A_VERY_LONG_RE", file.substr(336, 14));
    // Default settings carry ReportSelected 0, whatever name is current.
    EXPECT_EQ(le16(0), file.substr(350, 2));
}

TEST_F(CatalogSettingsTest, DefaultsSavedWhileAReportIsSelectedReadBackAsNone)
{
    st.catalog.CurReportName = "SALES";
    st.catalog.CaseSensitive = true;
    FieldDefs fields;
    CatalogHeader h;
    // InitCatalogSetup writes the catalogue's definitions and default settings, including
    // QVMaxLines 2000 and QVColWidth 20.
    ASSERT_TRUE(InitCatalogSetup(st.catalog, dir.path(), "COINS", fields, h));
    const std::string file = TempProgramDir::readFile(setPath());
    EXPECT_EQ(padded("SALES", 14) + le16(0), file.substr(336, 16));
    EXPECT_EQ(le16(0), file.substr(686, 2)); // case matching on
    EXPECT_EQ(le16(2000), file.substr(670, 2));
    EXPECT_EQ(le16(20), file.substr(638, 2));

    CatalogSettings s;
    ASSERT_TRUE(ReadCatalogSettings(st.catalog, "COINS", s));
    // The name is written, but ReportSelected 0 means no report is current after reading.
    EXPECT_EQ("", st.catalog.CurReportName);
    EXPECT_TRUE(st.catalog.CaseSensitive);
    EXPECT_EQ(60, s.PageLength);
    EXPECT_EQ(1, s.PageNumbers);
}

TEST_F(CatalogSettingsTest, SortPositionsThatAreNotWholeNumbersReadAsZero)
{
    ASSERT_TRUE(SaveCatalogSettings(st.catalog, "COINS", CatalogSettings {}, dir.path()));
    // These are Sorted, LastRec and FirstRec at 400, 404 and 408; only the middle one, the test's
    // own 9, is a whole number.
    patch(setPath(), 400, raw({0, 0, 0, 0x80}) + raw({0, 0, 0x10, 0x84}) + raw({0xFF, 0xFF, 0x7F, 0xFF}));
    CatalogSettings s;
    ASSERT_TRUE(ReadCatalogSettings(st.catalog, "COINS", s));
    EXPECT_EQ(0, s.Sorted);
    EXPECT_EQ(9, s.LastRec);
    EXPECT_EQ(0, s.FirstRec);
}

TEST_F(CatalogSettingsTest, MissingFilesAndBadNamesAreRefusedWithoutCreatingAnything)
{
    st.catalog.CurReportName = "KEEP";
    CatalogSettings s;
    s.PageLength = 33;
    // The missing file makes the read fail without creating the file or touching the settings and
    // state passed in.
    EXPECT_FALSE(ReadCatalogSettings(st.catalog, "COINS", s));
    EXPECT_FALSE(FileExists(setPath()));
    EXPECT_EQ(33, s.PageLength);
    EXPECT_EQ("KEEP", st.catalog.CurReportName);

    // Names that are empty, climb out of the directory, or hold a wildcard are refused by both
    // calls before any file is touched.
    for (const char* bad : {"", "../COINS", "A*", ".."}) {
        EXPECT_FALSE(ReadCatalogSettings(st.catalog, bad, s)) << bad;
        EXPECT_FALSE(SaveCatalogSettings(st.catalog, bad, s, dir.path())) << bad;
    }
    // Checks that the "A*" name created no file called "*".
    EXPECT_FALSE(FileExists(dir.file("*")));
    EXPECT_EQ("KEEP", st.catalog.CurReportName);
}

} // namespace
} // namespace qiv
