#include "platform/Files.h"
#include "platform/Mbf.h"
#include "store/CatalogFiles.h"

#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace qiv {
namespace {

using test::TempProgramDir;

constexpr auto kMax = static_cast<int64_t>(files::kReadAheadMax);
constexpr auto kMin = static_cast<int64_t>(files::kReadAheadMin);

// n bytes that differ from one position to the next, seeded so that two
// fills never look alike.
std::string pattern(size_t n, unsigned seed)
{
    std::string s(n, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (char& c : s) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    return s;
}

// What a read of n bytes at pos must give when the file holds content:
// the bytes, NULs past the end.
std::string expected(const std::string& content, int64_t pos, size_t n)
{
    std::string s(n, '\0');
    if (pos < static_cast<int64_t>(content.size())) {
        const size_t have = std::min(n, content.size() - static_cast<size_t>(pos));
        s.replace(0, have, content, static_cast<size_t>(pos), have);
    }
    return s;
}

int64_t inFile(const std::string& content, int64_t pos, size_t n)
{
    return std::clamp<int64_t>(static_cast<int64_t>(content.size()) - pos, 0, static_cast<int64_t>(n));
}

// Reads through fileNo and compares bytes and count with the model; the
// message names the read, not thousands of differing bytes.
::testing::AssertionResult readsAs(int fileNo, const std::string& content, int64_t pos, size_t n)
{
    std::string got(n, '\x55');
    const int64_t count = files::readAt(fileNo, pos, got.data(), n);
    if (count != inFile(content, pos, n))
        return ::testing::AssertionFailure() << "number " << fileNo << " read " << n << " bytes at " << pos
                                             << ": count " << count << ", expected " << inFile(content, pos, n);
    const std::string want = expected(content, pos, n);
    if (got != want) {
        const auto at = std::mismatch(got.begin(), got.end(), want.begin()).first - got.begin();
        return ::testing::AssertionFailure()
            << "number " << fileNo << " read " << n << " bytes at " << pos << ": first wrong byte at " << pos + at;
    }
    return ::testing::AssertionSuccess();
}

// A run through the whole file (and a little past its end) in slotCount of
// recLen bytes, forwards or backwards, as a list or a browse reads it.
::testing::AssertionResult runReadsAs(int fileNo, const std::string& content, size_t recLen, bool backwards)
{
    const auto slotCount = static_cast<int64_t>(content.size() / recLen) + 2;
    for (int64_t i = 0; i < slotCount; ++i) {
        const int64_t slot = backwards ? slotCount - 1 - i : i;
        auto r = readsAs(fileNo, content, slot * static_cast<int64_t>(recLen), recLen);
        if (!r)
            return r;
    }
    return ::testing::AssertionSuccess();
}

void put(std::string& content, int64_t pos, const std::string& bytes)
{
    const auto end = static_cast<size_t>(pos) + bytes.size();
    if (content.size() < end)
        content.resize(end, '\0');
    content.replace(static_cast<size_t>(pos), bytes.size(), bytes);
}

// Every case runs twice: with the read-ahead windows, and with both numbers
// reading through a map of the file (random reads, as a walk along the sort
// chain reads), which must see the same bytes after every change.
class FilesReadAhead : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        path = dir.file("SHARED.DAT");
        content = pattern(static_cast<size_t>(3 * kMax + 1000), 1);
        TempProgramDir::writeFile(path, content);
        ASSERT_EQ(0, files::open(a, path, files::Binary));
        ASSERT_EQ(0, files::open(b, path, files::Random, 127));
        mapIfAsked(a);
        mapIfAsked(b);
    }

    void mapIfAsked(int fileNo)
    {
        if (GetParam()) {
            ASSERT_TRUE(files::beginRandomReads(fileNo));
        }
    }

    bool write(int fileNo, int64_t pos, const std::string& bytes)
    {
        put(content, pos, bytes);
        return files::writeAt(fileNo, pos, bytes.data(), bytes.size());
    }

    TempProgramDir dir;
    std::string path;
    std::string content;
    const int a = 1;
    const int b = 2;
};

