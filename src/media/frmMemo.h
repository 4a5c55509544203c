#pragma once
// The memo editor: one multi-line box with the current entry's memo, OK to
// store it, Cancel to leave the memo as it was. Enter makes a new line, so
// neither button is the default; Escape and the window frame's close are a
// Cancel.

#include "dialogs/ValueDialog.h"
#include "media/core/Memos.h"

#include <QPlainTextEdit>

#include <string>

class QPushButton;

namespace qiv {

// A multi-line text box that holds at most maxLength characters of the
// Windows code page, a line break counting two (CR LF, as stored). Keys and
// pasted text that would go past the limit, and characters with no
// Windows-1252 code, are not taken.
class MemoTextBox : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit MemoTextBox(QWidget* parent = nullptr);

    void setMaxLength(int n) { m_maxLength = n; }
    int maxLength() const { return m_maxLength; }
    // The text with "\n" between lines, every character as typed.
    QString text() const;
    // The length of the text as stored.
    int storedLength() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    // The part of text that fits in place of the selection.
    QString fitting(const QString& text) const;

    int m_maxLength = 32767;
};

// Record text (CR LF breaks) to the box's text and back.
QString memoToScreen(const std::string& memo);
std::string memoFromScreen(const QString& text);

class frmMemo : public ValueDialog
{
    Q_OBJECT
public:
    // Edits the memo of cursor's current entry in the catalogue cat.
    frmMemo(const CatalogSession& cat, BrowseCursor& cursor, QWidget* parent = nullptr);

    MemoTextBox* txtMemo;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    // How the memo was read when the editor loaded.
    MemoStatus loadStatus() const { return m_loadStatus; }

    void Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();

private:
    const CatalogSession& m_cat;
    BrowseCursor& m_cursor;
    MemoStatus m_loadStatus = MemoStatus::NoMemo;
};

} // namespace qiv
