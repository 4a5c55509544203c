#pragma once
// The program's 8-bit texts. Everything the core holds is a Windows-1252 byte
// string exactly as stored; the windows convert at their edge. Field names are
// stored in the OEM code page (437) and converted on read and write.

#include <QString>
#include <string>
#include <string_view>

namespace qiv {

// Lossless: every one of the 256 bytes has a code point and comes back.
// The five bytes 1252 leaves undefined map to the C1 controls of the same
// number (0x81 <-> U+0081), which is what Windows itself does.
QString fromAnsi(std::string_view bytes);
// Characters with no 1252 byte become '?'.
std::string toAnsi(const QString& text);
bool isAnsiRepresentable(const QString& text);

// OEM (code page 437) <-> Windows (1252), as OemToChar/CharToOem: a character
// that the target page lacks becomes its closest plain letter, else '?'.
std::string OemToAnsi(std::string_view oem);
std::string AnsiToOem(std::string_view ansi);

// Upper case in 1252 the way Windows folds it: a-z, the accented small
// letters, š œ ž ÿ. ß and µ have no single-byte capital and stay.
unsigned char ansiUpper(unsigned char c);
std::string ansiUpper(std::string_view s);

// Trailing blanks removed (RTrim).
std::string_view rtrim(std::string_view s);

// One character converted through iconv between the named encodings; empty
// when iconv has no answer.
std::string iconvOne(const char* to, const char* from, const std::string& in);

} // namespace qiv
