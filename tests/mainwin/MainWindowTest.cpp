// The main window driven as a user would: start-up, the security gate, the
// field screen and the entry commands, checked against the bytes and the
// key index they leave behind.

#include "MainWindowFixture.h"

#include "dialogs/Twips.h"
#include "platform/IndexEngine.h"
#include "store/BrowseCursor.h"
#include "store/CatalogFiles.h"
#include "store/CatalogFormat.h"
#include "store/CatalogSession.h"
#include "store/KeyIndex.h"
#include "store/ProgramSettings.h"
#include "store/Records.h"
#include "store/SwitchOver.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace qiv::test {
namespace {

TEST_F(MainWindowTest, StartsOnTheLastCatalogueWithItsPanels)
{
    makeBooks(kThree);
    ASSERT_TRUE(load());
    EXPECT_EQ("BOOKS", st.CatName);
    EXPECT_EQ(QStringLiteral("QIVANTA Your Holdings - WIN'95 v3.15a"), window->windowTitle());
    EXPECT_EQ(QStringLiteral("Entry # 4"), window->panel(Panel::Entry));
    EXPECT_EQ(QStringLiteral("BOOKS"), window->panel(Panel::CatName));
    EXPECT_EQ(QStringLiteral("UNSORTED"), window->panel(Panel::Sorted));
    EXPECT_EQ(QStringLiteral("MAIN WINDOW"), window->panel(Panel::RptDest));
    EXPECT_EQ(QStringLiteral("Make Entries"), window->panel(Panel::SearchMode));
    // Three used fields shown; the key field marked; the sum field marked.
    FieldScreen* screen = window->fieldScreen();
    EXPECT_TRUE(screen->box(2)->isVisible());
    EXPECT_FALSE(screen->box(3)->isVisible());
    EXPECT_EQ(10, screen->box(0)->maxLength());
    EXPECT_EQ(QStringLiteral("Title         "), screen->label(0)->text());
    EXPECT_TRUE(screen->keyIcon(0).Shown);
    EXPECT_FALSE(screen->keyIcon(1).Shown);
    EXPECT_TRUE(screen->sumIcon(2).Shown);
    // One key field: one speed-search item.
    EXPECT_TRUE(window->action(Command::VSpeed1)->isVisible());
    EXPECT_EQ(QStringLiteral("Search for Title         "), window->action(Command::VSpeed1)->text());
    EXPECT_FALSE(window->action(Command::VSpeed2)->isVisible());
}

// The key index is opened ahead of the first Save, but only once the window
// has been painted: its log file beside it shows when it is open.
TEST_F(MainWindowTest, KeyIndexIsOpenedAfterTheFirstPaintNotBefore)
{
    makeBooks(kThree);
    CloseAllIndexes(); // as in a fresh process
    window = std::make_unique<frmQIVMain>(windowPieces());
    ASSERT_TRUE(window->Form_Load());
    const std::string wal = st.DataDir + "/" + IndexFileName(0, "BOOKS") + "-wal";
    QApplication::processEvents();
    EXPECT_FALSE(std::filesystem::exists(wal));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTRY_VERIFY(std::filesystem::exists(wal));
    EXPECT_EQ(0, OpenIndexHandleCount()); // open, idle, for the Save
    type(0, "ASTER");
    ASSERT_TRUE(window->trigger(Command::ESaveEntry));
    EXPECT_EQ((std::vector<int32_t> {4, 2, 3, 1}), indexOrder(0));
}

TEST_F(MainWindowTest, SaveOfANewEntryRaisesTheCountAndIndexesIt)
{
    makeBooks(kThree);
    ASSERT_TRUE(load());
    type(0, "ASTER");
    type(1, "Lee");
    ASSERT_TRUE(window->trigger(Command::ESaveEntry));
    EXPECT_EQ(4, st.CatHeader.EntryCount);
    EXPECT_EQ(4, countOnDisk());
    const EntryRecord e = readBack(4);
    EXPECT_EQ(StatusActive, e.Status);
    EXPECT_EQ("ASTER     ", e.Text[0]);
    EXPECT_EQ("Lee     ", e.Text[1]);
    EXPECT_EQ((std::vector<int32_t> {4, 2, 3, 1}), indexOrder(0));
    // The screen is ready for the next new entry.
    EXPECT_EQ(QStringLiteral("Entry # 5"), window->panel(Panel::Entry));
    EXPECT_EQ(QStringLiteral("Make Entries"), window->panel(Panel::SearchMode));
    EXPECT_TRUE(boxText(0).isEmpty());
}

// A catalogue at its limit: the new-entry screen offers no number that
// cannot be stored, and Save says the catalogue is full rather than only
// that the entry could not be saved.
TEST_F(MainWindowTest, AFullCatalogueOffersNoNewEntryNumberAndSaveSaysWhy)
{
    makeBooks(kThree);
    ASSERT_TRUE(load());
    st.CatHeader.EntryCount = kMaxWholeSingle; // the count such a catalogue holds
    ASSERT_TRUE(window->trigger(Command::EEraseScreen));
    EXPECT_EQ(QStringLiteral("CATALOG FULL"), window->panel(Panel::Entry));
    type(0, "ASTER");
    ui.expectBox("Catalog BOOKS is full: it holds 16,777,216 entries, the most a catalog can hold, so the new entry "
                 "was not saved. Nothing was changed.",
        AnsOK);
    ASSERT_TRUE(window->trigger(Command::ESaveEntry));
    EXPECT_EQ(kMaxWholeSingle, st.CatHeader.EntryCount);
    EXPECT_EQ(3, countOnDisk());
    EXPECT_EQ(QStringLiteral("ASTER"), boxText(0)) << "the typing stays on the screen";
    st.CatHeader.EntryCount = 3; // what the file holds, for the shut-down's write
}

TEST_F(MainWindowTest, SaveOfAnExistingEntryMovesItsKey)
{
    makeBooks(kThree);
    ASSERT_TRUE(load());
    TestState& s = st;
    showEntry(1);
    type(0, "ZINNIA");
    window->mnuESaveEntry_Click();
    EXPECT_EQ(3, s.CatHeader.EntryCount);
    EXPECT_EQ("ZINNIA    ", readBack(1).Text[0]);
    EXPECT_EQ((std::vector<int32_t> {2, 3, 1}), indexOrder(0));
    EXPECT_EQ(QStringLiteral("ZINNIA"), boxText(0)); // still shown
}

TEST_F(MainWindowTest, DeleteUndeleteAndSaveOfADeletedEntry)
{
    makeBooks(kThree);
    ASSERT_TRUE(load());
    showEntry(2);
    type(1, "Changed"); // not stored by Delete
    window->mnuEDeleteEntry_Click();
    EXPECT_EQ(StatusDeleted, readBack(2).Status);
    EXPECT_EQ("Jones   ", readBack(2).Text[1]);
    EXPECT_EQ(QStringLiteral("DELETED"), window->panel(Panel::Deleted));
    EXPECT_EQ((std::vector<int32_t> {3, 1}), indexOrder(0));

    // Undelete puts the key back, so alphabetical searches find it again.
    window->mnuEUndeleteEntry_Click();
    EXPECT_EQ(StatusActive, readBack(2).Status);
    EXPECT_EQ(QString(), window->panel(Panel::Deleted));
    EXPECT_EQ((std::vector<int32_t> {2, 3, 1}), indexOrder(0));
    window->mnuEUndeleteEntry_Click(); // active: nothing happens
    EXPECT_EQ((std::vector<int32_t> {2, 3, 1}), indexOrder(0));

    // Delete of a deleted entry saves the screen as an active entry.
    window->mnuEDeleteEntry_Click();
    window->mnuEDeleteEntry_Click();
    EXPECT_EQ(StatusActive, readBack(2).Status);
    EXPECT_EQ("Changed ", readBack(2).Text[1]);
    EXPECT_EQ((std::vector<int32_t> {2, 3, 1}), indexOrder(0));
}

TEST_F(MainWindowTest, DeleteOnTheNewEntryScreenWritesNothing)
{
    makeBooks(kThree);
    ASSERT_TRUE(load());
    const std::string before = TempProgramDir::readFile(books->datPath());
    type(0, "GHOST");
    window->mnuEDeleteEntry_Click();
    window->mnuEUndeleteEntry_Click();
    EXPECT_EQ(before, TempProgramDir::readFile(books->datPath()));
    EXPECT_EQ(3, st.CatHeader.EntryCount);
}

TEST_F(MainWindowTest, SaveCutsPastedTextToTheFieldWidth)
{
    makeBooks(kThree);
    ASSERT_TRUE(load());
    // Box 20 has no box limit of its own; a long text must not spill.
    window->fieldScreen()->box(0)->setMaxLength(32767);
    type(0, "CHRYSANTHEMUM-LONG");
    window->mnuESaveEntry_Click();
    const EntryRecord e = readBack(4);
    EXPECT_EQ("CHRYSANTHE", e.Text[0]);
    EXPECT_EQ("        ", e.Text[1]);
}

TEST_F(MainWindowTest, CopyCommands)
{
    makeBooks(kThree);
    ASSERT_TRUE(load());
    // On the new-entry screen of three entries, Copy Last copies entry 3.
    window->mnuECopyLast_Click();
    EXPECT_EQ(QStringLiteral("MAPLE"), boxText(0));
    EXPECT_EQ(4, st.CurEntryNo);

    ui.expectNumber("Copy Any Previous", "1");
    EXPECT_TRUE(window->mnuECopyPrev_Click());
    EXPECT_EQ(QStringLiteral("ORCHID"), boxText(0));

    for (const char* bad : {"0", "4", "99999999999"}) {
        ui.expectNumber("Copy Any Previous", bad);
        ui.expectBox("Entry number is out of range.", AnsOK);
        EXPECT_FALSE(window->mnuECopyPrev_Click());
    }
    // A cancelled prompt copies nothing (no out-of-range box follows it).
    ui.expectNumber("Copy Any Previous", ScriptedUi::Cancel);
    EXPECT_FALSE(window->mnuECopyPrev_Click());
    EXPECT_EQ(QStringLiteral("ORCHID"), boxText(0));

    // Ctrl+F3 copies the field that last had the focus from the entry before.
    window->mnuEEraseScreen_Click();
    activate();
    window->fieldScreen()->box(1)->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(1, window->focusedField());
    QTest::keyClick(window->fieldScreen()->box(1), Qt::Key_F3, Qt::ControlModifier);
    EXPECT_EQ(QStringLiteral("Brown"), boxText(1));
    EXPECT_TRUE(boxText(0).isEmpty());
}

TEST_F(MainWindowTest, CopyCommandsAtEntryOneDoNothing)
{
    makeBooks(kThree);
    ASSERT_TRUE(load());
    showEntry(1);
    window->mnuECopyLast_Click();
    window->CopyFieldFromLast();
    EXPECT_EQ(QStringLiteral("ORCHID"), boxText(0));
    EXPECT_EQ(QStringLiteral("Smith"), boxText(1));
}

TEST_F(MainWindowTest, DeleteAfterEraseScreenStoresNothing)
{
    makeBooks(kThree);
    ASSERT_TRUE(load());
    TestState& s = st;
    showEntry(2);
    window->mnuEDeleteEntry_Click();
    ASSERT_EQ(StatusDeleted, readBack(2).Status);
    window->mnuEEraseScreen_Click(); // keeps the deleted status in CurEntry
    type(0, "UNWANTED");
    const std::string before = TempProgramDir::readFile(books->datPath());
    window->mnuEDeleteEntry_Click();
    EXPECT_EQ(3, s.CatHeader.EntryCount);
    EXPECT_EQ(before, TempProgramDir::readFile(books->datPath()));
    EXPECT_EQ((std::vector<int32_t> {3, 1}), indexOrder(0));
}

TEST_F(MainWindowTest, FieldBoxesTakeOnlyWhatTheCatalogueCanStore)
{
    makeBooks(kThree);
    ASSERT_TRUE(load());
    FieldBox* box = window->fieldScreen()->box(1);
    box->insertFiltered(QString::fromUtf8("a\tb"
                                          "\xC5\x90"
                                          "c"
                                          "\xC3\xA9"));
    EXPECT_EQ(QString::fromUtf8("abc"
                                "\xC3\xA9"),
        box->text()); // tab and O-double-acute dropped
    EXPECT_GE(ui.beeps, 1);
}

QString nameOf(std::string_view name)
{
    return QString::fromStdString(std::string(name));
}

// Scripts and the accessibility tree reach the commands by object name: each
// name finds the item or button the window itself uses, in its own menu, in
// table order, with its caption and shortcut.
TEST_F(MainWindowTest, EachCommandIsFoundByItsObjectNameInItsMenu)
{
    makeBooks(kThree);
    ASSERT_TRUE(load());
    QMenuBar* bar = window->menuBar();
    for (const MenuDef& m : menuTable()) {
        QMenu* menu = bar->findChild<QMenu*>(nameOf(m.objectName));
        ASSERT_NE(nullptr, menu) << m.objectName;
        EXPECT_EQ(nameOf(m.caption), menu->title());
        QStringList inMenu;
        for (const QAction* a : menu->actions())
            inMenu << a->objectName();
        QStringList inTable;
        for (const CommandDef& d : commandTable())
            if (d.menu == m.menu)
                inTable << nameOf(d.objectName);
        EXPECT_EQ(inTable, inMenu) << m.objectName;
    }
    for (const CommandDef& d : commandTable()) {
        const QString name = nameOf(d.objectName);
        if (d.kind == CommandKind::Button) {
            EXPECT_EQ(window->button(d.command), window->findChild<QPushButton*>(name)) << d.objectName;
            EXPECT_EQ(nameOf(d.caption), window->button(d.command)->text());
            continue;
        }
        QAction* a = window->findChild<QAction*>(name);
        ASSERT_NE(nullptr, a) << d.objectName;
        EXPECT_EQ(d.kind == CommandKind::Separator, a->isSeparator()) << d.objectName;
        if (d.kind == CommandKind::Separator)
            continue;
        EXPECT_EQ(window->action(d.command), a) << d.objectName;
        EXPECT_EQ(QKeySequence(nameOf(d.shortcut)), a->shortcut()) << d.objectName;
        if (!d.caption.empty()) { // the speed searches take their field's label
            EXPECT_EQ(nameOf(d.caption), a->text()) << d.objectName;
        }
    }
}

TEST_F(MainWindowTest, ButtonsStandWhereTheyAreDesigned)
{
    makeBooks(kThree);
    ASSERT_TRUE(load());
    const struct
    {
        Command button;
        int leftTw;
    } buttons[] = {{Command::ButtonPrevious, 0}, {Command::ButtonNext, 1080}, {Command::ButtonCopyLast, 2280},
        {Command::ButtonDelete, 3480}, {Command::ButtonSave, 4680}, {Command::ButtonAlpha, 5880},
        {Command::ButtonClear, 7080}, {Command::ButtonSequential, 8280}};
    for (const auto& b : buttons)
        EXPECT_EQ(twipsToPx(b.leftTw), window->button(b.button)->x()) << objectNameOf(b.button);
    EXPECT_EQ(twipsToPx(1092), window->button(Command::ButtonPrevious)->width());
    EXPECT_EQ(QStringLiteral("Alpha "), window->button(Command::ButtonAlpha)->text());
}

TEST_F(MainWindowTest, EnterMovesToTheNextShownBoxAndWraps)
{
    makeBooks(kThree);
    ASSERT_TRUE(load());
    FieldScreen* screen = window->fieldScreen();
    EXPECT_EQ(1, screen->nextShownBox(0));
    EXPECT_EQ(0, screen->nextShownBox(2));
    activate();
    screen->box(2)->setFocus();
    QTest::keyClick(screen->box(2), Qt::Key_Return);
    EXPECT_TRUE(screen->box(0)->hasFocus());
    EXPECT_TRUE(boxText(2).isEmpty()); // Enter inserts nothing
}

TEST_F(MainWindowTest, DeletedAndMemoPanelTexts)
{
    makeBooks(kThree);
    ASSERT_TRUE(load());
    EntryRecord e = books->entry({"X"}, StatusDeleted);
    window->DisplayEntry(e);
    EXPECT_EQ(QStringLiteral("DELETED"), window->panel(Panel::Deleted));
    e.MemoRec = 3;
    window->DisplayEntry(e);
    EXPECT_EQ(QStringLiteral("SEE MEMO"), window->panel(Panel::Deleted));
    window->DisplayEntry(books->entry({"Y"}));
    EXPECT_EQ(QString(), window->panel(Panel::Deleted));
}

TEST_F(MainWindowTest, ShutDownWritesHeaderAndSettings)
{
    makeBooks(kThree);
    ASSERT_TRUE(load());
    // Spoil the count on disk: closing must write the header back.
    {
        std::string dat = TempProgramDir::readFile(books->datPath());
        dat[3] = 0;
        TempProgramDir::writeFile(books->datPath(), dat);
    }
    ASSERT_EQ(0, countOnDisk());
    st.CatSettings.PageLength = 42;
    window->close();
    EXPECT_EQ(3, countOnDisk());
    const std::string set = TempProgramDir::readFile(books->setPath());
    ASSERT_GE(set.size(), 384u);
    EXPECT_EQ(42, static_cast<unsigned char>(set[382]));
}

TEST_F(MainWindowTest, WithoutACatalogueNothingIsWrittenAndCommandsAreGrey)
{
    writeLock(999);
    ASSERT_TRUE(load());
    EXPECT_TRUE(st.CatName.empty());
    EXPECT_FALSE(window->commands().isEnabled(Command::ESaveEntry));
    EXPECT_FALSE(window->action(Command::ESaveEntry)->isEnabled());
    EXPECT_FALSE(window->button(Command::ButtonSave)->isEnabled());
    EXPECT_TRUE(window->action(Command::USetSecurityCode)->isEnabled());
    // The macros belong to a catalogue: without one there is nothing to set up.
    EXPECT_FALSE(window->action(Command::USetupMacro)->isEnabled());
    EXPECT_EQ(QString(), window->panel(Panel::Sorted));
    window->close();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file(".SET"))));
}

