/*
 * Covers the start-up security check. decideGate maps a code and an answer to an outcome,
 * parseSecurityCode accepts typed codes, and a read-only mark can be set on the run. The
 * QIVLOCK.SET record is 42 leading bytes, 40 bytes of text, then Value1 and the code as
 * little-endian 16-bit values at bytes 82 and 84. LoadLockFile creates a missing file empty with
 * mode 0600 and reads short files as blanks and zeros. SaveLockFile rewrites only the code bytes
 * of a full file and refuses the read-only mark.
 */
#include "store/SecurityCode.h"

#include "platform/Endian.h"
#include "store/ProgramSettings.h"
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

using test::ScriptedUi;
using test::TempProgramDir;
using test::TestState;

// Gives the permission bits, or 0 when stat fails, so a missing file fails a 0600 check.
unsigned fileMode(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return 0;
    return st.st_mode & 0777u;
}

// ---- the gate and a new code ----------------------------------------------

TEST(SecurityGate, OutcomeByRangeAndAnswer)
{
    struct Case
    {
        int code;
        // std::nullopt stands for a cancelled prompt.
        std::optional<std::string> answer;
        GateResult expected;
    };
    // From these rows: codes up to 250 give full use only on the matching answer and are denied
    // otherwise. Codes 251 to 500 fall back to read-only on a wrong or cancelled answer. Codes
    // above 500 ask nothing. Code 0 is matched by "000".
    const Case cases[] = {
        {250, std::string("1"), GateResult::Denied},
        {250, std::nullopt, GateResult::Denied},
        {250, std::string("250"), GateResult::FullUse},
        {0, std::string("000"), GateResult::FullUse},
        {251, std::string("1"), GateResult::ReadOnly},
        {500, std::nullopt, GateResult::ReadOnly},
        {300, std::string("300"), GateResult::FullUse},
        {501, std::nullopt, GateResult::NoQuestion},
        {999, std::string("1"), GateResult::NoQuestion},
        // Cancel counts as 9999, which no code equals; a typed 9999 is no
        // three-digit answer either.
        {499, std::string("9999"), GateResult::ReadOnly},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, decideGate(c.code, c.answer)) << c.code << " " << c.answer.value_or("<cancel>");
}

// Leading zeros are accepted. Empty input, non-digits and four or more digits give no code.
TEST(SecurityCode, OnlyNumbersOfUpToThreeDigits)
{
    EXPECT_EQ(7, parseSecurityCode("007"));
    EXPECT_EQ(999, parseSecurityCode("999"));
    EXPECT_FALSE(parseSecurityCode("12a"));
    EXPECT_FALSE(parseSecurityCode(""));
    EXPECT_FALSE(parseSecurityCode("1000"));
}

// The codes Set Security Code can store (0 to 999; a fresh file's 999)
// leave the run in full use; only the mark, which no answer to Set Security
// Code can give, makes it read-only.
TEST(SecurityCode, OnlyTheMarkMakesARunReadOnly)
{
    ProgramSettings program;
    // kNoLockCode is the code of a default file, 999 by the test further down.
    for (const int16_t code : {int16_t(0), int16_t(250), int16_t(500), kNoLockCode}) {
        program.LockData.SecurityCode = code;
        EXPECT_FALSE(isReadOnlyRun(program)) << code;
    }
    // The mark is a value outside what parseSecurityCode can return, so no typed answer can
    // produce it.
    markReadOnlyRun(program);
    EXPECT_TRUE(isReadOnlyRun(program));
    EXPECT_EQ(kReadOnlyCode, program.LockData.SecurityCode);
    EXPECT_FALSE(parseSecurityCode("-1")) << "the mark is no code one can set";
}

// ---- the security file ---------------------------------------------------

std::string lockPath(const ProgramSettings& program)
{
    return program.ProgDir + "/QIVLOCK.SET";
}

// A full security file: bytes 0..41 a pattern, then Text, Value1, code.
std::string lockBytes(const std::string& text, int16_t value1, int16_t code)
{
    // The leading bytes are distinct (0xA0, 0xA1, ...) so a test can see they survive a save. The
    // text is padded with blanks to kLockTextLen, giving 86 bytes in all.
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
    setProgramDir(st.program, st.catalog, dir.path());
    ScriptedUi ui;
    // The code is set beforehand to show that loading a missing file overwrites it with 0.
    st.program.LockData.SecurityCode = 123;
    ASSERT_TRUE(LoadLockFile(st.program));
    EXPECT_EQ(0, st.program.LockData.SecurityCode);
    EXPECT_EQ(0, st.program.LockData.Value1);
    EXPECT_EQ(std::string(kLockTextLen, ' '), st.program.LockData.Text);
    ASSERT_TRUE(TempProgramDir::exists(lockPath(st.program)));
    // The created file is empty, not a default record, and readable only by its owner.
    EXPECT_EQ("", TempProgramDir::readFile(lockPath(st.program)));
    EXPECT_EQ(0600u, fileMode(lockPath(st.program)));
}

