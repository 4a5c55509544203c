/*
 * Checks the program-wide settings kept in QIV.INI in the program directory and the security file
 * QIVLOCK.SET next to it. One group of tests covers how CurrentDB resolves to a catalogue folder
 * and name, and the start-up recovery that runs when the last catalogue is opened. Another reads
 * SearchMode and ReportDest, with defaults for any value outside its range. A last group loads and
 * saves the security record, including files that are short or cannot be opened. Each test makes a
 * temporary program directory and calls setProgramDir before anything else; one TestState is
 * passed for both the program and the catalogue arguments.
 */
#include "store/ProgramSettings.h"

#include "platform/Endian.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "store/CatalogSession.h"
#include "store/SwitchOver.h"
#include "support/CatalogFixture.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/TestState.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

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

// Returns only the permission bits, or 0 when stat fails, so a missing file never matches 0600.
unsigned fileMode(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return 0;
    return st.st_mode & 0777u;
}

// Writes Database/CurrentDB straight into the INI file, bypassing SaveCurrentDB, so a test can
// store values the program would not write itself.
void setCurrentDB(const ProgramSettings& program, const std::string& value)
{
    ASSERT_TRUE(WriteProfileString("Database", "CurrentDB", value, program.IniPath));
}

// ---- the last catalogue --------------------------------------------------

TEST(ProgramSettings, NoIniMeansNoCatalogueSequentialSearchMainWindow)
{
    TempProgramDir dir;
    TestState st;
    setProgramDir(st, st, dir.path());
    ScriptedUi ui; // no box expected
    // With no QIV.INI the search mode is sequential and reports go to the main window.
    EXPECT_EQ(SearchSequential, GetSearchMode(st));
    EXPECT_EQ(DestMainWindow, GetReportDest(st));
    OpenCurrentCatalog(st, st);
    EXPECT_EQ("", st.CatName);
    // A DatFile of 0 means no entries file is open.
    EXPECT_EQ(0, st.DatFile);
    EXPECT_EQ(dir.path(), st.DataDir);
    EXPECT_FALSE(exists(dir.file("QIV.INI"))) << "reading must not create the settings file";
}

TEST(ProgramSettings, CatalogueWhoseEntriesFileIsGone)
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
    // When the catalogue cannot be opened, DataDir is not moved to its folder.
    EXPECT_EQ(dir.path(), st.DataDir) << "the catalogue directory stays the program directory";
}

TEST(ProgramSettings, FullPathSplitsIntoDirectoryAndName)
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
    // GetCurrentCatalog returns the bare name and, as a side effect, sets DataDir to the
    // catalogue's folder.
    EXPECT_EQ("BOOKS", GetCurrentCatalog(st, st));
    EXPECT_EQ(dir.file("coll"), st.DataDir);

    // DataDir is put back so the next check shows that the open sets it itself.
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
TEST(ProgramSettings, LeftoversInBothFoldersAreRemovedWithOneBox)
{
    TempProgramDir dir;
    TestState st;
    setProgramDir(st, st, dir.path());
    makeDir(dir.file("coll"));
    CatalogFixture cat(dir.file("coll"), "BOOKS", {10});
    ASSERT_TRUE(cat.write({cat.entry({"Dune"})}, st));
    setCurrentDB(st, dir.file("coll/BOOKS"));
    // One leftover sits in the program folder and one in the catalogue folder; a switch record
    // names the catalogue one.
    TempProgramDir::writeFile(dir.file("QIV.INI.new"), "half made");
    TempProgramDir::writeFile(dir.file("coll/BOOKS.DAT.tmp"), "half made");
    ASSERT_TRUE(WriteSwitchRecord(
        dir.file("coll"), "BOOKS", SwitchRecord {SwitchCommand::EliminateDeleted, "BOOKS", {"BOOKS.DAT.tmp"}, {}}));
    ScriptedUi ui;
    // Any prompt is accepted here; its text is checked below.
    ui.expectBox(std::nullopt, AnsOK);
    OpenCurrentCatalog(st, st);
    ASSERT_EQ(1u, ui.shown.size());
    // Both removed names appear in one parenthesised list in the single box.
    EXPECT_NE(std::string::npos, ui.shown[0].prompt.find("(BOOKS.DAT.tmp, QIV.INI.new)")) << ui.shown[0].prompt;
    EXPECT_FALSE(exists(dir.file("QIV.INI.new")));
    EXPECT_FALSE(exists(dir.file("coll/BOOKS.DAT.tmp")));
    // The catalogue still opens after the recovery.
    EXPECT_EQ("BOOKS", st.CatName);
}

