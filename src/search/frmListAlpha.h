#pragma once
// List Alphabetically: the key field whose index gives the order, and the
// buttons to the starting and ending points (frmCriteria). OK leaves the
// field in the browse cursor's KeyField. A catalogue without key field has
// nothing to list: the dialog then says so and is never shown.

#include "ReportSetupButton.h"
#include "frmCriteria.h"

#include "dialogs/ValueDialog.h"
#include "store/BrowseCursor.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace qiv {

struct BrowseCursor;

class frmListAlpha : public ValueDialog
{
    Q_OBJECT
public:
    // setup: what the Report Setup button changes.
    frmListAlpha(
        const CriteriaPieces& pieces, BrowseCursor& cursor, const ReportSetupPieces& setup, QWidget* parent = nullptr);

    QLabel* Label1;
    QComboBox* cboKeyFields;
    QPushButton* cmdSetStart;
    QPushButton* cmdSetEnd;
    QPushButton* cmdRptSetup;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    // False when the catalogue has no key field (the user has been told).
    bool hasKeyField() const { return m_hasKeyField; }

    void Form_Load();
    void cmdSetStart_Click();
    void cmdSetEnd_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CriteriaPieces m_pieces;
    BrowseCursor& m_cursor;
    ReportSetupPieces m_setup;
    bool m_hasKeyField = false;
};

// Loads the dialog and, when the catalogue has a key field, shows it
// modally; true when it was confirmed.
bool showListAlphaDialog(
    QWidget* parent, const CriteriaPieces& pieces, BrowseCursor& cursor, const ReportSetupPieces& setup);

} // namespace qiv
