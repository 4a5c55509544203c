// The memo file: records of 1420 bytes appended, rewritten in place and
// blanked, and the entry's link written back to the entries file.

#include "media/core/Memos.h"
#include "platform/Files.h"
#include "store/CatalogFiles.h"
#include "store/ProgramSettings.h"
#include "store/SafeOpen.h"
#include "support/CatalogFixture.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/TestState.h"

#include <gtest/gtest.h>

namespace qiv::test {
namespace {

// Builds a string of n blanks. It is used for the fill of a record and for a record that is
// blanked in place.
std::string blanks(size_t n)
{
    return std::string(n, ' ');
}

// The record as stored for a text.
std::string rec(const std::string& text)
{
    // Pads the text with blanks to kMemoLen bytes. The text must be at most kMemoLen bytes long;
    // for "first" the record is those 5 bytes followed by 1415 blanks.
    return text + blanks(kMemoLen - text.size());
}

class MemoTest : public ::testing::Test
{
protected:
    // Writes a three-entry catalog named PLANTS, with two fields of 10 and 8 bytes, into the
    // temporary folder and opens it. DatFile stays 0 when the open fails, and the destructor then
    // skips the close.
    MemoTest()
    {
        setProgramDir(s.program, s.catalog, dir.path());
        CatalogFixture cat(dir.path(), "PLANTS", {10, 8});
        cat.write(
            {cat.entry({"ORCHID", "Smith"}), cat.entry({"MAPLE", "Brown"}), cat.entry({"ASTER", "Lee"})}, s.catalog);
        const int datFile = OpenCatalog(s.catalog, dir.path(), "PLANTS");
        s.catalog.CatName = "PLANTS";
        s.catalog.DatFile = datFile;
        EXPECT_NE(0, s.catalog.DatFile);
    }
    ~MemoTest() override
    {
        if (s.catalog.DatFile != 0) {
            EXPECT_TRUE(CloseCatalog(s.catalog, s.catalog.DatFile));
        }
    }

    // Makes entry n the current one, as the main window does when it moves.
    void select(int32_t n)
    {
        // The number is set before the read because SaveMemo and RemoveMemo write the link back to
        // the entry numbered CurEntryNo, not only to the cursor's copy.
        s.cursor.CurEntryNo = n;
        ASSERT_TRUE(ReadEntry(s.cursor.CurEntry, s.catalog.CatHeader, n, s.catalog.DatFile));
    }
    // Reads entry n afresh from the data file, so a check sees what was written to disk rather
    // than the cursor's copy.
    EntryRecord onDisk(int32_t n) const
    {
        EntryRecord e;
        EXPECT_TRUE(ReadEntry(e, s.catalog.CatHeader, n, s.catalog.DatFile));
        return e;
    }
    std::string memFile() const { return TempProgramDir::readFile(dir.file("PLANTS.MEM")); }
    bool memExists() const { return FileExists(dir.file("PLANTS.MEM")); }

