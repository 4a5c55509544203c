/*
 * Reads the number a table-definition cell starts with, upper-cases ASCII letters and trims
 * spaces, for the table code.
 */
#include "DbText.h"

#include <algorithm>

namespace qiv::dbinternal {

long leadingNumber(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(value * 10 + (text[i] - '0'), 1000000L);
    return negative ? -value : value;
}

std::string asciiUpper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string trimBlanks(const std::string& s)
{
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    // Only spaces are trimmed, not tabs: "  AB " gives "AB", and a text of blanks only gives an
    // empty string.
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

} // namespace qiv::dbinternal
