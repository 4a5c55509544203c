/*
 * Text helpers that work on fixed-size buffers: search and replace with or without case, the wave
 * and bitmap names packed into one field, escaping of keystroke-macro text into brace groups and
 * back, and starting another program. The buffer a caller passes in carries the capacity. Results
 * are written into it padded with blanks or NULs, and a 16-bit length or flag is returned.
 */
#include "SupportLib.h"

#include "CodePage.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <string_view>
#include <vector>

namespace qiv {

namespace {

// Position of pattern in text from pos on, npos when it does not occur.
// Without matchCase both sides are compared upper-cased.
size_t findText(std::string_view text, std::string_view pattern, size_t pos, bool matchCase)
{
    if (matchCase)
        return text.find(pattern, pos);
    const auto same = [](char a, char b) {
        return ansiUpper(static_cast<unsigned char>(a)) == ansiUpper(static_cast<unsigned char>(b));
    };
    // std::search needs a start inside the text, so a start past the end is answered here.
    if (pos > text.size())
        return std::string_view::npos;
    const auto it = std::search(
        text.begin() + static_cast<std::ptrdiff_t>(pos), text.end(), pattern.begin(), pattern.end(), same);
    // An empty pattern matches at pos itself, even when pos is the end of the text.
    return it == text.end() && !pattern.empty() ? std::string_view::npos : static_cast<size_t>(it - text.begin());
}

// The field text up to its first NUL, blanks removed at the end.
std::string_view fieldText(const std::string& field)
{
    std::string_view t(field);
    const size_t nul = t.find('\0');
    if (nul != std::string_view::npos)
        t = t.substr(0, nul);
    return rtrim(t);
}

// The wave name: everything before the first blank (empty when the text
// starts with one). The bitmap name: everything after that blank.
void splitNames(const std::string& field21, std::string_view& wav, std::string_view& bmp)
{
    const std::string_view t = fieldText(field21);
    // For "BELL.WAV  PIC.BMP" the wave name is "BELL.WAV" and the bitmap name is "PIC.BMP",
    // because the extra blanks before it are dropped. For " PIC.BMP" the wave name is empty.
    const size_t blank = t.find(' ');
    if (blank == std::string_view::npos) {
        wav = t;
        bmp = {};
        return;
    }
    wav = t.substr(0, blank);
    bmp = t.substr(blank + 1);
    while (!bmp.empty() && bmp.front() == ' ')
        bmp.remove_prefix(1);
}

void putPadded(std::string& buffer, std::string_view text, size_t minLen)
{
    // A buffer longer than minLen keeps its length; text longer than the buffer is cut to fit, and
    // the rest is filled with blanks.
    const size_t len = std::max(buffer.size(), minLen);
    buffer.assign(len, ' ');
    buffer.replace(0, std::min(text.size(), len), text.substr(0, len));
}

int16_t nameResult(std::string_view name, std::string& buffer)
{
    // A missing name answers 1 and leaves the buffer as it was.
    if (name.empty())
        return 1;
    putPadded(buffer, name, kNameBufferLen);
    return 0;
}

bool isMacroSpecial(char c)
{
    return std::string_view("+^%~(){}[]").find(c) != std::string_view::npos;
}

constexpr std::string_view kEnterGroup = "{ENTER}";

// Appends tokens while they fit in the macro buffer; stops at the first that
// does not, so a brace group or a line break is never cut in half.
class MacroOut
{
public:
    bool add(std::string_view token)
    {
        // Once one token is refused, every later one is refused too, even a shorter one, so the
        // text never skips a token.
        if (m_full || m_text.size() + token.size() > kMacroBufferLen) {
            m_full = true;
            return false;
        }
        m_text += token;
        return true;
    }
    int16_t finish(std::string& buffer) const
    {
        putPadded(buffer, m_text, kMacroBufferLen);
        // The answer is the length of the macro text without the blank padding.
        return static_cast<int16_t>(m_text.size());
    }

private:
    std::string m_text;
    bool m_full = false;
};

// The prefix is compared as given against the upper-cased text, so it must already be upper case;
// "{enter}" then matches "{ENTER}".
bool startsWithNoCase(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (ansiUpper(static_cast<unsigned char>(s[i])) != static_cast<unsigned char>(prefix[i]))
            return false;
    return true;
}

} // namespace

int16_t IsSubstr(const std::string& pattern, const std::string& text, int16_t matchCase)
{
    // Found answers -1 and not found 0. An empty pattern is always found.
    return findText(text, pattern, 0, matchCase != 0) != std::string_view::npos ? -1 : 0;
}

int16_t ReplaceSubstr(const std::string& find, const std::string& repl, std::string& buffer, int16_t matchCase)
{
    // An empty search text answers 0 and leaves the buffer untouched.
    if (find.empty())
        return 0;
    std::string_view text(buffer);
    // Only the text before the first NUL is searched; anything after it is not kept.
    const size_t nul = text.find('\0');
    if (nul != std::string_view::npos)
        text = text.substr(0, nul);
    // The result is a 16-bit length, so it can never say more than 32767.
    const size_t capacity = std::min<size_t>(buffer.size(), 32767);

    std::string out;
    size_t pos = 0;
    bool replaced = false;
    for (;;) {
        const size_t at = findText(text, find, pos, matchCase != 0);
        if (at == std::string_view::npos)
            break;
        // Length of the whole new text if this occurrence is replaced and
        // the rest is kept as it is.
        const size_t newLen = out.size() + (at - pos) + repl.size() + (text.size() - at - find.size());
        if (newLen > capacity)
            break;
        out.append(text.substr(pos, at - pos));
        out += repl;
        pos = at + find.size();
        replaced = true;
    }
    out.append(text.substr(pos));
    // Replacing everything with nothing also answers 0 and keeps the old buffer.
    if (!replaced || out.empty())
        return 0;
    const size_t size = buffer.size();
    // The buffer keeps its size, and NULs fill everything after the new text.
    buffer.assign(size, '\0');
    buffer.replace(0, out.size(), out);
    return static_cast<int16_t>(out.size());
}

int16_t GetWAVName(const std::string& field21, std::string& buffer)
{
    std::string_view wav;
    std::string_view bmp;
    splitNames(field21, wav, bmp);
    return nameResult(wav, buffer);
}

int16_t GetBMPName(const std::string& field21, std::string& buffer)
{
    std::string_view wav;
    std::string_view bmp;
    splitNames(field21, wav, bmp);
    return nameResult(bmp, buffer);
}

int16_t FilterMacro(const std::string& text, std::string& buffer)
{
    MacroOut out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A CR LF pair or a lone LF becomes one {ENTER} group; a lone CR is copied as it is. Each
        // special character is wrapped in braces, so "a+b" becomes "a{+}b".
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            out.add(kEnterGroup);
        } else if (c == '\n') {
            out.add(kEnterGroup);
        } else if (isMacroSpecial(c)) {
            const char group[] = {'{', c, '}'};
            out.add(std::string_view(group, 3));
        } else {
            out.add(std::string_view(&text[i], 1));
        }
    }
    return out.finish(buffer);
}

