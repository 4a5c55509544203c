// Import D&Base: the file asked for, the new name checked, and the
// catalogue made in the directory the window shows.

#include "MaintFixture.h"
#include "dbase/core/DbfFixture.h"
#include "maintenance/core/CatMaintImport.h"
#include "store/CatalogFiles.h"
#include "store/Records.h"
#include "support/CatalogFixture.h"
#include "support/ScriptedUi.h"

#include <gtest/gtest.h>

namespace qiv::test {
namespace {

// The engine starts afresh in a program directory of its own.
class ImportCommandTest : public DbfTest
{
protected:
    // Writes a dBase file with one record into the program directory before each test, so every
    // test imports the same source file.
    ImportCommandTest()
    {
        // NAME is six characters wide, which is why the imported catalogue's first field length is
        // checked as 6 below.
        const std::vector<FieldSpec> fields = {{"NAME", 'C', 6}, {"YEAR", 'C', 4}};
        write("COINS.DBF", dbfBytes({fields, {dbfRecord(fields, {"Franc", "1901"})}}));
    }

    std::string dbf = file("COINS.DBF");
    test::TestState ts = test::stateIn(dir); // the pieces a run owns, its program directory dir
};

TEST_F(ImportCommandTest, MakesTheCatalogueUnderTheNameGiven)
{
    ScriptedUi ui;
    ui.expectOpenFile(dbf);
    // The name is answered in lower case, and the import is still expected to return it as
    // "COINS".
    ui.expectName("New Catalog", "coins");
    ui.expectBox("DBASE contains 1 Records", AnsOK);
    ASSERT_EQ("COINS", ImportCatalog(ts.catalog, dir.path()));
    EXPECT_EQ("DBase III File (*.dbf)", ui.openFiles[0].typeDescription);
    EXPECT_EQ("*.dbf", ui.openFiles[0].pattern);
    EXPECT_FALSE(ui.openFiles[0].typeEnabled);
    EXPECT_FALSE(ui.openFiles[0].patternEnabled);
    // Reading the format back shows that the catalogue was really made: one entry, and NAME's
    // width of 6 carried over as the first field length.
    FieldDefs f;
    CatalogHeader h;
    ASSERT_TRUE(ReadCatalogFormat(dir.path(), "COINS", f, h));
    EXPECT_EQ(1, h.EntryCount);
    EXPECT_EQ(6, h.FieldLen[0]);
}

TEST_F(ImportCommandTest, ATakenOrBadNameImportsNothing)
{
    ScriptedUi ui;
    // A catalogue already named COINS exists, so the first import must refuse; its DAT bytes are
    // kept to show the refusal leaves it untouched.
    CatalogFixture taken(dir.path(), "COINS", {5});
    ASSERT_TRUE(taken.write({}, ts.catalog));
    const std::string before = TempProgramDir::readFile(taken.datPath());
    ui.expectOpenFile(dbf);
    ui.expectName("New Catalog", "COINS");
    ui.expectBox("Catalog already exists. Import Aborted.", AnsOK);
    EXPECT_EQ(std::nullopt, ImportCatalog(ts.catalog, dir.path()));
    ui.expectOpenFile(dbf);
    ui.expectName("New Catalog", "A.B");
    ui.expectBox("A catalog name is 1 to 8 letters and digits. Import Aborted.", AnsOK);
    EXPECT_EQ(std::nullopt, ImportCatalog(ts.catalog, dir.path()));
    // A cancelled file prompt returns nullopt without asking for a name.
    ui.expectOpenFile(ScriptedUi::Cancel);
    EXPECT_EQ(std::nullopt, ImportCatalog(ts.catalog, dir.path()));
    EXPECT_EQ(before, TempProgramDir::readFile(taken.datPath()));
    // This counts the beeps of all three refused imports together.
    EXPECT_EQ(2, ui.beeps);
}

} // namespace
} // namespace qiv::test