TEST(LockFile, ReadsTextValueAndCodeWithoutChangingTheFile)
{
    TempProgramDir dir;
    TestState st;
    setProgramDir(st.program, st.catalog, dir.path());
    ScriptedUi ui;
    // The text holds a byte above 0x7F, which must come back as that raw byte. The trailing "tail"
    // lies past the record, and a plain read must leave it in place.
    const std::string bytes = lockBytes("Licensed to J. M\xFCller", 0x1234, 250) + "tail";
    TempProgramDir::writeFile(lockPath(st.program), bytes);
    ASSERT_TRUE(LoadLockFile(st.program));
    std::string text = "Licensed to J. M\xFCller";
    text.resize(kLockTextLen, ' ');
    EXPECT_EQ(text, st.program.LockData.Text);
    EXPECT_EQ(0x1234, st.program.LockData.Value1);
    EXPECT_EQ(250, st.program.LockData.SecurityCode);
    EXPECT_EQ(bytes, TempProgramDir::readFile(lockPath(st.program)));
}

TEST(LockFile, SavingWritesTheCodeAtBytes84And85Only)
{
    TempProgramDir dir;
    TestState st;
    setProgramDir(st.program, st.catalog, dir.path());
    ScriptedUi ui;
    const std::string bytes = lockBytes("carried text", -2, 250) + "tail";
    TempProgramDir::writeFile(lockPath(st.program), bytes);
    ASSERT_TRUE(LoadLockFile(st.program));
    // 777 is 0x0309, so little-endian byte 84 becomes 0x09 and byte 85 becomes 0x03. The pattern,
    // text, Value1 and tail stay byte for byte.
    st.program.LockData.SecurityCode = 777; // 0x0309
    ASSERT_TRUE(SaveLockFile(st.program));
    std::string expected = bytes;
    expected[84] = '\x09';
    expected[85] = '\x03';
    EXPECT_EQ(expected, TempProgramDir::readFile(lockPath(st.program)));
    ASSERT_TRUE(LoadLockFile(st.program));
    EXPECT_EQ(777, st.program.LockData.SecurityCode);
}

TEST(LockFile, SavingAfterAMissingFileWritesTheWholeRecord)
{
    TempProgramDir dir;
    TestState st;
    setProgramDir(st.program, st.catalog, dir.path());
    ScriptedUi ui;
    ASSERT_TRUE(LoadLockFile(st.program));
    st.program.LockData.SecurityCode = 500; // 0x01F4
    ASSERT_TRUE(SaveLockFile(st.program));
    // With no file loaded, the save writes the whole 86-byte record: a zero prefix, blank text,
    // Value1 0, and 500 as F4 01.
    const std::string expected
        = std::string(kLockDataOffset, '\0') + std::string(kLockTextLen, ' ') + std::string("\0\0\xF4\x01", 4);
    EXPECT_EQ(expected, TempProgramDir::readFile(lockPath(st.program)));
    EXPECT_EQ(0600u, fileMode(lockPath(st.program)));
}

TEST(LockFile, ReadOnlyMarkIsNeverWritten)
{
    TempProgramDir dir;
    TestState st;
    setProgramDir(st.program, st.catalog, dir.path());
    ScriptedUi ui;
    const std::string bytes = lockBytes("x", 1, 300);
    TempProgramDir::writeFile(lockPath(st.program), bytes);
    ASSERT_TRUE(LoadLockFile(st.program));
    st.program.LockData.SecurityCode = kReadOnlyCode;
    // The refusal leaves the existing file exactly as it was.
    EXPECT_FALSE(SaveLockFile(st.program));
    EXPECT_EQ(bytes, TempProgramDir::readFile(lockPath(st.program)));

    // Not even a missing file is created for it.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(lockPath(st.program))));
    EXPECT_FALSE(SaveLockFile(st.program));
    EXPECT_FALSE(TempProgramDir::exists(lockPath(st.program)));
}

