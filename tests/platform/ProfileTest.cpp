/*
 * Exercises the INI-style profile reader and writer and the choice of the program's settings
 * directory, each test in its own temporary directory. A write rewrites the whole file with CR LF
 * line ends while keeping every other line, comment and blank as it was. A read never creates or
 * changes the file and falls back to the caller's default. Names match ignoring ASCII case and the
 * first match wins; a value that cannot sit on one line, an unusable target or an oversized file
 * makes a write fail without touching disk. The directory tests swap environment variables through
 * a scoped guard.
 */
#include "platform/Profile.h"
#include "platform/ProgramDir.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <optional>
#include <sys/stat.h>

namespace qiv {
namespace {

using test::TempProgramDir;

std::string readAll(const std::string& path)
{
    return TempProgramDir::readFile(path);
}

TEST(Profile, NewFileGetsSectionsInOrderWithCrLf)
{
    TempProgramDir dir;
    const std::string ini = dir.file("QIV.INI");
    ASSERT_TRUE(WriteProfileString("Database", "CurrentDB", "/coll/BOOKS", ini));
    ASSERT_TRUE(WriteProfileString("Search", "SearchMode", "0", ini));
    // A later key for an existing section joins that section rather than opening a second
    // [Database], so both keys end up together even though [Search] was written in between.
    ASSERT_TRUE(WriteProfileString("Database", "Other", "x", ini));
    EXPECT_EQ("[Database]\r\nCurrentDB=/coll/BOOKS\r\nOther=x\r\n"
              "[Search]\r\nSearchMode=0\r\n",
        readAll(ini));
    EXPECT_EQ("/coll/BOOKS", GetProfileString("Database", "CurrentDB", "def", ini));
    EXPECT_EQ("0", GetProfileString("Search", "SearchMode", "def", ini));
}

TEST(Profile, ValuesAreRawBytes)
{
    TempProgramDir dir;
    const std::string ini = dir.file("QIV.INI");
    // Backslashes, quotes, percent signs and Windows-1252 letters pass as
    // they are: no escaping on the way out or in.
    const std::string value = "C:\\COLL\\B\xFC"
                              "cher \"x\" %1 \xE9\x80;#=";
    ASSERT_TRUE(WriteProfileString("Database", "CurrentDB", value, ini));
    EXPECT_EQ("[Database]\r\nCurrentDB=" + value + "\r\n", readAll(ini));
    EXPECT_EQ(value, GetProfileString("Database", "CurrentDB", "", ini));
}

TEST(Profile, MissingFileSectionOrKeyGivesDefault)
{
    TempProgramDir dir;
    const std::string ini = dir.file("QIV.INI");
    EXPECT_EQ("def", GetProfileString("Database", "CurrentDB", "def", ini));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(ini))) << "reading must not create the file";
    TempProgramDir::writeFile(ini, "[Database]\r\nCurrentDB=a\r\n");
    EXPECT_EQ("def", GetProfileString("Search", "CurrentDB", "def", ini));
    EXPECT_EQ("def", GetProfileString("Database", "SearchMode", "def", ini));
    // A key present with an empty value is empty, not the default.
    TempProgramDir::writeFile(ini, "[Database]\r\nCurrentDB=\r\n");
    EXPECT_EQ("", GetProfileString("Database", "CurrentDB", "def", ini));
}

TEST(Profile, UpdateInPlaceKeepsEverythingElse)
{
    TempProgramDir dir;
    const std::string ini = dir.file("QIV.INI");
    // LF-only input with comments, blank lines, odd spacing and a key of
    // the same name in another section.
    TempProgramDir::writeFile(ini,
        "; settings\n"
        "[Database]\n"
        "CurrentDB=/old/CAT\n"
        "Extra = keep me \n"
        "\n"
        "[Search]\n"
        "# a comment\n"
        "SearchMode=1\n"
        "CurrentDB=not this one\n");
    // The input uses LF only, yet the rewrite turns every line end into CR LF; the blanks in
    // "Extra = keep me " stay on disk while the read at the end trims those around the value.
    ASSERT_TRUE(WriteProfileString("Database", "CurrentDB", "/new/CAT", ini));
    EXPECT_EQ("; settings\r\n"
              "[Database]\r\n"
              "CurrentDB=/new/CAT\r\n"
              "Extra = keep me \r\n"
              "\r\n"
              "[Search]\r\n"
              "# a comment\r\n"
              "SearchMode=1\r\n"
              "CurrentDB=not this one\r\n",
        readAll(ini));
    EXPECT_EQ("keep me", GetProfileString("Database", "Extra", "", ini));
    EXPECT_EQ("not this one", GetProfileString("Search", "CurrentDB", "", ini));
}

