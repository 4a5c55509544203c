#pragma once
// Readable names for the rows of a test table: the row's position, then the
// words given, each cut down to the letters, digits and underscores a test
// name may hold (other bytes become their hex value), joined by "_".

#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

namespace qiv::test {

inline std::string nameWord(std::string_view word)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string r;
    for (const char ch : word) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            r += ch;
        else if (c == ' ' || c == '_')
            r += '_';
        else if (c > 0x7E)
            r += std::string("x") + hex[c >> 4] + hex[c & 15];
    }
    return r.empty() ? std::string("none") : r;
}

// A number as a name word: "-0.5" becomes "minus0p5".
inline std::string numberWord(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    std::string r;
    for (const char* c = text; *c; ++c)
        r += *c == '-'  ? std::string("minus")
            : *c == '.' ? std::string("p")
            : *c == '+' ? std::string()
                        : std::string(1, *c);
    return r;
}

inline std::string rowName(size_t index, std::initializer_list<std::string_view> words)
{
    std::string r = std::to_string(index);
    for (std::string_view w : words)
        r += "_" + nameWord(w);
    return r;
}

} // namespace qiv::test
