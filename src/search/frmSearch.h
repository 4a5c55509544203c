#pragma once
// The search window: the texts to look for, one line per field, the search
// order (alphabetically by a key field's index, or the whole catalogue in
// sequence), the key field, and the buttons to the alphabetical starting and
// ending points. Confirmed, it leaves the criteria in the search settings'
// SearchCriteria, the order in the program settings' SearchMode (also
// written to QIV.INI), the key field in the browse cursor's KeyField and 0
// in the window's DlgCancelled. Cancel, Escape and the window frame set
// DlgCancelled to -1 and change nothing more themselves. What the user
// confirmed before stays: a starting or ending point OK'd in its own window,
// and what an OK answered No left (an alphabetical search without text on
// the key field's line keeps the window open, the criteria, order and key
// field already taken; QIV.INI keeps the order saved before).

#include "ReportSetupButton.h"
#include "frmCriteria.h"

#include "dialogs/ValueDialog.h"
#include "store/BrowseCursor.h"
#include "store/ProgramSettings.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace qiv {

struct BrowseCursor;
struct ProgramSettings;
class CriteriaRows;
class FilteredLineEdit;

class frmSearch : public ValueDialog
{
    Q_OBJECT
public:
    // Rows 0 to 19: the last field (picture and sound names) is not searched
    // here.
    static constexpr int kRows = 20;

    // setup: the program's settings (SearchMode), and what the Report Setup
    // button changes.
    frmSearch(
        const CriteriaPieces& pieces, BrowseCursor& cursor, const ReportSetupPieces& setup, QWidget* parent = nullptr);

    QLabel* Label3;
    QRadioButton* optAlpha;
    QRadioButton* optSequential;
    QLabel* Label2;
    QPushButton* cmdSetStart;
    QPushButton* cmdSetEnd;
    QLabel* Label1;
    QComboBox* cboKeyFields;
    QLabel* Label6;
    QLabel* Label5;
    QLabel* Label7;
    QCheckBox* chkCaseSense;
    QPushButton* cmdClear;
    QPushButton* cmdRptSetup;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    CriteriaRows* rows;

    QLabel* lblFieldName(int i) const;
    FilteredLineEdit* txtFieldData(int i) const;

    void Form_Load();
    void optAlpha_Click();
    void optSequential_Click();
    void cboKeyFields_Click();
    void cmdSetStart_Click();
    void cmdSetEnd_Click();
    void cmdClear_Click();
    void cmdRptSetup_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void paintEvent(QPaintEvent* event) override; // Form_Paint
    QWidget* focusOnShow() const override;

private:
    // Grows the window so that every used row, the help texts and the
    // controls beside and below them show, as far as the screen allows.
    void fitWindow();

    CriteriaPieces m_pieces;
    BrowseCursor& m_cursor;
    ReportSetupPieces m_setup;
    ProgramSettings& m_program;

    // How far the help texts (across) and the bottom controls (down) were
    // moved to make room for the rows.
    int m_dx = 0;
    int m_dy = 0;
    // Edges of the hand-drawn frames that follow their contents.
    int m_orderFrameRight = 0;
    int m_helpBottom = 0;
};

// Shows the search window modally. True when it was confirmed.
bool showSearchDialog(
    QWidget* parent, const CriteriaPieces& pieces, BrowseCursor& cursor, const ReportSetupPieces& setup);

} // namespace qiv
