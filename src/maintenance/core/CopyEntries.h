#pragma once
// Utilities > Copy Entries: every entry of one catalogue (the source)
// appended to another, or to the same one (the destination), both in the
// catalogue directory, through a field map that says which source field
// goes into each destination field. Each copied text is cut or blank-filled
// to the destination field's width; a copy is an active entry without memo
// and outside the sort chain, and takes no key (ReIndex adds them).

#include "store/CatalogSession.h"
#include "store/Records.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qiv {

using CopyMapArray = std::array<int16_t, kFieldCount>;

// What the two copy dialogs leave for the copy; whoever runs the command
// owns it and passes it to both.
struct CopyEntriesState
{
    std::string CopySource; // upper case, no extension
    std::string CopyDest;
    CopyMapArray CopyMap {}; // CopyMap[i]: the source field copied into destination field i
};

// True when dir holds a catalogue of that name that a copy can trust: a
// catalogue name, both files there, the format readable, a count that is
// not negative, widths that fit the slot length, and an entries file long
// enough for every entry its header counts. Fills fields and header.
bool IsCopyableCatalog(const std::string& dir, const std::string& name, FieldDefs& fields, CatalogHeader& header);

// The catalogues of dir that a copy can use, upper case, in name order.
std::vector<std::string> ListCopyCatalogs(const std::string& dir);

// The map of the Configure Copy dialog: always a permutation, each source
// field going into exactly one destination row.
class CopyFieldMap
{
public:
    CopyFieldMap() { reset(); }
    // Field i from field i.
    void reset();
    int sourceOf(int row) const { return m_map[static_cast<size_t>(row)]; }
    int rowOf(int sourceField) const { return m_sourceRow[static_cast<size_t>(sourceField)]; }
    // Gives the row the source field; the row that took it takes the row's
    // former source field in exchange. Answers that other row, or -1 when
    // nothing changed (the row had that field already, or a number is out
    // of range).
    int assign(int row, int sourceField);
    const CopyMapArray& map() const { return m_map; }

private:
    CopyMapArray m_map {};
    CopyMapArray m_sourceRow {};
};

// True when a permutation of 0 to 20.
bool IsCopyMap(const CopyMapArray& map);

// A destination row is marked when its width is smaller than the width of
// the source field mapped into it: its texts will be cut.
bool CopyCutsTexts(const CatalogHeader& source, const CatalogHeader& dest, int row, int sourceField);

// The destination entry for a source entry: status active, no links, no
// memo; each used destination field the text of its source field laid over
// blanks, at most the field's width; fields of width 0 left as they are.
void MapCopiedEntry(const EntryRecord& source, const CatalogHeader& sourceHeader, const CatalogHeader& destHeader,
    const CopyMapArray& map, EntryRecord& dest);

enum class CopyOutcome { Copied, Cancelled, Failed };

// The copy of every entry of source (1 to its count, whatever its status)
// after the last entry of dest, both in the session's DataDir, under the
// gauge "Copying Entries...." with Cancel; ends with "<count> entries were
// copied from <source> to <dest>.".
// The source is only read. The open catalogue is read and written through
// its own entries file, and its header and definitions are read anew
// afterwards. Cancel or a failure leaves dest's files byte for byte as they
// were, the slots after its last entry too, with one message (after Cancel
// "Copying aborted. <dest> was left as it was."). The caller keeps the main
// window disabled while it runs and erases the screen afterwards.
CopyOutcome CopyEntries(
    CatalogSession& catalog, const std::string& source, const std::string& dest, const CopyMapArray& map);

} // namespace qiv
