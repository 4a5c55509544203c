/*
 * Tests for opening, closing and resetting a catalogue through a CatalogSession, and for the rules
 * on catalogue names. A CatalogFixture writes the setup and entries files into a temporary program
 * directory. OpenCatalog returns a file number, or 0 when it refuses, and fills the session's
 * header and field definitions. CloseCatalog writes the header back and closes that number.
 * markState and stateIsMarked show whether a refused open left the session alone, and stateIsReset
 * shows whether it was put back to defaults. A free file number of 1 and an empty ScriptedUi log
 * show that nothing was left open and no box was shown.
 */
#include "FormatBuilders.h"

#include "platform/Files.h"
#include "store/CatalogFiles.h"
#include "store/CatalogSession.h"
#include "store/Records.h"
#include "store/SafeOpen.h"
#include "support/Bytes.h"
#include "support/CatalogFixture.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/TestState.h"
#include "support/WriteFailure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace qiv {
namespace {

using test::CatalogFixture;
using test::ScriptedUi;
using test::TempProgramDir;
using test::TestState;

using test::le16;
using test::nuls;
using test::padded;
using test::raw;

// The four header bytes that a count of 7 is stored as; the close tests expect them as the first
// four bytes of the entries file after setting EntryCount to 7.
const std::string kMbf7 = raw({0x00, 0x00, 0x60, 0x83});

using test::header;
using test::titleFields;

// Sets CatHeader and Fields to values no catalogue operation would produce,
// so a test can tell whether they were left alone.
void markState(CatalogSession& s)
{
    // Field 0 is 7 wide and the count is 77, values no test catalogue uses; stateIsMarked looks
    // for exactly these.
    s.CatHeader = header({7}, 77);
    // Padded to 14 characters, the length every stored field name has.
    s.Fields[3].Name = "SENTINEL      ";
}

// True only while all three marks survive, as after an open that must refuse without writing into
// the session.
bool stateIsMarked(const CatalogSession& s)
{
    return s.CatHeader.EntryCount == 77 && s.CatHeader.FieldLen[0] == 7 && s.Fields[3].Name == "SENTINEL      ";
}

// The defaults: every width, the count and the record length are zero, and field i is named "Line
// i+1" padded to 14 with AttrPlain. A refused open can leave this state, and InitCatalogSetup
// gives it.
bool stateIsReset(const CatalogSession& s)
{
    const CatalogHeader& h = s.CatHeader;
    bool zeroWidths = true;
    for (const int16_t w : h.FieldLen)
        zeroWidths = zeroWidths && w == 0;
    for (size_t i = 0; i < s.Fields.size(); ++i) {
        const FieldDef& f = s.Fields[i];
        if (f.Name != padded("Line " + std::to_string(i + 1), 14) || f.Attr != AttrPlain)
            return false;
    }
    return h.EntryCount == 0 && h.RecLen == 0 && zeroWidths;
}

// ---------------------------------------------------------------- open and close

class OpenCatalogTest : public ::testing::Test
{
protected:
    // Field 0 becomes a 10-wide key field named Title, and the session is marked so each test can
    // tell whether an open wrote into it.
    void SetUp() override
    {
        cat.setField(0, "Title", 10, AttrKey);
        markState(s.catalog);
    }

