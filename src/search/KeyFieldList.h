#pragma once
// The key-field box of the search dialogs: every key field of the open
// catalogue by name, each item carrying its field number.

class QComboBox;

namespace qiv {

struct BrowseCursor;
struct CatalogSession;

// Fills the list with the name (all 14 characters) of every key field of
// cat, in field order, each item's data being its field number. Selects the
// item of cursor.KeyField, or the first item when KeyField is not a key
// field; an empty list stays without a selection. The selection is made
// once, after the list is filled, so its currentIndexChanged signal (the
// dialog's Click handler) is raised exactly once when there is an item.
void FillKeyFieldList(QComboBox* list, const CatalogSession& cat, const BrowseCursor& cursor);

} // namespace qiv