TEST_P(FilesReadAhead, WritesThroughOneNumberAreReadThroughTheOther)
{
    // b runs forwards into the second large window; a writes inside the
    // bytes b holds, across its edges, behind it, and over the file's end.
    for (int64_t pos = 0; pos < kMax + kMax / 2; pos += 127)
        ASSERT_TRUE(readsAs(b, content, pos, 127));
    const struct
    {
        int64_t pos;
        size_t n;
    } writes[] = {{kMax + kMax / 4, 40}, {kMax - 7, 14}, {2 * kMax - 1, 2}, {kMax / 2, 127}, {3 * kMax + 900, 300}};
    unsigned seed = 10;
    for (const auto& w : writes) {
        ASSERT_TRUE(write(a, w.pos, pattern(w.n, seed++)));
        EXPECT_TRUE(readsAs(b, content, w.pos - 3, w.n + 6));
    }
    // The file grew past its old end: both numbers see all of it, either way.
    EXPECT_EQ(static_cast<int64_t>(content.size()), files::length(a));
    EXPECT_TRUE(runReadsAs(b, content, 127, false));
    EXPECT_TRUE(runReadsAs(b, content, 127, true));

    // And the other way round, with a holding windows of its own.
    ASSERT_TRUE(runReadsAs(a, content, 200, true));
    ASSERT_TRUE(write(b, 5, pattern(300, 20)));
    ASSERT_TRUE(write(b, kMin - 1, pattern(2, 21)));
    EXPECT_TRUE(readsAs(a, content, 0, 400));
    EXPECT_TRUE(readsAs(a, content, kMin - 10, 20));
    EXPECT_TRUE(runReadsAs(a, content, 200, false));
}

TEST_P(FilesReadAhead, ReadsPastTheEndGiveNulsAndCountTheBytesInTheFile)
{
    const auto size = static_cast<int64_t>(content.size());
    for (const int64_t pos : {size - 10, size, size + 5000, 2 * size}) {
        EXPECT_TRUE(readsAs(a, content, pos, 20));
        EXPECT_TRUE(readsAs(a, content, pos, static_cast<size_t>(kMax))); // straight from the file
    }
    EXPECT_TRUE(readsAs(a, content, 0, static_cast<size_t>(size + 100)));

    // a holds the end of the file in its window; b writes some way past
    // it. The gap reads as NULs and counts as part of the file.
    ASSERT_TRUE(readsAs(a, content, size - 50, 40));
    ASSERT_TRUE(write(b, size + 700, "grown"));
    EXPECT_TRUE(readsAs(a, content, size - 50, 800));
    EXPECT_TRUE(readsAs(a, content, size + 700, 10));
    // Writing nothing past the end does not grow the file.
    ASSERT_TRUE(files::writeAt(b, size + 5000, "", 0));
    EXPECT_TRUE(readsAs(a, content, size - 50, 5100));
    // Writing far past the window a holds does.
    ASSERT_TRUE(write(b, size + 2 * kMax, "far"));
    EXPECT_TRUE(readsAs(a, content, size - 50, 5100));
    EXPECT_TRUE(runReadsAs(a, content, 127, false));
}

TEST_P(FilesReadAhead, TruncationThroughAnotherNumberIsSeen)
{
    ASSERT_TRUE(runReadsAs(a, content, 127, false)); // a's window holds the end
    ASSERT_TRUE(readsAs(b, content, kMax + 100, 50));

    // Shorter: cut inside the windows of both numbers.
    ASSERT_TRUE(files::truncate(b, kMax + 120));
    content.resize(static_cast<size_t>(kMax + 120));
    EXPECT_TRUE(readsAs(b, content, kMax + 100, 50));
    EXPECT_TRUE(readsAs(a, content, kMax + 100, 50));
    EXPECT_TRUE(runReadsAs(a, content, 127, true));

    // Longer again: the new bytes are NULs.
    ASSERT_TRUE(files::truncate(a, 2 * kMax + 10));
    content.resize(static_cast<size_t>(2 * kMax + 10), '\0');
    EXPECT_TRUE(readsAs(b, content, kMax + 100, 50));
    EXPECT_TRUE(readsAs(b, content, 2 * kMax - 5, 30));
    EXPECT_TRUE(runReadsAs(b, content, 127, false));

    // To nothing, then written again from the start.
    ASSERT_TRUE(files::truncate(a, 0));
    content.clear();
    EXPECT_TRUE(readsAs(b, content, 0, 127));
    ASSERT_TRUE(write(a, 3, "abc"));
    EXPECT_TRUE(readsAs(b, content, 0, 127));
}