// A rename of the last catalogue cut short is finished at start-up, and the
// start opens the catalogue under its new name (QIV.INI now names it); a
// delete finished there leaves no catalogue to open, which its message said.
TEST(ProgramSettings, ARenameOrDeleteOfTheLastCatalogueFinishedAtStartUpIsFollowed)
{
    // Runs once for a rename and once for a delete, each in its own folder.
    for (const bool rename : {true, false}) {
        SCOPED_TRACE(rename ? "rename" : "delete");
        TempProgramDir dir;
        TestState st;
        setProgramDir(st, st, dir.path());
        makeDir(dir.file("coll"));
        CatalogFixture cat(dir.file("coll"), "BOOKS", {10});
        ASSERT_TRUE(cat.write({cat.entry({"Dune"})}, st));
        setCurrentDB(st, dir.file("coll/BOOKS"));
        SwitchRecord record {rename ? SwitchCommand::Rename : SwitchCommand::Delete, "BOOKS", {}, {}};
        if (rename) {
            record.steps = {moveStep(dir.file("coll"), "BOOKS.DAT", "NOVELS.DAT"),
                moveStep(dir.file("coll"), "BOOKS.SET", "NOVELS.SET")};
            // The DAT file is already moved, so the rename looks cut short after its first step.
            ASSERT_EQ(0, ::rename(dir.file("coll/BOOKS.DAT").c_str(), dir.file("coll/NOVELS.DAT").c_str()));
        } else {
            record.steps = {removeStep("BOOKS.DAT"), removeStep("BOOKS.SET")};
            // The DAT file is already removed, so the delete is half done.
            ASSERT_EQ(0, ::unlink(dir.file("coll/BOOKS.DAT").c_str()));
        }
        ASSERT_TRUE(WriteSwitchRecord(dir.file("coll"), "BOOKS", record));
        ScriptedUi ui;
        ui.expectBox(
            std::string(rename ? "Rename" : "Delete") + " of catalog BOOKS was cut short; it has now been finished.",
            AnsOK);
        EXPECT_EQ("", OpenCurrentCatalog(st, st));
        EXPECT_EQ(rename ? "NOVELS" : "", st.CatName);
        // After a rename, CurrentDB names coll/NOVELS; after a delete it is empty. The default "x"
        // would show that the key was missing.
        EXPECT_EQ(rename ? dir.file("coll/NOVELS") : "", GetProfileString("Database", "CurrentDB", "x", st.IniPath));
        // Releases the catalogue lock and closes every file, so the next round starts with nothing
        // held.
        st.Lock.release();
        files::closeAll();
    }
}

TEST(ProgramSettings, BareNameIsLookedUpInTheProgramDirectory)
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

TEST(ProgramSettings, RelativePathIsTakenFromTheProgramDirectory)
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

TEST(ProgramSettings, RefusedCatalogueLeavesNoneOpenWithoutAMessage)
{
    TempProgramDir dir;
    TestState st;
    setProgramDir(st, st, dir.path());
    ScriptedUi ui; // a box would fail the test
    CatalogFixture cat(dir.path(), "BAD", {10});
    // The only entry has StatusBlank, so the catalogue is refused.
    ASSERT_TRUE(cat.write({cat.entry({"blank"}, StatusBlank)}, st));
    setCurrentDB(st, dir.file("BAD"));
    OpenCurrentCatalog(st, st);
    EXPECT_EQ("", st.CatName);
    EXPECT_EQ(0, st.DatFile);
    // The refusal is silent: no box is shown.
    EXPECT_TRUE(ui.shown.empty());
}

struct CurrentDbCase
{
    const char* name;
    // The "@" is replaced with the temporary program directory before the value is stored.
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
    // The placeholder proves that a value naming no catalogue leaves DataDir alone.
    st.DataDir = "/untouched";
    EXPECT_EQ("", GetCurrentCatalog(st, st));
    EXPECT_EQ("/untouched", st.DataDir);
}

