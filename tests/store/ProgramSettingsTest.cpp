#include "store/ProgramSettings.h"

#include "platform/Endian.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "store/State.h"
#include "support/CatalogFixture.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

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

bool exists(const std::string& path)
{
    return QFile::exists(QString::fromStdString(path));
}

void makeDir(const std::string& path)
{
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path)));
}

unsigned fileMode(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return 0;
    return st.st_mode & 0777u;
}

void setCurrentDB(const std::string& value)
{
    ASSERT_TRUE(WriteProfileString("Database", "CurrentDB", value, state().IniPath));
}

// ---- the last catalogue --------------------------------------------------

TEST(ProgramSettings, NoIniMeansNoCatalogueSequentialSearchMainWindow)
{
    TempProgramDir dir;
    ScriptedUi ui; // no box expected
    EXPECT_EQ(1, GetSearchMode());
    EXPECT_EQ(0, GetReportDest());
    OpenCurrentCatalog();
    EXPECT_EQ("", state().CatName);
    EXPECT_EQ(0, state().DatFile);
    EXPECT_EQ(dir.path(), state().DataDir);
    EXPECT_FALSE(exists(dir.file("QIV.INI"))) << "reading must not create the settings file";
}

TEST(ProgramSettings, CatalogueWhoseEntriesFileIsGone)
{
    TempProgramDir dir;
    ScriptedUi ui;
    makeDir(dir.file("coll"));
    CatalogFixture cat(dir.file("coll"), "BOOKS", {10});
    ASSERT_TRUE(cat.write({cat.entry({"Dune"})}));
    ASSERT_TRUE(QFile::remove(QString::fromStdString(cat.datPath())));
    setCurrentDB(dir.file("coll/BOOKS"));
    OpenCurrentCatalog();
    EXPECT_EQ("", state().CatName);
    EXPECT_EQ(0, state().DatFile);
    EXPECT_EQ(dir.path(), state().DataDir) << "the catalogue directory stays the program directory";
}

TEST(ProgramSettings, FullPathSplitsIntoDirectoryAndName)
{
    TempProgramDir dir;
    ScriptedUi ui;
    makeDir(dir.file("coll"));
    // The settings saved with the catalogue say "match case"; reading them
    // must set the program-wide flag.
    state().CaseSensitive = true;
    CatalogFixture cat(dir.file("coll"), "BOOKS", {10, 5});
    ASSERT_TRUE(cat.write({cat.entry({"Dune", "1965"}), cat.entry({"Emma", "1815"})}));
    state().CaseSensitive = false;

    setCurrentDB(dir.file("coll/BOOKS"));
    EXPECT_EQ("BOOKS", GetCurrentCatalog());
    EXPECT_EQ(dir.file("coll"), state().DataDir);

    state().DataDir = dir.path();
    OpenCurrentCatalog();
    EXPECT_EQ("BOOKS", state().CatName);
    EXPECT_EQ(dir.file("coll"), state().DataDir);
    EXPECT_GT(state().DatFile, 0);
    EXPECT_EQ(2, state().CatHeader.EntryCount);
    EXPECT_EQ(10, state().CatHeader.FieldLen[0]);
    EXPECT_TRUE(state().CaseSensitive);
}

// At start-up the program's folder and the last catalogue's are both
// recovered, and what was removed from either is said in one box.
TEST(ProgramSettings, LeftoversInBothFoldersAreRemovedWithOneBox)
{
    TempProgramDir dir;
    makeDir(dir.file("coll"));
    CatalogFixture cat(dir.file("coll"), "BOOKS", {10});
    ASSERT_TRUE(cat.write({cat.entry({"Dune"})}));
    setCurrentDB(dir.file("coll/BOOKS"));
    TempProgramDir::writeFile(dir.file("QIV.INI.new"), "half made");
    TempProgramDir::writeFile(dir.file("coll/BOOKS.DAT.tmp"), "half made");
    ScriptedUi ui;
    ui.expectBox(std::nullopt, AnsOK);
    OpenCurrentCatalog();
    ASSERT_EQ(1u, ui.shown.size());
    EXPECT_NE(std::string::npos, ui.shown[0].prompt.find("(QIV.INI.new, BOOKS.DAT.tmp)")) << ui.shown[0].prompt;
    EXPECT_FALSE(exists(dir.file("QIV.INI.new")));
    EXPECT_FALSE(exists(dir.file("coll/BOOKS.DAT.tmp")));
    EXPECT_EQ("BOOKS", state().CatName);
}

