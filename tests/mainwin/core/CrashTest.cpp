// The program killed at random moments while it saves, deletes and
// undeletes entries: a child process runs the entry commands in a loop on a
// catalogue of a few thousand entries and is killed with SIGKILL; the
// catalogue is then opened again (which undoes a change cut short) and
// checked: no slot torn, the count right, every active entry's key in each
// index exactly once and no other key, no journal left, and every command
// the child finished still in the files.

#include "mainwin/core/EntryCommands.h"
#include "platform/Files.h"
#include "platform/IndexEngine.h"
#include "store/CatalogFiles.h"
#include "store/EntryUpdate.h"
#include "store/KeyIndex.h"
#include "store/ProgramSettings.h"

#include "support/CatalogCheck.h"
#include "support/CatalogFixture.h"
#include "support/TempDir.h"
#include "support/TestState.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace qiv::test {
namespace {

constexpr int32_t kEntries = 2000;
constexpr int kTitleLen = 12;
constexpr int kAuthorLen = 30;
// A long note makes many slots straddle a page of the file, where a write
// cut short would tear them.
constexpr int kNoteLen = 900;

uint64_t mix(uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

std::string letters(uint64_t h, size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; ++i, h = mix(h))
        s.push_back(static_cast<char>('A' + h % 26));
    return s;
}

// The texts of entry r in its version v: the note carries r and v at both
// ends, and the key fields are made from them, so a slot that mixes two
// writes shows it.
std::vector<std::string> textsOf(int32_t r, int32_t v)
{
    const std::string mark = std::to_string(r) + "/" + std::to_string(v);
    std::string note = mark + " ";
    while (note.size() + mark.size() + 1 < static_cast<size_t>(kNoteLen))
        note += letters(mix(static_cast<uint64_t>(r) * 7 + static_cast<uint64_t>(note.size())), 1);
    note += " " + mark;
    const uint64_t h = mix((static_cast<uint64_t>(r) << 20) ^ static_cast<uint64_t>(v));
    return {letters(h, 3 + h % 8), letters(mix(h), 5 + h % 20), note};
}

// The r and v of a slot's note; false when the slot is torn or not ours.
bool versionOf(const EntryRecord& e, int32_t& r, int32_t& v)
{
    const std::string& note = e.Text[2];
    int32_t r2 = 0;
    int32_t v2 = 0;
    if (std::sscanf(note.c_str(), "%d/%d", &r, &v) != 2)
        return false;
    const size_t last = note.find_last_of(' ', note.find_last_not_of(' '));
    if (last == std::string::npos || std::sscanf(note.c_str() + last + 1, "%d/%d", &r2, &v2) != 2)
        return false;
    const std::vector<std::string> want = textsOf(r, v);
    auto same = [](const std::string& stored, const std::string& text) {
        return stored.substr(0, stored.find_last_not_of(' ') + 1) == text;
    };
    return r == r2 && v == v2 && same(e.Text[0], want[0]) && same(e.Text[1], want[1]) && same(note, want[2]);
}

ScreenTexts screenOf(const std::vector<std::string>& texts)
{
    ScreenTexts screen;
    for (size_t i = 0; i < texts.size(); ++i)
        screen[i] = texts[i];
    return screen;
}

// Opens CRASH afresh into s, as a start of the program does.
bool openCrash(TestState& s, const std::string& dir)
{
    s = TestState {};
    setProgramDir(s.program, s.catalog, dir);
    s.catalog.CatName = "CRASH";
    s.catalog.DatFile = OpenCatalog(s.catalog, dir, "CRASH");
    return s.catalog.DatFile != 0;
}

void say(int fd, const std::string& line)
{
    const ssize_t w = ::write(fd, line.data(), line.size());
    static_cast<void>(w);
}

// The child: commands on random entries until it is killed. Before each it
// says which entry it starts on ("S r"), after it what the entry now is
// ("D r version status count").
[[noreturn]] void runCommands(const std::string& dir, int fd, unsigned seed)
{
    TestState s;
    if (!openCrash(s, dir))
        ::_exit(3);
    bool ready = false;
    std::mt19937 rng(seed);
    for (;;) {
        const int32_t count = s.catalog.CatHeader.EntryCount;
        const int pick = static_cast<int>(rng() % 100);
        int32_t r = pick < 10 ? count + 1 : static_cast<int32_t>(1 + rng() % static_cast<uint32_t>(count));
        s.cursor.CurEntryNo = r;
        if (r <= count && !ReadEntry(s.cursor.CurEntry, s.catalog.CatHeader, r, s.catalog.DatFile))
            ::_exit(4);
        int32_t er = r;
        int32_t v = 0;
        if (r <= count && !versionOf(s.cursor.CurEntry, er, v))
            ::_exit(5); // a torn slot seen by the program itself
        say(fd, "S " + std::to_string(r) + "\n");
        bool done = false;
        if (r > count || pick < 60 || (pick < 80 && s.cursor.CurEntry.Status == StatusDeleted)) {
            // Save (a deleted entry becomes active again): a new version.
            ++v;
            done = SaveCurrentEntry(s.catalog, s.cursor, screenOf(textsOf(r, v))) != SaveOutcome::Failed;
        } else if (pick < 80) {
            done = DeleteCurrentEntry(s.catalog, s.cursor) == DeleteOutcome::Deleted;
        } else {
            done = s.cursor.CurEntry.Status == StatusDeleted ? UndeleteCurrentEntry(s.catalog, s.cursor) : true;
        }
        if (!done)
            ::_exit(6);
        EntryRecord now;
        if (!ReadEntry(now, s.catalog.CatHeader, r, s.catalog.DatFile))
            ::_exit(7);
        say(fd,
            "D " + std::to_string(r) + " " + std::to_string(v) + " " + std::to_string(now.Status) + " "
                + std::to_string(s.catalog.CatHeader.EntryCount) + "\n");
        if (!ready) {
            // Started: the catalogue and its indexes are open (which costs
            // more than many commands), so the kills fall among commands.
            say(fd, "R\n");
            ready = true;
        }
    }
}

struct Known
{
    int32_t version = 0;
    int32_t status = 0;
};

// What the children's finished commands have made of the catalogue.
struct Ledger
{
    std::map<int32_t, Known> known; // entry -> its last finished version
    int32_t count = kEntries;
    int commands = 0;
};

// Takes in what a child said it did; answers the entry of the command it
// was killed in (0 when it was killed between commands).
int32_t takeReport(const std::string& said, Ledger& ledger)
{
    std::istringstream lines(said);
    std::string line;
    int32_t inFlight = 0;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        char kind = 0;
        int32_t r = 0;
        words >> kind >> r;
        if (kind == 'S') {
            inFlight = r;
        } else if (kind == 'D' && line.size() > 2) {
            Known k;
            words >> k.version >> k.status >> ledger.count;
            ledger.known[r] = k;
            inFlight = 0;
            ++ledger.commands;
        }
    }
    return inFlight;
}

