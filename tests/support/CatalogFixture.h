#pragma once
// Builds a small catalogue on disk for a test through the store's own
// functions: field widths, names and kinds, default settings and a list of
// entries. Typical use:
//
//   TempProgramDir dir;
//   CatalogFixture cat(dir.path(), "BOOKS", {10, 20});
//   cat.setField(0, "Title", 10, AttrKey);
//   ASSERT_TRUE(cat.write({cat.entry({"Dune", "Herbert"}),
//                          cat.entry({"Emma", "Austen"}, StatusDeleted)}));
//   int fileNo = OpenCatalog(session, dir.path(), "BOOKS");

#include "store/CatalogSession.h"
#include "store/Records.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace qiv::test {

class CatalogFixture
{
public:
    // Fields 0, 1, ... take the given widths, the rest width 0; names are
    // "Line 1" to "Line 21", every field plain. RecLen follows the widths.
    CatalogFixture(std::string dir, std::string name, std::initializer_list<int> widths);

    // Changes one field (name blank-padded to 14 characters); RecLen follows.
    CatalogFixture& setField(int field, const std::string& name, int width, int16_t attr = AttrPlain);

    // An entry whose field i holds texts[i], padded or cut to the field's
    // width; fields beyond the list are blank.
    EntryRecord entry(const std::vector<std::string>& texts, int32_t status = StatusActive) const;

    // Writes NAME.SET (definitions and default settings, which take the
    // report name and case flag of the session as every save does) and
    // NAME.DAT (the header with the count of entries, then the entries as 1,
    // 2, ...). Existing files are replaced.
    bool write(const std::vector<EntryRecord>& entries, const CatalogSession& session);

    std::string setPath() const;
    std::string datPath() const;

    std::string dir;
    std::string name;
    FieldDefs fields;
    CatalogHeader header;
};

} // namespace qiv::test