TEST(ProgramSettings, BareNameIsLookedUpInTheProgramDirectory)
{
    TempProgramDir dir;
    ScriptedUi ui;
    CatalogFixture cat(dir.path(), "STAMPS", {8});
    ASSERT_TRUE(cat.write({cat.entry({"Penny"})}));
    // The working directory is not the program directory: the name must
    // still be found.
    ASSERT_NE(QDir::currentPath().toStdString(), dir.path());
    setCurrentDB("STAMPS");
    OpenCurrentCatalog();
    EXPECT_EQ("STAMPS", state().CatName);
    EXPECT_EQ(dir.path(), state().DataDir);
    EXPECT_GT(state().DatFile, 0);
}

TEST(ProgramSettings, RelativePathIsTakenFromTheProgramDirectory)
{
    TempProgramDir dir;
    ScriptedUi ui;
    makeDir(dir.file("sub"));
    CatalogFixture cat(dir.file("sub"), "COINS", {8});
    ASSERT_TRUE(cat.write({cat.entry({"Dime"})}));
    setCurrentDB("sub/COINS");
    EXPECT_EQ("COINS", GetCurrentCatalog());
    EXPECT_EQ(dir.file("sub"), state().DataDir);
}

TEST(ProgramSettings, RefusedCatalogueLeavesNoneOpenWithoutAMessage)
{
    TempProgramDir dir;
    ScriptedUi ui; // a box would fail the test
    CatalogFixture cat(dir.path(), "BAD", {10});
    ASSERT_TRUE(cat.write({cat.entry({"blank"}, StatusBlank)}));
    setCurrentDB(dir.file("BAD"));
    OpenCurrentCatalog();
    EXPECT_EQ("", state().CatName);
    EXPECT_EQ(0, state().DatFile);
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
    ScriptedUi ui;
    CatalogFixture cat(dir.path(), "X", {4});
    ASSERT_TRUE(cat.write({cat.entry({"x"})}));
    std::string value = GetParam().value;
    if (const size_t at = value.find('@'); at != std::string::npos)
        value.replace(at, 1, dir.path());
    setCurrentDB(value);
    state().DataDir = "/untouched";
    EXPECT_EQ("", GetCurrentCatalog());
    EXPECT_EQ("/untouched", state().DataDir);
}

INSTANTIATE_TEST_SUITE_P(Cases, CurrentDbNoCatalogue,
    ::testing::Values(CurrentDbCase {"Empty", ""}, CurrentDbCase {"TrailingSlash", "@/"},
        CurrentDbCase {"Wildcard", "@/*"}, CurrentDbCase {"Question", "@/?"},
        CurrentDbCase {"WindowsPath", "C:\\COLL\\X"}, CurrentDbCase {"OtherDirectory", "@/nowhere/X"},
        CurrentDbCase {"WithExtension", "@/X.DAT"}),
    [](const ::testing::TestParamInfo<CurrentDbCase>& row) { return std::string(row.param.name); });

