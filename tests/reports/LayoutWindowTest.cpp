// The layout editor window and the report maintenance window, driven with
// the mouse and their buttons.

#include "ReportWindowsFixture.h"

#include "reports/frmRptMaintenance.h"
#include "reports/frmRptSetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <filesystem>

namespace qiv {
namespace {

using test::ModalScript;
using test::TempProgramDir;

// Sends a press and then a release at the same point, given in the widget's own coordinates. The
// release lists no buttons still held, so the widget sees one whole click. sendEvent delivers both
// at once, so the click's effects can be checked as soon as this returns.
void mouse(QWidget* w, QPointF at, Qt::MouseButton button)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// Finds the tool button by object name anywhere under the window. A failed ASSERT here returns
// only from this helper, so the test body goes on after the failure is recorded.
void tool(QWidget* window, const char* name)
{
    auto* b = window->findChild<QToolButton*>(name);
    ASSERT_NE(nullptr, b) << name;
    b->click();
}

// The constructor calls openCatalogue before each test body, so s.catalog is ready when start()
// reads its header.
class LayoutWindow : public test::ReportWindowTest
{
protected:
    LayoutWindow() { openCatalogue(); }

    // The middle of grid cell (col, row) in the layout area.
    static QPointF cell(const frmRptSetup& f, int col, int row)
    {
        // Columns and rows count from 1, and the point lies half a cell into the cell. With
        // 6-pixel columns and 12-pixel lines, cell (5, 2) gives (27, 18).
        return QPointF((col - 1 + 0.5) * f.columnPx(), (row - 1 + 0.5) * f.linePx());
    }

