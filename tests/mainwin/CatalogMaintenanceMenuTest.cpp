// File > Catalog Maintenance: the main window off while the maintenance
// window is open, and following the catalogue that is open when it closes.

#include "MainWindowFixture.h"

#include "maintenance/frmCatMaint.h"
#include "store/CatalogFiles.h"
#include "store/CatalogSession.h"
#include "store/CatalogSettings.h"
#include "store/SafeOpen.h"
#include "support/DialogDriver.h"

#include <QListWidget>

namespace qiv::test {
namespace {

// Drives File > Catalog Maintenance on a loaded main window. A ModalScript acts inside the
// maintenance dialog while it is modal, and the main window is checked once the dialog has closed.
// The first test selects a second catalogue, COINS, whose saved settings name a missing report,
// and expects the main window to come back enabled and rebuilt on COINS. The second test deletes
// the open BOOKS and expects the window to be left with no catalogue.
TEST_F(MainWindowTest, CatalogMaintenanceSelectsAnotherCatalogueForTheMainWindow)
{
    makeBooks(kThree);
    CatalogFixture coins(dir.path(), "COINS", {});
    // COINS gets two fields, so later on box 0 has a maximum length of 12 and box 2 is hidden.
    coins.setField(0, "Country", 12, AttrPlain);
    coins.setField(1, "Year", 4, AttrSum);
    ASSERT_TRUE(coins.write({coins.entry({"France", "1901"})}, st));
    // COINS names a report format that is not there.
    CatalogSettings settings;
    settings.ReportSelected = 2;
    // CurReportName is set only while the settings are saved and is then cleared, so an empty name
    // after the select must come from reading the missing GONE back and refusing it.
    st.CurReportName = "GONE";
    ASSERT_TRUE(SaveCatalogSettings(st, "COINS", settings, dir.path()));
    st.CurReportName.clear();
    ASSERT_TRUE(load());

    bool mainWasOff = false;
    ModalScript script("frmCatMaint", [&](QWidget* w) {
        auto* m = static_cast<frmCatMaint*>(w);
        mainWasOff = !window->isEnabled();
        EXPECT_TRUE(m->isEnabled());
        EXPECT_EQ("BOOKS", m->highlightedCatalog());
        // Row 0 is highlighted as BOOKS when the dialog opens; moving to row 1 picks the catalogue
        // that the checks after cmdSelect expect to be COINS.
        m->lstDB->setCurrentRow(1);
        // The box is queued before the click because cmdSelect raises it while it opens COINS, and
        // the scripted UI fails on a box it was not told to expect.
        ui.expectBox("Report GONE is missing or invalid. No report selected.", AnsOK);
        click(m, "cmdSelect");
        EXPECT_EQ("COINS", st.CatName);
        EXPECT_EQ("", st.CurReportName);
        click(m, "cmdOK");
    });
    ASSERT_TRUE(window->trigger(Command::FCatalogMaintenance));
    EXPECT_TRUE(mainWasOff);
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(QStringLiteral("COINS"), window->panel(Panel::CatName));
    EXPECT_EQ(QStringLiteral("UNSORTED"), window->panel(Panel::Sorted));
    // COINS holds one entry, and the window stands one past it, at entry 2.
    EXPECT_EQ(QStringLiteral("Entry # 2"), window->panel(Panel::Entry));
    FieldScreen* screen = window->fieldScreen();
    EXPECT_EQ(QStringLiteral("Country       "), screen->label(0)->text());
    EXPECT_EQ(12, screen->box(0)->maxLength());
    EXPECT_FALSE(screen->box(2)->isVisible());
}

TEST_F(MainWindowTest, DeletingTheOpenCatalogueLeavesTheMainWindowWithoutOne)
{
    makeBooks(kThree);
    ASSERT_TRUE(load());
    ModalScript script("frmCatMaint", [&](QWidget* w) {
        // Queued before cmdDelete and answered Yes so that the delete goes ahead on the open
        // catalogue.
        ui.expectBox("Really want to delete catalog BOOKS?", AnsYes);
        click(w, "cmdDelete");
        click(w, "cmdOK");
    });
    ASSERT_TRUE(window->trigger(Command::FCatalogMaintenance));
    EXPECT_EQ("", st.CatName);
    EXPECT_EQ(QString(), window->panel(Panel::CatName));
    EXPECT_FALSE(window->action(Command::ESaveEntry)->isEnabled());
    EXPECT_FALSE(window->fieldScreen()->box(0)->isVisible());
    // The data file itself is gone from disk, not merely closed.
    EXPECT_FALSE(FileExists(dir.file("BOOKS.DAT")));
}

} // namespace
} // namespace qiv::test
