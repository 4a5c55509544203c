#pragma once
// Search and Replace: the text to find, the text to put in its place, the
// first entry to change, and one field or all of them. OK checks the texts
// and leaves them for the run (FindText and the ReplaceSettings given); Cancel,
// Escape and the window frame leave everything as it was. The window lists
// the catalogue's used fields and starts with the search settings' FindText.

#include "core/Replace.h"

#include "dialogs/ValueDialog.h"
#include "search/core/SearchSettings.h"
#include "store/CatalogSession.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qiv {

class FilteredLineEdit;
struct CatalogSession;
struct SearchSettings;

class frmSearchReplace : public ValueDialog
{
    Q_OBJECT
public:
    frmSearchReplace(
        const CatalogSession& cat, SearchSettings& search, ReplaceSettings& replace, QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* txtSearchString;
    QLabel* Label2;
    QLineEdit* txtReplaceString;
    QLabel* Label4;
    FilteredLineEdit* txtStartRec;
    QFrame* Panel3D1;
    QLabel* Label3;
    QComboBox* cboFields;
    QRadioButton* optField;
    QRadioButton* optGlobal;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    void Form_Load();
    void optField_Click();
    void optGlobal_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

private:
    const CatalogSession& m_cat;
    SearchSettings& m_search;
    ReplaceSettings& m_replace;
};

// Shows the dialog modally; true when it was confirmed.
bool showSearchReplaceDialog(
    QWidget* parent, const CatalogSession& cat, SearchSettings& search, ReplaceSettings& replace);

} // namespace qiv
