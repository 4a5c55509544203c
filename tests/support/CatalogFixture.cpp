/*
 * Builds a catalogue's field definitions and header in memory, then writes them and the entries to
 * disk through the store's own writers. The constructor and setField recompute header.RecLen from
 * FieldLen after every width change, and entry pads texts to the widths current at the time of the
 * call, so setField calls should come before the entries they shape. write sets EntryCount just
 * before the files are made.
 */
#include "CatalogFixture.h"

#include "platform/Files.h"
#include "store/CatalogFiles.h"
#include "store/CatalogSession.h"
#include "store/CatalogSettings.h"
#include "store/Records.h"
#include "store/SafeOpen.h"

#include <cstdio>
#include <stdexcept>

namespace qiv::test {

CatalogFixture::CatalogFixture(std::string dir_, std::string name_, std::initializer_list<int> widths)
    : dir(std::move(dir_))
    , name(std::move(name_))
    , fields(defaultFieldDefs())
{
    // More widths than fields would write past FieldLen; fewer are allowed, and unlisted fields
    // keep the header's initial width.
    if (widths.size() > static_cast<size_t>(kFieldCount))
        throw std::invalid_argument("more than 21 field widths");
    size_t i = 0;
    for (const int w : widths)
        header.FieldLen[i++] = static_cast<int16_t>(w);
    header.RecLen = static_cast<int16_t>(recordLengthFor(header.FieldLen));
}

CatalogFixture& CatalogFixture::setField(int field, const std::string& fieldName, int width, int16_t attr)
{
    if (field < 0 || field >= kFieldCount)
        throw std::out_of_range("field number");
    std::string padded = fieldName;
    // resize both pads a shorter name with blanks and cuts a longer one to kFieldNameLen
    // characters.
    padded.resize(kFieldNameLen, ' ');
    fields[static_cast<size_t>(field)] = FieldDef {padded, attr};
    header.FieldLen[static_cast<size_t>(field)] = static_cast<int16_t>(width);
    header.RecLen = static_cast<int16_t>(recordLengthFor(header.FieldLen));
    return *this;
}

EntryRecord CatalogFixture::entry(const std::vector<std::string>& texts, int32_t status) const
{
    EntryRecord e;
    e.Status = status;
    for (size_t i = 0; i < static_cast<size_t>(kFieldCount); ++i) {
        const int len = header.FieldLen[i];
        // A field of width 0 or less gets no text at all, so its slot keeps the record's default
        // value.
        if (len <= 0)
            continue;
        std::string t = i < texts.size() ? texts[i] : std::string();
        // With width 10, "Dune" gains six blanks and a 12-character text loses its last two
        // characters.
        t.resize(static_cast<size_t>(len), ' ');
        e.Text[i] = t;
    }
    return e;
}

bool CatalogFixture::write(const std::vector<EntryRecord>& entries, const CatalogSession& session)
{
    // Old files are removed first so nothing from an earlier write survives; a failed removal,
    // such as when no file exists yet, is ignored.
    std::remove(setPath().c_str());
    std::remove(datPath().c_str());
    header.EntryCount = static_cast<int32_t>(entries.size());
    if (!WriteCatalogFormat(dir + "/" + name, fields, header))
        return false;
    if (!SaveCatalogSettings(session, name, CatalogSettings {}, dir))
        return false;
    // A file number of 0 means the open failed.
    const int fileNo = SafeOpen(datPath(), FileBinary);
    if (fileNo == 0)
        return false;
    bool ok = true;
    for (size_t i = 0; i < entries.size(); ++i)
        ok = WriteEntry(entries[i], header, static_cast<int32_t>(i + 1), fileNo) && ok;
    ok = files::close(fileNo) && ok;
    return ok;
}

std::string CatalogFixture::setPath() const
{
    return catalogPath(dir, name, ".SET");
}

std::string CatalogFixture::datPath() const
{
    return catalogPath(dir, name, ".DAT");
}

} // namespace qiv::test