TEST(Profile, NewKeyGoesAfterLastLineOfItsSectionNewSectionAtEnd)
{
    TempProgramDir dir;
    const std::string ini = dir.file("QIV.INI");
    TempProgramDir::writeFile(ini, "[Database]\r\nCurrentDB=x\r\n\r\n[Search]\r\nSearchMode=1");
    ASSERT_TRUE(WriteProfileString("Database", "New", "1", ini));
    ASSERT_TRUE(WriteProfileString("Reports", "ReportDest", "3", ini));
    // The file lacks a final line end, so the rewrite adds CR LF after SearchMode=1 before
    // appending [Reports]; New=1 lands right after CurrentDB=x, ahead of the blank line.
    EXPECT_EQ("[Database]\r\nCurrentDB=x\r\nNew=1\r\n\r\n[Search]\r\nSearchMode=1\r\n"
              "[Reports]\r\nReportDest=3\r\n",
        readAll(ini));
}

TEST(Profile, NamesMatchIgnoringAsciiCase)
{
    TempProgramDir dir;
    const std::string ini = dir.file("QIV.INI");
    TempProgramDir::writeFile(ini, "[  dataBASE ]\nCURRENTdb=/a/B\n");
    EXPECT_EQ("/a/B", GetProfileString("Database", "CurrentDB", "", ini));
    EXPECT_EQ("/a/B", GetProfileString("DATABASE", "currentdb", "", ini));
    // A write with other case updates the same line instead of adding one.
    ASSERT_TRUE(WriteProfileString("Database", "CurrentDB", "/c/D", ini));
    EXPECT_EQ("[  dataBASE ]\r\nCurrentDB=/c/D\r\n", readAll(ini));
    // Only ASCII letters fold: a 1252 capital does not match its small form.
    TempProgramDir::writeFile(ini, "[\xC4]\nk=v\n");
    EXPECT_EQ("def", GetProfileString("\xE4", "k", "def", ini));
    EXPECT_EQ("v", GetProfileString("\xC4", "K", "def", ini));
}

TEST(Profile, FirstSectionAndFirstKeyWin)
{
    TempProgramDir dir;
    const std::string ini = dir.file("QIV.INI");
    TempProgramDir::writeFile(ini, "[S]\nK=one\nK=two\n[T]\nK=t\n[S]\nK=three\nL=later\n");
    EXPECT_EQ("one", GetProfileString("S", "K", "", ini));
    // Because a repeated [S] is ignored, L is not found although it exists, and the write below
    // changes only the first K of the first [S].
    EXPECT_EQ("def", GetProfileString("S", "L", "def", ini)) << "keys of a repeated section are not seen";
    ASSERT_TRUE(WriteProfileString("S", "K", "new", ini));
    EXPECT_EQ("[S]\r\nK=new\r\nK=two\r\n[T]\r\nK=t\r\n[S]\r\nK=three\r\nL=later\r\n", readAll(ini));
}

TEST(Profile, RefusesWhatCannotBeStoredOnOneLine)
{
    TempProgramDir dir;
    const std::string ini = dir.file("QIV.INI");
    const std::string before = "[S]\r\nK=v\r\n";
    TempProgramDir::writeFile(ini, before);
    // Each refused call breaks a rule of the one-line format: a line break or NUL in the value,
    // '=' in the key, ']' in the section name, an empty section or a blank-only key; none may
    // touch the file.
    EXPECT_FALSE(WriteProfileString("S", "K", "two\r\nlines", ini));
    EXPECT_FALSE(WriteProfileString("S", "K", std::string("nul\0x", 5), ini));
    EXPECT_FALSE(WriteProfileString("S", "K=", "v", ini));
    EXPECT_FALSE(WriteProfileString("S]", "K", "v", ini));
    EXPECT_FALSE(WriteProfileString("", "K", "v", ini));
    EXPECT_FALSE(WriteProfileString("S", " ", "v", ini));
    EXPECT_EQ(before, readAll(ini));
}