// Each value resolves to no catalogue even though X and X.DAT exist: an empty value, a trailing
// slash, wildcards, a Windows path, a folder without X, or a name that keeps its .DAT extension.
INSTANTIATE_TEST_SUITE_P(Cases, CurrentDbNoCatalogue,
    ::testing::Values(CurrentDbCase {"Empty", ""}, CurrentDbCase {"TrailingSlash", "@/"},
        CurrentDbCase {"Wildcard", "@/*"}, CurrentDbCase {"Question", "@/?"},
        CurrentDbCase {"WindowsPath", "C:\\COLL\\X"}, CurrentDbCase {"OtherDirectory", "@/nowhere/X"},
        CurrentDbCase {"WithExtension", "@/X.DAT"}),
    [](const ::testing::TestParamInfo<CurrentDbCase>& row) { return std::string(row.param.name); });

TEST(ProgramSettings, LongCurrentDbIsReadWhole)
{
    TempProgramDir dir;
    TestState st;
    setProgramDir(st, st, dir.path());
    ScriptedUi ui;
    // A directory path well past 97 characters.
    std::string deep = dir.path();
    // Appends the 16-character "/directory_level" until the path reaches at least 150 characters.
    while (deep.size() < 150)
        deep += "/directory_level";
    makeDir(deep);
    CatalogFixture cat(deep, "DEEP", {4});
    ASSERT_TRUE(cat.write({cat.entry({"d"})}, st));
    // The long path is saved through SaveCurrentDB and must come back whole, giving both the name
    // and the folder.
    ASSERT_TRUE(SaveCurrentDB(st, deep + "/DEEP"));
    EXPECT_EQ("DEEP", GetCurrentCatalog(st, st));
    EXPECT_EQ(deep, st.DataDir);
}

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
    setProgramDir(st, st, dir.path());
    const ModeCase& c = GetParam();
    // The same text is stored under both keys, so one row checks both readers.
    if (c.value) {
        ASSERT_TRUE(WriteProfileString("Search", "SearchMode", c.value, st.IniPath));
        ASSERT_TRUE(WriteProfileString("Reports", "ReportDest", c.value, st.IniPath));
    } else {
        // Writes an unrelated key, so the file exists but both keys are missing.
        ASSERT_TRUE(WriteProfileString("Other", "Key", "1", st.IniPath));
    }
    EXPECT_EQ(c.searchMode, GetSearchMode(st));
    EXPECT_EQ(c.reportDest, GetReportDest(st));
}

// Out-of-range values fall back to sequential search and the main window. "0" and "abc" give
// alphabetical search, while an empty value gives sequential. Leading digits are read, so "3x", "
// 3 " and "+1" give 3, 3 and 1. Report destinations 0 to 4 are accepted, so "5" and "-1" fall
// back.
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
    setProgramDir(st, st, dir.path());
    // SearchAlphabetical is stored as 0 and SearchSequential as 1; the destinations below are
    // stored as 0 to 4.
    const std::pair<SearchModeCode, const char*> modes[] = {{SearchAlphabetical, "0"}, {SearchSequential, "1"}};
    for (const auto& [mode, stored] : modes) {
        ASSERT_TRUE(SaveSearchMode(st, mode));
        EXPECT_EQ(stored, GetProfileString("Search", "SearchMode", "", st.IniPath)) << mode;
        EXPECT_EQ(mode, GetSearchMode(st));
    }
    const std::pair<ReportDestCode, const char*> dests[]
        = {{DestMainWindow, "0"}, {DestPrinter, "1"}, {DestQuickView, "2"}, {DestAsciiFile, "3"}, {DestDBase, "4"}};
    for (const auto& [dest, stored] : dests) {
        ASSERT_TRUE(SaveReportDest(st, dest));
        EXPECT_EQ(stored, GetProfileString("Reports", "ReportDest", "", st.IniPath)) << dest;
        EXPECT_EQ(dest, GetReportDest(st));
    }
}

