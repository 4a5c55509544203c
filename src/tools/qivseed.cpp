// Seeds a fresh program directory for a first-time user: a small sample
// catalogue BOOKS, a QIV.INI that names it, and a QIVLOCK.SET without a
// lock. Written through the program's own store, so the files are exactly
// what the program itself writes. Nothing that exists is overwritten.

#include "store/CatalogFiles.h"
#include "store/CatalogSettings.h"
#include "store/KeyIndex.h"
#include "store/ProgramSettings.h"
#include "store/SafeOpen.h"
#include "store/State.h"
#include "platform/Files.h"
#include "platform/IndexEngine.h"

#include <cstdio>

namespace {

struct Book
{
    const char* title;
    const char* author;
    const char* publisher;
    const char* year;
    const char* price;
    const char* shelf;
};

const Book kBooks[] = {
    {"Moby-Dick", "Melville, Herman", "Harper & Brothers", "1851", "12.50", "A1"},
    {"Pride and Prejudice", "Austen, Jane", "T. Egerton", "1813", "9.75", "A2"},
    {"Great Expectations", "Dickens, Charles", "Chapman & Hall", "1861", "11.00", "A2"},
    {"Don Quixote", "Cervantes, Miguel de", "Francisco de Robles", "1605", "15.25", "B1"},
    {"Madame Bovary", "Flaubert, Gustave", "Michel L\xE9vy", "1857", "8.40", "B1"},
    {"The Odyssey", "Homer", "Penguin Classics", "1946", "7.99", "B3"},
    {"War and Peace", "Tolstoy, Leo", "The Russian Messenger", "1869", "18.00", "C1"},
    {"Walden", "Thoreau, Henry David", "Ticknor and Fields", "1854", "6.50", "C2"},
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: qivseed PROGRAM_DIRECTORY\n");
        return 2;
    }
    using namespace qiv;
    const std::string dir = argv[1];
    setProgramDir(dir);
    ProgramState& s = state();
    writeDefaultLockFile(dir + "/QIVLOCK.SET");
    if (FileExists(dir + "/BOOKS.DAT") || FileExists(dir + "/QIV.INI"))
        return 0;

    InitIndexes();
    FieldDefs fields;
    CatalogHeader header;
    InitCatalogSetup(dir, "BOOKS", fields, header);
    const struct
    {
        const char* name;
        int width;
        int16_t attr;
    } layout[] = {
        {"Title", 40, AttrKey},  {"Author", 30, AttrKey}, {"Publisher", 25, AttrPlain},
        {"Year", 4, AttrPlain},  {"Price", 8, AttrSum},   {"Shelf", 6, AttrPlain},
    };
    for (size_t i = 0; i < std::size(layout); ++i) {
        std::string name = layout[i].name;
        name.resize(kFieldNameLen, ' ');
        fields[i] = FieldDef{name, layout[i].attr};
        header.FieldLen[i] = static_cast<int16_t>(layout[i].width);
    }
    header.FieldLen[kPicSoundField] = 25; // sound and picture names
    header.RecLen = static_cast<int16_t>(recordLengthFor(header.FieldLen));
    header.EntryCount = 0;
    WriteCatalogFormat(dir + "/BOOKS", fields, header);

    s.DataDir = dir;
    s.CatName = "BOOKS";
    s.DatFile = OpenCatalog(dir, "BOOKS");
    if (s.DatFile == 0) {
        std::fprintf(stderr, "qivseed: could not create the sample catalogue\n");
        return 1;
    }
    KeyIndexSlots slots{};
    CreateKeyIndexes(slots, s.Fields, s.CatHeader);
    int32_t n = 0;
    for (const Book& b : kBooks) {
        EntryRecord e;
        e.Status = StatusActive;
        const char* texts[] = {b.title, b.author, b.publisher, b.year, b.price, b.shelf};
        for (size_t i = 0; i < kFieldCount; ++i) {
            std::string t = i < std::size(texts) ? texts[i] : "";
            t.resize(static_cast<size_t>(std::max<int16_t>(s.CatHeader.FieldLen[i], 0)), ' ');
            e.Text[i] = t;
        }
        ++n;
        WriteEntry(e, s.CatHeader, n, s.DatFile);
        AddEntryKeys(slots, e, n);
    }
    CloseKeyIndexes(slots);
    s.CatHeader.EntryCount = n;
    CloseCatalog(s.DatFile);
    SaveCurrentDB(dir + "/BOOKS");
    return 0;
}
