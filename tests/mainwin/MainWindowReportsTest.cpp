// The report commands of the main window: the start-up check of the
// selected report format, Print Current Entry, View > Totals and the two
// Reports items.

#include "MainWindowFixture.h"

#include "maintenance/frmCatMaint.h"
#include "reports/core/ReportDevice.h"
#include "reports/core/ReportFormat.h"
#include "reports/core/ReportState.h"
#include "store/CatalogSettings.h"
#include "store/ProgramSettings.h"
#include "store/SafeOpen.h"
#include "support/DialogDriver.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace qiv::test {
namespace {

class MainWindowReports : public MainWindowTest
{
protected:
    // Tests point the printer at a LineRecorder on their own stack, so the pointer is cleared
    // before that object is gone.
    ~MainWindowReports() override { setPrinterDevice(nullptr); }

    // BOOKS with its settings naming the report format `name`.
    void booksSelecting(const std::string& name)
    {
        makeBooks(kThree);
        // The name is set only while the settings are saved, so that they record it. It is then
        // cleared, so load has to find it in the settings file.
        st.CurReportName = name;
        CatalogSettings s;
        s.ReportSelected = 2;
        ASSERT_TRUE(SaveCatalogSettings(st, "BOOKS", s, dir.path()));
        st.CurReportName.clear();
    }