TEST_F(MainWindowTest, ARefusedLastCatalogueIsNamedOnceAtStartUp)
{
    makeBooks(kThree);
    // A header whose count is not a whole number: the store refuses it.
    std::string dat = TempProgramDir::readFile(books->datPath());
    dat[2] = '\x01';
    dat[3] = '\x99';
    TempProgramDir::writeFile(books->datPath(), dat);
    ui.expectBox(std::nullopt, AnsOK);
    ASSERT_TRUE(load());
    ASSERT_EQ(1u, ui.shown.size());
    EXPECT_EQ(0u, ui.shown[0].prompt.rfind("The catalog BOOKS could not be opened. ", 0)) << ui.shown[0].prompt;
    EXPECT_GT(ui.shown[0].prompt.size(), std::string("The catalog BOOKS could not be opened. ").size());
    EXPECT_TRUE(st.CatName.empty());
    EXPECT_FALSE(window->action(Command::ESaveEntry)->isEnabled());
    window->close();
    EXPECT_EQ(dat, TempProgramDir::readFile(books->datPath())) << "a refused catalogue is not written";
}

// What commands cut short left (a catalogue being rewritten, the settings
// file being written, a backup folder being filled) goes when the program
// starts, and the user is told of it all in one box, before the catalogue
// opens as usual.
TEST_F(MainWindowTest, LeftoversOfACommandCutShortGoAtStartUpWithOneBox)
{
    makeBooks(kThree);
    TempProgramDir::writeFile(dir.file("BOOKS.DAT.tmp"), "half made");
    ASSERT_TRUE(WriteSwitchRecord(
        dir.path(), "BOOKS", SwitchRecord {SwitchCommand::EliminateDeleted, "BOOKS", {"BOOKS.DAT.tmp"}, {}}));
    TempProgramDir::writeFile(dir.file("QIV.INI.new"), "half made");
    ::mkdir(dir.file("BACKUP").c_str(), 0755);
    ::mkdir(dir.file("BACKUP/BOOKS-20240302-130405.partial").c_str(), 0755);
    TempProgramDir::writeFile(dir.file("BACKUP/BOOKS-20240302-130405.partial/BOOKS.DAT"), "half copied");
    TempProgramDir::writeFile(dir.file("BACKUP/BOOKS-20240302-130405.partial/.qivback"), kBackupMark);
    ui.expectBox(std::nullopt, AnsOK);
    ASSERT_TRUE(load());
    ASSERT_EQ(1u, ui.shown.size());
    const std::string& said = ui.shown[0].prompt;
    for (const char* name : {"BOOKS.DAT.tmp", "QIV.INI.new", "BACKUP/BOOKS-20240302-130405.partial"})
        EXPECT_NE(std::string::npos, said.find(name)) << said;
    for (const char* gone : {"BOOKS.DAT.tmp", "QIV.INI.new", "BACKUP/BOOKS-20240302-130405.partial"})
        EXPECT_NE(0, ::access(dir.file(gone).c_str(), F_OK)) << gone;
    EXPECT_EQ("BOOKS", st.CatName);
    EXPECT_EQ(QStringLiteral("Entry # 4"), window->panel(Panel::Entry));
}

