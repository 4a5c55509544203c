// Seeds a fresh program directory for a first-time user: a small sample
// catalogue BOOKS, a QIV.INI that names it, and a QIVLOCK.SET without a
// lock. Written through the program's own store, so the files are exactly
// what the program itself writes. Nothing that exists is overwritten.

#include "platform/Files.h"
#include "platform/IndexEngine.h"
#include "store/CatalogFiles.h"
#include "store/CatalogSession.h"
#include "store/CatalogSettings.h"
#include "store/KeyIndex.h"
#include "store/ProgramSettings.h"
#include "store/Records.h"
#include "store/SafeOpen.h"

#include <csignal>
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

// Says what failed and why, removes the sample catalogue's files made so
// far (so that the next run makes them again rather than finding a broken
// catalogue there), and answers the exit status.
int failed(const std::string& why, const std::string& dir)
{
    std::fprintf(stderr, "qivseed: %s\n", why.c_str());
    qiv::CloseAllIndexes();
    qiv::files::closeAll();
    for (const char* file : {"BOOKS.DAT", "BOOKS.SET", "BOOKS.JNL", "BOOKSX00.WDX", "BOOKSX01.WDX"})
        qiv::RemoveIndexFile(dir + "/" + file); // removes any file with its logs
    return 1;
}

int failed(const char* what, const qiv::IoResult& r, const std::string& dir)
{
    return failed(std::string(what) + ": " + qiv::writeFailureText(r), dir);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: qivseed PROGRAM_DIRECTORY\n");
        return 2;
    }
    using namespace qiv;
    // A file-size limit makes writes fail (EFBIG) instead of ending the tool.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::string dir = argv[1];
    // The program's settings and the catalogue being made, owned here.
    ProgramSettings program;
    CatalogSession s;
    setProgramDir(program, s, dir);
    // An existing security file is kept (a refusal); any other failure ends.
    if (const IoResult r = writeDefaultLockFile(dir + "/QIVLOCK.SET"); !r && r.err != kErrRefused) {
        std::fprintf(stderr, "qivseed: the security file: %s\n", writeFailureText(r).c_str());
        return 1;
    }
    if (FileExists(dir + "/BOOKS.DAT") || FileExists(dir + "/QIV.INI"))
        return 0;

    InitIndexes();
    FieldDefs fields;
    CatalogHeader header;
    if (const IoResult r = InitCatalogSetup(s, dir, "BOOKS", fields, header); !r)
        return failed("the sample catalogue's settings", r, dir);
    const struct
    {
        const char* name;
        int width;
        int16_t attr;
    } layout[] = {
        {"Title", 40, AttrKey},
        {"Author", 30, AttrKey},
        {"Publisher", 25, AttrPlain},
        {"Year", 4, AttrPlain},
        {"Price", 8, AttrSum},
        {"Shelf", 6, AttrPlain},
    };
    for (size_t i = 0; i < std::size(layout); ++i) {
        std::string name = layout[i].name;
        name.resize(kFieldNameLen, ' ');
        fields[i] = FieldDef {name, layout[i].attr};
        header.FieldLen[i] = static_cast<int16_t>(layout[i].width);
    }
    header.FieldLen[kPicSoundField] = 25; // sound and picture names
    header.RecLen = static_cast<int16_t>(recordLengthFor(header.FieldLen));
    header.EntryCount = 0;
    if (const IoResult r = WriteCatalogFormat(dir + "/BOOKS", fields, header); !r)
        return failed("the sample catalogue's format", r, dir);

    s.DataDir = dir;
    s.CatName = "BOOKS";
    s.DatFile = OpenCatalog(s, dir, "BOOKS");
    if (s.DatFile == 0) {
        return failed("could not open the sample catalogue: " + s.OpenRefusal, dir);
    }
    KeyIndexSlots slots {};
    if (const IoResult r = CreateKeyIndexes(s, slots, s.Fields, s.CatHeader); !r)
        return failed("the sample catalogue's key indexes", r, dir);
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
        IoResult r = WriteEntry(e, s.CatHeader, n, s.DatFile);
        if (r)
            r = AddEntryKeys(s, slots, e, n);
        if (!r)
            return failed("the sample entries", r, dir);
    }
    if (const IoResult r = CloseKeyIndexes(s, slots); !r)
        return failed("the sample catalogue's key indexes", r, dir);
    FlushIndexes();
    s.CatHeader.EntryCount = n;
    if (const IoResult r = CloseCatalog(s, s.DatFile); !r)
        return failed("the sample catalogue", r, dir);
    s.DatFile = 0;
    if (const IoResult r = SaveCurrentDB(program, dir + "/BOOKS"); !r)
        return failed("QIV.INI", r, dir);
    return 0;
}
