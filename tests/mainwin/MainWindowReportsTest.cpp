// The report commands of the main window: the start-up check of the
// selected report format, Print Current Entry, View > Totals and the two
// Reports items.

#include "MainWindowFixture.h"

#include "reports/core/ReportDevice.h"
#include "reports/core/ReportFormat.h"
#include "reports/core/ReportState.h"
#include "store/CatalogSettings.h"
#include "store/ProgramSettings.h"
#include "support/DialogDriver.h"

#include <QPushButton>
#include <QRadioButton>

namespace qiv::test {
namespace {

class MainWindowReports : public MainWindowTest
{
protected:
    ~MainWindowReports() override { setPrinterDevice(nullptr); }

    // BOOKS with its settings naming the report format `name`.
    void booksSelecting(const std::string& name)
    {
        makeBooks(kThree);
        st.CurReportName = name;
        CatalogSettings s;
        s.ReportSelected = 2;
        ASSERT_TRUE(SaveCatalogSettings(st, "BOOKS", s, dir.path()));
        st.CurReportName.clear();
    }

    static ReportFormat titleOnly()
    {
        ReportFormat f;
        for (ReportField& r : f.Fields)
            r.Lines = 1;
        f.Fields[0].Width = 10;
        f.Fields[0].Row = 1;
        f.Fields[0].Col = 1;
        f.Fields[2].Width = 6;
        f.Fields[2].Row = 1;
        f.Fields[2].Col = 12;
        return f;
    }
};

TEST_F(MainWindowReports, StartUpDropsASelectedFormatThatIsMissing)
{
    booksSelecting("GONE");
    ui.expectBox("Report GONE is missing or invalid. No report selected.", AnsOK);
    ASSERT_TRUE(load());
    EXPECT_EQ("", st.CurReportName);
}

TEST_F(MainWindowReports, StartUpLoadsTheSelectedFormat)
{
    booksSelecting("LIST");
    ReportFormat f = titleOnly();
    ASSERT_TRUE(SaveReportFormat(st.ProgDir, "LIST", f));
    ASSERT_TRUE(load());
    EXPECT_EQ("LIST", st.CurReportName);
    EXPECT_EQ(f, reports.Current);
}

TEST_F(MainWindowReports, PrintCurrentEntryPrintsTheEntryShownOnly)
{
    makeBooks(kThree);
    ASSERT_TRUE(load());
    LineRecorder printer;
    setPrinterDevice(&printer);
    reports.Current = titleOnly();
    ASSERT_TRUE(window->trigger(Command::VPrintEntry));
    EXPECT_EQ("", printer.text()) << "the empty new-entry screen";
    showEntry(2);
    ASSERT_TRUE(window->trigger(Command::VPrintEntry));
    EXPECT_EQ("<open>\nBEGONIA    5\n", printer.text());
}

TEST_F(MainWindowReports, TotalsAddsUpThePriceField)
{
    makeBooks(kThree);
    ASSERT_TRUE(load());
    ui.expectBox("\r\rTOTALS:\r\rPrice         \t\t:\t22.00\r", AnsOK);
    ASSERT_TRUE(window->trigger(Command::VTotals));
    EXPECT_TRUE(window->isEnabled());
}

TEST_F(MainWindowReports, ReportSetupShowsTheNewDestinationInTheStatusBar)
{
    makeBooks(kThree);
    ASSERT_TRUE(load());
    EXPECT_EQ("MAIN WINDOW", window->panel(QStringLiteral("RptDest")));
    ui.expectBox("No report format selected. Printer and file output disabled.", AnsOK);
    ModalScript script("frmReportDest", [](QWidget* w) {
        w->findChild<QRadioButton*>("optQuickView")->click();
        click(w, "cmdOK");
    });
    ASSERT_TRUE(window->trigger(Command::OSetup));
    EXPECT_EQ("QUICK VIEW", window->panel(QStringLiteral("RptDest")));
}

TEST_F(MainWindowReports, ReportMaintenanceOpensWithoutACatalogueToo)
{
    writeLock(999);
    ASSERT_TRUE(load());
    ModalScript script("frmRptMaintenance", [](QWidget* w) {
        EXPECT_FALSE(w->findChild<QPushButton*>("cmdNew")->isEnabled());
        click(w, "cmdOK");
    });
    ASSERT_TRUE(window->trigger(Command::RSelectLayout));
}

} // namespace
} // namespace qiv::test
