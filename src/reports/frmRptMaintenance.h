#pragma once
// The report maintenance window: the report formats of the program
// directory, and the buttons that create, copy, rename, delete, edit and
// select them. The commands are the core's (reports/core/ReportMaintenance.h);
// the window shows the list and the buttons after each one. It does not set
// the dialog-result flag.

#include "reports/core/ReportMaintenance.h"
#include "store/FontMeasures.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

namespace qiv {

class frmRptMaintenance : public QDialog
{
    Q_OBJECT
public:
    // The commands work on reports, catalog and program (see
    // ReportMaintenance); fonts sizes the layout editor's grid. All must
    // outlive the window.
    frmRptMaintenance(ReportState& reports, CatalogSession& catalog, const ProgramSettings& program,
        const FontMeasures& fonts, QWidget* parent = nullptr);

    QLabel* lblReport;
    QListWidget* lstReport;
    QPushButton* cmdDesign;
    QPushButton* cmdNew;
    QPushButton* cmdCopy;
    QPushButton* cmdRename;
    QPushButton* cmdDelete;
    QPushButton* cmdSelect;
    QPushButton* cmdOK;
    QLabel* Label1;
    QLabel* lblCurrentReport;

    void Form_Load();
    void cmdOK_Click();

private:
    // After each command: the list, its selection, the current report and
    // the buttons as the core has them.
    void showState();
    void run(void (ReportMaintenance::*command)());

    ReportMaintenance m_logic;
};

// Shows the report maintenance window modally.
void ShowReportMaintenance(QWidget* parent, ReportState& reports, CatalogSession& catalog,
    const ProgramSettings& program, const FontMeasures& fonts);

} // namespace qiv
