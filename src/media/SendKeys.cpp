/*
 * Turns a text in keystroke notation into key events and types them into the application, one key
 * per turn of the message loop. Parser reads the text once, gathering Shift, Ctrl and Alt prefixes
 * and descending into parenthesised groups, and passes every key through applyModifiers. SendKeys
 * appends the keys to a shared queue, and schedule posts deliverNext on a zero-delay timer.
 * deliverNext sends one press and release to the focused widget and posts itself again while keys
 * remain.
 */
#include "SendKeys.h"

#include "core/Macros.h"

#include "platform/CodePage.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <deque>

namespace qiv {

namespace {

// Longest repeat count taken from "{x n}": enough for any line of a field,
// small enough that a damaged macro cannot flood the message loop.
constexpr int kMaxRepeat = 255;

// A named key: its upper-case group name, its Qt key code, and the text it types, which is empty
// for keys that type nothing.
struct NamedKey
{
    const char* name;
    int key;
    const char* text;
};

const NamedKey kNamedKeys[] = {
    {"ENTER", Qt::Key_Return, "\r"},
    {"TAB", Qt::Key_Tab, "\t"},
    {"ESC", Qt::Key_Escape, "\x1b"},
    {"ESCAPE", Qt::Key_Escape, "\x1b"},
    {"BS", Qt::Key_Backspace, "\b"},
    {"BKSP", Qt::Key_Backspace, "\b"},
    {"BACKSPACE", Qt::Key_Backspace, "\b"},
    {"DEL", Qt::Key_Delete, ""},
    {"DELETE", Qt::Key_Delete, ""},
    {"INS", Qt::Key_Insert, ""},
    {"INSERT", Qt::Key_Insert, ""},
    {"HOME", Qt::Key_Home, ""},
    {"END", Qt::Key_End, ""},
    {"LEFT", Qt::Key_Left, ""},
    {"RIGHT", Qt::Key_Right, ""},
    {"UP", Qt::Key_Up, ""},
    {"DOWN", Qt::Key_Down, ""},
    {"PGUP", Qt::Key_PageUp, ""},
    {"PGDN", Qt::Key_PageDown, ""},
};

std::string upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The key of a named group ("ENTER", "F5"), false when it names none.
bool namedKey(const std::string& name, SentKey& out)
{
    const std::string n = upper(name);
    for (const NamedKey& k : kNamedKeys) {
        if (n == k.name) {
            out.key = k.key;
            out.text = QString::fromLatin1(k.text);
            return true;
        }
    }
    // F and one or two digits: "F5" gives Key_F1 + 4, since Qt numbers the function keys in a row;
    // "F0" and "F17" give false.
    if (n.size() >= 2 && n.size() <= 3 && n[0] == 'F' && std::isdigit(static_cast<unsigned char>(n[1]))
        && (n.size() == 2 || std::isdigit(static_cast<unsigned char>(n[2])))) {
        const int f = std::stoi(n.substr(1));
        if (f >= 1 && f <= 16) {
            out.key = Qt::Key_F1 + (f - 1);
            out.text.clear();
            return true;
        }
    }
    return false;
}

SentKey charKey(char c)
{
    SentKey k;
    // The byte is decoded as Windows-1252, and its own value is used as the code point when that
    // gives nothing. The key code is the upper-case character: 'a' gives key 0x41 with text "a".
    const QString s = fromAnsi(std::string(1, c));
    const QChar ch = s.isEmpty() ? QChar(static_cast<unsigned char>(c)) : s.at(0);
    k.key = static_cast<int>(ch.toUpper().unicode());
    k.text = QString(ch);
    return k;
}

// The modifiers change what a key types: Shift makes a letter a capital,
// Ctrl and Alt make it a command that types nothing.
void applyModifiers(SentKey& k, Qt::KeyboardModifiers mods)
{
    k.modifiers = mods;
    if (mods & (Qt::ControlModifier | Qt::AltModifier))
        k.text.clear();
    else if (mods & Qt::ShiftModifier) {
        if (k.key == Qt::Key_Tab)
            k.key = Qt::Key_Backtab;
        else if (k.text.size() == 1 && k.text.at(0).isLetter())
            k.text = k.text.toUpper();
    }
}

class Parser
{
public:
    // Keeps a reference to the text, so the text must outlive the parser, as it does inside
    // ParseKeys.
    explicit Parser(const std::string& s)
        : m_s(s)
    {
    }

    std::vector<SentKey> run()
    {
        sequence(Qt::NoModifier, false);
        return std::move(m_out);
    }

private:
    void push(SentKey k, Qt::KeyboardModifiers mods, int times = 1)
    {
        applyModifiers(k, mods);
        for (int i = 0; i < times; ++i)
            m_out.push_back(k);
    }

    void literal(std::string_view text, Qt::KeyboardModifiers mods)
    {
        for (char c : text) {
            push(charKey(c), mods);
            // Only the first byte keeps the modifiers: "+{xyz}" shifts the brace alone and types
            // the rest plain.
            mods = Qt::NoModifier;
        }
    }