struct ShortCase
{
    // For each length, textBytes is how many of the 40 text bytes exist, and value1 and code are
    // the expected readings.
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
    setProgramDir(st.program, st.catalog, dir.path());
    ScriptedUi ui;
    const ShortCase& c = GetParam();
    const std::string bytes(c.length, '\xAB');
    TempProgramDir::writeFile(lockPath(st.program), bytes);
    ASSERT_TRUE(LoadLockFile(st.program));
    // The bytes present are kept and the rest of the text is filled with blanks.
    const std::string text = std::string(c.textBytes, '\xAB') + std::string(kLockTextLen - c.textBytes, ' ');
    EXPECT_EQ(text, st.program.LockData.Text);
    EXPECT_EQ(c.value1, st.program.LockData.Value1);
    EXPECT_EQ(c.code, st.program.LockData.SecurityCode);
    EXPECT_EQ(bytes, TempProgramDir::readFile(lockPath(st.program))) << "reading changed the file";
}

// Traced: 50 bytes leave 8 text bytes (50 - 42). At 83 bytes only Value1's low byte exists, giving
// 0x00AB. At 84 bytes both bytes read 0xABAB, which is -21589 as int16. At 85 bytes the code's low
// byte gives 0x00AB.
INSTANTIATE_TEST_SUITE_P(Lengths, ShortLockFile,
    ::testing::Values(ShortCase {0, 0, 0, 0}, ShortCase {41, 0, 0, 0}, ShortCase {42, 0, 0, 0}, ShortCase {50, 8, 0, 0},
        ShortCase {82, 40, 0, 0}, ShortCase {83, 40, 0x00AB, 0}, ShortCase {84, 40, -21589, 0},
        ShortCase {85, 40, -21589, 0x00AB}, ShortCase {86, 40, -21589, -21589}),
    [](const ::testing::TestParamInfo<ShortCase>& row) { return "Bytes" + std::to_string(row.param.length); });

TEST(LockFile, DefaultFileAsksForNoPasswordAndIsWrittenOnlyOnce)
{
    TempProgramDir dir;
    TestState st;
    setProgramDir(st.program, st.catalog, dir.path());
    ScriptedUi ui;
    ASSERT_TRUE(writeDefaultLockFile(lockPath(st.program)));
    const std::string bytes = TempProgramDir::readFile(lockPath(st.program));
    ASSERT_EQ(86u, bytes.size());
    EXPECT_EQ(std::string(kLockDataOffset, '\0'), bytes.substr(0, 42));
    EXPECT_EQ(std::string(kLockTextLen, ' '), bytes.substr(42, 40));
    // Value1 is 0, and the code 999 is 0x03E7, stored as E7 03.
    EXPECT_EQ(std::string("\0\0\xE7\x03", 4), bytes.substr(82)); // 999
    EXPECT_EQ(0600u, fileMode(lockPath(st.program)));
    ASSERT_TRUE(LoadLockFile(st.program));
    EXPECT_EQ(kNoLockCode, st.program.LockData.SecurityCode);

    // An existing file, whatever the case of its name, is kept.
    st.program.LockData.SecurityCode = 42;
    ASSERT_TRUE(SaveLockFile(st.program));
    const std::string saved = TempProgramDir::readFile(lockPath(st.program));
    // A false return means the existing file was left alone.
    EXPECT_FALSE(writeDefaultLockFile(lockPath(st.program)));
    EXPECT_EQ(saved, TempProgramDir::readFile(lockPath(st.program)));
    TempProgramDir::makeDir(dir.file("other"));
    TempProgramDir::writeFile(dir.file("other/qivlock.set"), "abc");
    // The lower-case name on disk counts as the upper-case path asked for, so nothing is written.
    EXPECT_FALSE(writeDefaultLockFile(dir.file("other/QIVLOCK.SET")));
    EXPECT_EQ("abc", TempProgramDir::readFile(dir.file("other/qivlock.set")));
}

TEST(LockFile, UnopenableFileShowsNoBoxAndReadsAsEmpty)
{
    TempProgramDir dir;
    TestState st;
    setProgramDir(st.program, st.catalog, dir.path());
    ScriptedUi ui; // a box would fail the test
    // A directory in the file's place cannot be opened, for a reason that has
    // no "File Error" box: the record reads as that of an empty file, so
    // the security gate asks for code 0, as for a missing file.
    TempProgramDir::makeDir(lockPath(st.program));
    st.program.LockData = LockInfo {"left over", 7, 600};
    // Loading reports failure, yet it still resets Text, Value1 and the code.
    EXPECT_FALSE(LoadLockFile(st.program));
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(std::string(kLockTextLen, ' '), st.program.LockData.Text);
    EXPECT_EQ(0, st.program.LockData.Value1);
    EXPECT_EQ(0, st.program.LockData.SecurityCode);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(lockPath(st.program))).isDir()) << "nothing replaced the directory";
}

} // namespace
} // namespace qiv
