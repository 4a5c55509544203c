/*
 * Builds the fixed-size, modeless status window. A field-name label in 9.75-point bold sits above
 * an "Entry #" caption, beside a right-aligned number that setRecNum replaces. The window centres
 * itself once its size is fixed.
 */
#include "frmBldIndex.h"

#include "WindowHelpers.h"

#include <QLabel>

namespace qiv {

frmBldIndex::frmBldIndex(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("frmBldIndex");
    setModal(false);
    ApplyDialogLook(this);
    FixFormSizeTw(this, 2805, 1590);

    lblFieldName = new QLabel(this);
    lblFieldName->setObjectName("lblFieldName");
    lblFieldName->setTextFormat(Qt::PlainText);
    lblFieldName->setFont(DialogFont(9.75));
    // The field name spans the window's width less 360 twips of margin on each side, 2085 twips or
    // 139 pixels.
    PlaceTw(lblFieldName, 360, 360, 2805 - 2 * 360, 300);

    Label1 = new QLabel(tr("Entry #"), this);
    Label1->setObjectName("Label1");
    PlaceTw(Label1, 360, 960, 900, 255);

    lblRecNum = new QLabel(this);
    lblRecNum->setObjectName("lblRecNum");
    lblRecNum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PlaceTw(lblRecNum, 1320, 960, 975, 255);

    Form_Load();
}

void frmBldIndex::Form_Load()
{
    CenterForm(this);
}

void frmBldIndex::setRecNum(int32_t entryNo)
{
    lblRecNum->setText(QString::number(entryNo));
}

} // namespace qiv