TEST(ProgramSettings, SavesWriteDecimalTextAndKeepOtherKeys)
{
    TempProgramDir dir;
    TestState st;
    setProgramDir(st, st, dir.path());
    ASSERT_TRUE(SaveCurrentDB(st, dir.file("BOOKS")));
    ASSERT_TRUE(SaveSearchMode(st, SearchAlphabetical));
    ASSERT_TRUE(SaveReportDest(st, DestAsciiFile));
    ASSERT_TRUE(SaveReportDest(st, DestDBase));
    // Lines end in CR LF, sections appear in the order first written, and the second ReportDest
    // replaces the first instead of adding a line.
    EXPECT_EQ("[Database]\r\nCurrentDB=" + dir.file("BOOKS")
            + "\r\n[Search]\r\nSearchMode=0\r\n[Reports]\r\nReportDest=4\r\n",
        TempProgramDir::readFile(st.IniPath));
    EXPECT_EQ(SearchAlphabetical, GetSearchMode(st));
    EXPECT_EQ(DestDBase, GetReportDest(st));

    // Values no reader would accept are not written.
    const std::string before = TempProgramDir::readFile(st.IniPath);
    // Out-of-range codes return false and leave the file byte for byte as it was.
    EXPECT_FALSE(SaveSearchMode(st, 2));
    EXPECT_FALSE(SaveSearchMode(st, -1));
    EXPECT_FALSE(SaveReportDest(st, 5));
    EXPECT_EQ(before, TempProgramDir::readFile(st.IniPath));

    // Deleting the open catalogue writes an empty value.
    ASSERT_TRUE(SaveCurrentDB(st, ""));
    EXPECT_EQ("", GetProfileString("Database", "CurrentDB", "def", st.IniPath));
    EXPECT_EQ("", GetCurrentCatalog(st, st));
}

TEST(ProgramSettings, DamagedIniReadsAsDefaultsAndStaysAsItWas)
{
    TempProgramDir dir;
    TestState st;
    setProgramDir(st, st, dir.path());
    ScriptedUi ui;
    std::string junk;
    // 2000 bytes from a fixed formula, covering every byte value, to stand for a damaged file.
    for (int i = 0; i < 2000; ++i)
        junk.push_back(static_cast<char>((i * 37 + 11) % 256));
    // The explicit length of 24 covers all 23 written characters plus the literal's closing NUL,
    // so both NUL bytes reach the file.
    junk += std::string("\n[Search]\nSearchMode=\0\n", 24);
    TempProgramDir::writeFile(st.IniPath, junk);
    EXPECT_EQ(SearchSequential, GetSearchMode(st));
    EXPECT_EQ(DestMainWindow, GetReportDest(st));
    OpenCurrentCatalog(st, st);
    EXPECT_EQ("", st.CatName);
    // Reading the damaged file leaves it unchanged.
    EXPECT_EQ(junk, TempProgramDir::readFile(st.IniPath));
}

// ---- the security file ---------------------------------------------------

std::string lockPath(const ProgramSettings& program)
{
    return program.ProgDir + "/QIVLOCK.SET";
}

// A full security file: bytes 0..41 a pattern, then Text, Value1, code.
std::string lockBytes(const std::string& text, int16_t value1, int16_t code)
{
    // The record is kLockDataOffset (42) pattern bytes, the text padded with blanks to
    // kLockTextLen (40), then Value1 and the code as little-endian 16-bit values at bytes 82 and
    // 84.
    ByteWriter w;
    for (int i = 0; i < kLockDataOffset; ++i)
        w.bytes(std::string(1, static_cast<char>(0xA0 + i)));
    w.fixed(text, kLockTextLen, ' ');
    w.le16(value1);
    w.le16(code);
    return w.data();
}

TEST(LockFile, MissingFileIsCreatedEmptyForItsOwnerAndReadsCodeZero)
{
    TempProgramDir dir;
    TestState st;
    setProgramDir(st, st, dir.path());
    ScriptedUi ui;
    // The preset code shows that loading replaces it.
    st.LockData.SecurityCode = 123;
    ASSERT_TRUE(LoadLockFile(st));
    EXPECT_EQ(0, st.LockData.SecurityCode);
    EXPECT_EQ(0, st.LockData.Value1);
    EXPECT_EQ(std::string(kLockTextLen, ' '), st.LockData.Text);
    ASSERT_TRUE(exists(lockPath(st)));
    // A missing file is created with no bytes and owner-only mode 0600.
    EXPECT_EQ("", TempProgramDir::readFile(lockPath(st)));
    EXPECT_EQ(0600u, fileMode(lockPath(st)));
}

