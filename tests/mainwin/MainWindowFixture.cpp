/*
 * Builds the files a main-window test runs against and gives the tests ways to reach into them.
 * makeBooks lays out a three-field BOOKS catalogue and passes its records to installBooks, which
 * writes the data file and key index, resets st, names the catalogue in QIV.INI and writes the
 * lock file. load must come after that, since it builds the window from windowPieces and runs its
 * start-up. indexOrder, readBack and countOnDisk read the files directly, while showEntry, type
 * and boxText go through the window, so they need a loaded window.
 */
#include "MainWindowFixture.h"

#include "platform/Files.h"
#include "platform/Mbf.h"
#include "platform/Profile.h"
#include "store/BrowseCursor.h"
#include "store/CatalogFiles.h"
#include "store/CatalogSession.h"
#include "store/KeyIndex.h"
#include "store/ProgramSettings.h"
#include "store/Records.h"
#include "support/CatalogCheck.h"

#include <QApplication>
#include <QTest>

namespace qiv::test {

MainWindowTest::MainWindowTest()
{
    // The run starts afresh in the temporary program directory.
    setProgramDir(st.program, st.catalog, dir.path());
}

MainWindowTest::~MainWindowTest()
{
    // The window's unload runs while it still exists, before the unique_ptr destroys it; a test
    // that already reset the window skips this.
    if (window)
        window->Form_Unload();
    window.reset();
}

void MainWindowTest::writeLock(int securityCode)
{
    // The lock file is 86 bytes: zeros, with spaces at offsets 42 to 81 and the security code
    // stored low byte first at 84 and 85. For example, 999 is written as bytes 231 and 3.
    std::string lock(86, '\0');
    lock.replace(42, 40, std::string(40, ' '));
    lock[84] = static_cast<char>(securityCode & 0xFF);
    lock[85] = static_cast<char>((securityCode >> 8) & 0xFF);
    TempProgramDir::writeFile(dir.file("QIVLOCK.SET"), lock);
}

void MainWindowTest::makeBooks(const std::vector<std::vector<std::string>>& entries, int securityCode)
{
    books = std::make_unique<CatalogFixture>(dir.path(), "BOOKS", std::initializer_list<int> {});
    books->setField(0, "Title", 10, AttrKey);
    books->setField(1, "Author", 8, AttrPlain);
    books->setField(2, "Price", 6, AttrSum);
    std::vector<EntryRecord> records;
    for (const auto& e : entries)
        records.push_back(books->entry(e));
    installBooks(records, securityCode);
}

void MainWindowTest::installBooks(const std::vector<EntryRecord>& records, int securityCode)
{
    ASSERT_TRUE(books->write(records, st.catalog));
    // The key index as Save would have left it.
    CatalogSession written;
    written.DataDir = dir.path();
    written.CatName = "BOOKS";
    written.Fields = books->fields;
    written.CatHeader = books->header;
    ASSERT_TRUE(writeKeyIndexes(written, books->fields, books->header, records));
    // st is replaced by a fresh state and pointed at the directory again, so the window starts
    // from what is on disk and not from what writing left in memory.
    st = TestState {};
    setProgramDir(st.program, st.catalog, dir.path());
    ASSERT_TRUE(WriteProfileString("Database", "CurrentDB", dir.path() + "/BOOKS", dir.file("QIV.INI")));
    writeLock(securityCode);
}

MainPieces MainWindowTest::windowPieces()
{
    return {st.catalog, st.program, st.cursor, st.search, st.fonts, st.macros, reports, mainPrinter};
}

bool MainWindowTest::load()
{
    window = std::make_unique<frmQIVMain>(windowPieces());
    window->setStartPictureMs(0);
    const bool ok = window->Form_Load();
    if (ok)
        window->show();
    return ok;
}

std::vector<int32_t> MainWindowTest::indexOrder(int field) const
{
    std::vector<int32_t> order;
    // A negative handle means the index could not be opened, and the result is then an empty
    // order.
    const int16_t h = OpenFieldIndex(st.catalog, field, st.catalog.CatHeader, "BOOKS", 0);
    if (h < 0)
        return order;
    // Entry numbers come back in key order, and a number of zero or less ends the walk.
    for (int32_t n = NdxFirst(h); n > 0; n = NdxNext(h))
        order.push_back(n);
    EXPECT_TRUE(NdxClose(h));
    return order;
}

EntryRecord MainWindowTest::readBack(int32_t n) const
{
    EntryRecord e;
    const int f = files::freeFile();
    files::open(f, books->datPath(), files::Binary);
    ReadEntry(e, st.catalog.CatHeader, n, f);
    files::close(f);
    return e;
}

int32_t MainWindowTest::countOnDisk() const
{
    const std::string bytes = TempProgramDir::readFile(books->datPath());
    // The count is -1 when the data file is shorter than the four bytes it is read from.
    int32_t n = -1;
    if (bytes.size() >= 4)
        mbfToWhole(reinterpret_cast<const unsigned char*>(bytes.data()), n);
    return n;
}

void MainWindowTest::showEntry(int32_t n)
{
    TestState& s = st;
    s.cursor.CurEntryNo = n;
    // The read goes through the catalogue's own open DatFile, the same one the window uses.
    ASSERT_TRUE(ReadEntry(s.cursor.CurEntry, s.catalog.CatHeader, n, s.catalog.DatFile));
    window->DisplayEntry(s.cursor.CurEntry);
}

void MainWindowTest::activate()
{
    window->activateWindow();
    // Both calls are made and the wait is capped at 1000 ms; without an active window, focus and
    // key events do not reach the boxes as they would for a user.
    QApplication::setActiveWindow(window.get());
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get(), 1000));
}

void MainWindowTest::type(int field, const QString& text)
{
    window->fieldScreen()->box(field)->setText(text);
}

QString MainWindowTest::boxText(int field) const
{
    return window->fieldScreen()->box(field)->text();
}

} // namespace qiv::test
