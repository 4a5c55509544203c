/*
 * Implements the shared run-test fixture. RecordingHost counts each request a run makes of the
 * main window, and on Erase Screen it resets the test's cursor and closes any open index. RunTest
 * points the program directory at its temporary folder and gives the report state its printer.
 * open() writes the BOOKS catalogue and its key indexes, opens the data file and reads the
 * catalogue's settings, leaving the cursor past the last entry. The destructor closes whatever
 * index handle and data file are still open, and the remaining helpers read results back from the
 * index and the data file.
 */
#include "RunFixture.h"

#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/IndexEngine.h"
#include "store/CatalogSettings.h"
#include "store/KeyIndex.h"
#include "support/CatalogCheck.h"

#include <cstdio>

namespace qiv::test {

// Only switch-offs are counted, while enabled always holds the last state asked for.
void RecordingHost::setMainWindowEnabled(bool on)
{
    if (!on)
        ++disables;
    enabled = on;
}

void RecordingHost::eraseScreen()
{
    ++erases;
    TestState& s = m_st;
    // One past the last entry, the same place open() leaves the cursor; for eight books that is
    // entry 9.
    s.cursor.CurEntryNo = s.catalog.CatHeader.EntryCount + 1;
    s.cursor.BrowseMode = BrowseMakeEntries;
    // A handle of -1 means no index is open; resetting it after closing stops the destructor from
    // closing it a second time.
    if (s.cursor.IndexHandle > -1) {
        EXPECT_TRUE(NdxClose(s.cursor.IndexHandle));
        s.cursor.IndexHandle = -1;
    }
}

void RecordingHost::showHandedOver()
{
    ++handOvers;
}

void RecordingHost::showQuickView(QuickView& grid)
{
    ++grids;
    // Kept so a test can check which index the run had open when it showed the grid.
    indexHandleAtGrid = m_st.cursor.IndexHandle;
    gridEntries.clear();
    gridTexts.clear();
    for (int r = 0; r < grid.rowCount(); ++r) {
        gridEntries.push_back(grid.entryNo(r));
        std::vector<std::string> row;
        for (int c = 0; c < grid.columnCount(); ++c)
            row.push_back(grid.text(r, c));
        gridTexts.push_back(row);
    }
    // Lets a test act while the grid is showing; if nothing is set, nothing runs.
    if (onGrid)
        onGrid(grid);
}

const std::vector<Book>& eightBooks()
{
    // Built once and shared; MAPLE and ASTER are deleted, SMILAX alone has a pictures entry, and
    // the title "love" differs from the author "Love" only in case.
    static const std::vector<Book> books = {
        {"ORCHID", "Smith", "10"},
        {"BEGONIA", "Jones", "5"},
        {"MAPLE", "Brown", "7", StatusDeleted},
        {"ROSE", "Smithers", "3"},
        {"TULIP", "Love", "2"},
        {"love", "Jones", "1"},
        {"ASTER", "Smith", "4", StatusDeleted},
        {"SMILAX", "Adams", "8", StatusActive, "song.wav"},
    };
    return books;
}

RunTest::RunTest()
{
    setProgramDir(st.program, st.catalog, dir.path());
    // Whatever a run prints goes to the LineRecorder.
    rs.Output.Printer = &printer;
}

RunTest::~RunTest()
{
    TestState& s = st;
    if (s.cursor.IndexHandle > -1) {
        EXPECT_TRUE(NdxClose(s.cursor.IndexHandle));
    }
    if (s.catalog.DatFile != 0)
        files::close(s.catalog.DatFile);
}

void RunTest::open(const std::vector<Book>& books, bool indexDeleted)
{
    cat = std::make_unique<CatalogFixture>(dir.path(), "BOOKS", std::initializer_list<int> {});
    cat->setField(0, "Title", 10, AttrKey);
    cat->setField(1, "Author", 8);
    cat->setField(2, "Price", 6, AttrSum);
    cat->setField(kPicSoundField, "Pictures", 12);
    std::vector<EntryRecord> records;
    for (const Book& b : books) {
        // Sized to every field, so the fields not set here stay empty.
        std::vector<std::string> texts(kFieldCount);
        texts[0] = b.title;
        texts[1] = b.author;
        texts[2] = b.price;
        texts[kPicSoundField] = b.pictures;
        records.push_back(cat->entry(texts, b.status));
    }
    // ASSERT returns from open() on failure, so nothing after it runs with a half-written
    // catalogue.
    ASSERT_TRUE(cat->write(records, st.catalog));

    TestState& s = st;
    s.catalog.CatName = "BOOKS";
    s.catalog.Fields = cat->fields;
    s.catalog.CatHeader = cat->header;
    // indexDeleted decides whether deleted books' keys go into the index as well.
    ASSERT_TRUE(writeKeyIndexes(s.catalog, cat->fields, cat->header, records, indexDeleted));

    s.catalog.DatFile = OpenCatalog(s.catalog, dir.path(), "BOOKS");
    ASSERT_NE(0, s.catalog.DatFile);
    ASSERT_TRUE(ReadCatalogSettings(s.catalog, "BOOKS", s.catalog.CatSettings));
    s.cursor.IndexHandle = -1;
    s.cursor.CurEntryNo = s.catalog.CatHeader.EntryCount + 1;
}

RunContext RunTest::ctx()
{
    return RunContext {st.catalog, st.cursor, st.search, st.program, rs};
}

void RunTest::openMany(int n)
{
    std::vector<Book> books;
    for (int i = 1; i <= n; ++i) {
        char title[16];
        std::snprintf(title, sizeof title, "B%04d", i);
        books.push_back({title, i == n ? "LAST" : "Auth", "1"});
    }
    open(books);
}

std::vector<int32_t> RunTest::indexOrder() const
{
    std::vector<int32_t> order;
    // Field 0 is the title; a negative handle means the index could not be opened, which gives an
    // empty order.
    const int16_t h = OpenFieldIndex(st.catalog, 0, st.catalog.CatHeader, "BOOKS", NdxOpenOrCreate);
    if (h < 0)
        return order;
    int32_t n = 0;
    // Walks from the first key until NdxNext returns 0 or less, then closes the handle, so every
    // call opens its own handle.
    if (GetFirst(h, n) == kNdxOk)
        for (; n > 0; n = NdxNext(h))
            order.push_back(n);
    EXPECT_TRUE(NdxClose(h));
    return order;
}

std::vector<std::string> RunTest::indexKeys() const
{
    std::vector<std::string> keys;
    for (const int32_t n : indexOrder())
        keys.push_back(std::string(rtrim(readBack(n).Text[0])) + ":" + std::to_string(n));
    return keys;
}

EntryRecord RunTest::readBack(int32_t n) const
{
    EntryRecord e;
    // Reads through its own file number instead of the catalogue's DatFile.
    const int f = files::freeFile();
    files::open(f, cat->datPath(), files::Binary);
    ReadEntry(e, st.catalog.CatHeader, n, f);
    files::close(f);
    return e;
}

std::string RunTest::datBytes() const
{
    return TempProgramDir::readFile(cat->datPath());
}

void RunTest::useSimpleFormat()
{
    // Every field gets one line. The title fills columns 1 to 10 and the author starts at 12,
    // leaving column 11 blank.
    ReportFormat f;
    for (ReportField& r : f.Fields)
        r.Lines = 1;
    f.Fields[0].Width = 10;
    f.Fields[0].Row = 1;
    f.Fields[0].Col = 1;
    f.Fields[1].Width = 8;
    f.Fields[1].Row = 1;
    f.Fields[1].Col = 12;
    rs.Current = f;
    st.catalog.CurReportName = "SIMPLE";
}

} // namespace qiv::test
