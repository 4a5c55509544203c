#pragma once
// A text box whose typed keys go through its window's KeyPress handler and
// whose pasted, dropped or composed text is held to the same rule.
//
// The handler sees each typed character as its Windows-1252 code (Backspace
// as 8) and may let it pass, change it, or set it to 0 to discard it (the
// handler beeps). Text that arrives in one piece (paste from the clipboard,
// the context menu or the selection, input-method text) keeps only the
// characters the filter allows, with one beep when something was dropped. A
// character with no Windows-1252 code is never taken: it cannot be stored,
// so besides the beep the box says which one it refused (unstorableRefused;
// a box whose window does not listen shows the note as a tool tip). Keys
// that are not characters (arrows, Delete, Ctrl shortcuts, Enter, Escape)
// pass untouched.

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

    // The note for characters refused because Windows-1252 has no code for
    // them, each named once in the order met: "“Č” cannot be stored in a
    // catalogue and was not typed." Pasted text says "pasted".
    static QString unstorableNote(const QStringList& refused, bool pasted);

signals:
    // Typed or pasted characters were refused for want of a Windows-1252
    // code; the note names them.
    void unstorableRefused(const QString& note);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    // The characters of text that may go in; dropped tells whether any did
    // not, unstorable collects those that have no Windows-1252 code.
    QString filtered(const QString& text, bool& dropped, QStringList& unstorable) const;
    void tellUnstorable(const QStringList& refused, bool pasted);

    KeyPressHandler m_keyPress;
    CharFilter m_filter;
};

} // namespace qiv