TEST_P(FilesReadAhead, CloseLetsGoOfTheWindow)
{
    ASSERT_TRUE(runReadsAs(a, content, 127, false));
    ASSERT_TRUE(files::close(a));
    ASSERT_TRUE(files::close(b));
    // Changed behind the program's back while no number is open on it.
    content = pattern(5000, 7);
    TempProgramDir::writeFile(path, content);
    ASSERT_EQ(0, files::open(a, path, files::Binary));
    EXPECT_TRUE(readsAs(a, content, 0, 127));
    EXPECT_TRUE(runReadsAs(a, content, 127, false));
}

// Many numbers, reads, writes and truncations in a random order, checked
// against a plain copy of what the file must hold. Positions gather around
// window boundaries, where a stale or misplaced byte would show.
TEST_P(FilesReadAhead, RandomOperationsMatchAModel)
{
    const int c = 3;
    ASSERT_EQ(0, files::open(c, path, files::Binary));
    mapIfAsked(c);
    const int numbers[] = {a, b, c};
    std::mt19937 rng(12345);
    auto below = [&](int64_t n) { return std::uniform_int_distribution<int64_t>(0, n - 1)(rng); };
    auto position = [&]() -> int64_t {
        const auto size = static_cast<int64_t>(content.size());
        switch (below(3)) {
        case 0: return below(size + kMin);
        case 1: return std::max<int64_t>(0, below(size / kMin + 2) * kMin + below(16) - 8);
        default: return std::max<int64_t>(0, below(size / kMax + 2) * kMax + below(16) - 8);
        }
    };
    for (int op = 0; op < 3000; ++op) {
        SCOPED_TRACE(op);
        const int no = numbers[below(3)];
        const int64_t kind = below(100);
        if (kind < 45) {
            const int64_t pos = position();
            const auto n = static_cast<size_t>(below(10) == 0 ? kMax / 2 + below(kMax) : 1 + below(300));
            ASSERT_TRUE(readsAs(no, content, pos, n));
        } else if (kind < 55) {
            // A short run of slotCount either way, as browsing reads them.
            const int64_t step = below(2) ? 127 : -127;
            int64_t pos = position();
            for (int i = 0; i < 40 && pos >= 0; ++i, pos += step)
                ASSERT_TRUE(readsAs(no, content, pos, 127));
        } else if (kind < 97) {
            const int64_t pos = position();
            ASSERT_TRUE(write(no, pos, pattern(static_cast<size_t>(1 + below(400)), static_cast<unsigned>(op))));
        } else {
            const int64_t size = below(static_cast<int64_t>(content.size()) + kMax);
            ASSERT_TRUE(files::truncate(no, size));
            content.resize(static_cast<size_t>(size), '\0');
        }
    }
    for (const int no : numbers)
        EXPECT_TRUE(runReadsAs(no, content, 127, false));
    EXPECT_EQ(content, TempProgramDir::readFile(path));
}

INSTANTIATE_TEST_SUITE_P(Reads, FilesReadAhead, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& row) { return row.param ? "Mapped" : "Windowed"; });

// A map ends with endRandomReads; reads go on through the window, and a map
// begun again sees the file as it is now, grown or cut short.
TEST(FilesRandomReads, EndingAndBeginningAgainFollowTheFile)
{
    TempProgramDir dir;
    const std::string path = dir.file("MAPPED.DAT");
    std::string content = pattern(10000, 3);
    TempProgramDir::writeFile(path, content);
    ASSERT_EQ(0, files::open(1, path, files::Binary));
    ASSERT_TRUE(files::beginRandomReads(1));
    ASSERT_TRUE(readsAs(1, content, 9990, 20));
    files::endRandomReads(1);
    ASSERT_TRUE(files::writeAt(1, 12000, "tail", 4));
    put(content, 12000, "tail");
    ASSERT_TRUE(files::beginRandomReads(1));
    EXPECT_TRUE(readsAs(1, content, 11990, 20));
    EXPECT_TRUE(runReadsAs(1, content, 127, true));
    ASSERT_TRUE(files::truncate(1, 50));
    content.resize(50);
    EXPECT_TRUE(readsAs(1, content, 0, 127));
    EXPECT_TRUE(readsAs(1, content, 11990, 20));
    ASSERT_TRUE(files::close(1));

    // An empty file cannot be mapped; reads go on as before.
    TempProgramDir::writeFile(path, "");
    ASSERT_EQ(0, files::open(1, path, files::Binary));
    EXPECT_FALSE(files::beginRandomReads(1));
    EXPECT_TRUE(readsAs(1, "", 0, 10));
    ASSERT_TRUE(files::close(1));
}

