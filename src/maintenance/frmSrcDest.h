#pragma once
// The first dialog of Copy Entries: the catalogue to copy from and the one
// to copy to, both lists holding the catalogues of the catalogue directory
// (the session's DataDir) that a copy can use. OK (possible only while both lists hold a name)
// leaves the two names in the copy set-up it was given and DlgCancelled 0.

#include "core/CopyEntries.h"
#include "dialogs/ValueDialog.h"
#include "store/CatalogSession.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace qiv {

class frmSrcDest : public ValueDialog
{
    Q_OBJECT
public:
    // OK leaves the source and destination in copy.
    frmSrcDest(const CatalogSession& catalog, CopyEntriesState& copy, QWidget* parent = nullptr);

    QLabel* Label1;
    QComboBox* cboCopyFrom;
    QLabel* Label2;
    QComboBox* cboCopyTo;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    void Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();

private:
    const CatalogSession& m_catalog;
    CopyEntriesState& m_copy;
};

} // namespace qiv
