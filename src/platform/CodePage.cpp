/*
 * Converts between code page 1252, Unicode text and the OEM page CP437, and does upper case and
 * blank trimming for 1252 bytes. 1252 to Unicode is one lookup per byte, and the reverse uses a
 * map built once from that lookup, with -1 for code points the page lacks. The OEM tables are
 * built on first use by asking iconv for each CP437 byte and then matching code points, falling
 * back to the base letter and then to '?'.
 */
#include "CodePage.h"

#include <QList>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <unordered_map>

namespace qiv {

namespace {

// Code points of 1252 bytes 0x80..0x9F; the rest of the page is Latin-1.
constexpr std::array<char16_t, 32> kAnsiHigh = {
    0x20AC,
    0x0081,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0x008D,
    0x017D,
    0x008F,
    0x0090,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0x009D,
    0x017E,
    0x0178,
};

char32_t ansiToUcs(unsigned char c)
{
    // Bytes outside 0x80..0x9F are their own code points.
    return (c >= 0x80 && c <= 0x9F) ? kAnsiHigh[c - 0x80] : c;
}

const std::unordered_map<char32_t, unsigned char>& ucsToAnsiMap()
{
    static const auto map = [] {
        std::unordered_map<char32_t, unsigned char> m;
        for (int b = 0; b < 256; ++b)
            m.emplace(ansiToUcs(static_cast<unsigned char>(b)), static_cast<unsigned char>(b));
        return m;
    }();
    return map;
}

int ucsToAnsi(char32_t u)
{
    const auto& m = ucsToAnsiMap();
    const auto it = m.find(u);
    return it == m.end() ? -1 : it->second;
}

// The base letter of an accented one (À -> A), 0 when there is none. Done
// with Unicode decomposition rather than iconv's transliteration, which
// depends on the locale.
char32_t plainForm(char32_t u)
{
    const QString d = QString::fromUcs4(&u, 1).normalized(QString::NormalizationForm_KD);
    // Example: ½ decomposes to 1, a fraction slash and 2; the second character is not a mark, so
    // there is no base letter. Only a base followed by combining marks counts.
    if (d.isEmpty() || (d.size() > 1 && !d[1].isMark()))
        return 0;
    const char32_t base = d[0].unicode();
    // A character that decomposes to itself has no base letter.
    return base == u ? 0 : base;
}

char32_t fromUtf32le(const std::string& s)
{
    char32_t u = 0;
    // Byte i supplies bits 8i to 8i+7, and a shorter string leaves the high bits at 0.
    for (size_t i = 0; i < 4 && i < s.size(); ++i)
        u |= static_cast<char32_t>(static_cast<unsigned char>(s[i])) << (8 * i);
    return u;
}

// The two conversion tables between the OEM page and 1252, built once
// through iconv.
struct OemTables
{
    std::array<unsigned char, 256> oemToAnsi {};
    std::array<unsigned char, 256> ansiToOem {};
};

const OemTables& oemTables()
{
    static const OemTables tables = [] {
        OemTables t;
        std::unordered_map<char32_t, unsigned char> oemOf;
        std::array<char32_t, 256> oemUcs {};
        for (int b = 0; b < 256; ++b) {
            const std::string u = iconvOne("UTF-32LE", "CP437", std::string(1, static_cast<char>(b)));
            // When iconv gives no single code point, the byte is taken as its own code point.
            oemUcs[static_cast<size_t>(b)] = u.size() == 4 ? fromUtf32le(u) : char32_t(b);
            // emplace keeps the first byte when two bytes share a code point.
            oemOf.emplace(oemUcs[static_cast<size_t>(b)], static_cast<unsigned char>(b));
        }
        // The control range keeps its bytes both ways (iconv's CP437 gives
        // the controls, not the graphic glyphs).
        for (int b = 0; b < 256; ++b) {
            const char32_t u = oemUcs[static_cast<size_t>(b)];
            int a = ucsToAnsi(u);
            if (a < 0) {
                const char32_t plain = plainForm(u);
                a = plain ? ucsToAnsi(plain) : -1;
                if (a < 0)
                    a = '?';
            }
            t.oemToAnsi[static_cast<size_t>(b)] = static_cast<unsigned char>(a);
        }
        for (int a = 0; a < 256; ++a) {
            const char32_t u = ansiToUcs(static_cast<unsigned char>(a));
            const auto it = oemOf.find(u);
            int o;
            if (it != oemOf.end()) {
                o = it->second;
            } else {
                const auto plain = oemOf.find(plainForm(u));
                // plainForm gives 0 when there is no base letter, and 0 can itself be a key of
                // oemOf, so the second test keeps such characters on '?' instead of the OEM byte
                // for 0.
                o = plain != oemOf.end() && plainForm(u) ? plain->second : '?';
            }
            t.ansiToOem[static_cast<size_t>(a)] = static_cast<unsigned char>(o);
        }
        return t;
    }();
    return tables;
}

std::string mapBytes(std::string_view s, const std::array<unsigned char, 256>& table)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(table[static_cast<unsigned char>(c)]);
    return out;
}

} // namespace