TEST(ProgramSettings, LongCurrentDbIsReadWhole)
{
    TempProgramDir dir;
    ScriptedUi ui;
    // A directory path well past 97 characters.
    std::string deep = dir.path();
    while (deep.size() < 150)
        deep += "/directory_level";
    makeDir(deep);
    CatalogFixture cat(deep, "DEEP", {4});
    ASSERT_TRUE(cat.write({cat.entry({"d"})}));
    ASSERT_TRUE(SaveCurrentDB(deep + "/DEEP"));
    EXPECT_EQ("DEEP", GetCurrentCatalog());
    EXPECT_EQ(deep, state().DataDir);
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
    const ModeCase& c = GetParam();
    if (c.value) {
        ASSERT_TRUE(WriteProfileString("Search", "SearchMode", c.value, state().IniPath));
        ASSERT_TRUE(WriteProfileString("Reports", "ReportDest", c.value, state().IniPath));
    } else {
        ASSERT_TRUE(WriteProfileString("Other", "Key", "1", state().IniPath));
    }
    EXPECT_EQ(c.searchMode, GetSearchMode());
    EXPECT_EQ(c.reportDest, GetReportDest());
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredModes,
    ::testing::Values(ModeCase {"Missing", nullptr, 1, 0}, ModeCase {"Empty", "", 1, 0}, ModeCase {"Zero", "0", 0, 0},
        ModeCase {"One", "1", 1, 1}, ModeCase {"Two", "2", 1, 2}, ModeCase {"Four", "4", 1, 4},
        ModeCase {"Five", "5", 1, 0}, ModeCase {"MinusOne", "-1", 1, 0},
        ModeCase {"Huge", "99999999999999999999", 1, 0}, ModeCase {"NotANumber", "abc", 0, 0},
        ModeCase {"NumberThenText", "3x", 1, 3}, ModeCase {"Blanks", " 3 ", 1, 3}, ModeCase {"Plus", "+1", 1, 1}),
    [](const ::testing::TestParamInfo<ModeCase>& row) { return std::string(row.param.name); });

TEST(ProgramSettings, SavesWriteDecimalTextAndKeepOtherKeys)
{
    TempProgramDir dir;
    ASSERT_TRUE(SaveCurrentDB(dir.file("BOOKS")));
    ASSERT_TRUE(SaveSearchMode(0));
    ASSERT_TRUE(SaveReportDest(3));
    ASSERT_TRUE(SaveReportDest(4));
    EXPECT_EQ("[Database]\r\nCurrentDB=" + dir.file("BOOKS")
            + "\r\n[Search]\r\nSearchMode=0\r\n[Reports]\r\nReportDest=4\r\n",
        TempProgramDir::readFile(state().IniPath));
    EXPECT_EQ(0, GetSearchMode());
    EXPECT_EQ(4, GetReportDest());

    // Values no reader would accept are not written.
    const std::string before = TempProgramDir::readFile(state().IniPath);
    EXPECT_FALSE(SaveSearchMode(2));
    EXPECT_FALSE(SaveSearchMode(-1));
    EXPECT_FALSE(SaveReportDest(5));
    EXPECT_EQ(before, TempProgramDir::readFile(state().IniPath));

    // Deleting the open catalogue writes an empty value.
    ASSERT_TRUE(SaveCurrentDB(""));
    EXPECT_EQ("", GetProfileString("Database", "CurrentDB", "def", state().IniPath));
    EXPECT_EQ("", GetCurrentCatalog());
}

TEST(ProgramSettings, DamagedIniReadsAsDefaultsAndStaysAsItWas)
{
    TempProgramDir dir;
    ScriptedUi ui;
    std::string junk;
    for (int i = 0; i < 2000; ++i)
        junk.push_back(static_cast<char>((i * 37 + 11) % 256));
    junk += std::string("\n[Search]\nSearchMode=\0\n", 24);
    TempProgramDir::writeFile(state().IniPath, junk);
    EXPECT_EQ(1, GetSearchMode());
    EXPECT_EQ(0, GetReportDest());
    OpenCurrentCatalog();
    EXPECT_EQ("", state().CatName);
    EXPECT_EQ(junk, TempProgramDir::readFile(state().IniPath));
}

// ---- the security file ---------------------------------------------------

std::string lockPath()
{
    return state().ProgDir + "/QIVLOCK.SET";
}

