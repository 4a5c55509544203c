/*
 * Loads the current entry's memo into a multi-line box and, on OK, converts the box's text back to
 * the stored form and saves it through SaveMemo, keeping the dialog open when the save fails.
 * memoToScreen and memoFromScreen convert between CR LF records in the Windows code page and the
 * box's single \n breaks. MemoTextBox runs typed keys, pastes and input method commits through
 * withoutForeign and then fitting, counting each break as two characters, so the text never
 * outgrows the 1420-byte record.
 */
#include "frmMemo.h"

#include "dialogs/Palette.h"
#include "dialogs/WindowHelpers.h"

#include "platform/CodePage.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTextDocument>

namespace qiv {

namespace {

// Characters as stored: each line break is two.
int storedLengthOf(const QString& text)
{
    // Example: ab, a break and cd are 5 characters in the box but 6 stored, because the break
    // becomes CR LF.
    return static_cast<int>(text.size() + text.count(QLatin1Char('\n')));
}

QString withoutForeign(const QString& text)
{
    QString t = text;
    // CR LF is folded first; otherwise the loop below would turn its CR and its LF into two line
    // breaks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QString kept;
    kept.reserve(t.size());
    for (QChar c : t) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == QLatin1Char('\r'))
            c = QLatin1Char('\n');
        // Kept are line breaks, tabs and printable characters that have a Windows-1252 code; all
        // other control characters and foreign characters are dropped.
        if (c == QLatin1Char('\n') || c == QLatin1Char('\t') || (c.unicode() >= 32 && isAnsiRepresentable(QString(c))))
            kept += c;
    }
    return kept;
}

} // namespace

QString memoToScreen(const std::string& memo)
{
    std::string text;
    text.reserve(memo.size());
    for (size_t i = 0; i < memo.size(); ++i) {
        // Only a CR directly followed by LF is dropped; a lone CR is passed on as it is.
        if (memo[i] == '\r' && i + 1 < memo.size() && memo[i + 1] == '\n')
            continue; // the LF makes the break
        text += memo[i] == '\0' ? ' ' : memo[i];
    }
    return fromAnsi(text);
}

std::string memoFromScreen(const QString& text)
{
    QString t = text;
    t.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    t.replace(QChar::LineSeparator, QLatin1Char('\n'));
    std::string out;
    // Characters with no 1252 code become '?' in toAnsi, and each break is then widened to CR LF.
    for (char c : toAnsi(t)) {
        if (c == '\n')
            out += "\r\n";
        else
            out += c;
    }
    return out;
}

MemoTextBox::MemoTextBox(QWidget* parent)
    : QPlainTextEdit(parent)
{
    // Tab moves on to the buttons, as in the other windows.
    setTabChangesFocus(true);
}

QString MemoTextBox::text() const
{
    // The raw text: toPlainText would turn no-break spaces into blanks.
    QString t = document()->toRawText();
    t.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    t.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return t;
}

int MemoTextBox::storedLength() const
{
    return storedLengthOf(text());
}

QString MemoTextBox::fitting(const QString& text) const
{
    QString selection = textCursor().selectedText();
    selection.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    selection.replace(QChar::LineSeparator, QLatin1Char('\n'));
    const int selected = storedLengthOf(selection);
    // room is the limit minus the text that stays once the selection is replaced. Example: with
    // limit 1420, 1419 stored, no selection and a paste of a, a break and b, a fits (room 0), the
    // break needs 2 and ends the loop, so only a is taken.
    int room = m_maxLength - (storedLength() - selected);
    QString fit;
    for (QChar c : text) {
        const int need = c == QLatin1Char('\n') ? 2 : 1;
        // The loop stops at the first character that does not fit instead of skipping it, so what
        // is taken is always a leading part of text.
        if (need > room)
            break;
        fit += c;
        room -= need;
    }
    return fit;
}