// Entries read in order through one number while another writes them: what
// a list run reads while the main window saves. The numbers cover the range
// of whole MBF values and their edges, and a second layout read in between
// must not disturb the first.
TEST(FilesEntries, EntriesReadInOrderAreWhatWasWritten)
{
    TempProgramDir dir;
    test::ScriptedUi ui;
    const std::string path = dir.file("ORDER.DAT");
    CatalogHeader h;
    h.FieldLen[0] = 30;
    h.FieldLen[2] = 25; // field 1 unused
    h.FieldLen[3] = 7;
    h.FieldLen[20] = 1;
    h.RecLen = static_cast<int16_t>(recordLengthFor(h.FieldLen));
    // The same slot length, the texts placed otherwise.
    CatalogHeader other;
    other.FieldLen[1] = 40;
    other.FieldLen[5] = 23;
    other.RecLen = static_cast<int16_t>(recordLengthFor(other.FieldLen));
    ASSERT_EQ(h.RecLen, other.RecLen);

    const int w = 1;
    const int r = 2;
    const int o = 3;
    ASSERT_EQ(0, files::open(w, path, files::Binary));
    ASSERT_EQ(0, files::open(r, path, files::Binary));
    ASSERT_EQ(0, files::open(o, dir.file("OTHER.DAT"), files::Binary));
    EntryRecord otherEntry;
    otherEntry.Status = StatusDeleted;
    otherEntry.Text[1] = std::string(40, 'o');
    otherEntry.Text[5] = std::string(23, 'p');
    ASSERT_TRUE(WriteEntry(otherEntry, other, 1, o));

    const int32_t values[] = {0, 1, 2, 5, 9, 1000, (1 << 23) - 1, 1 << 23, (1 << 23) + 1, (1 << 24) - 1, 1 << 24, -1,
        -9, -(1 << 23) - 1, -(1 << 24)};
    constexpr int32_t count = 6000;
    std::vector<EntryRecord> written(count + 1);
    for (int32_t n = 1; n <= count; ++n) {
        EntryRecord& e = written[static_cast<size_t>(n)];
        e.Status = values[n % std::size(values)];
        e.NextRec = values[(n / 3) % std::size(values)];
        e.PrevRec = values[(n / 7) % std::size(values)];
        e.MemoRec = values[(n / 11) % std::size(values)];
        for (const size_t f : {0u, 2u, 3u, 20u})
            e.Text[f] = pattern(static_cast<size_t>(h.FieldLen[f]), static_cast<unsigned>(n * 21 + f));
        ASSERT_TRUE(WriteEntry(e, h, n, w));
    }

    auto same = [](const EntryRecord& a, const EntryRecord& b) {
        return a.Status == b.Status && a.NextRec == b.NextRec && a.PrevRec == b.PrevRec && a.MemoRec == b.MemoRec
            && a.Text == b.Text;
    };
    EntryRecord e;
    e.Text[1] = "kept";
    for (int32_t n = 1; n <= count; ++n) {
        written[static_cast<size_t>(n)].Text[1] = "kept"; // width 0: left as it was
        ASSERT_TRUE(ReadEntry(e, h, n, r));
        ASSERT_TRUE(same(written[static_cast<size_t>(n)], e)) << "entry " << n;
        if (n % 500 == 0) {
            EntryRecord o1;
            ASSERT_TRUE(ReadEntry(o1, other, 1, o));
            EXPECT_EQ(std::string(40, 'o'), o1.Text[1]);
            EXPECT_EQ(std::string(23, 'p'), o1.Text[5]);
            EXPECT_EQ(StatusDeleted, o1.Status);
        }
        if (n % 97 == 0 && n < count) {
            // The next entry changes after r has read ahead over it.
            EntryRecord& next = written[static_cast<size_t>(n + 1)];
            next.Status = StatusDeleted;
            next.Text[0] = pattern(30, static_cast<unsigned>(n));
            ASSERT_TRUE(WriteEntry(next, h, n + 1, w));
        }
    }

    // Any four bytes in a number's place read as mbfToWhole decodes them.
    const unsigned char mantissas[][3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 0x40}, {0, 0x80, 0}, {0xFF, 0xFF, 0x7F},
        {0, 0, 0x20}, {0, 1, 0}, {0x80, 0, 0}, {0, 0, 0x7F}, {0x55, 0xAA, 0x15}};
    for (int exponent = 0; exponent < 256; ++exponent) {
        for (const auto& m : mantissas) {
            for (const int sign : {0x00, 0x80}) {
                const unsigned char b[4]
                    = {m[0], m[1], static_cast<unsigned char>(m[2] | sign), static_cast<unsigned char>(exponent)};
                int32_t want = 0;
                mbfToWhole(b, want);
                const int64_t slot = 2 * static_cast<int64_t>(h.RecLen);
                ASSERT_TRUE(files::writeAt(w, slot, b, 4));
                ASSERT_TRUE(files::writeAt(w, slot + 4 + 63, b, 4)); // NextRec
                ASSERT_TRUE(ReadEntry(e, h, 2, r));
                EXPECT_EQ(want, e.Status) << "exponent " << exponent << " mantissa " << int(m[2]) << ' ' << int(m[1])
                                          << ' ' << int(m[0]) << " sign " << int(sign);
                EXPECT_EQ(want, e.NextRec);
            }
        }
    }
}

