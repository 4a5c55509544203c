#pragma once
// The code page a table's texts are in. Exports are marked as Windows ANSI
// (1252). An import reads its texts in the page that a .cpg file beside the
// table names, else in the page its header's language-driver byte names:
// the DOS pages 437 and 850 are converted to 1252, any other table is taken
// as stored.

#include <iconv.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace qiv {

// The language driver of Windows ANSI (code page 1252).
constexpr unsigned char kLanguageDriverAnsi = 0x03;

// Code pages by their Windows numbers; the ISO 8859 parts are 28590 + n.
constexpr int kCodePageAnsi = 1252;
constexpr int kCodePageUtf8 = 65001;
constexpr int kCodePageAscii = 20127;
constexpr int kCodePageIso8859Base = 28590;

// The DOS code page (437 or 850) that a language-driver byte names; 0 for
// every other byte.
int dosCodePageOf(unsigned char languageDriver);

// Texts of a DOS code page (437 or 850) in the Windows code page. A
// character that 1252 lacks becomes its plain letter, else "?". Other pages
// are returned as given.
std::string dosToAnsi(std::string_view text, int codePage);

// The code page that the text of a .cpg file names, in the spellings that
// GIS programs write ("UTF-8", "65001", "1252", "ANSI 1252", "CP1252",
// "Windows-1252", "OEM", "88591", "ISO-8859-1", ...): blanks, line ends and
// a byte-order mark around it, case, and blanks, "-" and "_" within it do
// not count. 0 when the text names no code page the import knows.
int codePageOfCpgText(std::string_view text);

// The iconv name of a code page number ("UTF-8", "CP1250", "ISO-8859-2").
std::string iconvNameOf(int codePage);

// Converts texts of one code page to the Windows code page, counting the
// characters that 1252 cannot hold (and bytes that name no character of the
// page), each of which becomes "?". Page 0 and 1252 keep the bytes as they
// are; 437 and 850 go through dosToAnsi; any other page through iconv, its
// texts composed (NFC) before they are mapped, so that a letter written as
// base and accent becomes the one 1252 letter.
class AnsiTextConverter
{
public:
    explicit AnsiTextConverter(int codePage);
    ~AnsiTextConverter();
    AnsiTextConverter(const AnsiTextConverter&) = delete;
    AnsiTextConverter& operator=(const AnsiTextConverter&) = delete;

    // False when iconv cannot convert from the page.
    bool usable() const { return m_usable; }
    int codePage() const { return m_codePage; }

    std::string convert(std::string_view text);
    // The characters that became "?" so far.
    int64_t lost() const { return m_lost; }

private:
    std::string throughIconv(std::string_view text);

    int m_codePage = 0;
    bool m_usable = true;
    iconv_t m_cd = reinterpret_cast<iconv_t>(-1);
    int64_t m_lost = 0;
};

} // namespace qiv
