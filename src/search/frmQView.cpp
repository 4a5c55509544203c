#include "frmQView.h"

#include "core/QuickView.h"

#include "dialogs/FilteredLineEdit.h"
#include "dialogs/Palette.h"
#include "dialogs/Twips.h"
#include "dialogs/WindowHelpers.h"
#include "platform/CodePage.h"
#include "store/FontMeasures.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmapCache>
#include <QPushButton>
#include <QScrollBar>

namespace qiv {

// ---- model ------------------------------------------------------------------

QuickViewModel::QuickViewModel(QuickView& grid, QObject* parent)
    : QAbstractTableModel(parent)
    , m_grid(grid)
{
}

int QuickViewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_grid.rowCount();
}

int QuickViewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_grid.columnCount();
}

QVariant QuickViewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return fromAnsi(m_grid.text(index.row(), index.column()));
}

QVariant QuickViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal)
        return fromAnsi(rtrim(m_grid.heading(section)));
    return QString::number(m_grid.entryNo(section));
}

Qt::ItemFlags QuickViewModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every cell takes the edit box, also in a read-only run, where the box
    // itself refuses typing.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool QuickViewModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!m_writing || role != Qt::EditRole || !index.isValid())
        return false;
    if (!m_grid.writeBack(index.row(), index.column(), toAnsi(value.toString())))
        return false;
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

bool QuickViewModel::writeCell(const QModelIndex& index, const QString& text)
{
    if (!m_writing || !index.isValid())
        return false;
    if (!m_grid.writeBack(index.row(), index.column(), toAnsi(text), false))
        return false;
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

// ---- edit box ---------------------------------------------------------------

QuickViewDelegate::QuickViewDelegate(QuickView& grid, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_grid(grid)
{
}

QWidget* QuickViewDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    auto* box = new FilteredLineEdit(parent);
    box->setObjectName("Text1");
    box->setFrame(false);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Base, kGrey);
    box->setPalette(pal);
    box->setMaxLength(std::max(m_grid.colLen(index.column()), 1));
    if (!m_grid.editable())
        SetReadOnly(box);
    return box;
}

bool QuickViewDelegate::eventFilter(QObject* editor, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit okRequested();
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(editor, event);
}

// ---- table ------------------------------------------------------------------

QuickViewTable::QuickViewTable(QWidget* parent)
    : QTableView(parent)
{
    setTabKeyNavigation(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked
        | QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
}

QModelIndex QuickViewTable::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex cur = currentIndex();
    if (!cur.isValid() || !model())
        return QTableView::moveCursor(action, modifiers);
    const int rows = model()->rowCount();
    const int cols = model()->columnCount();
    switch (action) {
    case MoveNext:
        if (cur.column() + 1 < cols)
            return model()->index(cur.row(), cur.column() + 1);
        if (cur.row() + 1 < rows) {
            // On to the next row, scrolled back to its first column.
            horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
            return model()->index(cur.row() + 1, 0);
        }
        return cur;
    case MovePrevious: return cur.column() > 0 ? model()->index(cur.row(), cur.column() - 1) : cur;
    case MoveUp: return cur.row() > 0 ? model()->index(cur.row() - 1, cur.column()) : cur;
    case MoveDown: return cur.row() + 1 < rows ? model()->index(cur.row() + 1, cur.column()) : cur;
    default: return QTableView::moveCursor(action, modifiers);
    }
}

void QuickViewTable::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor, hint);
    // A move that goes nowhere (Tab in the last cell, Shift+Tab in the first
    // column) leaves the edit box where it was.
    if ((hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem)
        && QAbstractItemView::state() != EditingState && currentIndex().isValid())
        edit(currentIndex());
}

void QuickViewTable::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    // The table never keeps the focus: the edit box takes it on the
    // current cell, once the table has settled.
    QMetaObject::invokeMethod(
        this,
        [this] {
            const QModelIndex cur = currentIndex();
            if (!hasFocus() || !cur.isValid())
                return;
            if (QWidget* box = indexWidget(cur))
                box->setFocus();
            else if (QAbstractItemView::state() != EditingState)
                edit(cur);
        },
        Qt::QueuedConnection);
}

// ---- window -----------------------------------------------------------------

