// The key-field index layer: file names, opening with the program's boxes,
// and keeping every key index of the open catalogue in step with entries.

#include "store/KeyIndex.h"
#include "platform/IndexEngine.h"
#include "store/CatalogSession.h"
#include "store/Records.h"
#include "support/CatalogCheck.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/TestState.h"
#include "support/WriteFailure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <vector>

namespace qiv {
namespace {

using test::ScriptedUi;
using test::TempProgramDir;
using test::TestState;
using test::walkEntries;

// ---- file names ----------------------------------------------------------------

struct NameCase
{
    const char* catalog;
    int field;
    const char* file;
};

class IndexFileNameTest : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(IndexFileNameTest, NameFollowsCatalogueAndField)
{
    EXPECT_EQ(IndexFileName(GetParam().field, GetParam().catalog), GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(Table, IndexFileNameTest,
    ::testing::Values(NameCase {"ABC", 3, "ABCXXX03.WDX"}, NameCase {"A", 0, "AXXXXX00.WDX"},
        NameCase {"ABCDEF", 20, "ABCDEF20.WDX"},
        // Longer names are taken whole, so that
        // COLLECTS and COLLECTR keep apart.
        NameCase {"COLLECTS", 12, "COLLECTS12.WDX"}, NameCase {"COLLECTR", 12, "COLLECTR12.WDX"},
        NameCase {"BOOKCASE", 20, "BOOKCASE20.WDX"}, NameCase {"SEVENCH", 9, "SEVENCH09.WDX"},
        NameCase {"MY_BOOKS", 3, "MY_BOOKS03.WDX"}),
    [](const auto& row) { return std::string(row.param.catalog) + "_" + std::to_string(row.param.field); });

// ---- a catalogue in the program state --------------------------------------------

class KeyIndexTest : public ::testing::Test
{
protected:
    // Starts each test with no index handle open: InitIndexes sets up the index layer and
    // CloseAllIndexes drops anything a previous test left, so the later OpenIndexHandleCount
    // checks can expect 0.
    KeyIndexTest()
    {
        InitIndexes();
        CloseAllIndexes();
        // Fields: 0 plain (8), 1 key (10), 2 key and sum (30), 3 plain (5).
        st.catalog.DataDir = dir.path();
        st.catalog.CatName = "BOOKS";
        // Only fields 1 (AttrKey) and 2 (AttrKeySum) are keys, so two key indexes are expected;
        // fields 0 and 3 stay plain.
        st.catalog.Fields = defaultFieldDefs();
        setField(0, 8, AttrPlain);
        setField(1, 10, AttrKey);
        setField(2, 30, AttrKeySum);
        setField(3, 5, AttrPlain);
    }
    // Closes even after a failed assertion, so no handle leaks into the next test's handle count.
    ~KeyIndexTest() override { CloseAllIndexes(); }

    // Sets the width in the header and the attribute in Fields, then recomputes RecLen from every
    // width so the header matches the field widths.
    void setField(int f, int width, int16_t attr)
    {
        CatalogSession& s = st.catalog;
        s.CatHeader.FieldLen[static_cast<size_t>(f)] = static_cast<int16_t>(width);
        s.Fields[static_cast<size_t>(f)].Attr = attr;
        s.CatHeader.RecLen = static_cast<int16_t>(recordLengthFor(s.CatHeader.FieldLen));
    }

    // An entry with each used field's text padded to its width.
    EntryRecord entry(std::vector<std::string> texts) const
    {
        // The entry is active, so it counts as a real entry.
        EntryRecord e;
        e.Status = StatusActive;
        for (size_t f = 0; f < kFieldCount; ++f) {
            // Unused fields have width 0 and so get an empty text.
            const auto w = static_cast<size_t>(st.catalog.CatHeader.FieldLen[f]);
            std::string t = f < texts.size() ? texts[f] : "";
            // resize pads short text with blanks and cuts long text, e.g. "ROSE" in the 10-wide
            // field becomes ROSE and six blanks, as a record on disk would hold it.
            t.resize(w, ' ');
            e.Text[f] = t;
        }
        return e;
    }

    TempProgramDir dir;
    TestState st;
    // Slots are indexed by field number (keySlots[1], keySlots[2]); a Handle of -1 marks a slot
    // that is closed or whose open failed.
    KeyIndexSlots keySlots;
};

TEST_F(KeyIndexTest, OpenKeyIndexesCreatesMissingFilesSilently)
{
    ScriptedUi ui; // any box fails the test
    ASSERT_TRUE(OpenKeyIndexes(st.catalog, keySlots));
    // Two key fields give two indexes; the plain fields 0 and 3 get none.
    ASSERT_EQ(st.catalog.KeyIndexCount, 2);
    EXPECT_EQ(keySlots[1].FieldNo, 1);
    EXPECT_EQ(keySlots[2].FieldNo, 2);
    // An open index has a handle of 1 or more.
    EXPECT_GE(keySlots[1].Handle, 1);
    EXPECT_GE(keySlots[2].Handle, 1);
    // The name is "BOOKS" padded with X to six characters, then the two-digit field number, then
    // .WDX.
    EXPECT_TRUE(std::filesystem::exists(dir.file("BOOKSX01.WDX")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("BOOKSX02.WDX")));
    EXPECT_TRUE(CloseKeyIndexes(st.catalog, keySlots));
    EXPECT_EQ(keySlots[1].Handle, -1);
    // CloseKeyIndexes sets each slot's handle back to -1 and leaves no handle open.
    EXPECT_EQ(OpenIndexHandleCount(), 0);
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(KeyIndexTest, KeysAreCutToTwentyFourAndTrimmed)
{
    ScriptedUi ui;
    ASSERT_TRUE(OpenKeyIndexes(st.catalog, keySlots));
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // 26 letters and 4 blanks in the 30-wide field; ROSE and 6 blanks in the
    // 10-wide one.
    ASSERT_TRUE(AddEntryKeys(st.catalog, keySlots, entry({"x", "ROSE", letters}), 1));
    // A text equal to entry 1's in its first 24 characters has an equal key,
    // so entry order decides, though "A" sorts before "YZ".
    ASSERT_TRUE(AddEntryKeys(st.catalog, keySlots, entry({"x", "rose", letters.substr(0, 24) + "A"}), 2));
    // Both 24-character keys are A..X, so they are equal and entry 1 comes before entry 2 by entry
    // number.
    EXPECT_EQ(walkEntries(keySlots[2].Handle), (std::vector<int32_t> {1, 2}));
    // A search with the bare 24-letter key finds the first entry holding it.
    EXPECT_EQ(NdxFindKey(keySlots[2].Handle, letters.substr(0, 24)), 1);
    // Search text with trailing blanks finds the trimmed key ROSE; the next key is entry 2's rose.
    EXPECT_EQ(NdxFindKey(keySlots[1].Handle, "ROSE      "), 1);
    EXPECT_EQ(NdxNext(keySlots[1].Handle), 2);
    // The untrimmed texts of a sort build delete like trimmed ones.
    EXPECT_TRUE(DeleteEntryKeys(st.catalog, keySlots, entry({"x", "ROSE", letters}), 1));
    // Entry 1 is gone from both indexes, leaving only entry 2.
    EXPECT_EQ(walkEntries(keySlots[1].Handle), (std::vector<int32_t> {2}));
    EXPECT_EQ(walkEntries(keySlots[2].Handle), (std::vector<int32_t> {2}));
    EXPECT_TRUE(CloseKeyIndexes(st.catalog, keySlots));
}

TEST_F(KeyIndexTest, SavingThenDeletingAnEntryLeavesTheIndexesAsTheyWere)
{
    ScriptedUi ui;
    ASSERT_TRUE(OpenKeyIndexes(st.catalog, keySlots));
    ASSERT_TRUE(AddEntryKeys(st.catalog, keySlots, entry({"a", "TULIP", "Blue"}), 1));
    ASSERT_TRUE(AddEntryKeys(st.catalog, keySlots, entry({"b", "ROSE", "Red"}), 2));
    ASSERT_TRUE(AddEntryKeys(st.catalog, keySlots, entry({"c", "ROSE", "red"}), 3));
    EXPECT_TRUE(CloseKeyIndexes(st.catalog, keySlots));

    // Opens, walks both key indexes and closes again, so each snapshot reads what was committed to
    // the files.
    auto snapshot = [&] {
        EXPECT_TRUE(OpenKeyIndexes(st.catalog, keySlots));
        std::vector<std::vector<int32_t>> v {walkEntries(keySlots[1].Handle), walkEntries(keySlots[2].Handle)};
        EXPECT_TRUE(CloseKeyIndexes(st.catalog, keySlots));
        return v;
    };
    const auto before = snapshot();
    // ROSE (2) and rose (3) compare as equal keys and sort before TULIP (1), in entry-number
    // order; plain byte order would put rose after TULIP.
    ASSERT_EQ(before[0], (std::vector<int32_t> {2, 3, 1}));

    // Save a new entry 4, then delete it, each within its own open and close.
    const EntryRecord e4 = entry({"d", "ROSE", "Purple"});
    ASSERT_TRUE(OpenKeyIndexes(st.catalog, keySlots));
    ASSERT_TRUE(AddEntryKeys(st.catalog, keySlots, e4, 4));
    EXPECT_TRUE(CloseKeyIndexes(st.catalog, keySlots));
    // Entry 4's ROSE joins the equal keys after entries 2 and 3, ahead of TULIP.
    EXPECT_EQ(snapshot()[0], (std::vector<int32_t> {2, 3, 4, 1}));
    ASSERT_TRUE(OpenKeyIndexes(st.catalog, keySlots));
    ASSERT_TRUE(DeleteEntryKeys(st.catalog, keySlots, e4, 4));
    EXPECT_TRUE(CloseKeyIndexes(st.catalog, keySlots));
    // Both indexes are back exactly as before the save.
    EXPECT_EQ(snapshot(), before);

    // Deleting a key that is not there is no failure.
    ASSERT_TRUE(OpenKeyIndexes(st.catalog, keySlots));
    // The keys of entry 4 are no longer in the index, yet the delete still succeeds.
    EXPECT_TRUE(DeleteEntryKeys(st.catalog, keySlots, e4, 4));
    EXPECT_TRUE(CloseKeyIndexes(st.catalog, keySlots));
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(KeyIndexTest, CatalogueWithoutKeyFieldsHasNoIndexes)
{
    ScriptedUi ui;
    // Field 1 is made plain and field 2 becomes AttrSum, a sum field that is not a key, so no
    // field needs an index.
    setField(1, 10, AttrPlain);
    setField(2, 30, AttrSum);
    ASSERT_TRUE(OpenKeyIndexes(st.catalog, keySlots));
    EXPECT_EQ(st.catalog.KeyIndexCount, 0);
    // With no key index, adding and deleting keys do nothing and succeed.
    EXPECT_TRUE(AddEntryKeys(st.catalog, keySlots, entry({"a", "b", "c"}), 1));
    EXPECT_TRUE(DeleteEntryKeys(st.catalog, keySlots, entry({"a", "b", "c"}), 1));
    EXPECT_TRUE(CloseKeyIndexes(st.catalog, keySlots));
    // CreateKeyIndexes answers false when the catalogue has no key field.
    EXPECT_FALSE(CreateKeyIndexes(st.catalog, keySlots, st.catalog.Fields, st.catalog.CatHeader));
    EXPECT_EQ(OpenIndexHandleCount(), 0);
    // No index file was made at all.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(KeyIndexTest, CreateKeyIndexesEmptiesExistingIndexes)
{
    ScriptedUi ui;
    ASSERT_TRUE(OpenKeyIndexes(st.catalog, keySlots));
    ASSERT_TRUE(AddEntryKeys(st.catalog, keySlots, entry({"a", "TULIP", "Blue"}), 1));
    EXPECT_TRUE(CloseKeyIndexes(st.catalog, keySlots));

    // Re-creating the indexes leaves both open, with the entry added earlier gone.
    ASSERT_TRUE(CreateKeyIndexes(st.catalog, keySlots, st.catalog.Fields, st.catalog.CatHeader));
    EXPECT_EQ(st.catalog.KeyIndexCount, 2);
    EXPECT_TRUE(walkEntries(keySlots[1].Handle).empty());
    EXPECT_TRUE(walkEntries(keySlots[2].Handle).empty());
    EXPECT_TRUE(CloseKeyIndexes(st.catalog, keySlots));
}

TEST_F(KeyIndexTest, EndsOfTheIndexAnswerZero)
{
    ScriptedUi ui;
    // Opens one field's index directly, by field number, outside the slots.
    int16_t h = OpenFieldIndex(st.catalog, 1, st.catalog.CatHeader, st.catalog.CatName, NdxOpenOrCreate);
    ASSERT_GE(h, 1);
    // NdxFirst on an empty index shows this box and returns -1.
    ui.expectBox("Error Getting Key", AnsOK); // an empty index has no first key
    EXPECT_EQ(NdxFirst(h), -1);
    // Arguments are key, entry number, then order.
    ASSERT_TRUE(NdxAddKey(h, "ROSE", 7, 0));
    ASSERT_TRUE(NdxAddKey(h, "TULIP", 8, 0));
    EXPECT_EQ(NdxFirst(h), 7);
    // Prev before the first key and Next past the last key both give 0.
    EXPECT_EQ(NdxPrev(h), 0);
    EXPECT_EQ(NdxNext(h), 8);
    EXPECT_EQ(NdxNext(h), 0);
    // The failed Next left the cursor on TULIP, so Prev goes back to ROSE's entry 7.
    EXPECT_EQ(NdxPrev(h), 7); // the cursor stayed on the last key
    // A search past every key gives 0.
    EXPECT_EQ(NdxFindKey(h, "ZEBRA"), 0);
    // A search finds the first key at or after its text: "S" falls between ROSE and TULIP, so
    // TULIP's entry 8 is found.
    EXPECT_EQ(NdxFindKey(h, "S   "), 8);
    EXPECT_TRUE(NdxClose(h));
}

TEST_F(KeyIndexTest, OrderBelowOneCountsAsZero)
{
    ScriptedUi ui;
    // NdxCreate works for any field, including the plain field 3.
    int16_t h = OpenFieldIndex(st.catalog, 3, st.catalog.CatHeader, st.catalog.CatName, NdxCreate);
    ASSERT_TRUE(NdxAddKey(h, "SAME", 5, -3));
    ASSERT_TRUE(NdxAddKey(h, "SAME", 4, 0));
    ASSERT_TRUE(NdxAddKey(h, "SAME", 3, 1));
    // -3 went in as 0: entry 4 (order 0) before 5 (order 0), then 3 (order 1).
    EXPECT_EQ(walkEntries(h), (std::vector<int32_t> {4, 5, 3}));
    EXPECT_TRUE(NdxClose(h));
}

TEST_F(KeyIndexTest, ForeignFileGivesOneBoxAndItsSlotIsNotUsedAgain)
{
    const std::string alien = dir.file("BOOKSX01.WDX");
    const std::string bytes = "not an index file at all" + std::string(1000, '.');
    TempProgramDir::writeFile(alien, bytes);

    ScriptedUi ui;
    // The foreign file is reported as damaged, with a hint that re-indexing rebuilds it.
    ui.expectBox("BOOKSX01.WDX is damaged. Re-indexing the catalogue rebuilds it.", AnsOK);
    const IoResult opened = OpenKeyIndexes(st.catalog, keySlots);
    // The result is false; reported says a box has already been shown, and err holds kErrDamaged.
    EXPECT_FALSE(opened);
    EXPECT_TRUE(opened.reported);
    EXPECT_EQ(opened.err, kErrDamaged);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].title, "ERROR OPENING INDEX FILE");
    EXPECT_EQ(ui.shown[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(ui.shown[0].buttons, MsgButtons::OK);
    // Both key fields still count, but only slot 2 holds an open handle.
    ASSERT_EQ(st.catalog.KeyIndexCount, 2);
    EXPECT_EQ(keySlots[1].Handle, -1);
    EXPECT_GE(keySlots[2].Handle, 1);

    // The slot whose open failed is left out without another box: the
    // command has been told. The good one is kept.
    const IoResult added = AddEntryKeys(st.catalog, keySlots, entry({"a", "ROSE", "Red"}), 1);
    // The failed slot is skipped without a second box, and the result is still false and reported,
    // so the caller knows the entry was not fully indexed.
    EXPECT_FALSE(added);
    EXPECT_TRUE(added.reported);
    // The good index still receives the key.
    EXPECT_EQ(walkEntries(keySlots[2].Handle), (std::vector<int32_t> {1}));
    EXPECT_FALSE(DeleteEntryKeys(st.catalog, keySlots, entry({"a", "ROSE", "Red"}), 1));
    // A handle of -1 gives 0 from Next, Prev and Find without a box, but First shows its "Error
    // Getting Key" box and returns -1.
    EXPECT_EQ(NdxNext(-1), 0);
    EXPECT_EQ(NdxPrev(-1), 0);
    EXPECT_EQ(NdxFindKey(-1, "A"), 0);
    ui.expectBox("Error Getting Key", AnsOK);
    EXPECT_EQ(NdxFirst(-1), -1);
    EXPECT_TRUE(CloseKeyIndexes(st.catalog, keySlots)); // the good one commits; -1 is no error
    // Two boxes in all: one from the open and one from NdxFirst.
    EXPECT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(OpenIndexHandleCount(), 0);
    // The foreign file is left byte for byte as it was.
    EXPECT_EQ(TempProgramDir::readFile(alien), bytes);
}

TEST_F(KeyIndexTest, AFullDiskGivesOneBoxForAllTheIndexesAndKeepsNoPart)
{
    ScriptedUi ui;
    ASSERT_TRUE(OpenKeyIndexes(st.catalog, keySlots));
    ASSERT_TRUE(AddEntryKeys(st.catalog, keySlots, entry({"a", "TULIP", "Blue"}), 1));
    ASSERT_TRUE(CloseKeyIndexes(st.catalog, keySlots));

    ASSERT_TRUE(OpenKeyIndexes(st.catalog, keySlots));
    ASSERT_TRUE(AddEntryKeys(st.catalog, keySlots, entry({"b", "ROSE", "Red"}), 2));
    ui.expectBox("Error Closing Index File: the disk holding BOOKSX01.WDX is full.", AnsOK);
    {
        // Writes in this scope fail with ENOSPC, so neither index can commit entry 2's key when it
        // is closed.
        test::FailWrite fail(1, ENOSPC, test::FailWrite::Persist::Yes);
        const IoResult r = CloseKeyIndexes(st.catalog, keySlots);
        EXPECT_FALSE(r);
        EXPECT_TRUE(r.reported);
        EXPECT_EQ(ENOSPC, r.err);
    }
    // Both indexes fail, but only one box is shown.
    EXPECT_EQ(1u, ui.shown.size());
    EXPECT_EQ(OpenIndexHandleCount(), 0);
    // Neither index keeps the key that could not be committed.
    ASSERT_TRUE(OpenKeyIndexes(st.catalog, keySlots));
    // Entry 2 was added to both indexes before the failed close, yet neither kept it: only entry 1
    // remains.
    EXPECT_EQ(walkEntries(keySlots[1].Handle), (std::vector<int32_t> {1}));
    EXPECT_EQ(walkEntries(keySlots[2].Handle), (std::vector<int32_t> {1}));
    EXPECT_TRUE(CloseKeyIndexes(st.catalog, keySlots));
}

TEST_F(KeyIndexTest, CreateKeyIndexesStopsAtAFailureAndClosesWhatItOpened)
{
    // A directory where the second index file belongs cannot be replaced.
    std::filesystem::create_directory(dir.file("BOOKSX02.WDX"));
    ScriptedUi ui;
    ui.expectBox("BOOKSX02.WDX is damaged. Re-indexing the catalogue rebuilds it.", AnsOK);
    // Field 1's index opens, field 2's fails, and CreateKeyIndexes stops there.
    EXPECT_FALSE(CreateKeyIndexes(st.catalog, keySlots, st.catalog.Fields, st.catalog.CatHeader));
    EXPECT_EQ(ui.shown.at(0).title, "ERROR OPENING INDEX FILE");
    // After the failure the count is reset and slot 1 is closed again, so no handle stays open.
    EXPECT_EQ(st.catalog.KeyIndexCount, 0);
    EXPECT_EQ(keySlots[1].Handle, -1);
    EXPECT_EQ(OpenIndexHandleCount(), 0);
    EXPECT_TRUE(CloseKeyIndexes(st.catalog, keySlots)); // nothing left to close, so no box
}

TEST_F(KeyIndexTest, CataloguesSharingSixCharactersKeepTheirOwnIndexes)
{
    ScriptedUi ui;
    // COLLECTS and COLLECTR share their first six characters; whole names keep their index files
    // apart.
    st.catalog.CatName = "COLLECTS";
    ASSERT_TRUE(OpenKeyIndexes(st.catalog, keySlots));
    ASSERT_TRUE(AddEntryKeys(st.catalog, keySlots, entry({"", "STAMP"}), 1));
    EXPECT_TRUE(CloseKeyIndexes(st.catalog, keySlots));
    st.catalog.CatName = "COLLECTR";
    ASSERT_TRUE(OpenKeyIndexes(st.catalog, keySlots));
    // The second catalogue's index does not see the first catalogue's STAMP key.
    EXPECT_TRUE(walkEntries(keySlots[1].Handle).empty());
    EXPECT_TRUE(CloseKeyIndexes(st.catalog, keySlots));
    EXPECT_TRUE(std::filesystem::exists(dir.file("COLLECTS01.WDX")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("COLLECTR01.WDX")));
}

TEST_F(KeyIndexTest, DeletingIndexFiles)
{
    ScriptedUi ui;
    ASSERT_TRUE(OpenKeyIndexes(st.catalog, keySlots));
    EXPECT_TRUE(CloseKeyIndexes(st.catalog, keySlots));
    TempProgramDir::writeFile(dir.file("BOOKSX03.WDX"), "a plain field's sort index");
    // DeleteFieldIndex removes one field's file, whatever that field's attribute is.
    EXPECT_TRUE(DeleteFieldIndex(st.catalog, 3, "BOOKS"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("BOOKSX03.WDX")));
    EXPECT_TRUE(DeleteFieldIndex(st.catalog, 3, "BOOKS")); // missing: no error, no box

    // Removes the key index files; with field 3's file already gone, the folder is empty.
    EXPECT_TRUE(DeleteKeyIndexFiles(st.catalog));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    // The next open in mode 0 makes the index anew, empty, without a box.
    ASSERT_TRUE(OpenKeyIndexes(st.catalog, keySlots));
    EXPECT_TRUE(walkEntries(keySlots[1].Handle).empty());
    EXPECT_TRUE(CloseKeyIndexes(st.catalog, keySlots));
    EXPECT_TRUE(ui.shown.empty());
}

} // namespace
} // namespace qiv

namespace qiv::test {
namespace {

TEST(KeyIndexNames, OnlyACataloguesOwnNameAndFieldsMakeAFileName)
{
    TempProgramDir dir;
    ScriptedUi ui;
    // IndexFileName returns an empty name for a catalogue name that holds a path, and for field
    // numbers outside the range the table uses (0 to 20).
    EXPECT_EQ("", IndexFileName(3, "../../x"));
    EXPECT_EQ("", IndexFileName(21, "BOOKS"));
    EXPECT_EQ("", IndexFileName(-1, "BOOKS"));
    const std::string outside = dir.file("x03.WDX");
    TempProgramDir::writeFile(outside, "keep");
    TestState st;
    st.catalog.DataDir = dir.file("sub");
    // "../x" from DataDir/sub would reach x03.WDX in the temporary folder; the delete refuses the
    // name instead, so that file keeps its contents.
    EXPECT_FALSE(DeleteFieldIndex(st.catalog, 3, "../x"));
    EXPECT_EQ("keep", TempProgramDir::readFile(outside));
    ui.expectBox("The index file name could not be made from the catalogue name.", AnsOK);
    // OpenFieldIndex returns -1 and shows a box when no file name can be made.
    EXPECT_EQ(-1, OpenFieldIndex(st.catalog, 3, st.catalog.CatHeader, "../x", 0));
    EXPECT_EQ("ERROR OPENING INDEX FILE", ui.shown.back().title);
}

} // namespace
} // namespace qiv::test
