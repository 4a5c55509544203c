// The bytes of a catalogue on disk: the setup file's definitions, the
// entries file's header and its slots, written and read back.

#include "FormatBuilders.h"

#include "platform/Files.h"
#include "store/CatalogFiles.h"
#include "store/CatalogFormat.h"
#include "store/Records.h"
#include "store/SafeOpen.h"
#include "support/Bytes.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/TestState.h"

#include <gtest/gtest.h>

namespace qiv {
namespace {

using test::ScriptedUi;
using test::TempProgramDir;
using test::TestState;

using test::le16;
using test::nuls;
using test::padded;
using test::raw;

// A 16-byte field definition of the setup file.
std::string defRecord(const std::string& oemName, int attr)
{
    // 16 bytes: the name padded to 14, then a 2-byte little-endian attribute.
    return padded(oemName, 14) + le16(attr);
}

// The definitions of a catalogue whose field 0 is "Title" (key) and whose
// other fields keep their default names.
std::string goldenDefs()
{
    // Attribute 3 is a key field, as FieldKinds checks; the other 20 fields get attribute 2. That
    // makes 21 records, 336 bytes.
    std::string s = defRecord("Title", 3);
    for (int i = 2; i <= 21; ++i)
        s += defRecord("Line " + std::to_string(i), 2);
    return s;
}

// Header of a catalogue with widths 10 and 20 (R = 54) and the given count.
std::string goldenHeader(const std::string& countMbf)
{
    // 54 bytes: a 4-byte count, 21 two-byte widths (10, 20 and nineteen zeros), the 2-byte record
    // length 54 and 6 reserved zero bytes.
    std::string s = countMbf + le16(10) + le16(20);
    for (int i = 2; i < 21; ++i)
        s += le16(0);
    return s + le16(54) + nuls(6);
}

// The four bytes each number N is stored as. kMbfHalf is a value that is not whole, which the
// readers take as 0.
const std::string kMbf0 = raw({0x00, 0x00, 0x00, 0x00});
const std::string kMbf1 = raw({0x00, 0x00, 0x00, 0x81});
const std::string kMbf2 = raw({0x00, 0x00, 0x00, 0x82});
const std::string kMbf3 = raw({0x00, 0x00, 0x40, 0x82});
const std::string kMbf5 = raw({0x00, 0x00, 0x20, 0x83});
const std::string kMbf7 = raw({0x00, 0x00, 0x60, 0x83});
const std::string kMbf9 = raw({0x00, 0x00, 0x10, 0x84});
const std::string kMbfHalf = raw({0x00, 0x00, 0x00, 0x80});

using test::header;
using test::titleFields;

// ---------------------------------------------------------------- format

TEST(CatalogFormat, WritesGoldenSetupAndHeaderFilesAndReadsThemBack)
{
    TempProgramDir dir;
    const CatalogHeader h = header({10, 20}, 3);
    ASSERT_TRUE(WriteCatalogFormat(dir.file("BOOKS"), titleFields(), h));

    const std::string set = TempProgramDir::readFile(dir.file("BOOKS.SET"));
    // The setup file is 1076 bytes, and the definitions take its first 336.
    ASSERT_EQ(1076u, set.size());
    EXPECT_EQ(goldenDefs(), set.substr(0, 336));
    EXPECT_EQ(raw({0x02, 0x00, 0x00, 0x00}), set.substr(1072));
    // A fresh entries file holds only the 54-byte header.
    EXPECT_EQ(goldenHeader(kMbf3), TempProgramDir::readFile(dir.file("BOOKS.DAT")));

    FieldDefs fields;
    CatalogHeader back;
    ASSERT_TRUE(ReadCatalogFormat(dir.path(), "BOOKS", fields, back));
    EXPECT_EQ(3, back.EntryCount);
    EXPECT_EQ(h.FieldLen, back.FieldLen);
    EXPECT_EQ(54, back.RecLen);
    for (size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(titleFields()[i].Name, fields[i].Name) << i;
        EXPECT_EQ(titleFields()[i].Attr, fields[i].Attr) << i;
    }
}

TEST(CatalogFormat, OverwritesInPlaceKeepingSettingsAndEntries)
{
    TempProgramDir dir;
    // Old files longer than what is written, filled with 0xAA, so any byte left alone shows.
    const std::string oldSet(1200, '\xAA');
    const std::string oldDat(300, '\xAA');
    TempProgramDir::writeFile(dir.file("BOOKS.SET"), oldSet);
    TempProgramDir::writeFile(dir.file("BOOKS.DAT"), oldDat);
    ASSERT_TRUE(WriteCatalogFormat(dir.file("BOOKS"), titleFields(), header({10, 20}, 3)));

    const std::string set = TempProgramDir::readFile(dir.file("BOOKS.SET"));
    // Only the definitions and the four bytes at 1072 are rewritten. Bytes 336 to 1071 and
    // everything past 1076 keep the old 0xAA, and the file is not cut short.
    EXPECT_EQ(goldenDefs() + oldSet.substr(336, 1072 - 336) + raw({2, 0, 0, 0}) + oldSet.substr(1076), set);
    const std::string dat = TempProgramDir::readFile(dir.file("BOOKS.DAT"));
    // Only the 54 header bytes change; the old entry slots stay.
    EXPECT_EQ(goldenHeader(kMbf3) + oldDat.substr(54), dat);
}

TEST(CatalogFormat, FieldNamesAreStoredInOemAndReadBackUnchanged)
{
    TempProgramDir dir;
    FieldDefs fields = defaultFieldDefs();
    // The literal is split so that the hex escape \xE9 stops before the "e", which is itself a hex
    // digit.
    fields[1].Name = padded("Ann\xE9"
                            "e \xC4ra",
        14); // é and Ä in 1252
    const CatalogHeader h = header({5, 5});
    ASSERT_TRUE(WriteCatalogFormat(dir.file("NAMES"), fields, h));
    const std::string first = TempProgramDir::readFile(dir.file("NAMES.SET"));
    // Field 1's record starts at byte 16. Here é and Ä appear as 0x82 and 0x8E, and reading
    // converts them back.
    EXPECT_EQ(padded("Ann\x82"
                     "e \x8Era",
                  14),
        first.substr(16, 14));

    FieldDefs back;
    CatalogHeader hb;
    ASSERT_TRUE(ReadCatalogFormat(dir.path(), "NAMES", back, hb));
    EXPECT_EQ(fields[1].Name, back[1].Name);

    // The same definitions written again give the same bytes.
    ASSERT_TRUE(WriteCatalogFormat(dir.file("NAMES"), back, hb));
    // Converting there and back is exact, so rewriting the read definitions gives the same bytes.
    EXPECT_EQ(first, TempProgramDir::readFile(dir.file("NAMES.SET")));
}

TEST(CatalogFormat, ReadFailsCleanlyOnMissingOrShortFiles)
{
    TempProgramDir dir;
    ScriptedUi ui;
    FieldDefs fields = defaultFieldDefs();
    fields[0].Name = "UNCHANGED     ";
    CatalogHeader h = header({9}, 4);
    const FieldDefs fieldsBefore = fields;

    // Read must not write into its outputs on any of the failures below.
    auto unchanged = [&] { return fields[0].Name == fieldsBefore[0].Name && h.EntryCount == 4 && h.FieldLen[0] == 9; };

    EXPECT_FALSE(ReadCatalogFormat(dir.path(), "NONE", fields, h));
    EXPECT_TRUE(unchanged());
    EXPECT_FALSE(FileExists(dir.file("NONE.SET")));
    EXPECT_FALSE(FileExists(dir.file("NONE.DAT")));

    // An entries file with no setup file fails and does not create the setup file.
    TempProgramDir::writeFile(dir.file("HALF.DAT"), goldenHeader(kMbf1));
    EXPECT_FALSE(ReadCatalogFormat(dir.path(), "HALF", fields, h));
    EXPECT_TRUE(unchanged());
    EXPECT_FALSE(FileExists(dir.file("HALF.SET")));

    // One byte short of the 336 definition bytes.
    TempProgramDir::writeFile(dir.file("HALF.SET"), goldenDefs().substr(0, 335));
    EXPECT_FALSE(ReadCatalogFormat(dir.path(), "HALF", fields, h));
    TempProgramDir::writeFile(dir.file("HALF.SET"), goldenDefs());
    // One byte short of the 54-byte header.
    TempProgramDir::writeFile(dir.file("HALF.DAT"), goldenHeader(kMbf1).substr(0, 53));
    EXPECT_FALSE(ReadCatalogFormat(dir.path(), "HALF", fields, h));
    // A count that is not a whole number is refused too.
    TempProgramDir::writeFile(dir.file("HALF.DAT"), goldenHeader(kMbfHalf));
    EXPECT_FALSE(ReadCatalogFormat(dir.path(), "HALF", fields, h));
    EXPECT_TRUE(unchanged());
    EXPECT_TRUE(ui.shown.empty());
}

TEST(CatalogFormat, HeaderWriteLeavesTheRestOfSlotZeroAlone)
{
    TempProgramDir dir;
    const std::string path = dir.file("WIDE.DAT");
    const std::string before = nuls(54) + std::string(146, '\xAA');
    TempProgramDir::writeFile(path, before);
    const int n = SafeOpen(path, FileBinary);
    ASSERT_NE(0, n);
    // Width 83 gives a record length of 100 (83 + 17), so slot 0 runs past the 54 header bytes.
    CatalogHeader h = header({83}, 9); // R = 100
    // Reserved is not written from its text: the expected bytes end with six zeros.
    h.Reserved = "junk!!";
    ASSERT_TRUE(WriteCatalogHeader(n, h));
    files::close(n);
    std::string expected = kMbf9 + le16(83);
    for (int i = 1; i < 21; ++i)
        expected += le16(0);
    expected += le16(100) + nuls(6);
    // Bytes 54 to 99 of slot 0 keep their 0xAA.
    EXPECT_EQ(expected + before.substr(54), TempProgramDir::readFile(path));
}

// ---------------------------------------------------------------- entries

class EntryFile : public ::testing::Test
{
protected:
    // Opens path with the given bytes already in it.
    int openWith(const std::string& bytes)
    {
        // The bytes go in first, then the file is opened binary; a 0 number fails the test but is
        // still returned.
        TempProgramDir::writeFile(path, bytes);
        const int n = SafeOpen(path, FileBinary);
        EXPECT_NE(0, n);
        return n;
    }