frmQView::frmQView(QuickView& grid, const FontMeasures& font, QWidget* parent)
    : QDialog(parent)
    , m_font(font)
{
    setObjectName("frmQView");
    setWindowTitle(tr("Quick View"));
    ApplyDialogLook(this);
    FixFormSizeTw(this, 9375, 6810);

    grdQV = new QuickViewTable(this);
    grdQV->setObjectName("grdQV");
    PlaceTw(grdQV, 0, 0, 9375, 5892);
    m_model = new QuickViewModel(grid, this);
    grdQV->setModel(m_model);
    auto* delegate = new QuickViewDelegate(grid, this);
    grdQV->setItemDelegate(delegate);
    connect(delegate, &QuickViewDelegate::okRequested, this, [this] { cmdOK_Click(); });

    cmdOK = MakeButtonTw(this, "cmdOK", tr("&OK"), 480, 6360, 972, 372);
    // Clicking OK must not take the focus from the edit box: OK writes the
    // box's text itself.
    cmdOK->setFocusPolicy(Qt::NoFocus);
    cmdOK->setAutoDefault(false);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    QFont big = DialogFont(12);
    lblEntries = MakeLabelTw(this, "lblEntries", QString(), 3600, 6360, 852, 252);
    lblDesc = MakeLabelTw(this, "lblDesc", tr("Entries"), 4560, 6360, 1212, 252);
    for (QLabel* l : {lblEntries, lblDesc}) {
        l->setFont(big);
        l->adjustSize();
    }

    Form_Load();
}

QWidget* frmQView::editBox() const
{
    const QModelIndex cur = grdQV->currentIndex();
    return cur.isValid() ? grdQV->indexWidget(cur) : nullptr;
}

void frmQView::Form_Load()
{
    CenterForm(this);
    const QuickView& grid = m_model->grid();
    // Columns as wide as their characters in the main font's widest
    // character, the entry numbers six of them.
    const int charPx = m_font.CharMaxWidthTw > 0 ? twipsToPx(m_font.CharMaxWidthTw)
                                                 : grdQV->fontMetrics().horizontalAdvance(QLatin1Char('W'));
    for (int c = 0; c < grid.columnCount(); ++c)
        grdQV->setColumnWidth(c, grid.widthChars(c) * charPx + 6);
    grdQV->verticalHeader()->setMinimumWidth(6 * charPx);
    grdQV->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Room for 25 rows; the buttons follow below.
    const int rowPx = grdQV->verticalHeader()->defaultSectionSize();
    const int gridPx = grdQV->horizontalHeader()->sizeHint().height() + 24 * rowPx
        + grdQV->horizontalScrollBar()->sizeHint().height() + 2 * grdQV->frameWidth();
    grdQV->resize(grdQV->width(), gridPx);
    const int below = gridPx + twipsToPx(100);
    for (QWidget* w : {static_cast<QWidget*>(cmdOK), static_cast<QWidget*>(lblEntries), static_cast<QWidget*>(lblDesc)})
        w->move(w->x(), below);
    setFixedSize(width(), below + cmdOK->height() + twipsToPx(100));
}

void frmQView::Form_Activate()
{
    const int rows = m_model->rowCount();
    lblEntries->setText(QString::number(rows));
    lblEntries->adjustSize();
    if (rows == 1)
        lblDesc->setText(tr("Entry"));
    // An empty grid (no row, or no used field) shows no edit box.
    if (rows > 0 && m_model->columnCount() > 0) {
        const QModelIndex first = m_model->index(0, 0);
        grdQV->setCurrentIndex(first);
        if (!editBox())
            grdQV->edit(first);
        if (QWidget* box = editBox())
            box->setFocus();
    }
}

void frmQView::cmdOK_Click()
{
    if (m_closing)
        return;
    m_closing = true;
    // The cell under the edit box is written once more, changed or not.
    if (auto* box = qobject_cast<QLineEdit*>(editBox()); box && m_model->grid().editable())
        m_model->writeCell(grdQV->currentIndex(), box->text());
    m_model->stopWriting();
    accept();
}

void frmQView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        Form_Activate();
}

void frmQView::closeEvent(QCloseEvent* event)
{
    // Closing the window is OK.
    if (!m_closing) {
        event->ignore();
        cmdOK_Click();
        return;
    }
    QDialog::closeEvent(event);
}

void frmQView::reject()
{
    // Escape is OK too.
    cmdOK_Click();
}

void showQuickView(QuickView& grid, const FontMeasures& font, QWidget* parent)
{
    {
        frmQView view(grid, font, parent);
        view.exec();
    }
    // The style keeps what it drew for the window's cells, headers and
    // frames in the program's pixmap cache, keyed by the window's own
    // palette, which no later window shares: each grid would leave its
    // pixmaps there (up to the cache's limit of megabytes).
    QPixmapCache::clear();
}

} // namespace qiv
