#pragma once
// List Range: the first and last entry number to list. OK checks the
// numbers (both given, the start above 0, the end not before the start nor
// past the entry count) and leaves them in ListStartRec and ListEndRec;
// Cancel, Escape and the window frame leave everything as it was.

#include "dialogs/ValueDialog.h"

class QLabel;
class QPushButton;

namespace qiv {

class FilteredLineEdit;

class frmListRange : public ValueDialog
{
    Q_OBJECT
public:
    explicit frmListRange(QWidget* parent = nullptr);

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
};

// Shows the dialog modally; true when it was confirmed.
bool showListRangeDialog(QWidget* parent);

} // namespace qiv