    // Each field is one line high. The title is 10 wide at column 1 and the price starts at column
    // 12, so entry 2 prints as "BEGONIA" padded to ten, one more space, then "5".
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
    // The box is scripted before load, because the start-up check of the selected format raises
    // it.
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
    st.CurReportName = "LIST";
    // Before any entry is shown the screen is the empty new-entry one, and nothing reaches the
    // printer.
    ASSERT_TRUE(window->trigger(Command::VPrintEntry));
    EXPECT_EQ("", printer.text()) << "the empty new-entry screen";
    showEntry(2);
    ASSERT_TRUE(window->trigger(Command::VPrintEntry));
    // "<open>" is the recorder's mark for the page opening, followed by the one line of entry 2
    // laid out by titleOnly.
    EXPECT_EQ("<open>\nBEGONIA    5\n", printer.text());
}

// COINS has no report format of its own: once it is selected, BOOKS'
// layout is not its current report, and Print Current Entry prints nothing
// but says where to choose one.
TEST_F(MainWindowReports, ACatalogueWithoutAReportHasNoCurrentReportAfterTheSwitch)
{
    booksSelecting("LIST");
    ReportFormat list = titleOnly();
    ASSERT_TRUE(SaveReportFormat(st.ProgDir, "LIST", list));
    // COINS has one plain field and one entry, and no settings naming a report.
    CatalogFixture coins(dir.path(), "COINS", {});
    coins.setField(0, "Metal", 10, AttrPlain);
    ASSERT_TRUE(coins.write({coins.entry({"Steel"})}, st));
    ASSERT_TRUE(load());
    ASSERT_EQ("LIST", st.CurReportName);
    ASSERT_EQ(titleOnly(), reports.Current);
    LineRecorder printer;
    setPrinterDevice(&printer);

    ModalScript script("frmCatMaint", [&](QWidget* w) {
        auto* m = static_cast<frmCatMaint*>(w);
        m->lstDB->setCurrentRow(1);
        click(m, "cmdSelect");
        click(m, "cmdOK");
    });
    ASSERT_TRUE(window->trigger(Command::FCatalogMaintenance));
    ASSERT_EQ("COINS", st.CatName);
    EXPECT_EQ("", st.CurReportName);
    EXPECT_EQ(ReportFormat {}, reports.Current) << "BOOKS' layout is not COINS' report";

    showEntry(1);
    // The box is scripted before the trigger that raises it; after it, the printer recorder must
    // still be empty.
    ui.expectBox("Catalog COINS has no report format selected, and printing lays entries out by one. Select one in "
                 "Reports > Report Maintenance, then print again.",
        AnsOK);
    ASSERT_TRUE(window->trigger(Command::VPrintEntry));
    EXPECT_EQ("", printer.text()) << "no separator, no cut-off layout";
}

// The program's own printer, writing PDF files: the status bar shows while
// a page is open, Print Setup finishes it where it began before another
// file is used, and Eject Page says where the page went.
TEST_F(MainWindowReports, AnOpenPageShowsInTheStatusBarUntilItIsFinished)
{
    makeBooks(kThree);
    ASSERT_TRUE(load());
    reports.Current = titleOnly();
    st.CurReportName = "LIST";
    const std::string first = dir.file("first.pdf");
    const std::string second = dir.file("second.pdf");
    // Output goes to the PDF file first.pdf. Before anything is printed, the print-job panel is
    // empty.
    PrintSettings toFirst;
    toFirst.toFile = true;
    toFirst.fileName = QString::fromStdString(first);
    mainPrinter.setSettings(toFirst);
    EXPECT_EQ(QString(), window->panel(Panel::PrintJob));

    showEntry(2);
    ASSERT_TRUE(window->trigger(Command::VPrintEntry));
    EXPECT_EQ(QStringLiteral("PAGE OPEN"), window->panel(Panel::PrintJob));
    // The panel's label is found by its object name, and its tooltip carries the path of the file
    // the open page goes to.
    auto* panel = window->findChild<QLabel*>(QString::fromLatin1(objectNameOf(Panel::PrintJob)));
    ASSERT_NE(nullptr, panel);
    EXPECT_TRUE(panel->toolTip().contains(QString::fromStdString(first)));

    ui.expectBox("The page printed so far was finished and went to the PDF file " + first
            + ". What is printed next goes to the PDF file " + second + ".",
        AnsOK);
    {
        ModalScript setup("PrintSetup", [&](QWidget* w) { choosePrintToFile(w, QString::fromStdString(second)); });
        ASSERT_TRUE(window->trigger(Command::FPrintSetup));
    }
    EXPECT_EQ(QString(), window->panel(Panel::PrintJob));
    // Print Setup finished the open page, so first.pdf exists before anything is printed to
    // second.pdf.
    EXPECT_TRUE(FileExists(first));

    ASSERT_TRUE(window->trigger(Command::VPrintEntry));
    EXPECT_EQ(QStringLiteral("PAGE OPEN"), window->panel(Panel::PrintJob));
    ASSERT_TRUE(window->trigger(Command::FEjectPage));
    EXPECT_EQ(QString(), window->panel(Panel::PrintJob));
    EXPECT_EQ(QString::fromStdString("The page went to the PDF file " + second + "."), window->note());
    EXPECT_TRUE(FileExists(second));
}

TEST_F(MainWindowReports, TotalsAddsUpThePriceField)
{
    makeBooks(kThree);
    ASSERT_TRUE(load());
    // The prices of kThree add up to 10 + 5 + 7 = 22.00, and that sum is shown in the box.
    ui.expectBox("\r\rTOTALS:\r\rPrice         \t\t:\t22.00\r", AnsOK);
    ASSERT_TRUE(window->trigger(Command::VTotals));
    // The window is enabled again once the totals box has been answered.
    EXPECT_TRUE(window->isEnabled());
}

TEST_F(MainWindowReports, ReportSetupShowsTheNewDestinationInTheStatusBar)
{
    makeBooks(kThree);
    ASSERT_TRUE(load());
    EXPECT_EQ("MAIN WINDOW", window->panel(Panel::RptDest));
    // This box comes up during Setup because no report format is selected. After OK, Quick View
    // becomes the destination shown in the panel.
    ui.expectBox("No report format selected. Printer and file output disabled.", AnsOK);
    ModalScript script("frmReportDest", [](QWidget* w) {
        w->findChild<QRadioButton*>("optQuickView")->click();
        click(w, "cmdOK");
    });
    ASSERT_TRUE(window->trigger(Command::OSetup));
    EXPECT_EQ("QUICK VIEW", window->panel(Panel::RptDest));
}

TEST_F(MainWindowReports, ReportMaintenanceOpensWithoutACatalogueToo)
{
    // Only the lock file is written and no catalogue is named, so the window starts with none; the
    // test shows New is disabled in Report Maintenance then.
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
