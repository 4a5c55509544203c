#pragma once
// The alphabetical starting or ending point of a search: one line per field,
// the 21st (picture and sound names) included when the catalogue uses it.
// The search settings' CriteriaKind, set by the button that opens the
// window, chooses the list it edits: 0 the starting point
// (AlphaStartCriteria), 1 the ending point (AlphaEndCriteria). OK replaces
// that list with the texts typed and sets the window's DlgCancelled to 0;
// Cancel, Escape and the window frame set it to -1 and leave the list as it
// was.

#include "dialogs/ValueDialog.h"

#include <string>
#include <vector>

class QPushButton;
class QLabel;

namespace qiv {

struct CatalogSession;
struct FontMeasures;
struct SearchCriterion;
struct SearchSettings;
class CriteriaRows;
class FilteredLineEdit;

enum CriteriaKinds { CriteriaAlphaStart = 0, CriteriaAlphaEnd = 1 };

// What the windows with criteria rows read and fill: the open catalogue
// (which rows show, and their names), the criteria lists, and the font
// measures the rows are laid out in. Whoever opens the window owns them.
struct CriteriaPieces
{
    const CatalogSession& cat;
    SearchSettings& search;
    const FontMeasures& font;
};

class frmCriteria : public ValueDialog
{
    Q_OBJECT
public:
    static constexpr int kRows = 21;

    explicit frmCriteria(const CriteriaPieces& pieces, QWidget* parent = nullptr);

    CriteriaRows* rows;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    QLabel* lblFieldName(int i) const;
    FilteredLineEdit* txtFieldData(int i) const;

    void Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    QWidget* focusOnShow() const override;

private:
    // Grows the window so that every used row shows above the buttons, as
    // far as the screen allows. True when the size changed.
    bool fitWindow();
    // The list CriteriaKind chooses.
    std::vector<SearchCriterion>& chosenList() const;

    CriteriaPieces m_pieces;
    int m_kind = CriteriaAlphaStart;
};

// Sets the CriteriaKind of pieces.search to kind and shows the window
// modally. True when it was confirmed.
bool showCriteriaDialog(QWidget* parent, int kind, const CriteriaPieces& pieces);

} // namespace qiv