// The security gate by code range, answered through the number prompt.
struct GateCase
{
    const char* name;
    int code;
    std::optional<std::string> answer; // nullopt: Cancel or the frame closed
    bool starts;
    bool readOnly;
};

class GateTest : public MainWindowTest, public ::testing::WithParamInterface<GateCase>
{
};

TEST_P(GateTest, DecidesByCodeRange)
{
    const GateCase c = GetParam();
    makeBooks(kThree, c.code);
    if (c.code < 501)
        ui.expectNumber("Security Check", c.answer);
    if (!c.starts)
        ui.expectBox("ACCESS DENIED!!!", AnsOK);
    EXPECT_EQ(c.starts, load());
    if (!c.starts) {
        EXPECT_TRUE(st.CatName.empty()); // the start went no further
        return;
    }
    EXPECT_EQ(c.readOnly, isReadOnlyRun(st));
    EXPECT_EQ(!c.readOnly, window->action(Command::ESaveEntry)->isEnabled());
    EXPECT_EQ(!c.readOnly, window->button(Command::ButtonClear)->isEnabled());
    EXPECT_EQ(!c.readOnly, window->action(Command::USetSecurityCode)->isEnabled());
    EXPECT_EQ(c.readOnly, window->fieldScreen()->box(0)->isReadOnly());
    EXPECT_TRUE(window->action(Command::EEraseScreen)->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Codes, GateTest,
    ::testing::Values(GateCase {"DeniedWrong", 250, std::string("1"), false, false},
        GateCase {"DeniedCancel", 0, std::nullopt, false, false},
        GateCase {"RightAnswerLeadingZeros", 7, std::string("007"), true, false},
        GateCase {"MissingFileCodeZero", 0, std::string("0"), true, false},
        GateCase {"ReadOnlyWrong", 251, std::string("1"), true, true},
        GateCase {"ReadOnlyFrameClosed", 500, std::nullopt, true, true},
        GateCase {"RightInMiddleRange", 300, std::string("300"), true, false},
        GateCase {"NoQuestion", 501, std::nullopt, true, false}),
    [](const ::testing::TestParamInfo<GateCase>& row) { return std::string(row.param.name); });

TEST_F(MainWindowTest, SetSecurityCodeStoresANumberOnly)
{
    makeBooks(kThree);
    ASSERT_TRUE(load());
    ui.expectName("Set Security Code", "abc");
    ui.expectBox("Invalid Code", AnsOK);
    window->mnuUSetSecurityCode_Click();
    EXPECT_EQ(999,
        static_cast<unsigned char>(TempProgramDir::readFile(dir.file("QIVLOCK.SET"))[84])
            + 256 * static_cast<unsigned char>(TempProgramDir::readFile(dir.file("QIVLOCK.SET"))[85]));
    ui.expectName("Set Security Code", "600");
    window->mnuUSetSecurityCode_Click();
    const std::string lock = TempProgramDir::readFile(dir.file("QIVLOCK.SET"));
    EXPECT_EQ(600, static_cast<unsigned char>(lock[84]) + 256 * static_cast<unsigned char>(lock[85]));
    EXPECT_EQ(3, ui.names.back().maxLength);
}

} // namespace
} // namespace qiv::test

