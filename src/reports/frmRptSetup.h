#pragma once
// The report layout editor: the items of one report format drawn as labels
// on a framed grid of print columns and lines (the band of one entry's
// lines), placed with the mouse and moved with the arrow buttons, with the
// lines per entry, the selected item's width, Remove, Show Titles,
// horizontal scrolling and a line on how to use them below. The rules are the
// core's (reports/core/LayoutEditor.h). The editor works on a copy of the
// format and hands it back only on OK.

#include "dialogs/ValueDialog.h"
#include "reports/core/LayoutEditor.h"
#include "reports/core/ReportFormat.h"
#include "store/CatalogSession.h"
#include "store/FontMeasures.h"

#include <array>
#include <string>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

namespace qiv {

class frmRptSetup : public ValueDialog
{
    Q_OBJECT
public:
    // Edits format for the catalogue's fields; captionSuffix is appended to
    // the caption. fonts: the main window's character measures, the grid.
    // pageColumns: the columns that fit across the printer's page, drawn as
    // the page's right edge (0: not known, no edge drawn).
    frmRptSetup(ReportFormat& format, const std::string& captionSuffix, const CatalogSession& catalog,
        const FontMeasures& fonts, int pageColumns = 0, QWidget* parent = nullptr);

    QWidget* layoutArea;
    std::array<QLabel*, kReportItems> lblField {};
    QFrame* linRptEnd;
    QFrame* Panel3D3;
    QLabel* lblLines;
    QLabel* panNumLines;
    QToolButton* Spin1Up;
    QToolButton* Spin1Down;
    QLabel* Label1;
    QLabel* panFieldLength;
    QToolButton* Spin2Up;
    QToolButton* Spin2Down;
    QLabel* lblFieldList;
    QComboBox* cboFieldName;
    QToolButton* cmdUp;
    QToolButton* cmdLeft;
    QToolButton* cmdRight;
    QToolButton* cmdDown;
    QLabel* Label2;
    QLabel* lblXCoord;
    QLabel* Label4;
    QLabel* lblYCoord;
    QPushButton* cmdRemove;
    QLabel* Label3;
    QToolButton* cmdScrLeft;
    QToolButton* cmdScrRight;
    QCheckBox* chkTitles;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    // One line under the buttons on how fields are placed, moved and sized.
    QLabel* lblHint;
    // The page's right edge across the band, and a line under the hint on
    // how many columns the page holds and whether the chosen item runs
    // past it.
    QFrame* linPageEdge;
    QLabel* lblPageEdge;

    // The grid in pixels: one column, one line.
    int columnPx() const;
    int linePx() const;
    const LayoutEditor& layout() const { return m_layout; }

    void Form_Load();
    void cboFieldName_Click();
    // A left-button click in the window at x, y pixels of the layout area.
    void Form_MouseDown(Qt::MouseButton button, double x, double y);
    void cmdUp_Click();
    void cmdDown_Click();
    void cmdLeft_Click();
    void cmdRight_Click();
    void Spin1_SpinUp();
    void Spin1_SpinDown();
    void Spin2_SpinUp();
    void Spin2_SpinDown();
    void cmdRemove_Click();
    void chkTitles_Click();
    void cmdScrLeft_Click();
    void cmdScrRight_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DrawLayout();
    void DrawFieldLabel(int item, bool selected);
    void SelectFieldLabel(int item);
    void UpdateFieldPosition();
    void SetReportEnd();
    void DrawPageEdge();

    ReportFormat& m_target;
    ReportFormat m_work;
    LayoutEditor m_layout;
    int m_colTw;
    int m_lineTw;
};

// Shows the layout editor modally on format; true when it was closed with
// OK (format then holds the result, else it is as it was).
bool EditReportLayout(QWidget* parent, ReportFormat& format, const std::string& captionSuffix,
    const CatalogSession& catalog, const FontMeasures& fonts, int pageColumns = 0);

} // namespace qiv