    // A format built from the catalogue's header, with the first field (the title) given 3 lines;
    // that is the "3" the tests then read in panNumLines.
    ReportFormat start()
    {
        ReportFormat f;
        InitReportFormat(f, s.catalog.CatHeader);
        f.Fields[0].Lines = 3;
        return f;
    }
};

TEST_F(LayoutWindow, AClickPlacesTheChosenItemWhereItIsFree)
{
    ReportFormat f = start();
    frmRptSetup form(f, "  (NEW)", s.catalog, s.fonts);
    EXPECT_EQ("Edit Report Format  (NEW)", form.windowTitle());
    // The combo holds 22 items, from the padded Title at index 0 to Entry # at index 21.
    EXPECT_EQ(22, form.cboFieldName->count());
    EXPECT_EQ("Title         ", form.cboFieldName->itemText(0));
    EXPECT_EQ("Entry #", form.cboFieldName->itemText(21));
    EXPECT_EQ(0, form.cboFieldName->currentIndex());
    EXPECT_EQ("3", form.panNumLines->text());
    EXPECT_EQ("20", form.panFieldLength->text());

    // A left click at cell (5, 2) places item 0 there. Its label sits 4 columns and 1 line in from
    // the corner, because the grid counts from 1. A black background marks the selected item.
    mouse(form.layoutArea, cell(form, 5, 2), Qt::LeftButton);
    EXPECT_EQ(5, form.layout().item(0).Col);
    EXPECT_EQ(2, form.layout().item(0).Row);
    EXPECT_EQ("5", form.lblXCoord->text());
    EXPECT_EQ("2", form.lblYCoord->text());
    QLabel* label = form.lblField[0];
    EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(4 * form.columnPx(), label->x());
    EXPECT_EQ(form.linePx(), label->y());
    EXPECT_EQ(Qt::black, label->palette().color(QPalette::Window));

    form.cboFieldName->setCurrentIndex(1);
    EXPECT_NE(Qt::black, label->palette().color(QPalette::Window)) << "back to the normal colours";
    mouse(form.layoutArea, cell(form, 20, 2), Qt::LeftButton);
    // Row 0 means item 1 is still unplaced. The refusal shows no message box, so ui.shown stays
    // empty.
    EXPECT_EQ(0, form.layout().item(1).Row) << "too close to the title: nothing happens";
    EXPECT_TRUE(ui.shown.empty());
    mouse(form.layoutArea, cell(form, 30, 2), Qt::RightButton);
    EXPECT_EQ(0, form.layout().item(1).Row) << "the right button does nothing";
    mouse(form.layoutArea, cell(form, 30, 2), Qt::LeftButton);
    EXPECT_EQ(30, form.layout().item(1).Col);

    // A click on the title's label chooses the title.
    mouse(label, QPointF(2, 2), Qt::LeftButton);
    EXPECT_EQ(0, form.cboFieldName->currentIndex());
    EXPECT_EQ(30, form.layout().item(1).Col) << "and moves nothing";
}

TEST_F(LayoutWindow, ArrowsSpinsAndRemoveChangeTheSelectedItem)
{
    ReportFormat f = start();
    frmRptSetup form(f, "", s.catalog, s.fonts);
    mouse(form.layoutArea, cell(form, 1, 1), Qt::LeftButton);
    tool(&form, "cmdDown");
    tool(&form, "cmdRight");
    EXPECT_EQ("2", form.lblXCoord->text());
    EXPECT_EQ("2", form.lblYCoord->text());
    // Spin2Down shortens the field from 20 to 19 columns, and the label's width follows.
    tool(&form, "Spin2Down");
    EXPECT_EQ("19", form.panFieldLength->text());
    EXPECT_EQ(19 * form.columnPx(), form.lblField[0]->width());

    // One more line on the title moves the report's end line down by one line height.
    const int endBefore = form.linRptEnd->y();
    tool(&form, "Spin1Up");
    EXPECT_EQ("4", form.panNumLines->text());
    EXPECT_EQ(endBefore + form.linePx(), form.linRptEnd->y());

    // A removed item hides its label and shows column 0. Arrows leave an unplaced item where it
    // is.
    test::click(form.Panel3D3, "cmdRemove");
    EXPECT_TRUE(form.lblField[0]->isHidden());
    EXPECT_EQ("0", form.lblXCoord->text());
    tool(&form, "cmdDown");
    EXPECT_EQ("0", form.lblYCoord->text()) << "an item not placed does not move";
}

TEST_F(LayoutWindow, TitlesThatWouldClashAreRefusedAndTheBoxTurnsOff)
{
    ReportFormat f = start();
    frmRptSetup form(f, "", s.catalog, s.fonts);
    mouse(form.layoutArea, cell(form, 1, 1), Qt::LeftButton);
    form.cboFieldName->setCurrentIndex(2);
    mouse(form.layoutArea, cell(form, 30, 1), Qt::LeftButton);
    // Placing item 2 at column 30 on row 1 while titles are shown is refused with this box.
    ui.expectBox("Title is too close to another field. Increase spacing.", AnsOK);
    form.chkTitles->click();
    EXPECT_FALSE(form.chkTitles->isChecked());
    // With titles off, the title's label shrinks back to its field length of 20 columns.
    EXPECT_EQ(20 * form.columnPx(), form.lblField[0]->width());

    form.cboFieldName->setCurrentIndex(2);
    mouse(form.layoutArea, cell(form, 40, 1), Qt::LeftButton);
    form.chkTitles->click();
    EXPECT_TRUE(form.chkTitles->isChecked());
    // Once titles are shown again with item 2 at column 40, the first label is 36 columns wide.
    EXPECT_EQ(36 * form.columnPx(), form.lblField[0]->width());
}

TEST_F(LayoutWindow, ScrollingShiftsTheLayoutAndBeepsAtItsLimits)
{
    ReportFormat f = start();
    frmRptSetup form(f, "", s.catalog, s.fonts);
    mouse(form.layoutArea, cell(form, 3, 1), Qt::LeftButton);
    tool(&form, "cmdScrRight");
    // At the start of the layout there is nothing further to scroll to, so cmdScrRight only beeps.
    EXPECT_EQ(1, ui.beeps);
    tool(&form, "cmdScrLeft");
    // After one scroll left, the title placed at column 3 is drawn one column in. Every on-screen
    // column now stands for the format column one to its right.
    EXPECT_EQ(form.columnPx(), form.lblField[0]->x());
    // A click now lands one column further right in the format.
    form.cboFieldName->setCurrentIndex(1);
    mouse(form.layoutArea, cell(form, 40, 1), Qt::LeftButton);
    EXPECT_EQ(41, form.layout().item(1).Col);
}

// The red line stands after the last column the printer's page holds, as
// the print run counts them, and moves with the scrolling; the line under
// the buttons says how far the chosen field runs past it.
TEST_F(LayoutWindow, ThePagesRightEdgeIsDrawnAndAFieldPastItIsNamed)
{
    // The test's own comment gives 6 pixels a column at this width; the ASSERT below pins it.
    s.fonts.CharAvgWidthTw = 90; // 6 pixels a column: 106 columns in view
    s.fonts.CharHeightTw = 240;
    ReportFormat f = start();
    // The trailing 84 is how many columns the page holds. The red line is centred at 84 × 6 = 504
    // pixels.
    frmRptSetup form(f, "", s.catalog, s.fonts, 84);
    ASSERT_EQ(6, form.columnPx());
    EXPECT_FALSE(form.linPageEdge->isHidden());
    EXPECT_EQ(84 * 6, form.linPageEdge->geometry().center().x());
    EXPECT_EQ(form.layoutArea->height(), form.linPageEdge->height());
    EXPECT_EQ("The page holds 84 columns in the printer's font, up to the red line.", form.lblPageEdge->text());

    // A 20-wide title at column 80 ends at column 99, which is 99 − 84 = 15 columns past the edge.
    mouse(form.layoutArea, cell(form, 80, 1), Qt::LeftButton);
    ASSERT_EQ(80, form.layout().item(0).Col);
    EXPECT_EQ("Title runs 15 columns past the page's edge (the red line): the page holds 84 columns in the printer's "
              "font.",
        form.lblPageEdge->text());
    EXPECT_EQ(Qt::red, form.lblPageEdge->palette().color(QPalette::WindowText));
    tool(&form, "Spin2Down"); // 19 wide: 14 over
    EXPECT_NE(std::string::npos, form.lblPageEdge->text().toStdString().find("runs 14 columns past"));

    tool(&form, "cmdScrLeft");
    // One scroll shifts the edge one column left, to 83 × 6 = 498.
    EXPECT_EQ(83 * 6, form.linPageEdge->geometry().center().x()) << "the edge scrolls with the page";

    // The entry number fits: the line goes back to the page's width alone.
    form.cboFieldName->setCurrentIndex(kEntryNoItem);
    EXPECT_EQ("The page holds 84 columns in the printer's font, up to the red line.", form.lblPageEdge->text());

    // Without the page's column count the edge line is hidden and its label is empty.
    frmRptSetup unknown(f, "", s.catalog, s.fonts);
    EXPECT_TRUE(unknown.linPageEdge->isHidden()) << "no printer measured, no edge";
    EXPECT_EQ("", unknown.lblPageEdge->text());
}

TEST_F(LayoutWindow, OkHandsTheFormatBackAndCancelLeavesIt)
{
    ReportFormat f = start();
    const ReportFormat before = f;
    {
        // Each script belongs to the one EditReportLayout call in its block. It drives the modal
        // editor, then closes it with a button.
        ModalScript script("frmRptSetup", [](QWidget* w) {
            auto* form = static_cast<frmRptSetup*>(w);
            mouse(form->layoutArea, cell(*form, 2, 1), Qt::LeftButton);
            test::click(form->Panel3D3, "cmdCancel");
        });
        // Cancel returns false, and f is left as it was even though the title was placed.
        EXPECT_FALSE(EditReportLayout(nullptr, f, "", s.catalog, s.fonts));
    }
    EXPECT_EQ(before, f);
    {
        ModalScript script("frmRptSetup", [](QWidget* w) {
            auto* form = static_cast<frmRptSetup*>(w);
            mouse(form->layoutArea, cell(*form, 2, 1), Qt::LeftButton);
            form->chkTitles->click();
            test::click(form->Panel3D3, "cmdOK");
        });
        // OK returns true and writes the placement and the titles choice back into f.
        EXPECT_TRUE(EditReportLayout(nullptr, f, "", s.catalog, s.fonts));
    }
    EXPECT_EQ(2, f.Fields[0].Col);
    EXPECT_TRUE(f.showTitles());
}

TEST_F(LayoutWindow, MaintenanceMakesANewFormatThroughTheEditor)
{
    // The program folder holds no formats yet, so the list is empty and only New among the buttons
    // checked is enabled.
    frmRptMaintenance window(reports, s.catalog, s.program, s.fonts);
    EXPECT_EQ("Report Maintenance", window.windowTitle());
    EXPECT_EQ(0, window.lstReport->count());
    EXPECT_TRUE(window.cmdNew->isEnabled());
    EXPECT_FALSE(window.cmdSelect->isEnabled());

    // The typed name "first" comes back in upper case in the title, the list and the saved
    // format's name.
    ui.expectName("New Report", "first");
    {
        ModalScript script("frmRptSetup", [](QWidget* w) {
            auto* form = static_cast<frmRptSetup*>(w);
            EXPECT_EQ("Edit Report Format  (FIRST)", form->windowTitle());
            mouse(form->layoutArea, cell(*form, 1, 1), Qt::LeftButton);
            test::click(form->Panel3D3, "cmdOK");
        });
        test::click(&window, "cmdNew");
    }
    ASSERT_EQ(1, window.lstReport->count());
    EXPECT_EQ("FIRST", window.lstReport->item(0)->text());
    EXPECT_TRUE(window.cmdSelect->isEnabled());
    ReportFormat saved;
    ASSERT_TRUE(LoadReportFormat(s.program.ProgDir, "FIRST", saved));
    EXPECT_TRUE(saved.Fields[0].placed());

    // Choosing the listed item makes it the catalogue's current report and loads the saved format
    // into reports.Current.
    test::mouseOnItem(window.lstReport, window.lstReport->item(0), true);
    EXPECT_EQ("FIRST", s.catalog.CurReportName);
    EXPECT_EQ("FIRST", window.lblCurrentReport->text());
    EXPECT_EQ(saved, reports.Current);
}

TEST_F(LayoutWindow, MaintenanceHighlightsTheReportThatNewMade)
{
    ReportFormat f = start();
    ASSERT_TRUE(SaveReportFormat(s.program.ProgDir, "ALPHA", f));
    ASSERT_TRUE(SaveReportFormat(s.program.ProgDir, "BETA", f));
    frmRptMaintenance window(reports, s.catalog, s.program, s.fonts);
    // With two formats saved, the window opens with the first row current.
    ASSERT_EQ(0, window.lstReport->currentRow());

    ui.expectName("New Report", "gamma");
    {
        ModalScript script("frmRptSetup", [](QWidget* w) {
            auto* form = static_cast<frmRptSetup*>(w);
            mouse(form->layoutArea, cell(*form, 1, 1), Qt::LeftButton);
            test::click(form->Panel3D3, "cmdOK");
        });
        test::click(&window, "cmdNew");
    }
    ASSERT_EQ(3, window.lstReport->count());
    ASSERT_NE(nullptr, window.lstReport->currentItem());
    EXPECT_EQ("GAMMA", window.lstReport->currentItem()->text());
    // The new report must be both current and selected, so Select can act on it at once.
    EXPECT_TRUE(window.lstReport->currentItem()->isSelected()) << "highlighted, not only current";

    // Select then takes the new report without another click in the list.
    test::click(&window, "cmdSelect");
    EXPECT_EQ("GAMMA", s.catalog.CurReportName);
}

TEST_F(LayoutWindow, MaintenanceDeletesAfterAskingAndDisablesTheButtons)
{
    ReportFormat f = start();
    ASSERT_TRUE(SaveReportFormat(s.program.ProgDir, "ONLY", f));
    frmRptMaintenance window(reports, s.catalog, s.program, s.fonts);
    ASSERT_EQ(1, window.lstReport->count());
    EXPECT_EQ(0, window.lstReport->currentRow());
    // Deleting asks first; with Yes the format leaves the list and the disk.
    ui.expectBox("Really want to delete ONLY?", AnsYes);
    test::click(&window, "cmdDelete");
    EXPECT_EQ(0, window.lstReport->count());
    // With the list empty, every button that needs a chosen report is disabled.
    for (QPushButton* b : {window.cmdDesign, window.cmdCopy, window.cmdRename, window.cmdDelete, window.cmdSelect})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_FALSE(std::filesystem::exists(dir.file("ONLY.FMT")));
}

} // namespace
} // namespace qiv
