#pragma once
// The quick view: the hits of a run in an editable table, one row per entry
// (its number in the row header) and one column per used field (its name in
// the column header). The current cell always carries the edit box; leaving
// a cell whose text was changed writes it back into its entry at once (the
// core's QuickView does the writing). Tab and Shift+Tab move along the row,
// Tab at a row's end to the start of the next; the arrow keys move up and
// down. OK, Enter, Escape and closing the window all write the cell under
// the edit box once more and close the grid. In a read-only run the rows
// can be looked through but not changed.

#include "store/FontMeasures.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QStyledItemDelegate>
#include <QTableView>

class QLabel;
class QPushButton;

namespace qiv {

class QuickView;
struct FontMeasures;

// The core's grid as a table model: display and edit texts, headers, and
// setData as the write-back of a changed cell.
class QuickViewModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit QuickViewModel(QuickView& grid, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Writes the cell whatever its text (OK); false when the write failed.
    bool writeCell(const QModelIndex& index, const QString& text);
    // Once the grid is closing no edit reaches the entries any more.
    void stopWriting() { m_writing = false; }

    QuickView& grid() { return m_grid; }

private:
    QuickView& m_grid;
    bool m_writing = true;
};

// The edit box: a line of the column's width, read-only in a read-only
// run; Enter and Escape are the grid's OK.
class QuickViewDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit QuickViewDelegate(QuickView& grid, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void okRequested();

protected:
    bool eventFilter(QObject* editor, QEvent* event) override;

private:
    QuickView& m_grid;
};

// The table: Tab moves right and on to the next row, Shift+Tab left within
// the row, and the edit box never leaves the current cell.
class QuickViewTable : public QTableView
{
    Q_OBJECT
public:
    explicit QuickViewTable(QWidget* parent = nullptr);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void focusInEvent(QFocusEvent* event) override;
};

class frmQView : public QDialog
{
    Q_OBJECT
public:
    // Columns are as wide as their characters in font's widest character.
    frmQView(QuickView& grid, const FontMeasures& font, QWidget* parent = nullptr);

    QuickViewTable* grdQV;
    QLabel* lblEntries;
    QLabel* lblDesc;
    QPushButton* cmdOK;

    QuickViewModel* model() const { return m_model; }
    // The open edit box, nullptr when none is open.
    QWidget* editBox() const;

    void Form_Load();
    void Form_Activate();
    void cmdOK_Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    const FontMeasures& m_font;
    QuickViewModel* m_model;
    bool m_closing = false;
};

// Shows the grid modally and returns once the user has closed it, with the
// window and what the style drew for it gone.
void showQuickView(QuickView& grid, const FontMeasures& font, QWidget* parent);

} // namespace qiv
