/*
 * Builds and runs the field-mapping step of Copy Entries. The constructor lays out one option
 * button and four grey labels per field, and Form_Load reads both catalogues' formats and fills
 * the rows. Clicking an option button only records the row. Picking a name in the list asks the
 * map to give that row the chosen source field; when the map reports which row gave that field up,
 * the two rows swap their source texts and both are recoloured. OK copies the map into the copy
 * set-up before confirming, so Cancel leaves CopyMap as it was.
 */
#include "frmConfigCpy.h"

#include "dialogs/Palette.h"
#include "dialogs/Twips.h"
#include "dialogs/WindowHelpers.h"
#include "platform/CodePage.h"
#include "platform/Progress.h"
#include "store/CatalogFiles.h"
#include "store/CatalogSession.h"
#include "store/Records.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace qiv {

namespace {

const QColor kRowGrey(0x80, 0x80, 0x80);

// A QLabel paints its Window colour only when it fills its own background, so the fill is switched
// on here; text is white on every colour given.
void setBackground(QLabel* label, const QColor& colour)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, colour);
    pal.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(pal);
    label->setAutoFillBackground(true);
}

// Names are trimmed on the right and converted from the ANSI code page for display.
QString nameOf(const FieldDef& f)
{
    return fromAnsi(rtrim(f.Name));
}

} // namespace