int16_t UnFilterMacro(const std::string& stored, std::string& buffer)
{
    MacroOut out;
    const std::string_view s(stored);
    size_t i = 0;
    while (i < s.size()) {
        const std::string_view rest = s.substr(i);
        // {ENTER} in any case becomes CR LF, and a brace group around one special character gives
        // back that character. Other braces pass through unchanged.
        if (startsWithNoCase(rest, kEnterGroup)) {
            out.add("\r\n");
            i += kEnterGroup.size();
        } else if (rest.size() >= 3 && rest[0] == '{' && rest[2] == '}' && isMacroSpecial(rest[1])) {
            out.add(rest.substr(1, 1));
            i += 3;
        } else {
            out.add(rest.substr(0, 1));
            ++i;
        }
    }
    return out.finish(buffer);
}

bool RunProgram(const std::string& commandLine)
{
    std::string_view line(commandLine);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    std::string_view program;
    std::string_view rest;
    // A quoted program name may contain blanks, as in "\"my app\" notes.txt". A quote with no
    // closing quote takes the rest of the line as the program.
    if (!line.empty() && line.front() == '"') {
        const size_t close = line.find('"', 1);
        program = line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
        rest = close == std::string_view::npos ? std::string_view() : line.substr(close + 1);
    } else {
        const size_t blank = line.find_first_of(" \t");
        program = line.substr(0, blank);
        rest = blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
    }
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
        rest.remove_prefix(1);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t'))
        rest.remove_suffix(1);
    if (program.empty())
        return false;

    // Program and argument are file names: they pass in the file system's
    // encoding, not as display text.
    const auto fsName
        = [](std::string_view s) { return QFile::decodeName(QByteArray(s.data(), static_cast<qsizetype>(s.size()))); };
    QStringList args;
    // Everything after the program goes as one argument, with the blanks inside it kept.
    if (!rest.empty())
        args << fsName(rest);
    return QProcess::startDetached(fsName(program), args);
}

} // namespace qiv
