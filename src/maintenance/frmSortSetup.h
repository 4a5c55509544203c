#pragma once
// The Sort Setup dialog: up to nine sort levels, each a line of the open
// catalogue, shown as a staircase of names joined by arrows, the most
// significant at the top. OK leaves the levels in the set it was given and
// DlgCancelled 0; Cancel, Escape and the window frame set DlgCancelled -1.
// Remove (of the last level), Clear All and Unsort mark the catalogue
// unsorted at once, whichever way the dialog is left.

#include "core/SortLevels.h"
#include "dialogs/ValueDialog.h"
#include "store/CatalogSession.h"

#include <array>

class QComboBox;
class QLabel;
class QPushButton;

namespace qiv {

class frmSortSetup : public ValueDialog
{
    Q_OBJECT
public:
    // The levels are defined anew in levels.
    frmSortSetup(CatalogSession& catalog, SortSetupState& levels, QWidget* parent = nullptr);

    std::array<QLabel*, 9> lblFieldName {};
    std::array<QLabel*, 8> picArrow {};
    QComboBox* cboFieldName;
    QPushButton* cmdAdd;
    QPushButton* cmdRemove;
    QPushButton* cmdClearAll;
    QPushButton* cmdUnsort;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    void Form_Load();
    void cmdAdd_Click();
    void cmdRemove_Click();
    void cmdClearAll_Click();
    void cmdUnsort_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void paintEvent(QPaintEvent* event) override; // the frame of the levels area

private:
    // Shows level k with the name, on its step of the staircase.
    void showLevel(int k, const QString& name);
    void hideLevel(int k);

    CatalogSession& m_catalog; // its lines, and its Sorted flag to clear
    SortSetupState& m_levels; // the levels being defined
};

} // namespace qiv
