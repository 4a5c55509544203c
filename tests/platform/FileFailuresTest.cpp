// How the file layer fails: the write-failure hook, errno kept from the
// system call, and write-protected files that open for reading only.

#include "platform/Files.h"
#include "store/SafeOpen.h"

#include "support/TempDir.h"
#include "support/WriteFailure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace qiv {
namespace {

using test::FailWrite;
using test::TempProgramDir;

int openBinary(const std::string& path)
{
    const int no = files::freeFile();
    return files::open(no, path, files::Binary) == 0 ? no : 0;
}

TEST(FileFailures, TheNthWriteFailsWithItsErrnoAfterHalfItsBytes)
{
    TempProgramDir dir;
    const std::string path = dir.file("DATA.BIN");
    TempProgramDir::writeFile(path, std::string(16, '.'));
    const int no = openBinary(path);
    ASSERT_NE(0, no);
    char before[4];
    ASSERT_EQ(4, files::readAt(no, 0, before, 4)); // a read-ahead window is now held

    FailWrite fail(2, ENOSPC);
    EXPECT_TRUE(files::writeAt(no, 0, "AAAA", 4));
    EXPECT_FALSE(files::writeAt(no, 8, "BBBBBBBB", 8));
    EXPECT_EQ(ENOSPC, files::lastError());
    EXPECT_TRUE(fail.hit());
    EXPECT_EQ(path, fail.failedPath());
    EXPECT_TRUE(files::writeAt(no, 4, "CC", 2)); // only the second write fails

    // The window was let go: the half that reached the file is read back.
    char all[16];
    ASSERT_EQ(16, files::readAt(no, 0, all, 16));
    EXPECT_EQ("AAAACC..BBBB....", std::string(all, 16));
    files::close(no);
    EXPECT_EQ("AAAACC..BBBB....", TempProgramDir::readFile(path));
}

TEST(FileFailures, PersistingFailureFailsEveryLaterWrite)
{
    TempProgramDir dir;
    const int no = openBinary(dir.file("DATA.BIN"));
    ASSERT_NE(0, no);
    FailWrite fail(1, EIO, FailWrite::Persist::Yes);
    EXPECT_FALSE(files::writeAt(no, 0, "A", 1));
    EXPECT_FALSE(files::writeAt(no, 0, "B", 1));
    EXPECT_FALSE(files::print(no, "text"));
    EXPECT_EQ(EIO, files::lastError());
    EXPECT_EQ(3, fail.writes());
    files::close(no);
}

// Lines printed for output wait in a block; whatever writes the block out
// meets the failure of its write, with the errno the hook gave and half the
// block in the file, as any failed write leaves it.
struct PendingEnd
{
    const char* name;
    bool (*end)(int fileNo); // true when it reported success
};

class BufferedFailure : public ::testing::TestWithParam<PendingEnd>
{
};

TEST_P(BufferedFailure, TheWriteOfPendingLinesFailsLikeAnyWrite)
{
    TempProgramDir dir;
    const std::string path = dir.file("OUT.TXT");
    const int no = files::freeFile();
    ASSERT_EQ(0, files::open(no, path, files::Output));
    FailWrite fail(1, ENOSPC);
    ASSERT_TRUE(files::printLine(no, "0123456789"));
    ASSERT_TRUE(files::print(no, "abcdef"));
    EXPECT_FALSE(fail.hit()) << "nothing is written before the block is";
    EXPECT_FALSE(GetParam().end(no));
    EXPECT_EQ(ENOSPC, files::lastError());
    EXPECT_TRUE(fail.hit());
    EXPECT_EQ(path, fail.failedPath());
    files::close(no);
    EXPECT_EQ("012345678", TempProgramDir::readFile(path)); // half of the 18 bytes
}

INSTANTIATE_TEST_SUITE_P(Ends, BufferedFailure,
    ::testing::Values(PendingEnd {"Close", [](int n) { return files::close(n); }},
        PendingEnd {"Flush", [](int n) { return files::flush(n); }},
        PendingEnd {"Sync", [](int n) { return files::sync(n); }},
        PendingEnd {"Length", [](int n) { return files::length(n) >= 0; }},
        PendingEnd {"WriteAt", [](int n) { return files::writeAt(n, 0, "x", 1); }}),
    [](const ::testing::TestParamInfo<PendingEnd>& row) { return std::string(row.param.name); });

TEST(FileFailures, ThePrintThatFillsABlockFailsWhenItCannotBeWritten)
{
    TempProgramDir dir;
    const std::string path = dir.file("OUT.TXT");
    const int no = files::freeFile();
    ASSERT_EQ(0, files::open(no, path, files::Output));
    FailWrite fail(1, EIO);
    const std::string line(1000, 'L');
    size_t printed = 0;
    while (files::printLine(no, line))
        printed += line.size() + 2;
    EXPECT_EQ(EIO, files::lastError());
    EXPECT_TRUE(fail.hit());
    // The failed print was in the block: it holds at least kOutputBlock bytes.
    printed += line.size() + 2;
    EXPECT_GE(printed, files::kOutputBlock);
    EXPECT_TRUE(files::close(no)) << "the failed block was let go; nothing else waits";
    EXPECT_EQ(printed / 2, TempProgramDir::readFile(path).size());
}

TEST(FileFailures, OpenFailuresKeepTheirErrno)
{
    TempProgramDir dir;
    const int no = files::freeFile();
    EXPECT_EQ(files::ErrPathNotFound, files::open(no, dir.file("NODIR/X.DAT"), files::Binary));
    EXPECT_EQ(ENOENT, files::lastError());
    EXPECT_EQ(files::ErrFileNotFound, files::open(no, dir.file("NONE.TXT"), files::Input));
    EXPECT_EQ(ENOENT, files::lastError());
    // Permission errors are code 70 rather than the catch-all 75.
    EXPECT_EQ(files::ErrPermissionDenied, files::errorFromErrno(EACCES, false));
    EXPECT_EQ(files::ErrPermissionDenied, files::errorFromErrno(EPERM, false));
    EXPECT_EQ(files::ErrPermissionDenied, files::errorFromErrno(EROFS, false));
    EXPECT_EQ(files::ErrDiskFull, files::errorFromErrno(ENOSPC, false));
}

TEST(FileFailures, WriteProtectedFileOpensForReadingAndRefusesWritesWithTheReason)
{
    TempProgramDir dir;
    const std::string path = dir.file("RO.DAT");
    TempProgramDir::writeFile(path, "keep");
    ASSERT_EQ(0, ::chmod(path.c_str(), 0444));
    ASSERT_EQ(0, ::chmod(dir.path().c_str(), 0755));
    const std::string outcome = test::runUnprivileged([&]() -> std::string {
        const int no = openBinary(path);
        if (no == 0)
            return "the file did not open for reading";
        char buf[4];
        if (files::readAt(no, 0, buf, 4) != 4)
            return "the file could not be read";
        if (files::writeRefusal(no) != EACCES)
            return "writeRefusal is " + std::to_string(files::writeRefusal(no));
        if (files::writeAt(no, 0, "X", 1) || files::lastError() != EACCES)
            return "the write did not fail with EACCES but " + std::to_string(files::lastError());
        files::close(no);
        // A file that cannot be made in a folder that cannot be written:
        // the open's own reason, not the one of the read-only retry.
        const int code = files::open(files::freeFile(), dir.file("NEW.DAT"), files::Binary);
        if (code != files::ErrPermissionDenied || files::lastError() != EACCES)
            return "a new file in a write-protected folder gave code " + std::to_string(code) + ", errno "
                + std::to_string(files::lastError());
        return {};
    });
    EXPECT_EQ("", outcome);
    EXPECT_EQ("keep", TempProgramDir::readFile(path));
}

TEST(FileFailures, SafeOpenSaysWhyItFailedAndWhetherABoxSaidSo)
{
    TempProgramDir dir;
    EXPECT_EQ(0, SafeOpen(dir.file("NONE.TXT"), FileInput)); // no box for a missing file
    const IoResult r = LastSafeOpenFailure();
    EXPECT_EQ(ENOENT, r.err);
    EXPECT_FALSE(r.reported);
    EXPECT_EQ("NONE.TXT", r.fileName());
}

} // namespace
} // namespace qiv