TEST(Profile, UnreadableOrUnwritableFileIsLeftAlone)
{
    TempProgramDir dir;
    // A directory where the file should be cannot be read, so it is never
    // replaced.
    const std::string asDir = dir.file("DIR.INI");
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(asDir)));
    EXPECT_EQ("def", GetProfileString("S", "K", "def", asDir));
    EXPECT_FALSE(WriteProfileString("S", "K", "v", asDir));
    EXPECT_TRUE(QFileInfo(QString::fromStdString(asDir)).isDir());
    // No directory to write into.
    EXPECT_FALSE(WriteProfileString("S", "K", "v", dir.file("missing/QIV.INI")));
}

TEST(Profile, FileFoundWhateverTheCaseOfItsName)
{
    TempProgramDir dir;
    TempProgramDir::writeFile(dir.file("qiv.ini"), "[S]\nK=v\n");
    // Only a lower-case qiv.ini exists; asking for QIV.INI finds it, and the write below updates
    // that file instead of creating a second one beside it.
    EXPECT_EQ("v", GetProfileString("S", "K", "", dir.file("QIV.INI")));
    ASSERT_TRUE(WriteProfileString("S", "K", "w", dir.file("QIV.INI")));
    EXPECT_EQ("[S]\r\nK=w\r\n", readAll(dir.file("qiv.ini")));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file("QIV.INI"))));
}

TEST(Profile, RewriteKeepsFilePermissions)
{
    TempProgramDir dir;
    const std::string ini = dir.file("QIV.INI");
    TempProgramDir::writeFile(ini, "[S]\nK=v\n");
    // A distinct mode is set first, so the mode after the write can only match if the rewrite
    // preserved it.
    ASSERT_EQ(0, ::chmod(ini.c_str(), 0640));
    ASSERT_TRUE(WriteProfileString("S", "K", "w", ini));
    struct stat st;
    ASSERT_EQ(0, ::stat(ini.c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 0777u);
}

// Damaged files: whatever is in them, reading neither crashes nor changes
// a byte, a key counts only in a proper line, and a later write keeps the
// damaged lines and adds the key so that it reads back.
struct DamagedCase
{
    // Used as the row's test name and, through operator<< below, in failure messages, so each must
    // be unique and valid as a gtest name.
    const char* name;
    std::string bytes;
    std::string expected; // GetProfileString("S", "K", "DEF")
};

// Builds n pseudo-random bytes from a fixed seed with a multiply-add step, keeping the top byte of
// each state, so every run sees the same garbage and any failure repeats.
std::string garbage(size_t n)
{
    std::string s;
    uint32_t x = 12345;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        s.push_back(static_cast<char>(x >> 24));
    }
    return s;
}

// Lets gtest print a row by its name instead of its byte string, which for the garbage rows would
// run to thousands of unreadable bytes.
std::ostream& operator<<(std::ostream& os, const DamagedCase& c)
{
    return os << c.name;
}

class ProfileDamaged : public ::testing::TestWithParam<DamagedCase>
{
};

TEST_P(ProfileDamaged, ReadsWithoutHarm)
{
    TempProgramDir dir;
    const std::string ini = dir.file("QIV.INI");
    const DamagedCase& c = GetParam();
    TempProgramDir::writeFile(ini, c.bytes);
    EXPECT_EQ(c.expected, GetProfileString("S", "K", "DEF", ini));
    EXPECT_EQ(c.bytes, readAll(ini)) << "reading changed the file";

    // The write must succeed whatever the damage, and S/K must then read as before, showing the
    // damaged lines survived the rewrite.
    ASSERT_TRUE(WriteProfileString("Fresh", "Key", "value", ini));
    EXPECT_EQ("value", GetProfileString("Fresh", "Key", "", ini));
    EXPECT_EQ(c.expected, GetProfileString("S", "K", "DEF", ini));
}

