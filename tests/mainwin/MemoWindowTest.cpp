// Edit > Memo and Edit > Remove Memo on the main window: the editor driven
// offscreen, the memo file's bytes and the Deleted panel.

#include "MainWindowFixture.h"
#include "support/DialogDriver.h"
#include "support/ParamNames.h"

#include "mainwin/MemoCommands.h"
#include "media/frmMemo.h"
#include "store/BrowseCursor.h"
#include "store/CatalogFiles.h"
#include "store/CatalogSession.h"
#include "store/Records.h"
#include "store/SafeOpen.h"

#include <QClipboard>
#include <QGuiApplication>

namespace qiv::test {
namespace {

// Pads a memo to the fixed record width kMemoLen with blanks, which is how each record sits in
// BOOKS.MEM. For example, rec("one") is "one" followed by kMemoLen-3 blanks. Expected memo files
// are built by joining these records in record order.
std::string rec(const std::string& text)
{
    return text + std::string(kMemoLen - text.size(), ' ');
}

class MemoWindowTest : public MainWindowTest
{
protected:
    // Each test starts from a freshly made BOOKS catalogue. The ASSERT ends the test at once if
    // loading fails. After loading, entries 1 to 3 are on disk and the current entry is the empty
    // new entry 4 (see MemoOfAnUnsavedNewEntryKeepsItsLinkThroughSave).
    void SetUp() override
    {
        makeBooks(kThree);
        ASSERT_TRUE(load());
    }
    // Reads entry n from the data file into CurEntry and displays it, so the memo commands and the
    // Deleted panel then act on entry n as they would after browsing to it.
    void show(int32_t n)
    {
        TestState& s = st;
        s.CurEntryNo = n;
        ASSERT_TRUE(ReadEntry(s.CurEntry, s.CatHeader, n, s.DatFile));
        window->DisplayEntry(s.CurEntry);
    }
    // Returns the whole BOOKS.MEM as raw bytes, so "\r\n" line breaks and trailing blanks are
    // compared exactly. memExists tells a memo file that was never created apart from an empty
    // one.
    std::string memFile() const { return TempProgramDir::readFile(dir.file("BOOKS.MEM")); }
    bool memExists() const { return FileExists(dir.file("BOOKS.MEM")); }
};

TEST_F(MemoWindowTest, OkStoresTheTypedMemoAndShowsSeeMemo)
{
    // Entry 2 has no memo yet, so OK appends the first record and links it as MemoRec 1.
    show(2);
    // The script acts on the frmMemo dialog that mnuEMemo_Click opens below. The same TestState st
    // is passed for all three of that call's state arguments.
    ModalScript script("frmMemo", [](QWidget* w) {
        EXPECT_EQ(QStringLiteral("Edit Memo"), w->windowTitle());
        auto* box = w->findChild<MemoTextBox*>("txtMemo");
        ASSERT_NE(nullptr, box);
        EXPECT_TRUE(box->text().isEmpty());
        EXPECT_EQ(kMemoLen, box->maxLength());
        typeText(box, "Red");
        // Enter is a new line in the memo, not OK.
        sendKey(box, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        typeText(box, "cover");
        EXPECT_TRUE(w->isVisible());
        click(w, "cmdOK");
    });
    EXPECT_TRUE(mnuEMemo_Click(*window, st, st, st));
    // "Red", Return and "cover" are stored as one record, with the line break written as "\r\n".
    EXPECT_EQ(rec("Red\r\ncover"), memFile());
    EXPECT_EQ(1, readBack(2).MemoRec);
    EXPECT_EQ(QStringLiteral("SEE MEMO"), window->panel(Panel::Deleted));
}

TEST_F(MemoWindowTest, EditorOpensOnTheStoredMemoAndRewritesItsRecord)
{
    // SaveMemo writes directly, without the editor. Entry 1 takes record 1 and entry 3 takes
    // record 2.
    show(1);
    ASSERT_EQ(MemoStatus::Done, SaveMemo(st, st, "one"));
    show(3);
    ASSERT_EQ(MemoStatus::Done, SaveMemo(st, st, "two\r\nlines"));
    {
        ModalScript script("frmMemo", [](QWidget* w) {
            auto* box = w->findChild<MemoTextBox*>("txtMemo");
            // The stored "\r\n" reaches the editor as a single "\n".
            EXPECT_EQ(QStringLiteral("two\nlines"), box->text());
            box->moveCursor(QTextCursor::End);
            typeText(box, "!");
            click(w, "cmdOK");
        });
        mnuEMemo_Click(*window, st, st, st);
    }
    // Record 2 is rewritten in place. No third record is appended, record 1 keeps its bytes, and
    // entry 3 stays linked to record 2.
    EXPECT_EQ(rec("one") + rec("two\r\nlines!"), memFile());
    EXPECT_EQ(2, readBack(3).MemoRec);
}

// Cancel, Escape and the frame's close all leave file and entry alone.
class MemoCancelTest : public MemoWindowTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(MemoCancelTest, LeavesFileAndEntryUnchanged)
{
    show(1);
    const std::string datBefore = TempProgramDir::readFile(dir.file("BOOKS.DAT"));
    // 0 is the Cancel button, 1 is Escape, 2 closes the dialog's frame.
    const int how = GetParam();
    ModalScript script("frmMemo", [how](QWidget* w) {
        auto* box = w->findChild<MemoTextBox*>("txtMemo");
        typeText(box, "never kept");
        if (how == 0)
            click(w, "cmdCancel");
        else if (how == 1)
            sendKey(box, Qt::Key_Escape);
        else
            w->close();
    });
    EXPECT_FALSE(mnuEMemo_Click(*window, st, st, st));
    // script.ran shows that the editor really opened, so the unchanged file comes from dismissing
    // it and not from the dialog never showing.
    EXPECT_TRUE(script.ran);
    EXPECT_FALSE(memExists());
    EXPECT_EQ(datBefore, TempProgramDir::readFile(dir.file("BOOKS.DAT")));
    EXPECT_EQ(0, st.CurEntry.MemoRec);
    EXPECT_EQ(QString(), window->panel(Panel::Deleted));
}

// The names label each row by its way of dismissing, so a failure shows which path broke.
INSTANTIATE_TEST_SUITE_P(Ways, MemoCancelTest, ::testing::Values(0, 1, 2), [](const auto& row) {
    return std::string(row.param == 0 ? "CancelButton" : row.param == 1 ? "Escape" : "FrameClose");
});

TEST_F(MemoWindowTest, BoxTakesNoMoreThan1420StoredCharacters)
{
    show(1);
    ModalScript script("frmMemo", [](QWidget* w) {
        auto* box = w->findChild<MemoTextBox*>("txtMemo");
        // One stored character is left free before the limit.
        box->setPlainText(QString(kMemoLen - 1, QLatin1Char('a')));
        box->moveCursor(QTextCursor::End);
        // A line break needs two characters: only one is left.
        sendKey(box, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        // The refused Return left the length at kMemoLen-1.
        EXPECT_EQ(kMemoLen - 1, box->storedLength());
        typeText(box, "bc"); // the 1421st character is refused
        EXPECT_EQ(kMemoLen, box->storedLength());
        // A paste is cut to what fits.
        box->moveCursor(QTextCursor::Start);
        // Selects the first 'a', so a paste may reuse exactly that one character's room.
        box->moveCursor(QTextCursor::Right, QTextCursor::KeepAnchor);
        QGuiApplication::clipboard()->setText(QStringLiteral("XYZ"));
        box->paste();
        // Of "XYZ" only "X" fits in the freed character, so the length stays at kMemoLen.
        EXPECT_EQ(kMemoLen, box->storedLength());
        click(w, "cmdOK");
    });
    mnuEMemo_Click(*window, st, st, st);
    // The first 'a' was replaced by "X", kMemoLen-2 'a's remain, and "b" took the last place. That
    // makes a full record with no padding.
    const std::string expected = "X" + std::string(kMemoLen - 2, 'a') + "b";
    EXPECT_EQ(expected, memFile()); // no blank at the end
}

TEST_F(MemoWindowTest, OkOnAnEmptyMemoLinksABlankRecord)
{
    show(3);
    // OK with nothing typed still stores a record.
    ModalScript script("frmMemo", [](QWidget* w) { click(w, "cmdOK"); });
    mnuEMemo_Click(*window, st, st, st);
    // The record is all blanks, yet it is linked and the panel shows SEE MEMO.
    EXPECT_EQ(rec(""), memFile());
    EXPECT_EQ(1, readBack(3).MemoRec);
    EXPECT_EQ(QStringLiteral("SEE MEMO"), window->panel(Panel::Deleted));
}

TEST_F(MemoWindowTest, RemoveMemoBlanksItAndClearsThePanel)
{
    // Entries 1 and 2 take records 1 and 2.
    show(1);
    ASSERT_EQ(MemoStatus::Done, SaveMemo(st, st, "one"));
    show(2);
    ASSERT_EQ(MemoStatus::Done, SaveMemo(st, st, "two"));
    show(1);
    EXPECT_EQ(QStringLiteral("SEE MEMO"), window->panel(Panel::Deleted));
    mnuERemoveMemo_Click(*window, st, st, st);
    // Removal blanks record 1 in place rather than shrinking the file, so record 2 keeps its
    // position.
    EXPECT_EQ(rec("") + rec("two"), memFile());
    EXPECT_EQ(0, readBack(1).MemoRec);
    EXPECT_EQ(QString(), window->panel(Panel::Deleted));

    // Again: nothing left to delete.
    ui.expectBox("No memo to delete.", AnsOK);
    // With MemoRec now 0, only the expected message box appears and the file is left as it was.
    mnuERemoveMemo_Click(*window, st, st, st);
    EXPECT_EQ(rec("") + rec("two"), memFile());
}

TEST_F(MemoWindowTest, RemoveOnADeletedEntryEmptiesThePanelUntilShownAgain)
{
    show(2);
    ASSERT_EQ(MemoStatus::Done, SaveMemo(st, st, "gone"));
    window->mnuEDeleteEntry_Click();
    show(2);
    // On a deleted entry that has a memo, the panel shows SEE MEMO rather than DELETED.
    EXPECT_EQ(QStringLiteral("SEE MEMO"), window->panel(Panel::Deleted));
    mnuERemoveMemo_Click(*window, st, st, st);
    // Removing the memo empties the panel instead of showing DELETED. DELETED comes back only when
    // the entry is shown again.
    EXPECT_EQ(QString(), window->panel(Panel::Deleted));
    show(2);
    EXPECT_EQ(QStringLiteral("DELETED"), window->panel(Panel::Deleted));
}

TEST_F(MemoWindowTest, MemoOfAnUnsavedNewEntryKeepsItsLinkThroughSave)
{
    ASSERT_EQ(4, st.CurEntryNo); // the empty new entry
    // Types the title into the unsaved new entry.
    type(0, "ASTER");
    {
        ModalScript script("frmMemo", [](QWidget* w) {
            typeText(w->findChild<MemoTextBox*>("txtMemo"), "new");
            click(w, "cmdOK");
        });
        mnuEMemo_Click(*window, st, st, st);
    }
    // The memo is written and linked while only three entries are on disk.
    EXPECT_EQ(3, countOnDisk());
    EXPECT_EQ(1, readBack(4).MemoRec);
    EXPECT_EQ(QStringLiteral("ASTER"), boxText(0)); // the screen is untouched
    window->mnuESaveEntry_Click();
    EXPECT_EQ(4, countOnDisk());
    const EntryRecord e = readBack(4);
    // The title is stored padded with blanks, and the link set before Save survives into the saved
    // entry.
    EXPECT_EQ("ASTER     ", e.Text[0]);
    EXPECT_EQ(1, e.MemoRec);
}

TEST_F(MemoWindowTest, MissingMemoIsReportedAndTheEditorOpensEmpty)
{
    show(1);
    // Points the entry at record 9 while no memo file exists at all.
    st.CurEntry.MemoRec = 9; // no memo file at all
    ui.expectBox("The memo of this entry is missing from the memo file.", AnsOK);
    ModalScript script("frmMemo", [](QWidget* w) {
        EXPECT_TRUE(w->findChild<MemoTextBox*>("txtMemo")->text().isEmpty());
        click(w, "cmdCancel");
    });
    mnuEMemo_Click(*window, st, st, st);
    // The report comes first and the editor still opens empty. Cancelling it creates no memo file.
    EXPECT_TRUE(script.ran);
    EXPECT_FALSE(memExists());
}

TEST(MemoScreenText, LineBreaksAndBytesRoundTrip)
{
    // The 0xE9 byte becomes é on screen and "\r\n" becomes "\n". Going back to memo bytes restores
    // both exactly.
    const std::string memo = "caf\xE9\r\n\r\nend";
    EXPECT_EQ(QStringLiteral(u"café\n\nend"), memoToScreen(memo));
    EXPECT_EQ(memo, memoFromScreen(memoToScreen(memo)));
}

} // namespace
} // namespace qiv::test
