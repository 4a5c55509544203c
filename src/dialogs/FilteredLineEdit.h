#pragma once
// A text box whose typed keys go through its window's KeyPress handler and
// whose pasted, dropped or composed text is held to the same rule.
//
// The handler sees each typed character as its Windows-1252 code (Backspace
// as 8) and may let it pass, change it, or set it to 0 to discard it (the
// handler beeps). Text that arrives in one piece (paste from the clipboard,
// the context menu or the selection, input-method text) keeps only the
// characters the filter allows, with one beep when something was dropped. A
// character with no Windows-1252 code is never taken. Keys that are not
// characters (arrows, Delete, Ctrl shortcuts, Enter, Escape) pass untouched.

#include <QLineEdit>

#include <functional>

class QMenu;

namespace qiv {

class FilteredLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    using KeyPressHandler = std::function<void(int& keyAscii)>;
    using CharFilter = std::function<bool(int keyAscii)>;

    explicit FilteredLineEdit(QWidget* parent = nullptr);

    void setKeyPressHandler(KeyPressHandler handler) { m_keyPress = std::move(handler); }
    void setCharFilter(CharFilter filter) { m_filter = std::move(filter); }

    // Inserts text as a paste does: filtered, replacing the selection.
    void insertFiltered(const QString& text);
    // The context menu, its Paste filtered. The caller owns it.
    QMenu* createFilteredContextMenu();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    QString filtered(const QString& text, bool& dropped) const;

    KeyPressHandler m_keyPress;
    CharFilter m_filter;
};

} // namespace qiv
