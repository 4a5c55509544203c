/*
 * A line edit that holds every way text can enter to what Windows-1252 can store. Typed characters
 * go one by one through ansiCode and the KeyPress handler in keyPressEvent. Text arriving in one
 * piece (Paste key, the rebuilt context menu, middle-click, committed input-method text) goes
 * through filtered, which applies the character filter. Characters without a code are collected,
 * and tellUnstorable turns them into a note via unstorableNote, sent by signal or shown as a tool
 * tip. Dropping is switched off in the constructor, so no path skips the filter.
 */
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
#include <QMetaMethod>
#include <QMouseEvent>
#include <QToolTip>

#include <memory>

namespace qiv {

namespace {

// The characters of a text, a pair of surrogates (a character beyond the
// first 65536, such as an emoji) kept together as one.
QStringList characters(const QString& text)
{
    QStringList out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high surrogate at the end of the text, or one not followed by a low surrogate, stays
        // on its own as a one-unit character.
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        out.append(text.mid(i, pair ? 2 : 1));
        if (pair)
            ++i;
    }
    return out;
}

// The Windows-1252 code of a character, or -1 when it has none.
int ansiCode(const QString& c)
{
    // A surrogate pair has size 2, so it never gets a code, and neither does a lone surrogate that
    // isRepresentable rejects.
    if (c.size() != 1 || !isAnsiRepresentable(c))
        return -1;
    // The byte goes through unsigned char, so codes above 127 come out as 128 to 255 and not as
    // negatives.
    return static_cast<unsigned char>(toAnsi(c)[0]);
}

// How a refused character is named: in quotes when it can be seen, else by
// its number (a zero-width space, a lone surrogate).
QString characterName(const QString& c)
{
    const char32_t code = c.size() == 2 ? QChar::surrogateToUcs4(c.at(0), c.at(1)) : c.at(0).unicode();
    const bool lone = c.size() == 1 && c.at(0).isSurrogate();
    if (!lone && QChar::isPrint(code) && !QChar::isSpace(code))
        return QStringLiteral("\u201C") + c + QStringLiteral("\u201D");
    // Four hex digits at least, upper case: a zero-width space gives "U+200B", a lone high
    // surrogate "U+D800", and a pair gives its full code point, such as "U+1F600".
    return QStringLiteral("U+") + QStringLiteral("%1").arg(static_cast<uint>(code), 4, 16, QLatin1Char('0')).toUpper();
}

QChar fromAnsiCode(int code)
{
    const char byte = static_cast<char>(code);
    // Expects a code from 0 to 255, as ansiCode or the handler supplies; the one byte is turned
    // back into its character.
    return fromAnsi(std::string_view(&byte, 1)).at(0);
}

bool isControl(QChar c)
{
    // C0 controls and DEL; these include Backspace, Tab and the line breaks.
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

// At most this many refused characters are named in one note.
constexpr qsizetype kNamedInNote = 5;

} // namespace

FilteredLineEdit::FilteredLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
    // Dropped text would bypass the filter.
    setAcceptDrops(false);
}

QString FilteredLineEdit::filtered(const QString& text, bool& dropped, QStringList& unstorable) const
{
    QString kept;
    dropped = false;
    for (const QString& c : characters(text)) {
        // Control characters are dropped without being named as unstorable; they still make the
        // caller beep.
        if (isControl(c.at(0))) {
            dropped = true;
            continue;
        }
        const int code = ansiCode(c);
        if (code < 0)
            unstorable.append(c);
        // A character without a code is both named and dropped; the filter is asked only about
        // characters with a code, and with no filter set every such character is kept.
        if (code < 0 || (m_filter && !m_filter(code)))
            dropped = true;
        else
            kept.append(c);
    }
    return kept;
}