    std::string bytes() const { return TempProgramDir::readFile(path); }

    TempProgramDir dir;
    ScriptedUi ui;
    TestState s;
    // Built from dir, which is declared first and so built first.
    std::string path = dir.file("E.DAT");
};

TEST_F(EntryFile, ThirdEntryOfWidthsTenAndTwentyIsAGoldenSlotAtByte162)
{
    const CatalogHeader h = header({10, 20}, 3);
    const int n = openWith(goldenHeader(kMbf3));
    EntryRecord e;
    e.Status = StatusActive;
    e.Text[0] = padded("Dune", 10);
    e.Text[1] = padded("Herbert", 20);
    e.Text[2] = "ignored: width 0";
    e.NextRec = 2;
    e.PrevRec = 1;
    e.MemoRec = 0;
    // Entry n lives at byte n × R, because slot 0 is the header, so entry 3 at R = 54 starts at
    // byte 162 and the file grows to 216.
    ASSERT_TRUE(WriteEntry(e, h, 3, n));

    // Status bytes for an active entry, the two texts, then next, previous and memo numbers in
    // that order, then 8 zero bytes.
    const std::string slot = kMbf5 + padded("Dune", 10) + padded("Herbert", 20) + kMbf2 + kMbf1 + kMbf0 + nuls(8);
    ASSERT_EQ(54u, slot.size());
    const std::string file = bytes();
    ASSERT_EQ(216u, file.size());
    EXPECT_EQ(slot, file.substr(162));

    EntryRecord back;
    // Set beforehand to show that ReadEntry skips a field of width 0.
    back.Text[2] = "kept";
    ASSERT_TRUE(ReadEntry(back, h, 3, n));
    EXPECT_EQ(StatusActive, back.Status);
    EXPECT_EQ(e.Text[0], back.Text[0]);
    EXPECT_EQ(e.Text[1], back.Text[1]);
    EXPECT_EQ("kept", back.Text[2]); // a field of width 0 is left as it was
    EXPECT_EQ(2, back.NextRec);
    EXPECT_EQ(1, back.PrevRec);
    EXPECT_EQ(0, back.MemoRec);
}

// recLen is the length recordLengthFor must give; nulCount is how many zero bytes follow the three
// link numbers.
struct SlotCase
{
    const char* name;
    std::vector<int> widths;
    int recLen;
    int nulCount;
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const SlotCase& c, std::ostream* os)
{
    *os << c.name;
}

class SlotLengths : public ::testing::TestWithParam<SlotCase>
{
};

TEST_P(SlotLengths, FollowTheRecordLengthRuleAndStayInsideTheirSlot)
{
    const SlotCase c = GetParam();
    TempProgramDir dir;
    CatalogHeader h;
    for (size_t i = 0; i < c.widths.size(); ++i)
        h.FieldLen[i] = static_cast<int16_t>(c.widths[i]);
    ASSERT_EQ(c.recLen, recordLengthFor(h.FieldLen));
    h.RecLen = static_cast<int16_t>(c.recLen);
    h.EntryCount = 3;

    const size_t r = static_cast<size_t>(c.recLen);
    const std::string path = dir.file("S.DAT");
    // Four slots of 0xAA, so a write that strays out of slot 2 shows in slots 0, 1 or 3.
    const std::string before(4 * r, '\xAA');
    TempProgramDir::writeFile(path, before);
    const int n = SafeOpen(path, FileBinary);
    ASSERT_NE(0, n);

    EntryRecord e;
    e.Status = StatusDeleted;
    for (size_t i = 0; i < c.widths.size(); ++i)
        e.Text[i] = std::string(static_cast<size_t>(c.widths[i]), static_cast<char>('a' + i % 26));
    e.NextRec = 3;
    e.PrevRec = 1;
    e.MemoRec = 7;
    ASSERT_TRUE(WriteEntry(e, h, 2, n));

    const std::string file = TempProgramDir::readFile(path);
    ASSERT_EQ(before.size(), file.size());
    EXPECT_EQ(before.substr(0, 2 * r), file.substr(0, 2 * r));
    EXPECT_EQ(before.substr(3 * r), file.substr(3 * r));
    const std::string slot = file.substr(2 * r, r);
    // The slot is 4 status bytes, the texts, 12 bytes of links and the zeros. For Sum38 that is 55
    // - 16 - 1 = 38 text bytes.
    const size_t sum = r - 16 - static_cast<size_t>(c.nulCount);
    EXPECT_EQ(kMbf9, slot.substr(0, 4));
    // Next 3, previous 1 and memo 7 follow right after the texts.
    EXPECT_EQ(kMbf3 + kMbf1 + kMbf7, slot.substr(4 + sum, 12));
    EXPECT_EQ(nuls(static_cast<size_t>(c.nulCount)), slot.substr(16 + sum));

    EntryRecord back;
    ASSERT_TRUE(ReadEntry(back, h, 2, n));
    EXPECT_EQ(e.Text, back.Text);
    EXPECT_EQ(7, back.MemoRec);
}

// The cases fit R = max(54, sum of widths + 17). Sum37 gives 54, Sum38 gives 55, twenty fields of
// 64 give 1297, and the last field alone at 64 gives 81. With no fields the slot pads to 54 with
// 38 zeros.
INSTANTIATE_TEST_SUITE_P(Widths, SlotLengths,
    ::testing::Values(SlotCase {"Widths10And20", {10, 20}, 54, 8}, SlotCase {"NoFields", {}, 54, 38},
        SlotCase {"Sum37", {30, 7}, 54, 1}, SlotCase {"Sum38", {30, 8}, 55, 1},
        SlotCase {"TwentyFieldsOf64",
            {64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 0}, 1297, 1},
        SlotCase {"WideLastField", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 64}, 81, 1}),
    [](const ::testing::TestParamInfo<SlotCase>& row) { return std::string(row.param.name); });

TEST_F(EntryFile, TextsOfTheWrongLengthArePaddedOrCutToTheirWidth)
{
    // Widths 4 and 6 sum to 10, so the slot is 54 with 28 zero bytes after the links.
    const CatalogHeader h = header({4, 6}, 2);
    const std::string nextSlot(54, '\x55');
    const int n = openWith(goldenHeader(kMbf2) + nuls(54) + nextSlot);
    EntryRecord e;
    e.Status = StatusActive;
    e.Text[0] = "Wuthering Heights"; // longer than 4
    e.Text[1] = ""; // shorter than 6
    e.NextRec = 1;
    ASSERT_TRUE(WriteEntry(e, h, 1, n));
    const std::string file = bytes();
    // Cut to "Wuth", the empty text padded to six spaces, then next 1, previous 0 and memo 0.
    EXPECT_EQ(kMbf5 + "Wuth" + "      " + kMbf1 + kMbf0 + kMbf0 + nuls(28), file.substr(54, 54));
    // Entry 2's slot, filled with 0x55, is untouched.
    EXPECT_EQ(nextSlot, file.substr(108));
}

TEST_F(EntryFile, EntryTextsAreStoredByteForByte)
{
    const CatalogHeader h = header({8}, 1);
    const int n = openWith(nuls(54));
    EntryRecord e;
    e.Status = StatusActive;
    e.Text[0] = "Caf\xE9 \x80\x9F\xFF";
    ASSERT_TRUE(WriteEntry(e, h, 1, n));
    // Offset 58 is slot 1 (54) plus the 4 status bytes; high bytes are neither converted nor cut.
    EXPECT_EQ(e.Text[0], bytes().substr(58, 8));
}

TEST_F(EntryFile, ValuesThatAreNotWholeNumbersAndSlotsPastTheEndReadAsZero)
{
    const CatalogHeader h = header({3}, 3);
    // A status and previous number that are not whole, then "abc", next 2, memo bytes that also
    // read as 0, and 35 padding bytes (54 - 16 - 3).
    const std::string slot1 = kMbfHalf + "abc" + kMbf2 + kMbfHalf + raw({0xFF, 0xFF, 0x7F, 0xFF}) + nuls(38 - 3);
    const int n = openWith(nuls(54) + slot1);
    EntryRecord e;
    ASSERT_TRUE(ReadEntry(e, h, 1, n));
    EXPECT_EQ(0, e.Status);
    EXPECT_EQ("abc", e.Text[0]);
    EXPECT_EQ(2, e.NextRec);
    EXPECT_EQ(0, e.PrevRec);
    EXPECT_EQ(0, e.MemoRec);

    // Set to 9 so the read past the end is seen to reset it.
    e.MemoRec = 9;
    ASSERT_TRUE(ReadEntry(e, h, 3, n)); // the file ends after entry 1
    EXPECT_EQ(StatusBlank, e.Status);
    EXPECT_EQ(nuls(3), e.Text[0]);
    EXPECT_EQ(0, e.MemoRec);
    // A read past the end does not lengthen the file.
    EXPECT_EQ(nuls(54) + slot1, bytes());
}

TEST_F(EntryFile, EntryNumbersBelowOneShowBadRecNumAndTouchNothing)
{
    const CatalogHeader h = header({10}, 1);
    const std::string before = nuls(54) + kMbf5 + padded("x", 10) + nuls(40);
    const int n = openWith(before);
    EntryRecord e;
    e.Status = StatusActive;
    e.Text[0] = "untouched ";
    // Numbers below 1 show a "Bad RecNum" box with only an OK button, no title and no icon, and
    // return false without reading or writing.
    ui.expectBox("Bad RecNum", AnsOK);
    EXPECT_FALSE(ReadEntry(e, h, 0, n));
    EXPECT_EQ("untouched ", e.Text[0]);
    ui.expectBox("Bad RecNum", AnsOK);
    EXPECT_FALSE(WriteEntry(e, h, 0, n));
    ui.expectBox("Bad RecNum", AnsOK);
    EXPECT_FALSE(WriteEntry(e, h, -1, n));
    ASSERT_EQ(3u, ui.shown.size());
    for (const auto& box : ui.shown) {
        EXPECT_EQ("", box.title);
        EXPECT_EQ(MsgButtons::OK, box.buttons);
        EXPECT_EQ(MsgIcon::None, box.icon);
    }
    EXPECT_EQ(before, bytes());
}

// A catalogue made in one pass writes many entries at once: the same slots
// as one WriteEntry each, and nothing at all for numbers out of range.
TEST_F(EntryFile, WriteEntriesGivesTheSlotsOfWriteEntry)
{
    const CatalogHeader h = header({10, 20}, 3);
    const int n = openWith(goldenHeader(kMbf3));
    std::vector<EntryRecord> entries(3);
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i].Status = StatusActive;
        entries[i].Text[0] = "Title " + std::to_string(i);
        entries[i].Text[1] = "a text longer than the twenty of its field";
    }
    ASSERT_TRUE(WriteEntries(entries, h, 1, n));
    const std::string together = bytes();
    for (int32_t r = 1; r <= 3; ++r)
        ASSERT_TRUE(WriteEntry(entries[static_cast<size_t>(r - 1)], h, r, n));
    EXPECT_EQ(bytes(), together);
    EXPECT_EQ(54u * 4u, together.size());

    // Unlike WriteEntry, a start of 0 is refused without a box.
    EXPECT_FALSE(WriteEntries(entries, h, 0, n));
    // The third entry would be numbered kMaxWholeSingle + 1, the number WriteEntry also refuses.
    EXPECT_FALSE(WriteEntries(entries, h, kMaxWholeSingle - 1, n));
    EXPECT_EQ(together, bytes());
    EXPECT_TRUE(ui.shown.empty());
}