// Lines printed for output are written in blocks: whatever their lengths and
// wherever the blocks end, the file holds exactly the bytes printed, also
// when its length is asked for (or it is written at a place) half-way.
TEST(FilesSequential, BufferedLinesAreWrittenByteForByte)
{
    TempProgramDir dir;
    const std::string path = dir.file("BIG.TXT");
    ASSERT_EQ(0, files::open(1, path, files::Output));
    std::string want;
    std::mt19937 rng(5);
    for (int i = 0; want.size() < 3 * files::kOutputBlock; ++i) {
        // Some lines are longer than a whole block.
        const size_t len = i % 97 == 0 ? files::kOutputBlock + 3 : rng() % 300;
        const std::string line = pattern(len, static_cast<unsigned>(i));
        if (i % 5 == 0) {
            ASSERT_TRUE(files::print(1, line));
            want += line;
        } else {
            ASSERT_TRUE(files::printLine(1, line));
            want += line + "\r\n";
        }
        if (i == 1000) {
            ASSERT_EQ(static_cast<int64_t>(want.size()), files::length(1));
        }
    }
    ASSERT_TRUE(files::close(1));
    EXPECT_EQ(want, TempProgramDir::readFile(path));

    ASSERT_EQ(0, files::open(1, path, files::Append));
    ASSERT_TRUE(files::printLine(1, "added"));
    ASSERT_TRUE(files::writeAt(1, 0, "AB", 2)); // the line goes first
    ASSERT_TRUE(files::printLine(1, "last"));
    ASSERT_TRUE(files::flush(1));
    want += "added\r\nlast\r\n";
    want.replace(0, 2, "AB");
    EXPECT_EQ(want, TempProgramDir::readFile(path));
    ASSERT_TRUE(files::close(1));
}

// open finds an existing file whatever the case of its name; openAsSpelled
// (for files the program names itself, such as a journal) makes the file in
// the spelling given and leaves one of another case alone.
TEST(FilesOpen, OpenAsSpelledTakesTheNameAsItIs)
{
    TempProgramDir dir;
    TempProgramDir::writeFile(dir.file("books.jnl"), "other");
    ASSERT_EQ(0, files::openAsSpelled(1, dir.file("BOOKS.JNL"), files::Output));
    ASSERT_TRUE(files::printLine(1, "new"));
    ASSERT_TRUE(files::close(1));
    EXPECT_EQ("other", TempProgramDir::readFile(dir.file("books.jnl")));
    EXPECT_EQ("new\r\n", TempProgramDir::readFile(dir.file("BOOKS.JNL")));
    EXPECT_EQ(files::ErrFileNotFound, files::openAsSpelled(1, dir.file("Books.jnl"), files::Input));
    ASSERT_EQ(0, files::open(1, dir.file("Books.jnl"), files::Input)); // one of the two, whichever is met first
    ASSERT_TRUE(files::close(1));
}