namespace qiv::test {
namespace {

TEST_F(MainWindowTest, ADisabledWindowTakesNoCommandAndStaysOpen)
{
    makeBooks(kThree);
    ASSERT_TRUE(load());
    activate();
    type(0, "ASTER");
    window->setEnabled(false); // as during a long operation
    QTest::keyClick(window.get(), Qt::Key_F5);
    EXPECT_FALSE(window->close());
    EXPECT_EQ(3, countOnDisk());
    EXPECT_EQ(3, st.CatHeader.EntryCount);
    window->setEnabled(true);
    QTest::keyClick(window.get(), Qt::Key_F5);
    EXPECT_EQ(4, st.CatHeader.EntryCount);
}

} // namespace
} // namespace qiv::test

namespace qiv::test {
namespace {

TEST_F(MainWindowTest, MemoAndMacroItemsAreWired)
{
    makeBooks(kThree);
    ASSERT_TRUE(load());
    showEntry(1);
    ASSERT_TRUE(window->action(Command::ERemoveMemo)->isEnabled());
    ui.expectBox("No memo to delete.", AnsOK);
    EXPECT_TRUE(window->trigger(Command::ERemoveMemo));
    EXPECT_TRUE(window->action(Command::EMemo)->isEnabled());
    EXPECT_TRUE(window->action(Command::USetupMacro)->isEnabled());
}

} // namespace
} // namespace qiv::test
