#pragma once
// The running totals of the sum fields (FieldTotals of ReportState): cleared
// at the start of every run and added to by every destination that takes
// entries (printer, ASCII file, quick view, dBase III export). They are added
// in double precision and never stored.

#include "ReportState.h"
#include "store/CatalogSession.h"
#include "store/Records.h"

#include <functional>
#include <string>

namespace qiv {

// The number at the start of a text, as the standard text-to-number
// conversion reads it: blanks, tabs and line feeds are passed over wherever
// they stand, then an optional sign, digits, an optional decimal point with
// digits and an optional exponent (E or D, a sign, digits); reading stops at
// the first character that does not fit. No number: 0. "12.50 EUR" is 12.5,
// "n/a" is 0.
double textValue(const std::string& text);

// A number in the "Standard" format: thousands separators and two decimals,
// the separators those of the system's number settings ("1,234.50").
std::string standardFormat(double value);

// Whether field i (0 to 20) of the catalogue is a sum field, and whether
// any is.
bool isSumFieldNo(const FieldDefs& fields, int field);
bool hasSumFields(const FieldDefs& fields);

// totals 0 to 20 := 0.
void InitTotals(SumTotals& totals);
// Adds each sum field's value of the entry to totals.
void AddToTotals(SumTotals& totals, const FieldDefs& fields, const EntryRecord& entry);

// The text of the totals box: the text alone when the catalogue has no sum
// field; else the text, two line breaks, "TOTALS:", two line breaks, then per
// sum field its name as stored (14 characters), two tabs, ":", a tab, the
// total in the Standard format and a line break. Line breaks are single
// carriage returns.
std::string totalsMessage(const FieldDefs& fields, const SumTotals& totals, const std::string& text);
// Shows totalsMessage(text) in one box (OK, no title).
void DisplayTotals(const FieldDefs& fields, const SumTotals& totals, const std::string& text);

// View > Totals: every entry 1 to EntryCount, whatever its status, added up
// under the gauge ("TOTALING ENTRIES....", Cancel offered), then the totals
// box. Nothing when the catalogue has no sum field. setMainWindowEnabled is
// called with false before the walk and with true after it, before any box
// is shown. Cancel ends the walk quietly; an entry that cannot be read ends
// it with one message and no totals.
void ShowAllTotals(
    SumTotals& totals, const CatalogSession& catalog, const std::function<void(bool)>& setMainWindowEnabled);

} // namespace qiv