TEST(FilesSequential, OutputAndAppendWriteLinesThatInputReads)
{
    TempProgramDir dir;
    const std::string path = dir.file("LIST.TXT");
    TempProgramDir::writeFile(path, "old text that Output empties\r\n");

    ASSERT_EQ(0, files::open(1, path, files::Output));
    EXPECT_TRUE(files::printLine(1, "first"));
    EXPECT_TRUE(files::print(1, "sec"));
    EXPECT_TRUE(files::printLine(1, "ond"));
    char byte = 'x';
    EXPECT_EQ(-1, files::readAt(1, 0, &byte, 1)) << "an Output number is not read";
    EXPECT_EQ(files::ErrFileAlreadyOpen, files::open(2, path, files::Binary));
    ASSERT_TRUE(files::close(1));

    ASSERT_EQ(0, files::open(1, path, files::Append));
    EXPECT_TRUE(files::printLine(1, "third"));
    EXPECT_EQ(-1, files::readAt(1, 0, &byte, 1)) << "an Append number is not read";
    ASSERT_TRUE(files::close(1));
    EXPECT_EQ("first\r\nsecond\r\nthird\r\n", TempProgramDir::readFile(path));

    // Input: lines come back without their ends; the bytes read alike
    // through readAt, and a second Input number reads on its own.
    ASSERT_EQ(0, files::open(1, path, files::Input));
    ASSERT_EQ(0, files::open(2, path, files::Input));
    std::string line;
    ASSERT_TRUE(files::lineInput(1, line));
    EXPECT_EQ("first", line);
    char head[8] = {};
    EXPECT_EQ(8, files::readAt(2, 0, head, sizeof head));
    EXPECT_EQ("first\r\ns", std::string(head, sizeof head));
    ASSERT_TRUE(files::lineInput(1, line));
    EXPECT_EQ("second", line);
    ASSERT_TRUE(files::lineInput(1, line));
    EXPECT_EQ("third", line);
    EXPECT_TRUE(files::atEof(1));
    EXPECT_FALSE(files::lineInput(1, line));
    EXPECT_FALSE(files::writeAt(2, 0, "x", 1)) << "an Input number is not written";
    ASSERT_TRUE(files::lineInput(2, line));
    EXPECT_EQ("first", line);
}

// listFolder tells each name's kind without following a link;
// leadsToFile follows a link to see whether an ordinary file is behind it.
TEST(FilesFolders, ListingTellsKindsAndLeadsToFileFollowsLinks)
{
    TempProgramDir dir;
    TempProgramDir::writeFile(dir.file("PLAIN.DAT"), "x");
    ASSERT_TRUE(files::makeDir(dir.file("SUB.DAT")));
    ASSERT_EQ(0, ::symlink("PLAIN.DAT", dir.file("TOFILE.DAT").c_str()));
    ASSERT_EQ(0, ::symlink("SUB.DAT", dir.file("TODIR.DAT").c_str()));
    ASSERT_EQ(0, ::symlink("GONE.DAT", dir.file("DANGLING.DAT").c_str()));
    ASSERT_EQ(0, ::mkfifo(dir.file("PIPE.DAT").c_str(), 0600));
    struct Row
    {
        const char* name;
        files::EntryKind kind;
        bool file;
    };
    const Row rows[] = {
        {"PLAIN.DAT", files::EntryKind::File, true},
        {"SUB.DAT", files::EntryKind::Folder, false},
        {"TOFILE.DAT", files::EntryKind::Link, true},
        {"TODIR.DAT", files::EntryKind::Link, false},
        {"DANGLING.DAT", files::EntryKind::Link, false},
        {"PIPE.DAT", files::EntryKind::Other, false},
    };
    const std::vector<files::FolderEntry> listed = files::listFolder(dir.path());
    EXPECT_EQ(std::size(rows), listed.size()) << "no . or ..";
    for (const Row& row : rows) {
        const auto it = std::find_if(
            listed.begin(), listed.end(), [&row](const files::FolderEntry& e) { return e.name == row.name; });
        ASSERT_NE(listed.end(), it) << row.name;
        EXPECT_EQ(row.kind, it->kind) << row.name;
        EXPECT_EQ(row.file, files::leadsToFile(dir.path(), *it)) << row.name;
    }
    EXPECT_TRUE(files::listFolder(dir.file("NONE")).empty()) << "a folder that cannot be read lists nothing";
}

} // namespace
} // namespace qiv
