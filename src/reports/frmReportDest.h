#pragma once
// The report set-up window: the destination of the runs, the kind of paper,
// the open catalogue's report options and the printer font. The checks and
// what is stored are the core's (reports/core/ReportSetup.h); this window
// only shows the form and hands it back.

#include "dialogs/ValueDialog.h"
#include "reports/core/ReportSetup.h"
#include "reports/core/ReportState.h"
#include "store/CatalogSession.h"
#include "store/ProgramSettings.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace qiv {

class FilteredLineEdit;

class frmReportDest : public ValueDialog
{
    Q_OBJECT
public:
    // Shows and changes the catalogue's report options, the program's
    // destination and paper, and the printer font of reports (whose Output
    // hears a new destination); all must outlive it.
    frmReportDest(CatalogSession& catalog, ProgramSettings& program, ReportState& reports, QWidget* parent = nullptr);

    QGroupBox* Frame3D1;
    QRadioButton* optMonitor;
    QRadioButton* optPrinter;
    QRadioButton* optQuickView;
    QRadioButton* optASCIIFile;
    QRadioButton* optDBase;
    QGroupBox* Frame3D2;
    QCheckBox* chkDashed;
    QCheckBox* chkColHeadings;
    QCheckBox* chkPageNum;
    QCheckBox* chkLockTop;
    QCheckBox* chkNoSpace;
    QGroupBox* Frame3D3;
    QRadioButton* optContinuous;
    QRadioButton* optSingle;
    QRadioButton* optLabels;
    QLabel* lblPageLength;
    FilteredLineEdit* txtPageLength;
    QLabel* lblTopMargin;
    FilteredLineEdit* txtTopMargin;
    QLabel* lblQVMaxLines;
    FilteredLineEdit* txtQVMaxLines;
    QLabel* lblQVColWidth;
    FilteredLineEdit* txtQVColWidth;
    QPushButton* cmdFonts;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    void Form_Load();
    void chkLockTop_Click();
    void txtBox_KeyPress(int& keyAscii);
    void cmdFonts_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

private:
    QRadioButton* destOption(int dest) const;
    QRadioButton* paperOption(int paper) const;
    FilteredLineEdit* box(SetupBox b) const;

    CatalogSession& m_catalog;
    ProgramSettings& m_program;
    ReportState& m_reports;
    ReportSetupForm m_form;
};

// Shows the report set-up modally. True when it was confirmed.
bool ShowReportSetup(QWidget* parent, CatalogSession& catalog, ProgramSettings& program, ReportState& reports);

} // namespace qiv
