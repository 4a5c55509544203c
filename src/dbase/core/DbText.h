#pragma once
// Small text helpers of the engine and the tables: the number a definition
// cell holds, capitals of a name, blanks trimmed.

#include <string>

namespace qiv::dbinternal {

// The leading number of a text, as a definition cell is read: blanks
// skipped, an optional sign, digits; anything else reads as 0.
long leadingNumber(const std::string& text);

// A-Z and a-z only, so that other bytes of a file-system name stay as they are.
std::string asciiUpper(std::string s);
std::string trimBlanks(const std::string& s);

} // namespace qiv::dbinternal
