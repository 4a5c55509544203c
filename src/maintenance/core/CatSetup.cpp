/*
 * Holds the set-up dialog's rules: the default format and caption, conversion between a length and
 * its box text, stepping a length within 0 to 64, a line's kind from its marks, and applying the
 * dialog's lines to a format, which is checked before any field is written.
 */
#include "CatSetup.h"

#include "platform/UserInterface.h"
#include "store/Records.h"

#include <algorithm>

namespace qiv {

CatalogFormat defaultCatalogFormat()
{
    CatalogFormat format;
    format.Fields = defaultFieldDefs();
    format.Header = CatalogHeader {};
    return format;
}

std::string setupCaption(const std::string& name)
{
    return "Catalog Setup  (" + name + ")";
}

std::string lengthText(int length)
{
    return length <= 0 ? std::string() : std::to_string(length);
}

int lengthOfText(const std::string& text)
{
    // The leading digits, as the box's number; anything after them (a
    // pasted text) does not count. Large numbers stop growing past 999,
    // which is enough to be cut to 64.
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            break;
        value = std::min(value * 10 + (c - '0'), 999);
    }
    return value;
}

std::string lengthMaximumMessage()
{
    return "Field Length Maximum is " + std::to_string(kMaxSetupLength);
}

int lengthAfterAdd(int length)
{
    // A negative length counts as blank, so -3 gives 1; 64 or more gives 64.
    return length < kMaxSetupLength ? std::max(length, 0) + 1 : kMaxSetupLength;
}

int lengthAfterSubtract(int length)
{
    // Above 64 steps down from 64, so 70 gives 63.
    return length > 1 ? std::min(length, kMaxSetupLength) - 1 : 0;
}

int16_t attrFor(bool key, bool sum)
{
    if (key)
        return sum ? AttrKeySum : AttrKey;
    return sum ? AttrSum : AttrPlain;
}

bool applySetupLines(const std::array<SetupLine, kFieldCount>& lines, CatalogFormat& format)
{
    std::array<int16_t, kFieldCount> lengths {};
    int sum = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Clamping before summing keeps a negative length from cancelling a positive one in the
        // all-zero check.
        lengths[i] = static_cast<int16_t>(std::clamp(lines[i].Length, 0, kMaxSetupLength));
        sum += lengths[i];
    }
    if (sum == 0) {
        MsgBox("Must Specify at lease one nozero length field.");
        return false;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string name = lines[i].Name;
        name.resize(kFieldNameLen, ' ');
        format.Fields[i].Name = name;
        format.Fields[i].Attr = lines[i].Attr;
    }
    format.Header.FieldLen = lengths;
    // RecLen comes from the clamped lengths; EntryCount is left alone.
    format.Header.RecLen = static_cast<int16_t>(recordLengthFor(lengths));
    return true;
}

bool layoutDiffers(const CatalogHeader& a, const CatalogHeader& b)
{
    // Names and kinds are not compared, so changing only those never forces a rebuild.
    return a.FieldLen != b.FieldLen || a.RecLen != b.RecLen;
}

} // namespace qiv
