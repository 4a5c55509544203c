/*
 * Maps the code page of a table's texts, named by a header language-driver byte or by the text of
 * a .cpg file, to a page number, and converts texts of that page to the Windows page 1252. DOS
 * page 850 is converted byte for byte through a 256-entry table built once from iconv's reading of
 * each byte, and 437 goes to OemToAnsi. Other pages go through an iconv descriptor that
 * AnsiTextConverter opens for its page: the text is decoded to UTF-32, composed to NFC, and each
 * code point is mapped to its 1252 byte. The converter keeps a running count of the characters
 * that came out as "?".
 */
#include "DbCodePage.h"

#include "platform/CodePage.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <unordered_map>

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
    // The UTF-16LE result is read two bytes per unit, so an odd trailing byte would be dropped.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(out.data()), static_cast<qsizetype>(out.size() / 2));
}

// The 1252 byte of a character: itself, else its plain letter, else "?".
unsigned char ansiByteOf(const QString& ch)
{
    // A single UTF-16 unit that 1252 holds is taken as it is; a character outside the BMP is two
    // units and goes on to the decomposed test.
    if (ch.size() == 1 && isAnsiRepresentable(ch))
        return static_cast<unsigned char>(toAnsi(ch)[0]);
    // NFKD splits an accented letter into its base and combining marks, and the base is taken when
    // the unit after it is a mark or there is none. A compatibility form that expands to two
    // letters fails the test and gives "?".
    const QString plain = ch.normalized(QString::NormalizationForm_KD);
    if (!plain.isEmpty() && isAnsiRepresentable(plain.left(1)) && (plain.size() == 1 || plain[1].isMark()))
        return static_cast<unsigned char>(toAnsi(plain.left(1))[0]);
    return '?';
}

// Builds the table for page 850: bytes below 0x80 map to themselves, and each higher byte maps to
// the 1252 byte of the character iconv reads for it, or to "?" when iconv gives nothing.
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

// The pages a .cpg file may name by number, besides 1250 to 1258 and the
// parts of ISO 8859.
constexpr int kOtherKnownPages[] = {437, 737, 775, 850, 852, 855, 857, 860, 861, 862, 863, 864, 865, 866, 869, 874, 932,
    936, 949, 950, kCodePageAscii, kCodePageUtf8};

// ISO 8859 part n is numbered kCodePageIso8859Base + n, so 28591 is part 1; only parts 1 to 16 are
// accepted.
bool isKnownPage(int page)
{
    if (page >= 1250 && page <= 1258)
        return true;
    const int iso = page - kCodePageIso8859Base;
    if (iso >= 1 && iso <= 16)
        return iso != 12; // there is no part 12
    return std::find(std::begin(kOtherKnownPages), std::end(kOtherKnownPages), page) != std::end(kOtherKnownPages);
}

