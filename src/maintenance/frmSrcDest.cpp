/*
 * Builds the source and destination step of Copy Entries. Form_Load fills both lists with the same
 * names from ListCopyCatalogs, selects the first of each, and enables OK only when both lists hold
 * a name. OK converts the two shown names to the ANSI code page and stores them in the copy set-up
 * before confirming; Cancel leaves them as they were.
 */
#include "frmSrcDest.h"

#include "core/CopyEntries.h"

#include "dialogs/WindowHelpers.h"
#include "platform/CodePage.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace qiv {

frmSrcDest::frmSrcDest(const CatalogSession& catalog, CopyEntriesState& copy, QWidget* parent)
    : ValueDialog(parent)
    , m_catalog(catalog)
    , m_copy(copy)
{
    setObjectName("frmSrcDest");
    setWindowTitle(tr("Enter Source/Destination"));
    ApplyDialogLook(this);
    FixFormSizeTw(this, 5070, 2325);

    cmdOK = MakeButtonTw(this, "cmdOK", tr("&OK"), 1320, 1680, 972, 372);
    cmdOK->setDefault(true);
    cmdCancel = MakeButtonTw(this, "cmdCancel", tr("&Cancel"), 2640, 1680, 972, 372);
    Label1 = MakeLabelTw(this, "Label1", tr("Copy From"), 480, 720, 1572, 252);
    cboCopyFrom = new QComboBox(this);
    cboCopyFrom->setObjectName("cboCopyFrom");
    cboCopyFrom->setEditable(false);
    PlaceTw(cboCopyFrom, 480, 960, 1812, 288);
    Label2 = MakeLabelTw(this, "Label2", tr("Copy To"), 2760, 720, 1572, 252);
    cboCopyTo = new QComboBox(this);
    cboCopyTo->setObjectName("cboCopyTo");
    cboCopyTo->setEditable(false);
    PlaceTw(cboCopyTo, 2760, 960, 1812, 288);
    // Tab runs from OK to Cancel, then to the source list and the destination list.
    setTabOrder(cmdOK, cmdCancel);
    setTabOrder(cmdCancel, cboCopyFrom);
    setTabOrder(cboCopyFrom, cboCopyTo);
    setFocusOnShow(cmdOK);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    Form_Load();
}

void frmSrcDest::Form_Load()
{
    CenterForm(this);
    for (const std::string& name : ListCopyCatalogs(m_catalog.DataDir)) {
        cboCopyFrom->addItem(fromAnsi(name));
        cboCopyTo->addItem(fromAnsi(name));
    }
    // An empty list gets index -1, which the OK handler treats as no choice.
    cboCopyFrom->setCurrentIndex(cboCopyFrom->count() > 0 ? 0 : -1);
    cboCopyTo->setCurrentIndex(cboCopyTo->count() > 0 ? 0 : -1);
    // Nothing to copy from or into: OK would name no catalogue.
    cmdOK->setEnabled(cboCopyFrom->count() > 0 && cboCopyTo->count() > 0);
    if (!cmdOK->isEnabled())
        setFocusOnShow(cmdCancel);
}

void frmSrcDest::cmdOK_Click()
{
    // Either list without a choice leaves the dialog open and the copy set-up unchanged.
    if (cboCopyFrom->currentIndex() < 0 || cboCopyTo->currentIndex() < 0)
        return;
    CopyEntriesState& c = m_copy;
    c.CopySource = toAnsi(cboCopyFrom->currentText());
    c.CopyDest = toAnsi(cboCopyTo->currentText());
    confirm();
}

void frmSrcDest::cmdCancel_Click()
{
    cancel();
}

} // namespace qiv
