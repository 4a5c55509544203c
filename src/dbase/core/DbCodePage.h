#pragma once
// The code page a table's texts are in, as its header's language-driver
// byte names it. Exports are marked as Windows ANSI (1252); imports from the
// DOS pages 437 and 850 are converted to it, any other table is taken as
// stored.

#include <string>
#include <string_view>

namespace qiv {

// The language driver of Windows ANSI (code page 1252).
constexpr unsigned char kLanguageDriverAnsi = 0x03;

// The DOS code page (437 or 850) that a language-driver byte names; 0 for
// every other byte.
int dosCodePageOf(unsigned char languageDriver);

// Texts of a DOS code page (437 or 850) in the Windows code page. A
// character that 1252 lacks becomes its plain letter, else "?". Other pages
// are returned as given.
std::string dosToAnsi(std::string_view text, int codePage);

} // namespace qiv