// The number of a text made of digits only; -1 for anything else.
int digitsValue(std::string_view s)
{
    // At most six digits are read, so the value stays below 1000000 and cannot overflow an int.
    if (s.empty() || s.size() > 6)
        return -1;
    int v = 0;
    for (const char c : s) {
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

bool startsWith(std::string_view s, std::string_view head)
{
    // substr clamps to the length of s, so an s shorter than head compares unequal.
    return s.substr(0, head.size()) == head;
}

// The text in capitals without blanks, byte-order mark, "-" and "_".
std::string squeezed(std::string_view text)
{
    if (startsWith(text, "\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::string s;
    for (const char c : text) {
        if (c == ' ' || c == '-' || c == '_' || c == '\t' || c == '\r' || c == '\n' || c == '\0')
            continue;
        // The byte is cast to unsigned char first, because toupper is undefined for negative
        // values other than EOF.
        s.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    return s;
}

// The 1252 byte of each character that has one.
const std::unordered_map<char32_t, unsigned char>& ansiBytes()
{
    // Built once, on first use, by reading every byte 0-255 through fromAnsi; emplace keeps the
    // first byte when two bytes give the same character.
    static const auto map = [] {
        std::unordered_map<char32_t, unsigned char> m;
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            m.emplace(fromAnsi(std::string_view(&byte, 1)).at(0).unicode(), static_cast<unsigned char>(b));
        }
        return m;
    }();
    return map;
}

bool isAscii(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

// The 437 list is searched before the 850 list.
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
    // Only 850 uses the table below, and its output has exactly one byte for each input byte.
    if (codePage == 437)
        return OemToAnsi(text);
    if (codePage != 850)
        return std::string(text);
    // A function-local static: it is built on the first call for page 850 and reused by every
    // later call, and C++ makes that first build thread-safe.
    static const std::array<unsigned char, 256> table = tableFor850();
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(table[static_cast<unsigned char>(c)]);
    return out;
}

int codePageOfCpgText(std::string_view text)
{
    // Spellings are compared after squeezing, so "utf-8", "UTF_8" and " Utf8\r\n" all become
    // "UTF8".
    const std::string s = squeezed(text);
    static const std::pair<std::string_view, int> kNamed[] = {
        {"UTF8", kCodePageUtf8},
        {"OEM", 437},
        {"LATIN1", kCodePageIso8859Base + 1},
        {"ASCII", kCodePageAscii},
        {"USASCII", kCodePageAscii},
        {"BIG5", 950},
        {"GBK", 936},
        {"SJIS", 932},
        {"SHIFTJIS", 932},
    };
    for (const auto& [name, page] : kNamed)
        if (s == name)
            return page;
    // For example, "ISO-8859-1" squeezes to "ISO88591", and the prefix "ISO8859" leaves "1", which
    // gives 28591. "88591" takes the "8859" branch the same way.
    int page = -1;
    for (const std::string_view iso : {"ISO8859", "8859"})
        if (page < 0 && startsWith(s, iso) && digitsValue(s.substr(iso.size())) > 0)
            page = kCodePageIso8859Base + digitsValue(s.substr(iso.size()));
    // Each prefix is tried only while no page has been found, and the empty prefix takes bare
    // numbers such as "1252". For "ANSI 1252" the empty prefix sees "ANSI1252", which is not all
    // digits, and "ANSI" then leaves "1252". An unknown number, or -1, gives 0.
    for (const std::string_view head : {"", "ANSI", "WINDOWS", "WIN", "CP", "IBM", "OEM", "DOS", "MSDOS"})
        if (page < 0 && startsWith(s, head))
            page = digitsValue(s.substr(head.size()));
    return isKnownPage(page) ? page : 0;
}

std::string iconvNameOf(int codePage)
{
    if (codePage == kCodePageUtf8)
        return "UTF-8";
    if (codePage == kCodePageAscii)
        return "ASCII";
    // The range starts above the base, so 28590 itself falls to "CP28590"; any other number
    // becomes "CP" plus its digits, for example 866 gives "CP866".
    if (codePage > kCodePageIso8859Base && codePage <= kCodePageIso8859Base + 16)
        return "ISO-8859-" + std::to_string(codePage - kCodePageIso8859Base);
    return "CP" + std::to_string(codePage);
}

AnsiTextConverter::AnsiTextConverter(int codePage)
    : m_codePage(codePage)
{
    // These pages need no descriptor, so m_cd stays -1 and m_usable stays true.
    if (codePage == 0 || codePage == kCodePageAnsi || codePage == 437 || codePage == 850)
        return;
    m_cd = iconv_open("UTF-32LE", iconvNameOf(codePage).c_str());
    // iconv_open returns (iconv_t)-1 when it has no converter for the name, and that leaves the
    // converter unusable.
    m_usable = m_cd != reinterpret_cast<iconv_t>(-1);
}

AnsiTextConverter::~AnsiTextConverter()
{
    if (m_cd != reinterpret_cast<iconv_t>(-1))
        iconv_close(m_cd);
}

std::string AnsiTextConverter::convert(std::string_view text)
{
    // Because out[i] lines up with text[i], a "?" counts as lost only where the input did not
    // already hold one.
    if (m_codePage == 437 || m_codePage == 850) {
        std::string out = dosToAnsi(text, m_codePage);
        for (size_t i = 0; i < out.size(); ++i)
            if (out[i] == '?' && text[i] != '?')
                ++m_lost;
        return out;
    }
    // Every page read through iconv keeps ASCII as it is.
    if (!m_usable || m_cd == reinterpret_cast<iconv_t>(-1) || isAscii(text))
        return std::string(text);
    return throughIconv(text);
}

std::string AnsiTextConverter::throughIconv(std::string_view text)
{
    std::u32string chars;
    // Resets the conversion state, so the previous text leaves nothing behind.
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    // iconv takes non-const input, so the text is copied.
    std::string in(text);
    char* inp = in.data();
    size_t inLeft = in.size();
    // A byte that starts no character of the page stands for one lost
    // character, and so does a character cut off at the end: U+FFFF, which
    // 1252 has no byte for.
    constexpr char32_t kUndecodable = 0xFFFF;
    while (inLeft > 0) {
        char32_t buf[256];
        char* outp = reinterpret_cast<char*>(buf);
        size_t outLeft = sizeof buf;
        // Converts as much as fits in the 256 code points of buf. E2BIG only means buf is full,
        // and the loop then goes on with the rest.
        const size_t r = iconv(m_cd, &inp, &inLeft, &outp, &outLeft);
        const size_t got = (sizeof buf - outLeft) / sizeof(char32_t);
        for (size_t i = 0; i < got; ++i) {
            const auto* b = reinterpret_cast<const unsigned char*>(buf + i);
            // The code point is assembled as little-endian from its bytes, so the result does not
            // depend on the host's byte order.
            chars.push_back(char32_t(b[0]) | char32_t(b[1]) << 8 | char32_t(b[2]) << 16 | char32_t(b[3]) << 24);
        }
        if (r != static_cast<size_t>(-1) || errno == E2BIG)
            continue;
        chars.push_back(kUndecodable);
        // EINVAL is a character cut off at the end, so nothing more can be read. Any other failure
        // skips one byte and resets the state, so each bad byte costs exactly one character.
        if (errno == EINVAL)
            break;
        ++inp;
        --inLeft;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    }
    // NFC turns a base letter followed by a combining accent into one code point where one exists,
    // so it can match a single 1252 byte.
    const QString composed = QString::fromUcs4(chars.data(), static_cast<qsizetype>(chars.size()))
                                 .normalized(QString::NormalizationForm_C);
    std::string out;
    out.reserve(text.size());
    const auto& bytes = ansiBytes();
    // A literal "?" in the input maps to its own byte and is not counted as lost.
    for (const char32_t u : composed.toUcs4()) {
        const auto it = bytes.find(u);
        if (it == bytes.end()) {
            out.push_back('?');
            ++m_lost;
        } else {
            out.push_back(static_cast<char>(it->second));
        }
    }
    return out;
}

} // namespace qiv