    // dir is declared first, so it is built before the constructor uses its path and destroyed
    // last, after the destructor has closed the catalog.
    TempProgramDir dir;
    ScriptedUi ui;
    TestState s;
};

// A text of exactly kMemoLen bytes is stored as it is. Two bytes more are cut off; they do not
// spill into a second record.
TEST(MemoRecord, TextIsBlankFilledOrCutAt1420)
{
    EXPECT_EQ(rec("Hi\r\nthere"), memoRecordFor("Hi\r\nthere"));
    EXPECT_EQ(blanks(kMemoLen), memoRecordFor(""));
    const std::string full(kMemoLen, 'x');
    EXPECT_EQ(full, memoRecordFor(full));
    EXPECT_EQ(full, memoRecordFor(full + "yz"));
}

TEST(MemoRecord, NewRecordNumberFollowsTheFile)
{
    // The argument is the memo file's length in bytes. The result is the record after the last one
    // that has begun: 1421 bytes is one full record plus one byte, so the answer is 3.
    EXPECT_EQ(1, nextMemoRecord(0));
    EXPECT_EQ(2, nextMemoRecord(1420));
    EXPECT_EQ(3, nextMemoRecord(2840));
    // A short last record is left to its owner.
    EXPECT_EQ(3, nextMemoRecord(1421));
    EXPECT_EQ(2, nextMemoRecord(700));
}

TEST_F(MemoTest, FirstMemoCreatesTheFileAndLinksRecordOne)
{
    select(2);
    ASSERT_FALSE(memExists());
    // Entry 2 (MAPLE) gets the memo. No memo file exists yet, so the file is created and the
    // record is number 1.
    ASSERT_EQ(MemoStatus::Done, SaveMemo(s.catalog, s.cursor, "Planted 1994\r\nNorth bed"));
    EXPECT_EQ(rec("Planted 1994\r\nNorth bed"), memFile());
    EXPECT_EQ(1, s.cursor.CurEntry.MemoRec);
    const EntryRecord e = onDisk(2);
    EXPECT_EQ(1, e.MemoRec);
    EXPECT_EQ("MAPLE     ", e.Text[0]); // the rest of the entry as read
    // Entry 1 keeps no link, and saving a memo leaves the entry count unchanged.
    EXPECT_EQ(0, onDisk(1).MemoRec);
    EXPECT_EQ(3, s.catalog.CatHeader.EntryCount);
}

TEST_F(MemoTest, MemosAppendInTurnAndRewriteInPlace)
{
    select(1);
    ASSERT_EQ(MemoStatus::Done, SaveMemo(s.catalog, s.cursor, "first"));
    select(3);
    ASSERT_EQ(MemoStatus::Done, SaveMemo(s.catalog, s.cursor, "second"));
    EXPECT_EQ(2, onDisk(3).MemoRec);
    // Each new memo takes the next record: entry 1 gets record 1 and entry 3 gets record 2.
    EXPECT_EQ(rec("first") + rec("second"), memFile());

    // Editing entry 1's memo again: its own record, the file does not grow.
    select(1);
    EXPECT_EQ("first", ReadMemo(s.catalog, s.cursor.CurEntry.MemoRec));
    ASSERT_EQ(MemoStatus::Done, SaveMemo(s.catalog, s.cursor, "first, longer"));
    EXPECT_EQ(rec("first, longer") + rec("second"), memFile());
    EXPECT_EQ(1, onDisk(1).MemoRec);
}

TEST_F(MemoTest, ReadDropsTrailingBlanksOnlyAndKeepsLineBreaks)
{
    select(1);
    // Leading blanks and the CR LF pair survive the read. Trailing blanks go, because the text's
    // own blanks cannot be told apart from the fill.
    ASSERT_EQ(MemoStatus::Done, SaveMemo(s.catalog, s.cursor, "  two\r\nlines   "));
    const MemoText m = ReadMemoRecord(s.catalog, s.cursor.CurEntry.MemoRec);
    EXPECT_EQ(MemoStatus::Done, m.status);
    EXPECT_EQ("  two\r\nlines", m.text);
}

TEST_F(MemoTest, AFullMemoIsStoredWithoutABlank)
{
    select(1);
    // 1418 'a' bytes plus two more fill the record exactly, so the file is 1420 bytes with no
    // blank fill.
    std::string full(kMemoLen - 2, 'a');
    full += "\xE9z"; // Windows code page bytes go through unchanged
    ASSERT_EQ(MemoStatus::Done, SaveMemo(s.catalog, s.cursor, full));
    EXPECT_EQ(full, memFile());
    EXPECT_EQ(full, ReadMemo(s.catalog, s.cursor.CurEntry.MemoRec));
}

TEST_F(MemoTest, AnEmptyMemoStillTakesARecord)
{
    select(3);
    // An empty text still writes a whole blank record and links entry 3 to record 1.
    ASSERT_EQ(MemoStatus::Done, SaveMemo(s.catalog, s.cursor, ""));
    EXPECT_EQ(blanks(kMemoLen), memFile());
    EXPECT_EQ(1, onDisk(3).MemoRec);
    EXPECT_EQ("", ReadMemo(s.catalog, s.cursor.CurEntry.MemoRec));
}

TEST_F(MemoTest, NoMemoReadsEmptyWithoutTouchingTheFile)
{
    select(1);
    // With MemoRec 0 the read reports NoMemo and neither opens nor creates the memo file.
    const MemoText m = ReadMemoRecord(s.catalog, s.cursor.CurEntry.MemoRec);
    EXPECT_EQ(MemoStatus::NoMemo, m.status);
    EXPECT_EQ("", m.text);
    EXPECT_FALSE(memExists());
}

TEST_F(MemoTest, RemoveBlanksItsRecordOnlyAndUnlinks)
{
    select(1);
    ASSERT_EQ(MemoStatus::Done, SaveMemo(s.catalog, s.cursor, "one"));
    select(2);
    ASSERT_EQ(MemoStatus::Done, SaveMemo(s.catalog, s.cursor, "two"));
    select(1);
    // Record 1 is overwritten with blanks in place; record 2 and entry 2's link are untouched.
    ASSERT_EQ(MemoStatus::Done, RemoveMemo(s.catalog, s.cursor));
    EXPECT_EQ(blanks(kMemoLen) + rec("two"), memFile());
    EXPECT_EQ(0, s.cursor.CurEntry.MemoRec);
    EXPECT_EQ(0, onDisk(1).MemoRec);
    EXPECT_EQ(2, onDisk(2).MemoRec);

    // The blanked record is never handed out again.
    ASSERT_EQ(MemoStatus::Done, SaveMemo(s.catalog, s.cursor, "anew"));
    // The file holds two records, so the next record is 3, not the blanked record 1.
    EXPECT_EQ(3, onDisk(1).MemoRec);
    EXPECT_EQ(blanks(kMemoLen) + rec("two") + rec("anew"), memFile());
}

TEST_F(MemoTest, RemoveWithoutMemoSaysSoAndWritesNothing)
{
    select(2);
    const std::string datBefore = TempProgramDir::readFile(dir.file("PLANTS.DAT"));
    // The box has no title and only an OK button, and neither the memo file nor PLANTS.DAT is
    // written.
    ui.expectBox("No memo to delete.", AnsOK);
    EXPECT_EQ(MemoStatus::NoMemo, RemoveMemo(s.catalog, s.cursor));
    ASSERT_EQ(1u, ui.shown.size());
    EXPECT_EQ("", ui.shown[0].title);
    EXPECT_EQ(MsgButtons::OK, ui.shown[0].buttons);
    EXPECT_FALSE(memExists());
    EXPECT_EQ(datBefore, TempProgramDir::readFile(dir.file("PLANTS.DAT")));
}

TEST_F(MemoTest, NewEntryGetsItsLinkOnePastTheCount)
{
    select(3);
    // The empty new entry, as Erase Screen leaves it.
    s.cursor.CurEntryNo = s.catalog.CatHeader.EntryCount + 1;
    s.cursor.CurEntry.MemoRec = 0;
    ASSERT_EQ(MemoStatus::Done, SaveMemo(s.catalog, s.cursor, "for the new one"));
    EXPECT_EQ(1, onDisk(4).MemoRec);
    EXPECT_EQ(3, s.catalog.CatHeader.EntryCount);
    EXPECT_EQ(0, onDisk(3).MemoRec);
}

// Damaged memo files and dangling links: clear results, no stray bytes.
TEST_F(MemoTest, ShortLastRecordReadsAsFarAsItGoes)
{
    // A full record 1 followed by 13 bytes, so record 2 is short.
    TempProgramDir::writeFile(dir.file("PLANTS.MEM"), rec("kept") + "half a record");
    select(1);
    // The link is set by hand to the short record. The read returns the bytes that are there, with
    // no padding, and leaves the file as it was.
    s.cursor.CurEntry.MemoRec = 2;
    const MemoText m = ReadMemoRecord(s.catalog, s.cursor.CurEntry.MemoRec);
    EXPECT_EQ(MemoStatus::Done, m.status);
    EXPECT_EQ("half a record", m.text);
    EXPECT_EQ(rec("kept") + "half a record", memFile());
}

TEST_F(MemoTest, ANewMemoDoesNotOverwriteAShortLastRecord)
{
    TempProgramDir::writeFile(dir.file("PLANTS.MEM"), rec("kept") + "half");
    select(1);
    // The file holds 1424 bytes, so the new record is 3. Record 2 is first padded with blanks to
    // its full length.
    ASSERT_EQ(MemoStatus::Done, SaveMemo(s.catalog, s.cursor, "new"));
    EXPECT_EQ(3, onDisk(1).MemoRec);
    EXPECT_EQ(rec("kept") + rec("half") + rec("new"), memFile());
}

TEST_F(MemoTest, LinkPastTheEndReadsMissingAndSavesToANewRecord)
{
    TempProgramDir::writeFile(dir.file("PLANTS.MEM"), rec("only"));
    select(2);
    // Record 50000 lies far past the one-record file. The read reports Missing, and the save then
    // appends at record 2 rather than writing at that position.
    s.cursor.CurEntry.MemoRec = 50000;
    const MemoText m = ReadMemoRecord(s.catalog, s.cursor.CurEntry.MemoRec);
    EXPECT_EQ(MemoStatus::Missing, m.status);
    EXPECT_EQ("", m.text);
    ASSERT_EQ(MemoStatus::Done, SaveMemo(s.catalog, s.cursor, "again"));
    EXPECT_EQ(2, onDisk(2).MemoRec);
    EXPECT_EQ(rec("only") + rec("again"), memFile());
}

TEST_F(MemoTest, RemovingALinkPastTheEndOnlyUnlinks)
{
    TempProgramDir::writeFile(dir.file("PLANTS.MEM"), rec("only"));
    select(2);
    // Record 7 does not exist. RemoveMemo still clears the link and returns Done, and the file
    // stays as it was.
    s.cursor.CurEntry.MemoRec = 7;
    ASSERT_EQ(MemoStatus::Done, RemoveMemo(s.catalog, s.cursor));
    EXPECT_EQ(rec("only"), memFile());
    EXPECT_EQ(0, onDisk(2).MemoRec);
}

TEST_F(MemoTest, LinkWithoutMemoFileMakesNoFile)
{
    select(2);
    // With no memo file, a link to record 1 reads as Missing, and removing it only clears the
    // link. Neither call creates the file.
    s.cursor.CurEntry.MemoRec = 1;
    EXPECT_EQ(MemoStatus::Missing, ReadMemoRecord(s.catalog, s.cursor.CurEntry.MemoRec).status);
    EXPECT_FALSE(memExists());
    ASSERT_EQ(MemoStatus::Done, RemoveMemo(s.catalog, s.cursor));
    EXPECT_FALSE(memExists());
    EXPECT_EQ(0, onDisk(2).MemoRec);
}

TEST_F(MemoTest, UnopenableMemoFileChangesNothing)
{
    select(1);
    ASSERT_EQ(MemoStatus::Done, SaveMemo(s.catalog, s.cursor, "one"));
    const std::string datBefore = TempProgramDir::readFile(dir.file("PLANTS.DAT"));
    // Every open of a path containing ".MEM" fails with the already-open code; a return of 0 lets
    // any other open go ahead.
    files::setOpenFailureHook([](const std::string& path, files::Mode) {
        return path.find(".MEM") != std::string::npos ? int(files::ErrFileAlreadyOpen) : 0;
    });
    // Each of the three calls shows the box once, so one box is expected before each call.
    ui.expectBox("That file is already open.", AnsOK);
    EXPECT_EQ(MemoStatus::OpenFailed, SaveMemo(s.catalog, s.cursor, "lost?"));
    ui.expectBox("That file is already open.", AnsOK);
    EXPECT_EQ(MemoStatus::OpenFailed, RemoveMemo(s.catalog, s.cursor));
    ui.expectBox("That file is already open.", AnsOK);
    EXPECT_EQ(MemoStatus::OpenFailed, ReadMemoRecord(s.catalog, s.cursor.CurEntry.MemoRec).status);
    // The hook is cleared before the checks so that memFile can open the file.
    files::setOpenFailureHook(nullptr);
    // The failed save and remove leave the link, the memo file and PLANTS.DAT as they were.
    EXPECT_EQ(1, s.cursor.CurEntry.MemoRec);
    EXPECT_EQ(rec("one"), memFile());
    EXPECT_EQ(datBefore, TempProgramDir::readFile(dir.file("PLANTS.DAT")));
}

} // namespace
} // namespace qiv::test
