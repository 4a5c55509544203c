#pragma once
// Global Search: the text to find in any field and whether case counts.
// The case box takes effect (and is written to the catalogue's setup file)
// as soon as it is clicked, even when the dialog is then cancelled; in a
// read-only run it holds in memory only. OK leaves the text, as typed, in
// FindText. The window starts with the catalogue's case choice and the
// search settings' FindText.

#include "dialogs/ValueDialog.h"
#include "store/State.h" // the transitional overload below

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qiv {

struct CatalogSession;
struct SearchSettings;

class frmGlobalSearch : public ValueDialog
{
    Q_OBJECT
public:
    frmGlobalSearch(const CatalogSession& cat, const SearchSettings& search, QWidget* parent = nullptr);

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
    const CatalogSession& m_cat;
    const SearchSettings& m_search;
};

// Shows the dialog modally; true when it was confirmed.
bool showGlobalSearchDialog(QWidget* parent, const CatalogSession& cat, const SearchSettings& search);

// Transitional: for callers not yet given their pieces; goes with state().
inline bool showGlobalSearchDialog(QWidget* parent)
{
    return showGlobalSearchDialog(parent, state(), state());
}

} // namespace qiv