// Starts a child on the commands, lets it run a random while once it has
// started, kills it, and answers what it said.
std::string runAndKill(const std::string& dir, std::mt19937& rng)
{
    int fds[2];
    if (::pipe(fds) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    const unsigned seed = static_cast<unsigned>(rng());
    const pid_t pid = ::fork();
    if (pid < 0) {
        ADD_FAILURE() << "no child";
        ::close(fds[0]);
        ::close(fds[1]);
        return {};
    }
    if (pid == 0) {
        ::close(fds[0]);
        runCommands(dir, fds[1], seed);
    }
    ::close(fds[1]);
    std::string said;
    bool started = false;
    char c = 0;
    while (!started && ::read(fds[0], &c, 1) == 1) {
        said.push_back(c);
        started = said.ends_with("R\n");
    }
    std::this_thread::sleep_for(std::chrono::microseconds(1000 + rng() % 25000));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the child ended by itself, status " << WEXITSTATUS(status);
    EXPECT_TRUE(started) << "the child did not start";
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        said.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    return said;
}

// Opens the catalogue again, as the next start does, and checks every entry
// against the ledger: whole, and as its last finished command left it. The
// entry cut short may be old or new, but whole; from then on it is known as
// it is.
void checkAfterKill(TestState& s, const std::string& dir, Ledger& ledger, int32_t inFlight)
{
    ASSERT_TRUE(openCrash(s, dir)) << s.catalog.OpenRefusal;
    EXPECT_FALSE(RecoveryPending(s.catalog));
    EXPECT_TRUE(ledger.count == s.catalog.CatHeader.EntryCount
        || (inFlight == ledger.count + 1 && s.catalog.CatHeader.EntryCount == ledger.count + 1))
        << "count " << s.catalog.CatHeader.EntryCount << ", known " << ledger.count;
    for (int32_t r = 1; r <= s.catalog.CatHeader.EntryCount; ++r) {
        EntryRecord e;
        ASSERT_TRUE(ReadEntry(e, s.catalog.CatHeader, r, s.catalog.DatFile));
        int32_t er = 0;
        int32_t v = 0;
        ASSERT_TRUE(versionOf(e, er, v) && er == r) << "entry " << r << " is torn";
        const auto it = ledger.known.find(r);
        if (it == ledger.known.end() || r == inFlight)
            continue; // untouched, or cut short: old or new, both whole
        EXPECT_EQ(it->second.version, v) << "entry " << r << " lost a finished save";
        EXPECT_EQ(it->second.status, e.Status) << "entry " << r;
    }
    if (inFlight != 0 && inFlight <= s.catalog.CatHeader.EntryCount) {
        EntryRecord e;
        ASSERT_TRUE(ReadEntry(e, s.catalog.CatHeader, inFlight, s.catalog.DatFile));
        int32_t er = 0;
        Known k;
        ASSERT_TRUE(versionOf(e, er, k.version));
        k.status = e.Status;
        ledger.known[inFlight] = k;
    }
    ledger.count = s.catalog.CatHeader.EntryCount;
    EXPECT_EQ("", checkKeysInStep(s.catalog));
    EXPECT_FALSE(std::filesystem::exists(JournalPath(dir, "CRASH")));
}

// A fixed number of kills, whatever the machine's speed: a slow machine
// takes longer but tests as much.
constexpr int kTrials = 12;

TEST(CrashTest, KilledAtRandomMomentsLeavesEveryEntryWholeAndItsKeysInStep)
{
    TempProgramDir dir;
    InitIndexes();
    CatalogFixture cat(dir.path(), "CRASH", {});
    cat.setField(0, "Title", kTitleLen, AttrKey);
    cat.setField(1, "Author", kAuthorLen, AttrKey);
    cat.setField(2, "Note", kNoteLen);
    std::vector<EntryRecord> entries;
    for (int32_t r = 1; r <= kEntries; ++r)
        entries.push_back(cat.entry(textsOf(r, 0)));
    TestState s;
    ASSERT_TRUE(cat.write(entries, s.catalog));
    ASSERT_TRUE(openCrash(s, dir.path()));
    ASSERT_TRUE(test::writeKeyIndexes(s.catalog, s.catalog.Fields, s.catalog.CatHeader, entries));
    CloseAllIndexes();
    files::closeAll();
    entries.clear(); // less for each child to copy

    Ledger ledger;
    std::mt19937 rng(20260613);
    int cutShort = 0;
    for (int trial = 0; trial < kTrials && !HasFailure(); ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const std::string said = runAndKill(dir.path(), rng);
        if (HasFailure())
            break;
        const int32_t inFlight = takeReport(said, ledger);
        cutShort += inFlight != 0;
        checkAfterKill(s, dir.path(), ledger, inFlight);
        CloseAllIndexes();
        files::closeAll();
    }
    RecordProperty("commands", ledger.commands);
    RecordProperty("cutShort", cutShort);
    EXPECT_GT(ledger.commands, kTrials) << "the children hardly ran: the kills test little";
    EXPECT_GT(cutShort, 0) << "no command was cut short";
}

} // namespace
} // namespace qiv::test