    TempProgramDir dir;
    ScriptedUi ui;
    TestState s;
    // Widths 10 and 20. Declared after dir, so dir.path() already exists when the fixture is
    // built, because members are built in declaration order.
    CatalogFixture cat {dir.path(), "BOOKS", {10, 20}};
};

TEST_F(OpenCatalogTest, OpensAGoodCatalogueAndFillsTheProgramRecords)
{
    ASSERT_TRUE(cat.write({cat.entry({"Dune", "Herbert"}), cat.entry({"Emma", "Austen"}, StatusDeleted)}, s.catalog));
    const std::string setBefore = TempProgramDir::readFile(cat.setPath());
    const std::string datBefore = TempProgramDir::readFile(cat.datPath());

    const int n = OpenCatalog(s.catalog, dir.path(), "BOOKS");
    ASSERT_NE(0, n);
    EXPECT_TRUE(files::isOpen(n));
    EXPECT_EQ(2, s.catalog.CatHeader.EntryCount);
    EXPECT_EQ(cat.header.FieldLen, s.catalog.CatHeader.FieldLen);
    // Widths 10 and 20 give 54: a 4-byte status, 30 bytes of text, three 4-byte numbers and 8
    // bytes of padding.
    EXPECT_EQ(54, s.catalog.CatHeader.RecLen);
    EXPECT_EQ(padded("Title", 14), s.catalog.Fields[0].Name);
    EXPECT_EQ(AttrKey, s.catalog.Fields[0].Attr);

    EntryRecord e;
    ASSERT_TRUE(ReadEntry(e, s.catalog.CatHeader, 2, n));
    EXPECT_EQ(StatusDeleted, e.Status);
    // Texts come back padded to their field width, here 20.
    EXPECT_EQ(padded("Austen", 20), e.Text[1]);

    EXPECT_EQ(setBefore, TempProgramDir::readFile(cat.setPath()));
    EXPECT_EQ(datBefore, TempProgramDir::readFile(cat.datPath()));
}

TEST_F(OpenCatalogTest, AnEmptyCatalogueOpensWithoutReadingEntryOne)
{
    ASSERT_TRUE(cat.write({}, s.catalog));
    // The entries file holds only slot 0, the header, so there is no entry 1 to read.
    ASSERT_EQ(54u, TempProgramDir::readFile(cat.datPath()).size()); // nothing but the header
    // The name is given in lower case and the open still succeeds.
    const int n = OpenCatalog(s.catalog, dir.path(), "books");
    EXPECT_NE(0, n);
    EXPECT_EQ(0, s.catalog.CatHeader.EntryCount);
}

TEST_F(OpenCatalogTest, FirstEntryNeitherActiveNorDeletedIsRefusedAndResets)
{
    // A blank status on entry 1 makes the open refuse, reset the session and close the entries
    // file, without a box.
    ASSERT_TRUE(cat.write({cat.entry({"Dune"}, StatusBlank)}, s.catalog));
    EXPECT_EQ(0, OpenCatalog(s.catalog, dir.path(), "BOOKS"));
    EXPECT_EQ(1, files::freeFile()); // the entries file was closed again
    EXPECT_TRUE(stateIsReset(s.catalog));
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(OpenCatalogTest, MissingOrEmptyFilesAreRefusedKeepingTheRecords)
{
    ASSERT_TRUE(cat.write({cat.entry({"Dune"})}, s.catalog));
    const std::string set = TempProgramDir::readFile(cat.setPath());
    const std::string dat = TempProgramDir::readFile(cat.datPath());

    // Four refusals in turn: an empty entries file, an empty setup file, a missing setup file and
    // a catalogue that does not exist. None of them may touch the session or create a file.
    TempProgramDir::writeFile(cat.datPath(), "");
    EXPECT_EQ(0, OpenCatalog(s.catalog, dir.path(), "BOOKS"));
    EXPECT_TRUE(stateIsMarked(s.catalog));
    EXPECT_EQ("", TempProgramDir::readFile(cat.datPath()));

    TempProgramDir::writeFile(cat.datPath(), dat);
    TempProgramDir::writeFile(cat.setPath(), "");
    EXPECT_EQ(0, OpenCatalog(s.catalog, dir.path(), "BOOKS"));
    EXPECT_TRUE(stateIsMarked(s.catalog));

    ::remove(cat.setPath().c_str());
    EXPECT_EQ(0, OpenCatalog(s.catalog, dir.path(), "BOOKS"));
    EXPECT_TRUE(stateIsMarked(s.catalog));
    EXPECT_FALSE(FileExists(cat.setPath()));

    EXPECT_EQ(0, OpenCatalog(s.catalog, dir.path(), "OTHER"));
    EXPECT_FALSE(FileExists(dir.file("OTHER.DAT")));
    EXPECT_TRUE(stateIsMarked(s.catalog));
    EXPECT_EQ(1, files::freeFile());
    EXPECT_TRUE(ui.shown.empty());
}

// Unlike a bad first entry, a negative count refuses with the header and fields left as they were
// read, not reset.
TEST_F(OpenCatalogTest, NegativeCountIsRefusedWithTheRecordsAsRead)
{
    ASSERT_TRUE(cat.write({cat.entry({"Dune"})}, s.catalog));
    std::string dat = TempProgramDir::readFile(cat.datPath());
    dat.replace(0, 4, raw({0x00, 0x00, 0x80, 0x82})); // -2
    TempProgramDir::writeFile(cat.datPath(), dat);
    EXPECT_EQ(0, OpenCatalog(s.catalog, dir.path(), "BOOKS"));
    EXPECT_EQ(-2, s.catalog.CatHeader.EntryCount);
    EXPECT_EQ(padded("Title", 14), s.catalog.Fields[0].Name);
    EXPECT_EQ(1, files::freeFile());
}

TEST_F(OpenCatalogTest, CloseWritesTheCountAndClosesTheFile)
{
    ASSERT_TRUE(cat.write({cat.entry({"Dune"})}, s.catalog));
    const int n = OpenCatalog(s.catalog, dir.path(), "BOOKS");
    ASSERT_NE(0, n);
    s.catalog.CatHeader.EntryCount = 7;
    EXPECT_TRUE(CloseCatalog(s.catalog, n));
    EXPECT_FALSE(files::isOpen(n));
    EXPECT_EQ(kMbf7, TempProgramDir::readFile(cat.datPath()).substr(0, 4));
    // A second close of a number already closed returns false.
    EXPECT_FALSE(CloseCatalog(s.catalog, n));
}

// A header that did not change is not written again: a catalogue on a disk
// that may not be written closes without a failure, and only a changed count
// meets the refusal, which names its cause and the file.
TEST_F(OpenCatalogTest, CloseWritesTheHeaderOnlyWhenItsBytesChanged)
{
    ASSERT_TRUE(cat.write({cat.entry({"Dune"}), cat.entry({"Emma"})}, s.catalog));
    const std::string before = TempProgramDir::readFile(cat.datPath());
    {
        const int n = OpenCatalog(s.catalog, dir.path(), "BOOKS");
        ASSERT_NE(0, n);
        // With an unchanged header, the close must write nothing at all.
        test::CountWrites count;
        EXPECT_TRUE(CloseCatalog(s.catalog, n));
        EXPECT_EQ(0, count.writes());
    }
    for (const int err : {EROFS, EACCES, ENOSPC}) {
        SCOPED_TRACE(err);
        const int n = OpenCatalog(s.catalog, dir.path(), "BOOKS");
        ASSERT_NE(0, n);
        // Stays in force to the end of this pass, so the second open and close meet it too.
        test::FailWrite refused(1, err, test::FailWrite::Persist::Yes);
        // The header bytes are unchanged, so no write is tried and the close succeeds despite the
        // failing disk.
        EXPECT_TRUE(CloseCatalog(s.catalog, n));
        EXPECT_FALSE(files::isOpen(n));

        const int again = OpenCatalog(s.catalog, dir.path(), "BOOKS");
        ASSERT_NE(0, again);
        // The file holds a count of 2, so 1 changes the header bytes and the close must write.
        s.catalog.CatHeader.EntryCount = 1;
        const IoResult r = CloseCatalog(s.catalog, again);
        EXPECT_FALSE(r);
        // The refusal carries the errno it met and the entries file's name, and the file is closed
        // all the same.
        EXPECT_EQ(err, r.err);
        EXPECT_EQ("BOOKS.DAT", r.fileName());
        EXPECT_FALSE(files::isOpen(again));
    }
    // No write went through in any pass, so the file is as the fixture wrote it.
    EXPECT_EQ(before, TempProgramDir::readFile(cat.datPath()));
}

// Two sessions, two catalogues: each open fills the session it is given and
// each close writes that session's header into its own file only.
TEST_F(OpenCatalogTest, EachSessionKeepsTheCatalogueOpenedIntoIt)
{
    ASSERT_TRUE(cat.write({cat.entry({"Dune", "Herbert"})}, s.catalog));
    CatalogFixture coins(dir.path(), "COINS", {4});
    ASSERT_TRUE(coins.write({coins.entry({"a"}), coins.entry({"b"}), coins.entry({"c"})}, s.catalog));
    // COINS has one field of width 4, so its slot, and so its header, is still 54 bytes: 4 + 17 is
    // below the 54 minimum.
    const std::string coinsHeader = TempProgramDir::readFile(coins.datPath()).substr(0, 54);

    TestState other;
    const int booksNo = OpenCatalog(s.catalog, dir.path(), "BOOKS");
    const int coinsNo = OpenCatalog(other.catalog, dir.path(), "COINS");
    ASSERT_NE(0, booksNo);
    ASSERT_NE(0, coinsNo);
    EXPECT_EQ(1, s.catalog.CatHeader.EntryCount);
    EXPECT_EQ(10, s.catalog.CatHeader.FieldLen[0]);
    EXPECT_EQ(padded("Title", 14), s.catalog.Fields[0].Name);
    EXPECT_EQ(3, other.catalog.CatHeader.EntryCount);
    EXPECT_EQ(4, other.catalog.CatHeader.FieldLen[0]);
    // The COINS fixture names no field, so field 0 keeps its default name.
    EXPECT_EQ(padded("Line 1", 14), other.catalog.Fields[0].Name);

    // Only the books session's count changes; closing coins first must not write the books count
    // anywhere.
    s.catalog.CatHeader.EntryCount = 7;
    EXPECT_TRUE(CloseCatalog(other.catalog, coinsNo));
    EXPECT_TRUE(CloseCatalog(s.catalog, booksNo));
    EXPECT_EQ(kMbf7, TempProgramDir::readFile(cat.datPath()).substr(0, 4));
    EXPECT_EQ(coinsHeader, TempProgramDir::readFile(coins.datPath()).substr(0, 54));
}

TEST(InitCatalogSetup, ResetsTheRecordsAndSavesDefaultsIntoTheGivenDirectory)
{
    TempProgramDir dir;
    TestState s;
    const std::string other = dir.file("NEWDIR");
    ASSERT_EQ(0, ::mkdir(other.c_str(), 0755));
    FieldDefs fields = titleFields();
    CatalogHeader h = header({10, 20}, 5);
    // h comes in with widths 10 and 20 and a count of 5, so the zeros checked below come from the
    // reset.
    ASSERT_TRUE(InitCatalogSetup(s.catalog, other, "FRESH", fields, h));
    EXPECT_EQ(0, h.EntryCount);
    EXPECT_EQ(0, h.RecLen);
    EXPECT_EQ((std::array<int16_t, kFieldCount> {}), h.FieldLen);
    for (size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(padded("Line " + std::to_string(i + 1), 14), fields[i].Name);
        EXPECT_EQ(AttrPlain, fields[i].Attr);
    }
    const std::string set = TempProgramDir::readFile(other + "/FRESH.SET");
    ASSERT_EQ(736u, set.size());
    // The 336 bytes of field definitions, 21 records of 16 bytes, are written as zero bytes.
    EXPECT_EQ(nuls(336), set.substr(0, 336));
    EXPECT_EQ(le16(60), set.substr(382, 2)); // default page length
    // The setup file goes only into the directory given, not into the program directory.
    EXPECT_FALSE(FileExists(dir.file("FRESH.SET")));
}

// ---------------------------------------------------------------- names

TEST(CatalogNames, AnyNameSafeAsAFileNameMakesAPath)
{
    // Anything usable as a file name passes: lower case, more than eight characters, spaces, high
    // bytes, and dots other than "." and "..".
    for (const char* good : {"A", "BOOKS", "coins99", "12345678", "MY_BOOKS", "TOOLONGNAME", "TMP$$$", "SP ACE",
             "CAF\xC9", "A.B", "...", ".X"})
        EXPECT_TRUE(isValidCatalogName(good)) << good;
    // Refused: empty names, "." and "..", path separators of either kind, wildcards and control
    // characters.
    for (const char* bad : {"", ".", "..", "../X", "A/B", "A\\B", "A*", "B?", "TAB\t", "DEL\x7F", "LF\n"})
        EXPECT_FALSE(isValidCatalogName(bad)) << bad;
    // Built with length 4 so the NUL is inside the name rather than ending a C string.
    EXPECT_FALSE(isValidCatalogName(std::string("AB\0C", 4)));
    // 249 characters is the longest name accepted.
    EXPECT_TRUE(isValidCatalogName(std::string(249, 'L')));
    EXPECT_FALSE(isValidCatalogName(std::string(250, 'L')));
    EXPECT_EQ("/data/BOOKS.DAT", catalogPath("/data", "BOOKS", ".DAT"));
}

TEST(CatalogNames, NewNamesAreOneToEightCapitalsAndDigits)
{
    // Names for new catalogues are stricter: one to eight capitals or digits, so lower case,
    // underscores, spaces and dots all fail.
    for (const char* good : {"A", "BOOKS", "COINS99", "12345678"})
        EXPECT_TRUE(isNewCatalogName(good)) << good;
    for (const char* bad : {"", "coins", "Books", "TOOLONGNA", "MY_BOOKS", "TMP$$$", "SP ACE", "CAF\xC9", "A.B"})
        EXPECT_FALSE(isNewCatalogName(bad)) << bad;
}

TEST(CatalogNames, ACatalogueWithALongerNameOpensLikeAnyOther)
{
    TempProgramDir dir;
    ScriptedUi ui;
    TestState s;
    // This name fails isNewCatalogName but passes isValidCatalogName, and that is enough to open
    // it.
    CatalogFixture cat(dir.path(), "MY_BOOKS_2024", {10});
    ASSERT_TRUE(cat.write({cat.entry({"Dune"})}, s.catalog));
    const int fileNo = OpenCatalog(s.catalog, dir.path(), "MY_BOOKS_2024");
    ASSERT_GT(fileNo, 0);
    EXPECT_EQ(1, s.catalog.CatHeader.EntryCount);
    EXPECT_TRUE(CloseCatalog(s.catalog, fileNo));
}

TEST(CatalogNames, OperationsRefuseABadNameWithoutTouchingAFile)
{
    TempProgramDir dir;
    ScriptedUi ui;
    TestState s;
    markState(s.catalog);
    FieldDefs fields = defaultFieldDefs();
    CatalogHeader h;
    // Each bad name is refused by all three operations before any file is opened or made; the
    // checks after the loop confirm that no file appeared outside the directory, the session is
    // still marked and no box was shown.
    for (const char* bad : {"../ESCAPE", "A*", "..", "A\\B"}) {
        EXPECT_EQ(0, OpenCatalog(s.catalog, dir.path(), bad)) << bad;
        EXPECT_FALSE(ReadCatalogFormat(dir.path(), bad, fields, h)) << bad;
        EXPECT_FALSE(InitCatalogSetup(s.catalog, dir.path(), bad, fields, h));
    }
    EXPECT_TRUE(stateIsMarked(s.catalog));
    EXPECT_FALSE(FileExists(dir.file("*")));
    EXPECT_FALSE(FileExists(dir.path() + "/../ESCAPE.SET"));
    EXPECT_TRUE(ui.shown.empty());
}

} // namespace
} // namespace qiv
