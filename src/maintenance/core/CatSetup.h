#pragma once
// A catalogue's format as the set-up dialog edits it (21 lines, each with a
// name, a length of 0 to 64 and a kind), the dialog's rules for lengths and
// kinds, and Change Format, which writes an edited format over a catalogue
// and rebuilds its entries when a length changed.

#include "store/CatalogSession.h"
#include "store/Records.h"
#include "store/SwitchOver.h" // kRebuildName: the temporary catalogue of a rebuild

#include <functional>
#include <string>

namespace qiv {

// The set-up buffers: field definitions and the header that goes with them.
// The dialog sets the lengths and RecLen and leaves EntryCount alone.
struct CatalogFormat
{
    FieldDefs Fields;
    CatalogHeader Header;
};

// The format of a new catalogue: no line in use, "Line 1" to "Line 21",
// every line plain, count 0.
CatalogFormat defaultCatalogFormat();

// Shows the set-up dialog on the format with the caption given; true after
// OK (the format holds the edited lines), false after Cancel (the format as
// it was). The maintenance window passes one that shows frmCatSetup.
using EditFormat = std::function<bool(CatalogFormat& format, const std::string& caption)>;

// "Catalog Setup  (NAME)".
std::string setupCaption(const std::string& name);

// ---- the dialog's rules ----------------------------------------------------

constexpr int kMaxSetupLength = 64;

// A length as its box shows it: blank for 0.
std::string lengthText(int length);
// The length a box's text stands for: 0 for a blank box.
int lengthOfText(const std::string& text);
// "Field Length Maximum is 64": the text shown when a box gets more.
std::string lengthMaximumMessage();

// Add: blank becomes 1, below 64 grows by 1, 64 stays. Subtract: above 1
// shrinks by 1, 1 becomes blank, blank stays.
int lengthAfterAdd(int length);
int lengthAfterSubtract(int length);

// The kind of a line with the key and sum marks given.
int16_t attrFor(bool key, bool sum);

// One line of the dialog as the user left it.
struct SetupLine
{
    std::string Name; // as typed, Windows-1252
    int Length = 0; // 0 to 64
    int16_t Attr = AttrPlain;
};

// OK of the dialog: refuses a format whose lengths are all 0 (the box "Must
// Specify at lease one nozero length field." has been shown; the format is
// unchanged), otherwise writes the lines into the format: names blank-padded
// or cut to 14, kinds and lengths as given, RecLen by the record-length rule.
bool applySetupLines(const std::array<SetupLine, kFieldCount>& lines, CatalogFormat& format);

// True when entries laid out by one header cannot be read with the other:
// a field length or the slot length differs.
bool layoutDiffers(const CatalogHeader& a, const CatalogHeader& b);

// ---- Change Format -----------------------------------------------------------

// Edits the format of catalogue NAME in dir and writes it. When only names
// or kinds changed, the setup file gets the new definitions and the entries
// file stays as it is. When a length changed (after "Field lengths were
// changed. About to rebuild catalog.", which may be cancelled) every entry
// is rebuilt into the temporary catalogue TMP$$$ under the gauge
// "Rebuilding Catalog....", and the result checked and only then put in
// place of the old files. Any failure leaves the catalogue as it was and says
// so in one box; so does the gauge's Cancel ("Change Format aborted. Catalog
// NAME was left as it was."). The session's open catalogue (recognised by
// its path) is closed first and opened again afterwards. True when a new
// format was written.
bool ChangeFormat(CatalogSession& session, const std::string& dir, const std::string& name, const EditFormat& edit);

} // namespace qiv