QString FilteredLineEdit::unstorableNote(const QStringList& refused, bool pasted)
{
    QStringList names;
    for (const QString& c : refused)
        if (const QString name = characterName(c); !names.contains(name))
            names.append(name);
    if (names.isEmpty())
        return QString();
    // Example: refused "Č", "Č", "Ł" give two distinct names, "“Č” and “Ł”", with "were"; seven
    // distinct names give the first five joined by commas plus " and 2 more".
    const qsizetype distinct = names.size();
    QString list;
    if (distinct > kNamedInNote) {
        const qsizetype more = distinct - kNamedInNote;
        names = names.mid(0, kNamedInNote);
        list = names.join(QStringLiteral(", ")) + QStringLiteral(" and %1 more").arg(more);
    } else if (distinct == 1) {
        list = names.first();
    } else {
        list = names.mid(0, distinct - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names.last();
    }
    const QString verb = distinct == 1 ? QStringLiteral("was") : QStringLiteral("were");
    return list + QStringLiteral(" cannot be stored in a catalogue and ") + verb
        + (pasted ? QStringLiteral(" not pasted.") : QStringLiteral(" not typed."));
}

void FilteredLineEdit::tellUnstorable(const QStringList& refused, bool pasted)
{
    const QString note = unstorableNote(refused, pasted);
    if (note.isEmpty())
        return;
    // When anything listens to unstorableRefused the note goes there only; otherwise it shows as a
    // tool tip below the box's bottom-left corner.
    if (isSignalConnected(QMetaMethod::fromSignal(&FilteredLineEdit::unstorableRefused)))
        emit unstorableRefused(note);
    else
        QToolTip::showText(mapToGlobal(QPoint(0, height())), note, this);
}

void FilteredLineEdit::insertFiltered(const QString& text)
{
    // A read-only box takes nothing and neither beeps nor shows a note.
    if (isReadOnly())
        return;
    bool dropped = false;
    QStringList unstorable;
    const QString kept = filtered(text, dropped, unstorable);
    if (dropped)
        Beep();
    // An empty list yields an empty note, so nothing is shown.
    tellUnstorable(unstorable, true);
    // QLineEdit::insert replaces any selected text, which gives insertFiltered its paste
    // behaviour.
    if (!kept.isEmpty())
        insert(kept);
}

QMenu* FilteredLineEdit::createFilteredContextMenu()
{
    // The standard menu's actions cannot be told apart reliably, so the menu
    // is built here with the same entries.
    auto* menu = new QMenu(this);
    const bool editable = !isReadOnly();
    // In password modes Cut and Copy stay disabled, so a hidden text cannot be copied out.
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
    // Enabled only when the clipboard holds text; the action reads the clipboard again at the
    // moment it is triggered and filters that text.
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
    // The Paste shortcut is caught before QLineEdit sees it so that pasted text is filtered;
    // accepting it stops it going any further.
    if (event->matches(QKeySequence::Paste)) {
        insertFiltered(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
        event->accept();
        return;
    }
    const QString text = event->text();
    const bool backspace = event->key() == Qt::Key_Backspace;
    // Keys without text, control characters and Ctrl or Meta combinations go to QLineEdit
    // untouched; Backspace is itself a control character, so it is excluded here and handled
    // below.
    if (!backspace
        && (text.isEmpty() || isControl(text.at(0))
            || (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (backspace) {
        // The handler sees Backspace as 8; if it leaves 8 the normal deletion runs, any other
        // value (0 included) swallows the key and nothing is inserted.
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
    QStringList unstorable;
    for (const QString& c : characters(text)) {
        int key = ansiCode(c);
        // A character without a code is never shown to the handler; it beeps and is collected for
        // the note.
        if (key < 0) {
            Beep();
            unstorable.append(c);
            continue;
        }
        if (m_keyPress)
            m_keyPress(key);
        // A key set to 0 or 8 by the handler is discarded; any other value is inserted as its
        // Windows-1252 character.
        if (key > 0 && key != 8)
            pass.append(fromAnsiCode(key));
    }
    // Example: a handler turning 97 ("a") into 65 makes pass "A", which differs from the event
    // text, so "A" is inserted here; unchanged text is left to QLineEdit's own key handling.
    if (pass == text)
        QLineEdit::keyPressEvent(event);
    else {
        // A read-only box inserts nothing but still accepts the event.
        if (!pass.isEmpty() && !isReadOnly())
            insert(pass);
        event->accept();
    }
    if (!isReadOnly())
        tellUnstorable(unstorable, false);
}

void FilteredLineEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // The caller owns the menu, so the unique_ptr deletes it once exec returns.
    std::unique_ptr<QMenu> menu(createFilteredContextMenu());
    menu->exec(event->globalPos());
}

void FilteredLineEdit::mouseReleaseEvent(QMouseEvent* event)
{
    QClipboard* clip = QGuiApplication::clipboard();
    if (event->button() == Qt::MiddleButton && clip->supportsSelection() && !isReadOnly()) {
        // Clearing the selection first makes insert add at the cursor instead of replacing the
        // selected text.
        deselect();
        insertFiltered(clip->text(QClipboard::Selection));
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void FilteredLineEdit::inputMethodEvent(QInputMethodEvent* event)
{
    // Only committed text is filtered; pre-edit text passes as it is.
    if (!event->commitString().isEmpty()) {
        bool dropped = false;
        QStringList unstorable;
        const QString kept = filtered(event->commitString(), dropped, unstorable);
        if (dropped) {
            Beep();
            tellUnstorable(unstorable, false);
            // The copy keeps the pre-edit text, its attributes and the replacement range, and
            // carries only the kept part of the commit string.
            QInputMethodEvent copy(event->preeditString(), event->attributes());
            copy.setCommitString(kept, event->replacementStart(), event->replacementLength());
            QLineEdit::inputMethodEvent(&copy);
            return;
        }
    }
    // When nothing was dropped the original event passes unchanged.
    QLineEdit::inputMethodEvent(event);
}

} // namespace qiv