// Whole catalogues are read many slots at a time: each slot of a block read
// at once decodes to what ReadEntry reads, slots past the end included.
TEST_F(EntryFile, SlotsOfABlockDecodeAsReadEntryReadsThem)
{
    const CatalogHeader h = header({10, 20}, 4);
    const int n = openWith(goldenHeader(kMbf3));
    EntryRecord a;
    a.Status = StatusActive;
    a.Text[0] = "ORCHID";
    a.Text[1] = "Smith";
    a.NextRec = 3;
    a.MemoRec = 7;
    EntryRecord b = a;
    b.Status = StatusDeleted;
    // The NUL is kept as text: 8 bytes, not cut at the NUL.
    b.Text[1] = std::string("with\0nul", 8);
    ASSERT_TRUE(WriteEntries({a, b}, h, 1, n));
    std::string block(4 * 54, 'x');
    // Reads from byte 54 for four slots; slots 3 and 4 lie past the two entries written.
    ASSERT_GE(files::readAt(n, 54, block.data(), block.size()), 0);
    for (int32_t r = 1; r <= 4; ++r) {
        const char* slot = block.data() + (r - 1) * 54;
        EntryRecord fromBlock;
        EntryRecord fromFile;
        ASSERT_TRUE(DecodeEntrySlot(slot, h, fromBlock));
        ASSERT_TRUE(ReadEntry(fromFile, h, r, n));
        // EntrySlotStatus reads the status alone from the raw slot bytes.
        EXPECT_EQ(fromFile.Status, EntrySlotStatus(slot)) << r;
        EXPECT_EQ(fromFile.Status, fromBlock.Status) << r;
        EXPECT_EQ(fromFile.Text, fromBlock.Text) << r;
        EXPECT_EQ(fromFile.NextRec, fromBlock.NextRec) << r;
        EXPECT_EQ(fromFile.MemoRec, fromBlock.MemoRec) << r;
    }
    EXPECT_EQ(StatusDeleted, EntrySlotStatus(block.data() + 54));
    EXPECT_EQ(StatusBlank, EntrySlotStatus(block.data() + 3 * 54)) << "past the end";
    CatalogHeader unusable = h;
    // Too short for widths 10 and 20, so decoding refuses and leaves the output untouched.
    unusable.RecLen = 20;
    EntryRecord untouched;
    EXPECT_FALSE(DecodeEntrySlot(block.data(), unusable, untouched));
    EXPECT_TRUE(untouched.Text[0].empty());
}