// With CR-only line ends the whole file is one line that opens section S (text after ']' is
// allowed, as the blanks row shows), but no separate K line follows, so the answer is DEF. "[S"
// and "[]" open no section, so K=v belongs to none. A NUL spoils only the line it sits in, so NULs
// on a line of their own leave the next section readable.
INSTANTIATE_TEST_SUITE_P(Cases, ProfileDamaged,
    ::testing::Values(DamagedCase {"Empty", "", "DEF"}, DamagedCase {"BinaryGarbage", garbage(4096), "DEF"},
        DamagedCase {"GarbageAroundAProperKey", garbage(300) + "\n[S]\nK=v\n" + garbage(300), "v"},
        DamagedCase {"NulInKeyLine", std::string("[S]\nK=a\0b\n", 10), "DEF"},
        DamagedCase {"NulInSectionLine", std::string("[S\0]\nK=v\n", 9), "DEF"},
        DamagedCase {"NulBeforeSection", std::string("\0\0\0\n[S]\nK=v\n", 12), "v"},
        DamagedCase {"VeryLongLineFirst", std::string(1 << 20, 'x') + "\n[S]\nK=v\n", "v"},
        DamagedCase {"VeryLongValue", "[S]\nK=" + std::string(100000, 'y') + "\n", std::string(100000, 'y')},
        DamagedCase {"NoSections", "K=v\nS=1\n", "DEF"}, DamagedCase {"UnclosedSection", "[S\nK=v\n", "DEF"},
        DamagedCase {"KeyWithoutEquals", "[S]\nK\n", "DEF"}, DamagedCase {"CommentedKey", "[S]\n;K=v\n", "DEF"},
        DamagedCase {"CrOnlyLineEnds", "[S]\rK=v\r", "DEF"},
        DamagedCase {"BlanksAroundNameAndValue", "  [ S ]  trailing\n\t K \t=\t v \t\n", "v"},
        DamagedCase {"NoFinalLineEnd", "[S]\r\nK=v", "v"}, DamagedCase {"EmptySectionName", "[]\nK=v\n", "DEF"}),
    [](const ::testing::TestParamInfo<DamagedCase>& row) { return std::string(row.param.name); });

TEST(Profile, OversizedFileIsNeitherReadNorReplaced)
{
    TempProgramDir dir;
    const std::string ini = dir.file("QIV.INI");
    // The proper key sits in the first eight bytes, so the default can only come from a limit on
    // the whole file's size, here a little over 5 MiB; the write is refused too, leaving the size
    // unchanged.
    const std::string big = "[S]\nK=v\n" + std::string(5 * 1024 * 1024, ';');
    TempProgramDir::writeFile(ini, big);
    EXPECT_EQ("DEF", GetProfileString("S", "K", "DEF", ini));
    EXPECT_FALSE(WriteProfileString("S", "K", "w", ini));
    EXPECT_EQ(big.size(), readAll(ini).size());
}

// ---- where the settings live ----------------------------------------------

// Sets an environment variable for one test and puts the old value back.
class EnvVar
{
public:
    // Saves the variable's current value, if any, before setting it or, when value is null,
    // unsetting it; the destructor restores exactly that state. m_name keeps the caller's pointer,
    // so the name must outlive the guard, as the string literals used here do.
    EnvVar(const char* name, const char* value)
        : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvVar()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

bool isDir(const std::string& path)
{
    return QFileInfo(QString::fromStdString(path)).isDir();
}

TEST(ProgramDir, QivHomeComesFirstAndIsMade)
{
    TempProgramDir dir;
    const std::string home = dir.file("home/qiv");
    // The trailing slashes must be stripped from the answer, and the directory, which does not
    // exist yet, must be made.
    EnvVar env("QIV_HOME", (home + "//").c_str());
    EXPECT_EQ(home, decideProgramDir(dir.path()));
    EXPECT_TRUE(isDir(home));
}

TEST(ProgramDir, ExecutableDirectoryWhenWritable)
{
    TempProgramDir dir;
    EnvVar env("QIV_HOME", nullptr);
    // With QIV_HOME unset, the writable executable directory wins, again with its trailing slash
    // removed.
    EXPECT_EQ(dir.path(), decideProgramDir(dir.path() + "/"));
}

TEST(ProgramDir, UnusableChoicesFallThroughToTheUserDataDirectory)
{
    TempProgramDir dir;
    // A file where QIV_HOME points cannot be made a directory; the
    // executable's directory does not exist.
    TempProgramDir::writeFile(dir.file("plainfile"), "x");
    EnvVar env("QIV_HOME", dir.file("plainfile").c_str());
    EnvVar data("XDG_DATA_HOME", dir.file("xdg").c_str());
    // Both earlier choices fail here, so the answer must lie under XDG_DATA_HOME; rfind(prefix, 0)
    // returns 0 only when chosen starts with that prefix. The last check shows the unusable
    // executable directory was not created along the way.
    const std::string chosen = decideProgramDir(dir.file("no/such/dir"));
    EXPECT_EQ(0u, chosen.rfind(dir.file("xdg"), 0)) << chosen;
    EXPECT_TRUE(isDir(chosen));
    EXPECT_FALSE(isDir(dir.file("no/such/dir")));
}

} // namespace
} // namespace qiv