TEST(LockFile, ReadsTextValueAndCodeWithoutChangingTheFile)
{
    TempProgramDir dir;
    TestState st;
    setProgramDir(st, st, dir.path());
    ScriptedUi ui;
    // A non-ASCII byte in the text and four bytes after the record show that both are read as they
    // stand and kept.
    const std::string bytes = lockBytes("Licensed to J. M\xFCller", 0x1234, 250) + "tail";
    TempProgramDir::writeFile(lockPath(st), bytes);
    ASSERT_TRUE(LoadLockFile(st));
    std::string text = "Licensed to J. M\xFCller";
    text.resize(kLockTextLen, ' ');
    EXPECT_EQ(text, st.LockData.Text);
    EXPECT_EQ(0x1234, st.LockData.Value1);
    EXPECT_EQ(250, st.LockData.SecurityCode);
    EXPECT_EQ(bytes, TempProgramDir::readFile(lockPath(st)));
}

TEST(LockFile, SavingWritesTheCodeAtBytes84And85Only)
{
    TempProgramDir dir;
    TestState st;
    setProgramDir(st, st, dir.path());
    ScriptedUi ui;
    const std::string bytes = lockBytes("carried text", -2, 250) + "tail";
    TempProgramDir::writeFile(lockPath(st), bytes);
    ASSERT_TRUE(LoadLockFile(st));
    // 777 is 0x0309, stored little-endian as 09 then 03.
    st.LockData.SecurityCode = 777; // 0x0309
    ASSERT_TRUE(SaveLockFile(st));
    std::string expected = bytes;
    expected[84] = '\x09';
    expected[85] = '\x03';
    // Only bytes 84 and 85 change; the text, Value1 and the tail stay as loaded.
    EXPECT_EQ(expected, TempProgramDir::readFile(lockPath(st)));
    ASSERT_TRUE(LoadLockFile(st));
    EXPECT_EQ(777, st.LockData.SecurityCode);
}

TEST(LockFile, SavingAfterAMissingFileWritesTheWholeRecord)
{
    TempProgramDir dir;
    TestState st;
    setProgramDir(st, st, dir.path());
    ScriptedUi ui;
    ASSERT_TRUE(LoadLockFile(st));
    // 500 is 0x01F4, stored as F4 01.
    st.LockData.SecurityCode = 500; // 0x01F4
    ASSERT_TRUE(SaveLockFile(st));
    const std::string expected
        = std::string(kLockDataOffset, '\0') + std::string(kLockTextLen, ' ') + std::string("\0\0\xF4\x01", 4);
    EXPECT_EQ(expected, TempProgramDir::readFile(lockPath(st)));
    EXPECT_EQ(0600u, fileMode(lockPath(st)));
}

TEST(LockFile, ReadOnlyMarkIsNeverWritten)
{
    TempProgramDir dir;
    TestState st;
    setProgramDir(st, st, dir.path());
    ScriptedUi ui;
    const std::string bytes = lockBytes("x", 1, 300);
    TempProgramDir::writeFile(lockPath(st), bytes);
    ASSERT_TRUE(LoadLockFile(st));
    // kReadOnlyCode is refused by SaveLockFile, so the file keeps its earlier code.
    st.LockData.SecurityCode = kReadOnlyCode;
    EXPECT_FALSE(SaveLockFile(st));
    EXPECT_EQ(bytes, TempProgramDir::readFile(lockPath(st)));

    // Not even a missing file is created for it.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(lockPath(st))));
    // With the file gone, the refused save does not create it either.
    EXPECT_FALSE(SaveLockFile(st));
    EXPECT_FALSE(exists(lockPath(st)));
}

struct ShortCase
{
    size_t length; // the file is this many bytes of 0xAB
    size_t textBytes;
    int16_t value1;
    int16_t code;
};

std::ostream& operator<<(std::ostream& os, const ShortCase& c)
{
    return os << c.length << " bytes";
}

class ShortLockFile : public ::testing::TestWithParam<ShortCase>
{
};

TEST_P(ShortLockFile, MissingBytesReadAsBlanksAndZeros)
{
    TempProgramDir dir;
    TestState st;
    setProgramDir(st, st, dir.path());
    ScriptedUi ui;
    const ShortCase& c = GetParam();
    const std::string bytes(c.length, '\xAB');
    TempProgramDir::writeFile(lockPath(st), bytes);
    ASSERT_TRUE(LoadLockFile(st));
    // Bytes past the first 42 fill the text up to 40; the rest of the text reads as blanks.
    const std::string text = std::string(c.textBytes, '\xAB') + std::string(kLockTextLen - c.textBytes, ' ');
    EXPECT_EQ(text, st.LockData.Text);
    EXPECT_EQ(c.value1, st.LockData.Value1);
    EXPECT_EQ(c.code, st.LockData.SecurityCode);
    EXPECT_EQ(bytes, TempProgramDir::readFile(lockPath(st))) << "reading changed the file";
}