void MemoTextBox::keyPressEvent(QKeyEvent* event)
{
    QString typed;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        typed = QStringLiteral("\n"); // always a hard break, never a soft one
    else if (!event->text().isEmpty() && event->text().at(0).unicode() >= 32
        && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        typed = event->text();
    if (typed.isEmpty()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    const QString fit = fitting(withoutForeign(typed));
    // The key is accepted even when nothing is inserted, so a refused key does not pass on to the
    // dialog.
    event->accept();
    if (fit.isEmpty())
        return; // past the limit, or no Windows-1252 character
    if (fit == typed && typed != QStringLiteral("\n")) {
        QPlainTextEdit::keyPressEvent(event); // the editor's own typing (overwrite, undo grouping)
        return;
    }
    textCursor().insertText(fit);
    ensureCursorVisible();
}

void MemoTextBox::insertFromMimeData(const QMimeData* source)
{
    if (!source || !source->hasText())
        return;
    const QString fit = fitting(withoutForeign(source->text()));
    // With a selection, an empty fit still goes through insertText, which removes the selection.
    if (!fit.isEmpty() || textCursor().hasSelection())
        textCursor().insertText(fit);
    ensureCursorVisible();
}

void MemoTextBox::inputMethodEvent(QInputMethodEvent* event)
{
    if (!event->commitString().isEmpty()) {
        const QString fit = fitting(withoutForeign(event->commitString()));
        QInputMethodEvent held;
        // The commit string is replaced by the part that fits, and the replacement range is
        // carried over; events with no commit string pass through unchanged.
        held.setCommitString(fit, event->replacementStart(), event->replacementLength());
        QPlainTextEdit::inputMethodEvent(&held);
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

frmMemo::frmMemo(const CatalogSession& cat, BrowseCursor& cursor, QWidget* parent)
    : ValueDialog(parent)
    , m_cat(cat)
    , m_cursor(cursor)
{
    setObjectName("frmMemo");
    setWindowTitle(QStringLiteral("Edit Memo"));
    ApplyDialogLook(this);
    FixFormSizeTw(this, 6420, 6210);

    txtMemo = new MemoTextBox(this);
    txtMemo->setObjectName("txtMemo");
    txtMemo->setFrameShape(QFrame::NoFrame);
    // The limit is the memo record length, so any text the box holds fits in one record.
    txtMemo->setMaxLength(kMemoLen);
    txtMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    {
        QPalette pal = txtMemo->palette();
        pal.setColor(QPalette::Base, kGrey);
        pal.setColor(QPalette::Text, Qt::black);
        txtMemo->setPalette(pal);
    }
    PlaceTw(txtMemo, 120, 120, 6132, 5172);

    cmdOK = new QPushButton(tr("&OK"), this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setAutoDefault(false);
    cmdOK->setDefault(false);
    PlaceTw(cmdOK, 1800, 5640, 972, 372);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });

    cmdCancel = new QPushButton(tr("&Cancel"), this);
    cmdCancel->setObjectName("cmdCancel");
    cmdCancel->setAutoDefault(false);
    PlaceTw(cmdCancel, 3120, 5640, 972, 372);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    setTabOrder(txtMemo, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    setFocusOnShow(txtMemo);
    addSunkenBorder(txtMemo);

    Form_Load();
}

void frmMemo::Form_Load()
{
    CenterForm(this);
    const MemoText memo = ReadMemoRecord(m_cat, m_cursor.CurEntry.MemoRec);
    // The read status is kept for loadStatus, so the caller can tell NoMemo from Missing even
    // though the box is empty in both cases.
    m_loadStatus = memo.status;
    txtMemo->setPlainText(memoToScreen(memo.text));
    txtMemo->moveCursor(QTextCursor::Start);
}

void frmMemo::cmdOK_Click()
{
    // A memo that could not be stored keeps the editor open with its text.
    if (SaveMemo(m_cat, m_cursor, memoFromScreen(txtMemo->text())) != MemoStatus::Done)
        return;
    confirm();
}

void frmMemo::cmdCancel_Click()
{
    cancel();
}

} // namespace qiv
