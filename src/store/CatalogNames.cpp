#include "CatalogNames.h"

#include <cstring>
#include <strings.h>

namespace qiv {

std::string catalogPath(const std::string& dir, const std::string& name, const char* ext)
{
    return dir + "/" + name + ext;
}

bool isValidCatalogName(const std::string& name)
{
    // An index file name adds two digits and ".WDX" to the name and must
    // still fit in one file name of 255 bytes.
    constexpr size_t kLongestName = 249;
    if (name.empty() || name.size() > kLongestName || name == "." || name == "..")
        return false;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == '*' || c == '?')
            return false;
    }
    return true;
}

bool isNewCatalogName(const std::string& name)
{
    if (name.empty() || name.size() > 8)
        return false;
    for (const char c : name) {
        const bool letter = c >= 'A' && c <= 'Z';
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit)
            return false;
    }
    return true;
}

bool endsWithNoCase(const std::string& name, const char* tail)
{
    const size_t n = std::strlen(tail);
    return name.size() > n && ::strcasecmp(name.c_str() + name.size() - n, tail) == 0;
}

} // namespace qiv