// A full security file: bytes 0..41 a pattern, then Text, Value1, code.
std::string lockBytes(const std::string& text, int16_t value1, int16_t code)
{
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
    ScriptedUi ui;
    state().LockData.SecurityCode = 123;
    ASSERT_TRUE(LoadLockFile());
    EXPECT_EQ(0, state().LockData.SecurityCode);
    EXPECT_EQ(0, state().LockData.Value1);
    EXPECT_EQ(std::string(kLockTextLen, ' '), state().LockData.Text);
    ASSERT_TRUE(exists(lockPath()));
    EXPECT_EQ("", TempProgramDir::readFile(lockPath()));
    EXPECT_EQ(0600u, fileMode(lockPath()));
}

TEST(LockFile, ReadsTextValueAndCodeWithoutChangingTheFile)
{
    TempProgramDir dir;
    ScriptedUi ui;
    const std::string bytes = lockBytes("Licensed to J. M\xFCller", 0x1234, 250) + "tail";
    TempProgramDir::writeFile(lockPath(), bytes);
    ASSERT_TRUE(LoadLockFile());
    std::string text = "Licensed to J. M\xFCller";
    text.resize(kLockTextLen, ' ');
    EXPECT_EQ(text, state().LockData.Text);
    EXPECT_EQ(0x1234, state().LockData.Value1);
    EXPECT_EQ(250, state().LockData.SecurityCode);
    EXPECT_EQ(bytes, TempProgramDir::readFile(lockPath()));
}

TEST(LockFile, SavingWritesTheCodeAtBytes84And85Only)
{
    TempProgramDir dir;
    ScriptedUi ui;
    const std::string bytes = lockBytes("carried text", -2, 250) + "tail";
    TempProgramDir::writeFile(lockPath(), bytes);
    ASSERT_TRUE(LoadLockFile());
    state().LockData.SecurityCode = 777; // 0x0309
    ASSERT_TRUE(SaveLockFile());
    std::string expected = bytes;
    expected[84] = '\x09';
    expected[85] = '\x03';
    EXPECT_EQ(expected, TempProgramDir::readFile(lockPath()));
    ASSERT_TRUE(LoadLockFile());
    EXPECT_EQ(777, state().LockData.SecurityCode);
}

TEST(LockFile, SavingAfterAMissingFileWritesTheWholeRecord)
{
    TempProgramDir dir;
    ScriptedUi ui;
    ASSERT_TRUE(LoadLockFile());
    state().LockData.SecurityCode = 500; // 0x01F4
    ASSERT_TRUE(SaveLockFile());
    const std::string expected
        = std::string(kLockDataOffset, '\0') + std::string(kLockTextLen, ' ') + std::string("\0\0\xF4\x01", 4);
    EXPECT_EQ(expected, TempProgramDir::readFile(lockPath()));
    EXPECT_EQ(0600u, fileMode(lockPath()));
}

TEST(LockFile, ReadOnlyMarkIsNeverWritten)
{
    TempProgramDir dir;
    ScriptedUi ui;
    const std::string bytes = lockBytes("x", 1, 300);
    TempProgramDir::writeFile(lockPath(), bytes);
    ASSERT_TRUE(LoadLockFile());
    state().LockData.SecurityCode = kReadOnlyCode;
    EXPECT_FALSE(SaveLockFile());
    EXPECT_EQ(bytes, TempProgramDir::readFile(lockPath()));

    // Not even a missing file is created for it.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(lockPath())));
    EXPECT_FALSE(SaveLockFile());
    EXPECT_FALSE(exists(lockPath()));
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
    ScriptedUi ui;
    const ShortCase& c = GetParam();
    const std::string bytes(c.length, '\xAB');
    TempProgramDir::writeFile(lockPath(), bytes);
    ASSERT_TRUE(LoadLockFile());
    const std::string text = std::string(c.textBytes, '\xAB') + std::string(kLockTextLen - c.textBytes, ' ');
    EXPECT_EQ(text, state().LockData.Text);
    EXPECT_EQ(c.value1, state().LockData.Value1);
    EXPECT_EQ(c.code, state().LockData.SecurityCode);
    EXPECT_EQ(bytes, TempProgramDir::readFile(lockPath())) << "reading changed the file";
}

