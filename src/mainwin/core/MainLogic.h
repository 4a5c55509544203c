#pragma once
// Start-up decisions and status texts of the main window, free of widgets.

#include <optional>
#include <string>

namespace qiv {

constexpr const char* kProductTitle = "QIVANTA Your Holdings";
constexpr const char* kMainCaption = "QIVANTA Your Holdings - WIN'95 v3.15a";
// The first two words of the product title: another running copy is found
// by a window caption that begins with them.
constexpr const char* kInstancePrefix = "Qivanta Your";

std::string reportDestText(int dest);
std::string browseModeText(int mode);
constexpr const char* kCatalogFullPanel = "CATALOG FULL";
// The PrintJob panel while a print job holds a page open (until File >
// Eject Page); empty otherwise.
constexpr const char* kPageOpenPanel = "PAGE OPEN";
// "Entry # N"; past the most entries a catalogue holds (the new-entry
// screen of a full catalogue) "CATALOG FULL", as no entry can have that
// number.
std::string entryPanelText(int32_t entryNo);

// What OK on the empty prompt of View > Search for FIELD says: what is
// wanted, naming the field (its label, trailing blanks dropped).
std::string speedSearchEmptyMessage(const std::string& fieldLabel);

} // namespace qiv
