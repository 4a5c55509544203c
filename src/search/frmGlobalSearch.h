#pragma once
// Global Search: the text to find in any field and whether case counts.
// The case box takes effect (and is written to the catalogue's setup file)
// as soon as it is clicked, even when the dialog is then cancelled; in a
// read-only run it holds in memory only. OK leaves the text, as typed, in
// FindText. The window starts with the catalogue's case choice and the
// search settings' FindText.

#include "ReportSetupButton.h"

#include "dialogs/ValueDialog.h"
#include "search/core/SearchSettings.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qiv {

struct SearchSettings;

class frmGlobalSearch : public ValueDialog
{
    Q_OBJECT
public:
    // setup: the open catalogue (its case choice), the program's settings
    // (a read-only run), and what the Report Setup button changes.
    frmGlobalSearch(SearchSettings& search, const ReportSetupPieces& setup, QWidget* parent = nullptr);

    QLineEdit* txtGlobalString;
    QCheckBox* chkCaseSense;
    QPushButton* cmdRptSetup;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    void Form_Load();
    void chkCaseSense_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

private:
    SearchSettings& m_search;
    ReportSetupPieces m_setup;
};

// Shows the dialog modally; true when it was confirmed.
bool showGlobalSearchDialog(QWidget* parent, SearchSettings& search, const ReportSetupPieces& setup);

} // namespace qiv