    // A brace group at m_pos ("{"): its key, or the group typed as it stands
    // when it names none. Leaves m_pos after the group.
    void braceGroup(Qt::KeyboardModifiers mods)
    {
        // "{}}" stands for the closing brace itself.
        size_t close = m_s.find('}', m_pos + (m_pos + 2 < m_s.size() && m_s[m_pos + 1] == '}' ? 2 : 1));
        if (close == std::string::npos) {
            literal(std::string_view(m_s).substr(m_pos), mods);
            m_pos = m_s.size();
            return;
        }
        // Worked: "{}}" searches from the third byte, so close is 2 and inner is "}". A bare "{}"
        // gives an empty name, which matches no key, so it is typed as it stands.
        const std::string inner = m_s.substr(m_pos + 1, close - m_pos - 1);
        std::string name = inner;
        int times = 1;
        // A repeat count of up to four digits after the last blank, capped at kMaxRepeat: "{LEFT
        // 3}" gives three LEFTs and "{x 9999}" gives 255 x's. A leading or trailing blank, or a
        // tail that is not all digits, keeps the whole inner text as the name.
        if (const size_t blank = inner.rfind(' ');
            blank != std::string::npos && blank > 0 && blank + 1 < inner.size()) {
            const std::string count = inner.substr(blank + 1);
            bool digits = count.size() <= 4;
            for (char c : count)
                digits = digits && std::isdigit(static_cast<unsigned char>(c));
            if (digits) {
                name = inner.substr(0, blank);
                times = std::min(std::stoi(count), kMaxRepeat);
            }
        }
        SentKey k;
        // A single character is typed as itself, so "{+}" types a plus instead of holding Shift.
        if (name.size() == 1)
            k = charKey(name[0]);
        else if (!namedKey(name, k)) {
            literal(std::string_view(m_s).substr(m_pos, close + 1 - m_pos), mods);
            m_pos = close + 1;
            return;
        }
        push(k, mods, times);
        m_pos = close + 1;
    }

    // held comes from enclosing groups and lasts for the whole group. pending gathers the prefixes
    // just read and clears after the next key or group. In "^(ab)" both a and b carry Ctrl.
    void sequence(Qt::KeyboardModifiers held, bool inGroup)
    {
        Qt::KeyboardModifiers pending = Qt::NoModifier;
        while (m_pos < m_s.size()) {
            const char c = m_s[m_pos];
            if (c == '+' || c == '^' || c == '%') {
                pending |= c == '+' ? Qt::ShiftModifier : c == '^' ? Qt::ControlModifier : Qt::AltModifier;
                ++m_pos;
                continue;
            }
            // A ')' outside a group is typed as a character, and a '(' that is never closed runs
            // to the end of the text.
            if (c == ')' && inGroup) {
                ++m_pos;
                return;
            }
            if (c == '(') {
                ++m_pos;
                sequence(held | pending, true);
            } else if (c == '{') {
                braceGroup(held | pending);
            } else if (c == '~') {
                SentKey k;
                namedKey("ENTER", k);
                push(k, held | pending);
                ++m_pos;
            } else {
                push(charKey(c), held | pending);
                ++m_pos;
            }
            pending = Qt::NoModifier;
        }
    }

    const std::string& m_s;
    size_t m_pos = 0;
    std::vector<SentKey> m_out;
};

// Shared by every SendKeys call, so later texts queue behind earlier ones. g_scheduled is true
// while a deliverNext is posted.
std::deque<SentKey> g_queue;
bool g_scheduled = false;
bool g_delivering = false;

void schedule();

void deliverNext()
{
    g_scheduled = false;
    if (g_queue.empty())
        return;
    const SentKey k = g_queue.front();
    g_queue.pop_front();
    // The key leaves the queue even when nothing has the focus, and is then dropped. If the press
    // destroys the widget, the QPointer turns null and the release is skipped.
    if (QPointer<QWidget> target = QApplication::focusWidget()) {
        g_delivering = true;
        QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, k.text);
        QApplication::sendEvent(target, &press);
        if (target) {
            QKeyEvent release(QEvent::KeyRelease, k.key, k.modifiers, k.text);
            QApplication::sendEvent(target, &release);
        }
        g_delivering = false;
    }
    if (!g_queue.empty())
        schedule();
}

void schedule()
{
    // At most one call is posted at a time, so later SendKeys calls only lengthen the queue.
    // Without an application object no loop would run the timer.
    if (g_scheduled || !QCoreApplication::instance())
        return;
    g_scheduled = true;
    QTimer::singleShot(0, QCoreApplication::instance(), &deliverNext);
}

} // namespace

std::vector<SentKey> ParseKeys(const std::string& keys)
{
    return Parser(keys).run();
}

void SendKeys(const std::string& keys)
{
    if (!QCoreApplication::instance())
        return;
    for (SentKey& k : ParseKeys(keys))
        g_queue.push_back(std::move(k));
    schedule();
}

bool SendKeysPending()
{
    return !g_queue.empty();
}

void PlayMacroKey(const MacroTable& macros, int keyCode)
{
    // g_delivering is set only while deliverNext sends its events, so an Alt key arriving then
    // came from the queue and plays nothing.
    if (g_delivering)
        return;
    if (const std::optional<std::string> text = ExecuteMacroKey(macros, keyCode))
        SendKeys(*text);
}

} // namespace qiv
