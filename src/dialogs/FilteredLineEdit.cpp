#include "FilteredLineEdit.h"

#include "platform/CodePage.h"
#include "platform/UserInterface.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <memory>

namespace qiv {

namespace {

// The Windows-1252 code of a character, or -1 when it has none.
int ansiCode(QChar c)
{
    const QString s(c);
    if (!isAnsiRepresentable(s))
        return -1;
    return static_cast<unsigned char>(toAnsi(s)[0]);
}

QChar fromAnsiCode(int code)
{
    const char byte = static_cast<char>(code);
    return fromAnsi(std::string_view(&byte, 1)).at(0);
}

bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

} // namespace

FilteredLineEdit::FilteredLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
    // Dropped text would bypass the filter.
    setAcceptDrops(false);
}

QString FilteredLineEdit::filtered(const QString& text, bool& dropped) const
{
    QString kept;
    dropped = false;
    for (QChar c : text) {
        const int code = isControl(c) ? -1 : ansiCode(c);
        if (code < 0 || (m_filter && !m_filter(code)))
            dropped = true;
        else
            kept.append(c);
    }
    return kept;
}

void FilteredLineEdit::insertFiltered(const QString& text)
{
    if (isReadOnly())
        return;
    bool dropped = false;
    const QString kept = filtered(text, dropped);
    if (dropped)
        Beep();
    if (!kept.isEmpty())
        insert(kept);
}

QMenu* FilteredLineEdit::createFilteredContextMenu()
{
    // The standard menu's actions cannot be told apart reliably, so the menu
    // is built here with the same entries.
    auto* menu = new QMenu(this);
    const bool editable = !isReadOnly();
    const bool plain = echoMode() == QLineEdit::Normal;
    auto add = [menu](const QString& text, const char* name, QKeySequence::StandardKey key, bool enabled) {
        // The key is shown, not bound: the box itself handles it.
        QString label = text;
        if (key != QKeySequence::UnknownKey)
            label += QLatin1Char('\t') + QKeySequence(key).toString(QKeySequence::NativeText);
        QAction* a = menu->addAction(label);
        a->setObjectName(QLatin1String(name));
        a->setEnabled(enabled);
        return a;
    };
    connect(add(tr("&Undo"), "edit-undo", QKeySequence::Undo, editable && isUndoAvailable()), &QAction::triggered, this,
        &QLineEdit::undo);
    connect(add(tr("&Redo"), "edit-redo", QKeySequence::Redo, editable && isRedoAvailable()), &QAction::triggered, this,
        &QLineEdit::redo);
    menu->addSeparator();
    connect(add(tr("Cu&t"), "edit-cut", QKeySequence::Cut, editable && plain && hasSelectedText()), &QAction::triggered,
        this, &QLineEdit::cut);
    connect(add(tr("&Copy"), "edit-copy", QKeySequence::Copy, plain && hasSelectedText()), &QAction::triggered, this,
        &QLineEdit::copy);
    connect(add(tr("&Paste"), "edit-paste", QKeySequence::Paste,
                editable && !QGuiApplication::clipboard()->text(QClipboard::Clipboard).isEmpty()),
        &QAction::triggered, this,
        [this] { insertFiltered(QGuiApplication::clipboard()->text(QClipboard::Clipboard)); });
    connect(add(tr("Delete"), "edit-delete", QKeySequence::UnknownKey, editable && hasSelectedText()),
        &QAction::triggered, this, &QLineEdit::del);
    menu->addSeparator();
    connect(add(tr("Select All"), "select-all", QKeySequence::SelectAll, !text().isEmpty()), &QAction::triggered, this,
        &QLineEdit::selectAll);
    return menu;
}

void FilteredLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste)) {
        insertFiltered(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
        event->accept();
        return;
    }
    const QString text = event->text();
    const bool backspace = event->key() == Qt::Key_Backspace;
    if (!backspace
        && (text.isEmpty() || isControl(text.at(0))
            || (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (backspace) {
        int key = 8;
        if (m_keyPress)
            m_keyPress(key);
        if (key == 8)
            QLineEdit::keyPressEvent(event);
        else
            event->accept();
        return;
    }

    QString pass;
    for (QChar c : text) {
        int key = ansiCode(c);
        if (key < 0) {
            Beep();
            continue;
        }
        if (m_keyPress)
            m_keyPress(key);
        if (key > 0 && key != 8)
            pass.append(fromAnsiCode(key));
    }
    if (pass == text)
        QLineEdit::keyPressEvent(event);
    else {
        if (!pass.isEmpty() && !isReadOnly())
            insert(pass);
        event->accept();
    }
}

void FilteredLineEdit::contextMenuEvent(QContextMenuEvent* event)
{
    std::unique_ptr<QMenu> menu(createFilteredContextMenu());
    menu->exec(event->globalPos());
}

void FilteredLineEdit::mouseReleaseEvent(QMouseEvent* event)
{
    QClipboard* clip = QGuiApplication::clipboard();
    if (event->button() == Qt::MiddleButton && clip->supportsSelection() && !isReadOnly()) {
        deselect();
        insertFiltered(clip->text(QClipboard::Selection));
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void FilteredLineEdit::inputMethodEvent(QInputMethodEvent* event)
{
    if (!event->commitString().isEmpty()) {
        bool dropped = false;
        const QString kept = filtered(event->commitString(), dropped);
        if (dropped) {
            Beep();
            QInputMethodEvent copy(event->preeditString(), event->attributes());
            copy.setCommitString(kept, event->replacementStart(), event->replacementLength());
            QLineEdit::inputMethodEvent(&copy);
            return;
        }
    }
    QLineEdit::inputMethodEvent(event);
}

} // namespace qiv
