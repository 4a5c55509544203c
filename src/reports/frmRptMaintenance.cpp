/*
 * A modal window over ReportMaintenance. Each button runs one of its commands through run, and
 * showState then copies the core's list, selection, current report label and button states into
 * the widgets. The core opens the layout editor through a callback given at construction, which
 * calls EditReportLayout with this window as parent. A row change tells the core first,
 * double-clicking a row runs Select, and OK only closes the window.
 */
#include "frmRptMaintenance.h"

#include "frmRptSetup.h"

#include "dialogs/QtUi.h"
#include "dialogs/WindowHelpers.h"

#include "platform/CodePage.h"
#include "reports/core/Printing.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

namespace qiv {

frmRptMaintenance::frmRptMaintenance(ReportState& reports, CatalogSession& catalog, const ProgramSettings& program,
    const FontMeasures& fonts, QWidget* parent)
    : QDialog(parent)
    // The editor outlives this constructor: it keeps the pieces' addresses.
    // It shows the printer's page edge for the printer font in force.
    , m_logic(
          [this, cat = &catalog, measures = &fonts, rs = &reports](ReportFormat& format, const std::string& suffix) {
              return EditReportLayout(this, format, suffix, *cat, *measures, PageColumns(*rs));
          },
          reports, catalog, program)
{
    setObjectName("frmRptMaintenance");
    setWindowTitle(tr("Report Maintenance"));
    ApplyDialogLook(this);
    FixFormSizeTw(this, 5160, 3480);

    lblReport = MakeLabelTw(this, "lblReport", tr("Report Formats"), 240, 120, 2400, 240);
    lstReport = new QListWidget(this);
    lstReport->setObjectName("lstReport");
    PlaceTw(lstReport, 240, 360, 2400, 2400);

    const int left = 2880;
    const int width = 1092;
    cmdDesign = MakeButtonTw(this, "cmdDesign", tr("&Edit"), left, 360, width, 372);
    cmdNew = MakeButtonTw(this, "cmdNew", tr("&New"), left, 780, width, 372);
    cmdCopy = MakeButtonTw(this, "cmdCopy", tr("&Copy"), left, 1200, width, 372);
    cmdRename = MakeButtonTw(this, "cmdRename", tr("&Rename"), left, 1620, width, 372);
    cmdDelete = MakeButtonTw(this, "cmdDelete", tr("&Delete"), left, 2040, width, 372);
    cmdSelect = MakeButtonTw(this, "cmdSelect", tr("&Select"), left, 2460, width, 372);
    cmdOK = MakeButtonTw(this, "cmdOK", tr("&OK"), 4080, 360, 960, 372);
    cmdOK->setDefault(true);
    for (QPushButton* b : {cmdDesign, cmdNew, cmdCopy, cmdRename, cmdDelete, cmdSelect})
        b->setAutoDefault(false);

    Label1 = MakeLabelTw(this, "Label1", tr("Current Report:"), 240, 2940, 1440, 240);
    lblCurrentReport = MakeLabelTw(this, "lblCurrentReport", QString(), 1680, 2940, 1920, 240);

    connect(cmdDesign, &QPushButton::clicked, this, [this] { run(&ReportMaintenance::cmdDesign_Click); });
    connect(cmdNew, &QPushButton::clicked, this, [this] { run(&ReportMaintenance::cmdNew_Click); });
    connect(cmdCopy, &QPushButton::clicked, this, [this] { run(&ReportMaintenance::cmdCopy_Click); });
    connect(cmdRename, &QPushButton::clicked, this, [this] { run(&ReportMaintenance::cmdRename_Click); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { run(&ReportMaintenance::cmdDelete_Click); });
    connect(cmdSelect, &QPushButton::clicked, this, [this] { run(&ReportMaintenance::cmdSelect_Click); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    // The core learns the new row before showState redraws from it.
    connect(lstReport, &QListWidget::currentRowChanged, this, [this](int row) {
        m_logic.select(row);
        showState();
    });
    connect(lstReport, &QListWidget::itemDoubleClicked, this, [this] { run(&ReportMaintenance::cmdSelect_Click); });

    Form_Load();
}

void frmRptMaintenance::Form_Load()
{
    CenterForm(this);
    m_logic.FillReportList();
    showState();
}

// Takes a pointer to a ReportMaintenance member with no arguments, so each button's connection
// names only its command.
void frmRptMaintenance::run(void (ReportMaintenance::*command)())
{
    (m_logic.*command)();
    showState();
}

void frmRptMaintenance::showState()
{
    {
        // Blocking signals keeps clear, addItem and setCurrentRow from firing currentRowChanged.
        // Otherwise m_logic.select would be called with rows the list passes through instead of
        // the one the core holds.
        const QSignalBlocker block(lstReport);
        const std::vector<std::string>& names = m_logic.list();
        // The list is cleared and refilled only when its count or a name differs after conversion
        // from Windows-1252.
        bool same = lstReport->count() == static_cast<int>(names.size());
        for (int i = 0; same && i < lstReport->count(); ++i)
            same = lstReport->item(i)->text() == fromAnsi(names[static_cast<size_t>(i)]);
        if (!same) {
            lstReport->clear();
            for (const std::string& n : names)
                lstReport->addItem(fromAnsi(n));
        }
        // The row comes from the core, so the highlight follows whatever a command selected.
        lstReport->setCurrentRow(m_logic.selected());
    }
    lblCurrentReport->setText(fromAnsi(m_logic.currentLabel()));
    // Every button's enabled state comes from the core after each command; the window applies no
    // rules of its own.
    const ReportButtons b = m_logic.buttons();
    cmdDesign->setEnabled(b.edit);
    cmdNew->setEnabled(b.newFormat);
    cmdCopy->setEnabled(b.copy);
    cmdRename->setEnabled(b.rename);
    cmdDelete->setEnabled(b.remove);
    cmdSelect->setEnabled(b.select);
}

void frmRptMaintenance::cmdOK_Click()
{
    // accept() only closes the window; ShowReportMaintenance does not look at the result.
    accept();
}

void ShowReportMaintenance(QWidget* parent, ReportState& reports, CatalogSession& catalog,
    const ProgramSettings& program, const FontMeasures& fonts)
{
    frmRptMaintenance window(reports, catalog, program, fonts, parent ? parent : QtUi::dialogParent());
    window.exec();
}

} // namespace qiv
