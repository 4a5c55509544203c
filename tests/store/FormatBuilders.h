#pragma once
// Catalogue set-ups for the store's tests: the default fields with a keyed
// "Title" first, and a header with the given field widths.

#include "support/Bytes.h"

#include "store/Records.h"

#include <cstdint>
#include <initializer_list>

namespace qiv::test {

inline FieldDefs titleFields()
{
    FieldDefs f = defaultFieldDefs();
    f[0] = FieldDef {padded("Title", 14), AttrKey};
    return f;
}

inline CatalogHeader header(std::initializer_list<int> widths, int32_t count = 0)
{
    CatalogHeader h;
    size_t i = 0;
    for (const int w : widths)
        h.FieldLen[i++] = static_cast<int16_t>(w);
    h.RecLen = static_cast<int16_t>(recordLengthFor(h.FieldLen));
    h.EntryCount = count;
    return h;
}

} // namespace qiv::test