QString fromAnsi(std::string_view bytes)
{
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    // Every code point from ansiToUcs fits in one UTF-16 unit, so each byte gives exactly one
    // QChar.
    for (unsigned char c : bytes)
        out.append(QChar(static_cast<char16_t>(ansiToUcs(c))));
    return out;
}

std::string toAnsi(const QString& text)
{
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    // toUcs4 joins surrogate pairs, so a character outside the basic plane becomes one '?' and not
    // two.
    for (const char32_t u : text.toUcs4()) {
        const int a = ucsToAnsi(u);
        out.push_back(static_cast<char>(a < 0 ? '?' : a));
    }
    return out;
}

bool isAnsiRepresentable(const QString& text)
{
    for (const char32_t u : text.toUcs4())
        if (ucsToAnsi(u) < 0)
            return false;
    return true;
}

std::string OemToAnsi(std::string_view oem)
{
    return mapBytes(oem, oemTables().oemToAnsi);
}

std::string AnsiToOem(std::string_view ansi)
{
    return mapBytes(ansi, oemTables().ansiToOem);
}

unsigned char ansiUpper(unsigned char c)
{
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned char>(c - 32);
    // Example: 0xE9 becomes 0xC9 (é to É); 0xF7 is left out of this run and stays as it is.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<unsigned char>(c - 32);
    switch (c) {
    case 0x9A: return 0x8A; // š
    case 0x9C: return 0x8C; // œ
    case 0x9E: return 0x8E; // ž
    case 0xFF: return 0x9F; // ÿ
    default: return c;
    }
}

std::string ansiUpper(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(ansiUpper(static_cast<unsigned char>(c)));
    return out;
}

std::string_view rtrim(std::string_view s)
{
    // Eight blanks at a time, then one by one: a report line of 255
    // characters mostly ends in a long run of them.
    constexpr uint64_t kEightBlanks = 0x2020202020202020ull;
    size_t n = s.size();
    while (n >= 8) {
        uint64_t word = 0;
        // memcpy reads the eight bytes without assuming any alignment, and the comparison works in
        // any byte order because all eight bytes of the constant are equal. Example: ab followed
        // by 20 blanks (22 bytes) drops to 14 and then 6 by words, and then to 2 one byte at a
        // time.
        std::memcpy(&word, s.data() + n - 8, 8);
        if (word != kEightBlanks)
            break;
        n -= 8;
    }
    while (n > 0 && s[n - 1] == ' ')
        --n;
    return s.substr(0, n);
}

std::string iconvOne(const char* to, const char* from, const std::string& in)
{
    iconv_t cd = iconv_open(to, from);
    // Every failure gives an empty string: iconv_open failing, invalid or incomplete input, or
    // output longer than 16 bytes.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    // The input is copied because iconv takes a non-const input pointer and advances it.
    std::string src = in;
    char out[16];
    char* inp = src.data();
    size_t inLeft = src.size();
    char* outp = out;
    size_t outLeft = sizeof out;
    const size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1) || inLeft != 0)
        return {};
    return std::string(out, static_cast<size_t>(outp - out));
}

} // namespace qiv
