#pragma once
// The second dialog of Copy Entries: one row per destination field with
// its name and width on the right and, on the left, the name and width of
// the source field copied into it. Choosing a source field for the row
// whose option button was clicked last gives that row the field; the row
// that had it takes the row's former field. Rows whose destination is
// narrower than their source are red: their texts will be cut. OK leaves
// the map in the copy set-up's CopyMap and DlgCancelled 0.

#include "core/CopyEntries.h"
#include "dialogs/ValueDialog.h"
#include "store/CatalogSession.h"

#include <array>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace qiv {

class frmConfigCpy : public ValueDialog
{
    Q_OBJECT
public:
    // Maps copy's source onto its destination; OK leaves the map in copy.
    frmConfigCpy(const CatalogSession& catalog, CopyEntriesState& copy, QWidget* parent = nullptr);

    QLabel* Label3;
    QLabel* lblName1;
    QLabel* Label4;
    QLabel* lblName2;
    std::array<QRadioButton*, kFieldCount> optCopyFrom {};
    std::array<QLabel*, kFieldCount> lblCopyFrom {};
    std::array<QLabel*, kFieldCount> lblCopyFromLen {};
    std::array<QLabel*, kFieldCount> lblCopyTo {};
    std::array<QLabel*, kFieldCount> lblCopyToLen {};
    QComboBox* cboFieldName;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    // The destination row whose option button was clicked last.
    int SelectedRow = 0;
    const CopyFieldMap& map() const { return m_map; }

    void Form_Load();
    void optCopyFrom_Click(int index);
    void cboFieldName_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

private:
    void colourRow(int row);

    const CatalogSession& m_catalog; // the two catalogues are in its DataDir
    CopyEntriesState& m_copy;
    CopyFieldMap m_map;
    FieldDefs m_srcFields;
    FieldDefs m_dstFields;
    CatalogHeader m_srcHeader;
    CatalogHeader m_dstHeader;
};

} // namespace qiv
