/*
 * Builds the Sort Setup dialog and keeps its staircase in step with the SortSetupState it edits.
 * The constructor makes nine level labels and eight arrows, all hidden at the first level's spot;
 * showLevel later moves a label onto its step and shows the arrow from the level above. Form_Load
 * lists only the catalogue's lines that have a length and empties the levels. Add, Remove and
 * Clear All first change the state through the SortLevels functions, then mirror the result on
 * screen. OK refuses an empty pattern, and paintEvent draws the frame round the levels area.
 */
#include "frmSortSetup.h"

#include "core/SortLevels.h"

#include "dialogs/Twips.h"
#include "dialogs/WindowHelpers.h"
#include "platform/CodePage.h"
#include "platform/UserInterface.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>

namespace qiv {

namespace {

constexpr int kFormWidthTw = 7305;
constexpr int kFormHeightTw = 5250;
// The first level's label, and the arrow that joins it to the second.
constexpr int kLabelLeftTw = 480;
constexpr int kLabelTopTw = 480;
constexpr int kLabelWidthTw = 1692;
constexpr int kLabelHeightTw = 252;
constexpr int kArrowWidthTw = 480;
constexpr int kArrowHeightTw = 240;
// Each level stands this many pixels right of the one above it.
constexpr int kStepRightPx = 40;

// An arrow that comes down from the level above and turns right to the
// next one.
QPixmap arrowPicture(int width, int height)
{
    // Filled transparent so the dialog shows round the line and the head.
    QPixmap pm(width, height);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    const double x = 4;
    const double y = height / 2.0;
    // The stem runs down at x 4 from the top to mid-height, then right to 3 pixels short of the
    // edge, where the filled head, 6 pixels long and 8 high, ends at the last pixel but one.
    p.drawLine(QPointF(x, 0), QPointF(x, y));
    p.drawLine(QPointF(x, y), QPointF(width - 3, y));
    QPainterPath head;
    head.moveTo(width - 1, y);
    head.lineTo(width - 7, y - 4);
    head.lineTo(width - 7, y + 4);
    head.closeSubpath();
    p.fillPath(head, Qt::black);
    return pm;
}

} // namespace

frmSortSetup::frmSortSetup(CatalogSession& catalog, SortSetupState& levels, QWidget* parent)
    : ValueDialog(parent)
    , m_catalog(catalog)
    , m_levels(levels)
{
    setObjectName("frmSortSetup");
    setWindowTitle(tr("Sort Setup"));
    ApplyDialogLook(this);
    FixFormSizeTw(this, kFormWidthTw, kFormHeightTw);

    // One picture serves every arrow, sized to the arrow labels.
    const QPixmap arrow = arrowPicture(twipsToPx(kArrowWidthTw), twipsToPx(kArrowHeightTw));
    for (size_t k = 0; k < lblFieldName.size(); ++k) {
        const std::string name = "lblFieldName" + std::to_string(k);
        // Every label starts on the first level's spot; showLevel moves each one onto its step
        // when its level is added.
        lblFieldName[k]
            = MakeLabelTw(this, name.c_str(), QString(), kLabelLeftTw, kLabelTopTw, kLabelWidthTw, kLabelHeightTw);
        lblFieldName[k]->hide();
    }
    for (size_t k = 0; k < picArrow.size(); ++k) {
        picArrow[k] = new QLabel(this);
        picArrow[k]->setObjectName(QString::fromStdString("picArrow" + std::to_string(k)));
        picArrow[k]->setPixmap(arrow);
        PlaceTw(picArrow[k], kLabelLeftTw, 720, kArrowWidthTw, kArrowHeightTw);
        picArrow[k]->hide();
    }

    cboFieldName = new QComboBox(this);
    cboFieldName->setObjectName("cboFieldName");
    cboFieldName->setEditable(false);
    PlaceTw(cboFieldName, 240, 3600, 1932, 315);
    cmdAdd = MakeButtonTw(this, "cmdAdd", tr("&Add"), 2520, 3600, 972, 372);
    cmdRemove = MakeButtonTw(this, "cmdRemove", tr("&Remove"), 2520, 4200, 972, 372);
    // No level exists at first, so there is nothing to remove.
    cmdRemove->setEnabled(false);
    cmdClearAll = MakeButtonTw(this, "cmdClearAll", tr("Cl&ear All"), 2520, 4800, 972, 372);
    cmdUnsort = MakeButtonTw(this, "cmdUnsort", tr("&Unsort"), 4200, 4200, 972, 372);
    cmdOK = MakeButtonTw(this, "cmdOK", tr("&OK"), 5760, 3840, 972, 372);
    cmdOK->setDefault(true);
    cmdCancel = MakeButtonTw(this, "cmdCancel", tr("&Cancel"), 5760, 4560, 972, 372);
    setFocusOnShow(cboFieldName);

    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdRemove, &QPushButton::clicked, this, [this] { cmdRemove_Click(); });
    connect(cmdClearAll, &QPushButton::clicked, this, [this] { cmdClearAll_Click(); });
    connect(cmdUnsort, &QPushButton::clicked, this, [this] { cmdUnsort_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    Form_Load();
}

void frmSortSetup::Form_Load()
{
    CenterForm(this);
    const CatalogSession& s = m_catalog;
    cboFieldName->clear();
    for (int f = 0; f < kFieldCount; ++f) {
        if (s.CatHeader.FieldLen[static_cast<size_t>(f)] <= 0)
            continue;
        cboFieldName->addItem(fromAnsi(rtrim(s.Fields[static_cast<size_t>(f)].Name)), f);
    }
    if (cboFieldName->count() > 0)
        cboFieldName->setCurrentIndex(0);
    // Levels are defined anew each time the dialog loads, whatever the set held before.
    m_levels.SortLevels = 0;
}

void frmSortSetup::showLevel(int k, const QString& name)
{
    QLabel* first = lblFieldName[0];
    QLabel* label = lblFieldName[static_cast<size_t>(k)];
    // Level k stands k steps of 40 pixels right and k times the label height plus 3 pixels down;
    // with a 17-pixel label, level 2 is 80 right and 40 down.
    const int pitch = first->height() + 3;
    label->setText(name);
    label->move(first->x() + k * kStepRightPx, first->y() + k * pitch);
    label->show();
    if (k >= 1) {
        // The arrow from level k - 1 comes down beside its label and points
        // at the new level.
        QLabel* arrow = picArrow[static_cast<size_t>(k - 1)];
        QLabel* above = lblFieldName[static_cast<size_t>(k - 1)];
        // The arrow starts 50 twips in from the upper label's left edge and is centred on the new
        // label's height.
        arrow->move(above->x() + twipsToPx(50), label->y() + (label->height() - arrow->height()) / 2);
        arrow->show();
    }
}

void frmSortSetup::hideLevel(int k)
{
    lblFieldName[static_cast<size_t>(k)]->hide();
    if (k >= 1)
        picArrow[static_cast<size_t>(k - 1)]->hide();
}

void frmSortSetup::cmdAdd_Click()
{
    // With no line in use the list is empty and Add does nothing.
    if (cboFieldName->currentIndex() < 0)
        return;
    // The count before the add is the index of the level about to be added.
    const int k = m_levels.SortLevels;
    const auto field = static_cast<int16_t>(cboFieldName->currentData().toInt());
    // An add that SortLevels refuses leaves the screen unchanged.
    if (AddSortLevel(m_levels, field) != AddLevelResult::Added)
        return;
    if (k == 0)
        cmdRemove->setEnabled(true);
    showLevel(k, cboFieldName->currentText());
}

void frmSortSetup::cmdRemove_Click()
{
    if (!RemoveSortLevel(m_levels, m_catalog))
        return;
    const int k = m_levels.SortLevels; // the level just removed
    hideLevel(k);
    if (k == 0)
        cmdRemove->setEnabled(false);
}

void frmSortSetup::cmdClearAll_Click()
{
    // Hidden from the last level down, and before ClearSortLevels, since the loop reads the count
    // that clearing resets.
    for (int k = m_levels.SortLevels - 1; k >= 0; --k)
        hideLevel(k);
    ClearSortLevels(m_levels, m_catalog);
    cmdRemove->setEnabled(false);
}

void frmSortSetup::cmdUnsort_Click()
{
    // Unsort leaves the levels being defined as they are.
    MarkCatalogUnsorted(m_catalog);
}

void frmSortSetup::cmdOK_Click()
{
    // The dialog stays open after the message so a level can still be added.
    if (m_levels.SortLevels == 0) {
        MsgBox("No sort pattern specified.");
        return;
    }
    confirm();
}

void frmSortSetup::cmdCancel_Click()
{
    cancel();
}

void frmSortSetup::paintEvent(QPaintEvent* event)
{
    ValueDialog::paintEvent(event);
    // Line1 to Line4: the frame of the levels area.
    QPainter p(this);
    p.setPen(QPen(Qt::black, 1));
    // The frame spans 240 to 6720 twips across and 360 to 3360 down, round the staircase and above
    // the list and buttons.
    p.drawRect(twipsRect(240, 360, 6720 - 240, 3360 - 360));
}

} // namespace qiv
