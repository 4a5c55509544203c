// A valid small catalogue, cut short or with single bytes changed, must be
// either refused by OpenCatalog or opened with defined content; in no case
// may opening and reading change a stored byte.

#include "platform/Files.h"
#include "store/CatalogFiles.h"
#include "store/CatalogSession.h"
#include "store/CatalogSettings.h"
#include "store/ProgramSettings.h"
#include "store/Records.h"
#include "support/CatalogFixture.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/TestState.h"
#include "support/WriteFailure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/stat.h>
#include <vector>

namespace qiv {
namespace {

using test::CatalogFixture;
using test::ScriptedUi;
using test::TempProgramDir;
using test::TestState;

// How OpenCatalog must treat one damaged file, checked against sentinel values put into the state
// just before opening.
enum class Outcome {
    RefusedKept, // missing or empty file: the records keep what they held
    RefusedReset, // refused with the records reset to a blank definition
    RefusedAsRead, // negative count: refused with the records as read
    Opens, // opened with the given count
};

// One damage case: which file to spoil, whether to cut or flip a byte, and the outcome expected.
struct Damage
{
    std::string name;
    char file; // 'S' the setup file, 'D' the entries file
    int cutAt; // keep only this many bytes; -1 keeps them all
    int flipAt; // byte whose bits are flipped; -1 none
    int mask; // the bits flipped
    Outcome outcome;
    // Also the EntryCount a refusal leaves, for RefusedAsRead.
    int32_t count; // EntryCount after opening, or as read
};

void PrintTo(const Damage& d, std::ostream* os)
{
    *os << d.name;
}

// Names a cut after its file and length, such as "SetCutAt336".
Damage cut(char file, int at, Outcome o, int32_t count = 2)
{
    return {std::string(file == 'S' ? "Set" : "Dat") + "CutAt" + std::to_string(at), file, at, -1, 0, o, count};
}

// Flip cases keep the whole file and XOR one byte with `mask`.
Damage flip(const std::string& name, char file, int at, int mask, Outcome o, int32_t count = 2)
{
    return {name, file, -1, at, mask, o, count};
}

// The catalogue below: widths 10 and 20, so slots of 54 bytes; entry 1
// starts at 54 (status 54..57, texts 58..87, links 88..99), entry 2 at 108;
// the entries file ends at 162, the setup file at 1076.
std::vector<Damage> damages()
{
    using O = Outcome;
    std::vector<Damage> d;
    d.push_back(cut('D', 0, O::RefusedKept));
    // A cut anywhere from byte 1 up to the first entry's last status byte (57) leaves the header
    // or that status incomplete.
    for (const int at : {1, 53, 54, 55, 57})
        d.push_back(cut('D', at, O::RefusedReset));
    // Once the first status is whole, from 58 on, the catalogue opens with the header's count of
    // 2.
    for (const int at : {58, 59, 68, 88, 100, 107, 108, 109, 112, 161})
        d.push_back(cut('D', at, O::Opens));
    d.push_back(cut('S', 0, O::RefusedKept));
    // Cuts from 1 to 335 leave the field definitions incomplete.
    for (const int at : {1, 15, 16, 17, 320, 335})
        d.push_back(cut('S', at, O::RefusedReset));
    // From 336 on, the definitions are whole and the missing settings bytes read as defaults.
    for (const int at : {336, 337, 411, 412, 735, 736, 1071, 1072, 1075})
        d.push_back(cut('S', at, O::Opens));

    // Widths.
    d.push_back(flip("WidthTenBecomesEleven", 'D', 4, 0x01, O::Opens));
    // Byte 4 holds the first width of 10; XOR 0xFF gives 245, far past the 54-byte slot.
    d.push_back(flip("WidthTooWideForTheSlot", 'D', 4, 0xFF, O::RefusedReset));
    d.push_back(flip("WidthNegative", 'D', 5, 0x80, O::RefusedReset));
    d.push_back(flip("UnusedWidthBecomes64", 'D', 44, 0x40, O::RefusedReset));
    d.push_back(flip("LastWidthNegative", 'D', 45, 0xFF, O::RefusedReset));
    // Slot length.
    d.push_back(flip("RecLen55MisalignsEntryOne", 'D', 46, 0x01, O::RefusedReset));
    d.push_back(flip("RecLen53TooShort", 'D', 46, 0x03, O::RefusedReset));
    d.push_back(flip("RecLen201PastTheEnd", 'D', 46, 0xFF, O::RefusedReset));
    d.push_back(flip("RecLen310PastTheEnd", 'D', 47, 0x01, O::RefusedReset));
    d.push_back(flip("RecLenNegative", 'D', 47, 0x80, O::RefusedReset));
    // Entry count (2 = 00 00 00 82).
    d.push_back(flip("CountNotWholeMantissa", 'D', 0, 0x01, O::RefusedReset));
    d.push_back(flip("CountNotWholeExponent", 'D', 3, 0xFF, O::RefusedReset));
    // XOR 0x82 clears the last byte, so the count reads as 0.
    d.push_back(flip("CountZero", 'D', 3, 0x82, O::Opens, 0));
    // 0x40 on byte 2 turns the stored 2 into 3, one more entry than the file holds; it is read as
    // a blank.
    d.push_back(flip("CountThree", 'D', 2, 0x40, O::Opens, 3));
    d.push_back(flip("CountNegative", 'D', 2, 0x80, O::RefusedAsRead, -2));
    // 0x82 ^ 0x99 puts 0x99 in the last byte, which the test expects to read as 16777216; 0x9A one
    // step higher is refused.
    d.push_back(flip("CountLargestWhole", 'D', 3, 0x82 ^ 0x99, O::Opens, 16777216));
    d.push_back(flip("CountBeyondWhole", 'D', 3, 0x82 ^ 0x9A, O::RefusedReset));
    d.push_back(flip("ReservedBytes", 'D', 50, 0xFF, O::Opens));
    // Entries.
    d.push_back(flip("FirstStatusNotWhole", 'D', 57, 0x01, O::RefusedReset));
    d.push_back(flip("FirstStatusSeven", 'D', 56, 0x40, O::RefusedReset));
    // Only the first entry's status is checked when opening; damage to the second still opens.
    d.push_back(flip("SecondStatusNotWhole", 'D', 108, 0x01, O::Opens));
    d.push_back(flip("SecondStatusEighteen", 'D', 111, 0x01, O::Opens));
    d.push_back(flip("FirstLinkNotWhole", 'D', 91, 0x80, O::Opens));
    // Field definitions.
    d.push_back(flip("FieldNameByte", 'S', 0, 0x80, O::Opens));
    d.push_back(flip("FieldAttr", 'S', 15, 0xFF, O::Opens));
    d.push_back(flip("MarkerByte", 'S', 1072, 0xFF, O::Opens));
    return d;
}

class DamagedCatalog : public ::testing::TestWithParam<Damage>
{
};

TEST_P(DamagedCatalog, IsRefusedOrOpensWithoutChangingAByte)
{
    const Damage dmg = GetParam();
    TempProgramDir dir;
    ScriptedUi ui; // no box is expected
    TestState st;
    setProgramDir(st.program, st.catalog, dir.path());
    CatalogFixture cat(dir.path(), "BOOKS", {10, 20});
    // Two entries, the second marked deleted, giving the 162-byte entries file the layout comment
    // describes.
    ASSERT_TRUE(cat.write({cat.entry({"Dune", "Herbert"}), cat.entry({"Emma", "Austen"}, StatusDeleted)}, st.catalog));

    const std::string path = dmg.file == 'S' ? cat.setPath() : cat.datPath();
    std::string bytes = TempProgramDir::readFile(path);
    // Guards the offsets used by the cases: a layout change must fail here, not in confusing case
    // results.
    ASSERT_EQ(dmg.file == 'S' ? 1076u : 162u, bytes.size());
    if (dmg.cutAt >= 0)
        bytes.resize(static_cast<size_t>(dmg.cutAt));
    if (dmg.flipAt >= 0)
        bytes[static_cast<size_t>(dmg.flipAt)] ^= static_cast<char>(dmg.mask);
    TempProgramDir::writeFile(path, bytes);
    // Taken after damaging, so the end of the test checks only the open and the reads, not the
    // damage.
    const std::string setBefore = TempProgramDir::readFile(cat.setPath());
    const std::string datBefore = TempProgramDir::readFile(cat.datPath());

    // Something no catalogue would hold, to see whether the records moved.
    st.catalog.CatHeader = CatalogHeader {};
    st.catalog.CatHeader.EntryCount = 77;
    st.catalog.Fields[0].Name = "SENTINEL      ";

    const int fileNo = OpenCatalog(st.catalog, dir.path(), "BOOKS");
    const CatalogHeader& h = st.catalog.CatHeader;
    switch (dmg.outcome) {
    case Outcome::RefusedKept:
        EXPECT_EQ(0, fileNo);
        EXPECT_EQ(77, h.EntryCount);
        EXPECT_EQ("SENTINEL      ", st.catalog.Fields[0].Name);
        break;
    case Outcome::RefusedReset:
        EXPECT_EQ(0, fileNo);
        EXPECT_EQ(0, h.EntryCount);
        EXPECT_EQ(0, h.RecLen);
        EXPECT_EQ(0, h.FieldLen[0]);
        EXPECT_EQ("Line 1        ", st.catalog.Fields[0].Name);
        break;
    case Outcome::RefusedAsRead:
        EXPECT_EQ(0, fileNo);
        EXPECT_EQ(dmg.count, h.EntryCount);
        // A negative count is refused after the header is read, so RecLen keeps the file's 54.
        EXPECT_EQ(54, h.RecLen);
        break;
    case Outcome::Opens:
        ASSERT_NE(0, fileNo);
        EXPECT_EQ(dmg.count, h.EntryCount);
        ASSERT_TRUE(isUsableLayout(h));
        // Every entry reads, the ones past the end of the file as blanks.
        std::vector<int32_t> numbers;
        // Reads up to the first four entries and the last, which for CountLargestWhole lies far
        // past the end of the file.
        for (int32_t n = 1; n <= std::min<int32_t>(h.EntryCount, 4); ++n)
            numbers.push_back(n);
        if (h.EntryCount > 0)
            numbers.push_back(h.EntryCount);
        for (const int32_t n : numbers) {
            EntryRecord e;
            EXPECT_TRUE(ReadEntry(e, h, n, fileNo)) << n;
        }
        CatalogSettings s;
        EXPECT_TRUE(ReadCatalogSettings(st.catalog, "BOOKS", s));
        // The settings of an opened catalogue obey the clamps even when the setup file was cut or
        // flipped.
        EXPECT_GE(s.PageLength, 4);
        EXPECT_LE(s.QVColWidth, 64);
        EXPECT_TRUE(files::close(fileNo));
        break;
    }
    // A refusal says why; an open says nothing.
    EXPECT_EQ(fileNo == 0, !st.catalog.OpenRefusal.empty()) << st.catalog.OpenRefusal;
    // Runs in every case, including refusals, so a refusal that left a file open is caught too.
    EXPECT_EQ(1, files::freeFile()) << "a file was left open";
    EXPECT_EQ(setBefore, TempProgramDir::readFile(cat.setPath()));
    EXPECT_EQ(datBefore, TempProgramDir::readFile(cat.datPath()));
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedCatalog, ::testing::ValuesIn(damages()),
    [](const ::testing::TestParamInfo<Damage>& row) { return row.param.name; });

// What OpenCatalog says when it refuses, for each kind of refusal.
struct Refusal
{
    const char* name;
    // Spoils the freshly written catalogue in one way; the directory argument is unused by these
    // cases.
    std::function<void(CatalogFixture&, const std::string& dir)> spoil;
    const char* text;
};

void PrintTo(const Refusal& r, std::ostream* os)
{
    *os << r.name;
}

// Replaces one byte in place, keeping the file's length.
void changeByte(const std::string& path, size_t at, char value)
{
    std::string bytes = TempProgramDir::readFile(path);
    bytes[at] = value;
    TempProgramDir::writeFile(path, bytes);
}

class CatalogRefusals : public ::testing::TestWithParam<Refusal>
{
};

TEST_P(CatalogRefusals, SayWhy)
{
    TempProgramDir dir;
    ScriptedUi ui;
    TestState st;
    CatalogFixture cat(dir.path(), "BOOKS", {10, 20});
    ASSERT_TRUE(cat.write({cat.entry({"Dune", "Herbert"})}, st.catalog));
    GetParam().spoil(cat, dir.path());
    EXPECT_EQ(0, OpenCatalog(st.catalog, dir.path(), "BOOKS"));
    EXPECT_EQ(GetParam().text, st.catalog.OpenRefusal);
    // The refusal is reported only through OpenRefusal; no message box is shown.
    EXPECT_TRUE(ui.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, CatalogRefusals,
    ::testing::Values(
        Refusal {"EntriesMissing", [](CatalogFixture& c, const std::string&) { std::remove(c.datPath().c_str()); },
            "BOOKS.DAT is missing."},
        Refusal {"EntriesEmpty",
            [](CatalogFixture& c, const std::string&) { TempProgramDir::writeFile(c.datPath(), ""); },
            "BOOKS.DAT is empty."},
        Refusal {"SetupMissing", [](CatalogFixture& c, const std::string&) { std::remove(c.setPath().c_str()); },
            "BOOKS.SET is missing."},
        Refusal {"HeaderCutShort",
            [](CatalogFixture& c, const std::string&) { TempProgramDir::writeFile(c.datPath(), "short"); },
            "BOOKS.DAT is too short to hold its header: it is damaged."},
        Refusal {"DefinitionsCutShort",
            [](CatalogFixture& c, const std::string&) {
                // 100 bytes is less than the 336 that the field definitions take.
                TempProgramDir::writeFile(c.setPath(), TempProgramDir::readFile(c.setPath()).substr(0, 100));
            },
            "BOOKS.SET is too short to hold the field definitions: it is damaged."},
        Refusal {"CountNotWhole", [](CatalogFixture& c, const std::string&) { changeByte(c.datPath(), 0, 1); },
            "The header of BOOKS.DAT is damaged: its entry count is not a whole number."},
        Refusal {"CountNegative", [](CatalogFixture& c, const std::string&) { changeByte(c.datPath(), 2, '\x80'); },
            "The header of BOOKS.DAT is damaged: its entry count is negative."},
        Refusal {"WidthsPastTheSlot", [](CatalogFixture& c, const std::string&) { changeByte(c.datPath(), 4, 90); },
            "The header of BOOKS.DAT is damaged: its field widths do not fit its record length."},
        Refusal {"FirstEntryBlank", [](CatalogFixture& c, const std::string&) { changeByte(c.datPath(), 57, 0); },
            "The first entry of BOOKS.DAT is neither active nor deleted: the file is damaged."}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(CatalogRefusal, NotACatalogueNameAndAnUnreadableFile)
{
    TempProgramDir dir;
    TestState st;
    // The catalogue name is checked before any file is looked for.
    EXPECT_EQ(0, OpenCatalog(st.catalog, dir.path(), "../BOOKS"));
    EXPECT_EQ("\"../BOOKS\" is not a catalogue name: a name has 1 to 8 letters and digits.", st.catalog.OpenRefusal);

    CatalogFixture cat(dir.path(), "BOOKS", {10});
    ASSERT_TRUE(cat.write({cat.entry({"Dune"})}, st.catalog));
    // Only the entries file is made unreadable; the directory and setup file stay open to the
    // reader.
    ASSERT_EQ(0, ::chmod(cat.datPath().c_str(), 0));
    ASSERT_EQ(0, ::chmod(dir.path().c_str(), 0755));
    ASSERT_EQ(0, ::chmod(cat.setPath().c_str(), 0644));
    // Permission bits do not stop a privileged user, so the open runs unprivileged; the lambda
    // returns an empty string when everything held, else what went wrong.
    const std::string outcome = test::runUnprivileged([&]() -> std::string {
        ScriptedUi ui; // the open shows no box of its own: the refusal says why
        if (OpenCatalog(st.catalog, dir.path(), "BOOKS") != 0)
            return "an unreadable catalogue opened";
        if (st.catalog.OpenRefusal != "You have no permission to read BOOKS.DAT.")
            return "the refusal said: " + st.catalog.OpenRefusal;
        return ui.shown.empty() ? std::string() : "a box was shown";
    });
    EXPECT_EQ("", outcome);
}

} // namespace
} // namespace qiv
