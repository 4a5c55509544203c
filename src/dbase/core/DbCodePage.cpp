#include "DbCodePage.h"

#include "platform/CodePage.h"

#include <QString>

#include <array>

namespace qiv {

namespace {

// Language drivers of the DOS pages: US and the national OEM drivers.
constexpr unsigned char kDriversOf437[] = {0x01, 0x09, 0x0B, 0x0D, 0x0F, 0x11, 0x15, 0x18, 0x19, 0x1B};
constexpr unsigned char kDriversOf850[] = {0x02, 0x0A, 0x0E, 0x10, 0x12, 0x14, 0x16, 0x1A, 0x1D, 0x25, 0x37};

// One byte of the DOS page through iconv, as UTF-16; empty when iconv has
// no answer.
QString decodeByte(const char* page, unsigned char b)
{
    const std::string out = iconvOne("UTF-16LE", page, std::string(1, static_cast<char>(b)));
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(out.data()), static_cast<qsizetype>(out.size() / 2));
}

// The 1252 byte of a character: itself, else its plain letter, else "?".
unsigned char ansiByteOf(const QString& ch)
{
    if (ch.size() == 1 && isAnsiRepresentable(ch))
        return static_cast<unsigned char>(toAnsi(ch)[0]);
    const QString plain = ch.normalized(QString::NormalizationForm_KD);
    if (!plain.isEmpty() && isAnsiRepresentable(plain.left(1)) && (plain.size() == 1 || plain[1].isMark()))
        return static_cast<unsigned char>(toAnsi(plain.left(1))[0]);
    return '?';
}

std::array<unsigned char, 256> tableFor850()
{
    std::array<unsigned char, 256> t {};
    for (int b = 0; b < 256; ++b) {
        if (b < 0x80) {
            t[static_cast<size_t>(b)] = static_cast<unsigned char>(b);
            continue;
        }
        const QString ch = decodeByte("CP850", static_cast<unsigned char>(b));
        t[static_cast<size_t>(b)] = ch.isEmpty() ? '?' : ansiByteOf(ch);
    }
    return t;
}

} // namespace

int dosCodePageOf(unsigned char languageDriver)
{
    for (const unsigned char d : kDriversOf437)
        if (d == languageDriver)
            return 437;
    for (const unsigned char d : kDriversOf850)
        if (d == languageDriver)
            return 850;
    return 0;
}

std::string dosToAnsi(std::string_view text, int codePage)
{
    if (codePage == 437)
        return OemToAnsi(text);
    if (codePage != 850)
        return std::string(text);
    static const std::array<unsigned char, 256> table = tableFor850();
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(table[static_cast<unsigned char>(c)]);
    return out;
}

} // namespace qiv
