#pragma once
// List Range: the first and last entry number to list. OK checks the
// numbers (both given, the start above 0, the end not before the start nor
// past the entry count) and leaves them in ListStartRec and ListEndRec;
// Cancel, Escape and the window frame leave everything as it was. The boxes
// start with the range of the search settings given. The range is checked
// against the entry count of the catalogue given.

#include "ReportSetupButton.h"

#include "dialogs/ValueDialog.h"
#include "search/core/SearchSettings.h"

class QLabel;
class QPushButton;

namespace qiv {

class FilteredLineEdit;
struct SearchSettings;

class frmListRange : public ValueDialog
{
    Q_OBJECT
public:
    // setup: the open catalogue, and what the Report Setup button changes.
    frmListRange(SearchSettings& search, const ReportSetupPieces& setup, QWidget* parent = nullptr);

    QLabel* Label1;
    FilteredLineEdit* txtStartRec;
    QLabel* Label2;
    FilteredLineEdit* txtEndRec;
    QPushButton* cmdRptSetup;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    void Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();

private:
    SearchSettings& m_search;
    ReportSetupPieces m_setup;
};

// Shows the dialog modally; true when it was confirmed.
bool showListRangeDialog(QWidget* parent, SearchSettings& search, const ReportSetupPieces& setup);

} // namespace qiv
