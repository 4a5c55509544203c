#pragma once
// Utilities > Eliminate Deleted: the entries marked as deleted leave the
// entries file for good; the others move down to consecutive numbers from 1
// in their order, each with its texts, links and memo number unchanged, so
// every memo stays with its entry.
//
// The new entries file is written beside the old one and renamed over it
// only when it is complete, together with key indexes built for the new
// numbers; the catalogue is marked unsorted, since its sort chain named the
// old numbers. A failure at any step, or the gauge's Cancel, leaves the
// catalogue as it was.

#include "store/CatalogSession.h"

namespace qiv {

enum class PurgeOutcome { NotConfirmed, Purged, Cancelled, Failed };

// Asks "This operation will PERMANENTLY erase all" CR "records marked as
// deleted. Proceed?" and, on Yes, eliminates the deleted entries of the
// open catalogue under the gauge "Purging deleted entries...." with Cancel,
// which ends with "Purging aborted. The catalog was left as it was.". The
// caller keeps the main window disabled while it runs and erases the screen
// afterwards unless the answer was No.
PurgeOutcome EliminateDeleted(CatalogSession& catalog);

} // namespace qiv