// 42 bytes or fewer give no text. At 50 bytes, 8 text bytes remain. At 83, one byte of Value1
// reads as 0x00AB. At 84, Value1 is 0xABAB, which is -21589 as int16. Bytes 85 and 86 fill the
// code the same way.
INSTANTIATE_TEST_SUITE_P(Lengths, ShortLockFile,
    ::testing::Values(ShortCase {0, 0, 0, 0}, ShortCase {41, 0, 0, 0}, ShortCase {42, 0, 0, 0}, ShortCase {50, 8, 0, 0},
        ShortCase {82, 40, 0, 0}, ShortCase {83, 40, 0x00AB, 0}, ShortCase {84, 40, -21589, 0},
        ShortCase {85, 40, -21589, 0x00AB}, ShortCase {86, 40, -21589, -21589}),
    [](const ::testing::TestParamInfo<ShortCase>& row) { return "Bytes" + std::to_string(row.param.length); });

TEST(LockFile, DefaultFileAsksForNoPasswordAndIsWrittenOnlyOnce)
{
    TempProgramDir dir;
    TestState st;
    setProgramDir(st, st, dir.path());
    ScriptedUi ui;
    ASSERT_TRUE(writeDefaultLockFile(lockPath(st)));
    const std::string bytes = TempProgramDir::readFile(lockPath(st));
    // The default record is 86 bytes: 42 zero bytes, 40 blanks, Value1 0 and code 999 (0x03E7,
    // stored as E7 03).
    ASSERT_EQ(86u, bytes.size());
    EXPECT_EQ(std::string(kLockDataOffset, '\0'), bytes.substr(0, 42));
    EXPECT_EQ(std::string(kLockTextLen, ' '), bytes.substr(42, 40));
    EXPECT_EQ(std::string("\0\0\xE7\x03", 4), bytes.substr(82)); // 999
    EXPECT_EQ(0600u, fileMode(lockPath(st)));
    ASSERT_TRUE(LoadLockFile(st));
    // The stored 999 reads back as kNoLockCode.
    EXPECT_EQ(kNoLockCode, st.LockData.SecurityCode);

    // An existing file, whatever the case of its name, is kept.
    st.LockData.SecurityCode = 42;
    ASSERT_TRUE(SaveLockFile(st));
    const std::string saved = TempProgramDir::readFile(lockPath(st));
    // A second call returns false and leaves the saved file as it is.
    EXPECT_FALSE(writeDefaultLockFile(lockPath(st)));
    EXPECT_EQ(saved, TempProgramDir::readFile(lockPath(st)));
    makeDir(dir.file("other"));
    TempProgramDir::writeFile(dir.file("other/qivlock.set"), "abc");
    // A lower-case qivlock.set counts as the file for an upper-case path and is kept.
    EXPECT_FALSE(writeDefaultLockFile(dir.file("other/QIVLOCK.SET")));
    EXPECT_EQ("abc", TempProgramDir::readFile(dir.file("other/qivlock.set")));
}

TEST(LockFile, UnopenableFileShowsNoBoxAndReadsAsEmpty)
{
    TempProgramDir dir;
    TestState st;
    setProgramDir(st, st, dir.path());
    ScriptedUi ui; // a box would fail the test
    // A directory in the file's place cannot be opened, for a reason that has
    // no "File Error" box: the record reads as that of an empty file, so
    // the security gate asks for code 0, as for a missing file.
    makeDir(lockPath(st));
    // The preset values prove that a failed load replaces the whole record.
    st.LockData = LockInfo {"left over", 7, 600};
    EXPECT_FALSE(LoadLockFile(st));
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(std::string(kLockTextLen, ' '), st.LockData.Text);
    EXPECT_EQ(0, st.LockData.Value1);
    EXPECT_EQ(0, st.LockData.SecurityCode);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(lockPath(st))).isDir()) << "nothing replaced the directory";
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
    // CurrentDB names the catalogue in lower case, while the files on disk are BOOKS.
    ASSERT_TRUE(WriteProfileString("Database", "CurrentDB", dir.path() + "/books", st.IniPath));
    // The name returned is spelled as on disk, not as stored in QIV.INI.
    EXPECT_EQ("BOOKS", GetCurrentCatalog(st, st));
}

} // namespace
} // namespace qiv::test
