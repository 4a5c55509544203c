#pragma once
// Global Search: the text to find in any field and whether case counts.
// The case box takes effect (and is written to the catalogue's setup file)
// as soon as it is clicked, even when the dialog is then cancelled; in a
// read-only run it holds in memory only. OK leaves the text, as typed, in
// FindText.

#include "dialogs/ValueDialog.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qiv {

class frmGlobalSearch : public ValueDialog
{
    Q_OBJECT
public:
    explicit frmGlobalSearch(QWidget* parent = nullptr);

    QLineEdit* txtGlobalString;
    QCheckBox* chkCaseSense;
    QPushButton* cmdRptSetup;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    void Form_Load();
    void chkCaseSense_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
};

bool showGlobalSearchDialog(QWidget* parent);

} // namespace qiv