INSTANTIATE_TEST_SUITE_P(Lengths, ShortLockFile,
    ::testing::Values(ShortCase {0, 0, 0, 0}, ShortCase {41, 0, 0, 0}, ShortCase {42, 0, 0, 0}, ShortCase {50, 8, 0, 0},
        ShortCase {82, 40, 0, 0}, ShortCase {83, 40, 0x00AB, 0}, ShortCase {84, 40, -21589, 0},
        ShortCase {85, 40, -21589, 0x00AB}, ShortCase {86, 40, -21589, -21589}),
    [](const ::testing::TestParamInfo<ShortCase>& row) { return "Bytes" + std::to_string(row.param.length); });

TEST(LockFile, DefaultFileAsksForNoPasswordAndIsWrittenOnlyOnce)
{
    TempProgramDir dir;
    ScriptedUi ui;
    ASSERT_TRUE(writeDefaultLockFile(lockPath()));
    const std::string bytes = TempProgramDir::readFile(lockPath());
    ASSERT_EQ(86u, bytes.size());
    EXPECT_EQ(std::string(kLockDataOffset, '\0'), bytes.substr(0, 42));
    EXPECT_EQ(std::string(kLockTextLen, ' '), bytes.substr(42, 40));
    EXPECT_EQ(std::string("\0\0\xE7\x03", 4), bytes.substr(82)); // 999
    EXPECT_EQ(0600u, fileMode(lockPath()));
    ASSERT_TRUE(LoadLockFile());
    EXPECT_EQ(kNoLockCode, state().LockData.SecurityCode);

    // An existing file, whatever the case of its name, is kept.
    state().LockData.SecurityCode = 42;
    ASSERT_TRUE(SaveLockFile());
    const std::string saved = TempProgramDir::readFile(lockPath());
    EXPECT_FALSE(writeDefaultLockFile(lockPath()));
    EXPECT_EQ(saved, TempProgramDir::readFile(lockPath()));
    makeDir(dir.file("other"));
    TempProgramDir::writeFile(dir.file("other/qivlock.set"), "abc");
    EXPECT_FALSE(writeDefaultLockFile(dir.file("other/QIVLOCK.SET")));
    EXPECT_EQ("abc", TempProgramDir::readFile(dir.file("other/qivlock.set")));
}

TEST(LockFile, UnopenableFileShowsNoBoxAndReadsAsEmpty)
{
    TempProgramDir dir;
    ScriptedUi ui; // a box would fail the test
    // A directory in the file's place cannot be opened, for a reason that has
    // no "File Error" box: the record reads as that of an empty file, so
    // the security gate asks for code 0, as for a missing file.
    makeDir(lockPath());
    state().LockData = LockInfo {"left over", 7, 600};
    EXPECT_FALSE(LoadLockFile());
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(std::string(kLockTextLen, ' '), state().LockData.Text);
    EXPECT_EQ(0, state().LockData.Value1);
    EXPECT_EQ(0, state().LockData.SecurityCode);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(lockPath())).isDir()) << "nothing replaced the directory";
}

} // namespace
} // namespace qiv

namespace qiv::test {
namespace {

TEST(CurrentCatalogName, TakesTheSpellingOnDisk)
{
    TempProgramDir dir;
    CatalogFixture cat(dir.path(), "BOOKS", {10});
    ASSERT_TRUE(cat.write());
    ASSERT_TRUE(WriteProfileString("Database", "CurrentDB", dir.path() + "/books", state().IniPath));
    EXPECT_EQ("BOOKS", GetCurrentCatalog());
}

} // namespace
} // namespace qiv::test