frmConfigCpy::frmConfigCpy(const CatalogSession& catalog, CopyEntriesState& copy, QWidget* parent)
    : ValueDialog(parent)
    , m_catalog(catalog)
    , m_copy(copy)
{
    setObjectName("frmConfigCpy");
    setWindowTitle(tr("Configure Copy"));
    ApplyDialogLook(this);
    FixFormSizeTw(this, 6420, 6810);

    Label3 = MakeLabelTw(this, "Label3", tr("Copy From:"), 480, 120, 1092, 252);
    lblName1 = MakeLabelTw(this, "lblName1", QString(), 1680, 120, 1452, 252);
    Label4 = MakeLabelTw(this, "Label4", tr("To:"), 3600, 120, 492, 252);
    lblName2 = MakeLabelTw(this, "lblName2", QString(), 4200, 120, 1452, 252);

    // Row i stands below row 0 by i times the height of a row's label and
    // 3 pixels.
    const int pitchTw = static_cast<int>(pxToTwips(twipsToPx(204) + 3));
    // Each button's lambda captures its own i, so a click reports the row it belongs to.
    for (int i = 0; i < kFieldCount; ++i) {
        const auto r = static_cast<size_t>(i);
        const int top = 480 + i * pitchTw;
        const std::string n = std::to_string(i);
        optCopyFrom[r] = new QRadioButton(this);
        optCopyFrom[r]->setObjectName(QString::fromStdString("optCopyFrom" + n));
        PlaceTw(optCopyFrom[r], 240, top, 252, 252);
        lblCopyFrom[r] = MakeLabelTw(this, ("lblCopyFrom" + n).c_str(), QString(), 600, top, 1812, 204);
        lblCopyFromLen[r] = MakeLabelTw(this, ("lblCopyFromLen" + n).c_str(), QString(), 2400, top, 372, 204);
        lblCopyTo[r] = MakeLabelTw(this, ("lblCopyTo" + n).c_str(), QString(), 3600, top, 1812, 200);
        lblCopyToLen[r] = MakeLabelTw(this, ("lblCopyToLen" + n).c_str(), QString(), 5400, top, 372, 200);
        lblCopyFromLen[r]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lblCopyToLen[r]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        for (QLabel* l : {lblCopyFrom[r], lblCopyFromLen[r], lblCopyTo[r], lblCopyToLen[r]})
            setBackground(l, kRowGrey);
        connect(optCopyFrom[r], &QRadioButton::clicked, this, [this, i] { optCopyFrom_Click(i); });
    }

    cboFieldName = new QComboBox(this);
    cboFieldName->setObjectName("cboFieldName");
    cboFieldName->setEditable(false);
    PlaceTw(cboFieldName, 720, 6000, 1935, 315);
    cmdOK = MakeButtonTw(this, "cmdOK", tr("&OK"), 3840, 6000, 972, 372);
    cmdOK->setDefault(true);
    cmdCancel = MakeButtonTw(this, "cmdCancel", tr("&Cancel"), 5160, 6000, 972, 372);
    // The first row's option button has the focus on show, matching SelectedRow 0 and its checked
    // state set in Form_Load.
    setFocusOnShow(optCopyFrom[0]);

    // A choice in the list, by mouse or keyboard, is the list's Click.
    connect(cboFieldName, &QComboBox::activated, this, [this] { cboFieldName_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    Form_Load();
}

void frmConfigCpy::Form_Load()
{
    CenterForm(this);
    const BusyRun loading;
    const CatalogSession& s = m_catalog;
    const CopyEntriesState& c = m_copy;
    // The list offered only catalogues whose format could be read; one that
    // has gone since shows no fields, and the copy itself then says why.
    if (!ReadCatalogFormat(s.DataDir, c.CopySource, m_srcFields, m_srcHeader))
        m_srcFields = defaultFieldDefs();
    if (!ReadCatalogFormat(s.DataDir, c.CopyDest, m_dstFields, m_dstHeader))
        m_dstFields = defaultFieldDefs();
    lblName1->setText(fromAnsi(c.CopySource));
    lblName2->setText(fromAnsi(c.CopyDest));

    // The map starts afresh on each load, and the rows below then show source field r beside
    // destination field r.
    m_map.reset();
    SelectedRow = 0;
    optCopyFrom[0]->setChecked(true);
    cboFieldName->clear();
    for (int i = 0; i < kFieldCount; ++i) {
        const auto r = static_cast<size_t>(i);
        lblCopyFrom[r]->setText(nameOf(m_srcFields[r]));
        // The list's item index is the source field's index, which cboFieldName_Click hands to the
        // map unchanged.
        cboFieldName->addItem(nameOf(m_srcFields[r]));
        lblCopyFromLen[r]->setText(QString::number(m_srcHeader.FieldLen[r]));
        lblCopyTo[r]->setText(nameOf(m_dstFields[r]));
        lblCopyToLen[r]->setText(QString::number(m_dstHeader.FieldLen[r]));
        colourRow(i);
    }
    cboFieldName->setCurrentIndex(0);
}

void frmConfigCpy::colourRow(int row)
{
    const auto r = static_cast<size_t>(row);
    // Red when CopyCutsTexts reports that the row's current source would be cut in its
    // destination; otherwise grey.
    const QColor colour = CopyCutsTexts(m_srcHeader, m_dstHeader, row, m_map.sourceOf(row)) ? kRed : kRowGrey;
    setBackground(lblCopyTo[r], colour);
    setBackground(lblCopyToLen[r], colour);
}

void frmConfigCpy::optCopyFrom_Click(int index)
{
    SelectedRow = index;
}

void frmConfigCpy::cboFieldName_Click()
{
    const int s = cboFieldName->currentIndex();
    const int r = SelectedRow;
    // j is the row that gave up source s; a negative result leaves every label as it is.
    const int j = m_map.assign(r, s);
    if (j < 0)
        return;
    // The two rows exchange their source fields' names and widths.
    for (auto labels : {&lblCopyFrom, &lblCopyFromLen}) {
        QLabel* a = (*labels)[static_cast<size_t>(r)];
        QLabel* b = (*labels)[static_cast<size_t>(j)];
        const QString text = a->text();
        a->setText(b->text());
        b->setText(text);
    }
    // Both rows are recoloured because each now has a different source.
    colourRow(j);
    colourRow(r);
}

void frmConfigCpy::cmdOK_Click()
{
    // The map reaches the caller only here; until OK it lives in the dialog.
    m_copy.CopyMap = m_map.map();
    confirm();
}

void frmConfigCpy::cmdCancel_Click()
{
    cancel();
}

} // namespace qiv