TEST_F(EntryFile, UnknownFileNumbersAndUnusableLayoutsAreQuietNoOps)
{
    const CatalogHeader good = header({10}, 1);
    const int n = openWith(nuls(54));
    EntryRecord e;
    e.Status = StatusActive;
    // Number 0, an unopened number, a negative number and a large one are refused by all four
    // calls.
    for (const int bad : {0, n + 1, -3, 9999}) {
        EXPECT_FALSE(ReadEntry(e, good, 1, bad)) << bad;
        EXPECT_FALSE(WriteEntry(e, good, 1, bad)) << bad;
        EXPECT_FALSE(WriteCatalogHeader(bad, good)) << bad;
        EXPECT_FALSE(CloseCatalog(s.catalog, bad)) << bad;
    }

    CatalogHeader shortSlot = good;
    // 60 + 17 = 77 bytes are needed, but RecLen is 54.
    shortSlot.FieldLen[0] = 60; // needs 77 bytes, slot has 54
    CatalogHeader negative = good;
    negative.FieldLen[1] = -4;
    for (const CatalogHeader& h : {shortSlot, negative}) {
        EXPECT_FALSE(WriteEntry(e, h, 1, n));
        EXPECT_FALSE(ReadEntry(e, h, 1, n));
    }
    // Entry numbers above kMaxWholeSingle are refused quietly, unlike numbers below 1.
    EXPECT_FALSE(WriteEntry(e, good, kMaxWholeSingle + 1, n));
    // None of these calls wrote anything.
    EXPECT_EQ(nuls(54), bytes());
    EXPECT_TRUE(ui.shown.empty());
}

// ---------------------------------------------------------------- kinds

TEST(FieldKinds, KeyAndSumFollowTheAttributeCodes)
{
    // Of attributes 0 to 6, 3 and 5 are key, 4 and 5 are sum, and no other is either.
    const bool key[] = {false, false, false, true, false, true, false};
    const bool sum[] = {false, false, false, false, true, true, false};
    for (int attr = 0; attr <= 6; ++attr) {
        EXPECT_EQ(key[attr], IsKeyField(attr)) << attr;
        EXPECT_EQ(sum[attr], IsSumField(attr)) << attr;
    }
}

} // namespace
} // namespace qiv
