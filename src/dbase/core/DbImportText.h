#pragma once
// The reading side of the dBase III import: which code page the table's
// texts are in, each record's field values in the Windows code page, and
// what the import tells about records and dates it could not read and
// characters the catalogue cannot hold.
//
// The code page: a .cpg file beside the table (the table's name with the
// extension .cpg in any case, as GIS programs write it) that names a page
// the import knows decides; else the header's language-driver byte
// (dosCodePageOf). A .cpg that cannot be read counts as absent; one that
// names no known page is told in the closing note, and the driver byte
// decides.
//
// Boxes: the first record that cannot be read and the first record with a
// date that cannot be read are each shown at once, with the engine's error
// text; the ones after them are counted and told, together with the
// characters that became "?", in one closing note after the import.

#include "DbCodePage.h"
#include "DbLayer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qiv {

// The text of the .cpg file beside the table at dbfPath; nullopt when there
// is none or it cannot be read. leaf receives its file name.
std::optional<std::string> readCpgBeside(const std::string& dbfPath, std::string& leaf);

class DbImportReader
{
public:
    // handle: the table, open for reading; dbfPath: the path the user chose.
    // The boxes build their text in layer's engine error text.
    DbImportReader(DBaseLayerState& layer, int16_t handle, std::string dbfPath);

    // The code page the texts are read in (0: as stored).
    int codePage() const { return m_converter->codePage(); }

    // A text of the table (a field name or value) in the Windows code page.
    std::string text(std::string_view stored) { return m_converter->convert(stored); }

    // Reads record recNo: values[1..] become its field values in the
    // Windows code page (values[0] the record as stored). A date that cannot
    // be read keeps its characters as stored; a record that cannot be read
    // leaves what was read before the failure and blanks after it.
    void read(int32_t recNo, std::vector<std::string>& values);

    // The closing note, empty when there is nothing to tell.
    std::string closingNote() const;
    // Shows the closing note in one box, when there is one.
    void tellClosingNote() const;

private:
    DBaseLayerState& m_layer;
    int16_t m_handle;
    std::string m_dbfPath;
    std::unique_ptr<AnsiTextConverter> m_converter;
    std::string m_unknownCpg; // the name an unknown .cpg gave, as written
    std::string m_cpgLeaf;
    bool m_badDateShown = false;
    bool m_unreadShown = false;
    int32_t m_moreBadDateEntries = 0;
    int32_t m_moreUnreadRecords = 0;
};

} // namespace qiv
