#pragma once
// Opening a catalogue for a session and closing it again. Opening finishes
// or undoes what a command cut short in the catalogue's folder
// (store/SwitchOver.h) and a change of an entry cut short
// (store/EntryUpdate.h), then reads the catalogue's format
// (store/CatalogFormat.h, which this header brings along) into the session.

#include "CatalogFormat.h"
#include "CatalogSession.h"
#include "Records.h"
#include "platform/IoResult.h"

#include <string>

namespace qiv {

// Opens dir/NAME.DAT for byte access and fills the session's CatHeader
// and Fields. Answers the file number, 0 when the catalogue is refused;
// the session's OpenRefusal then says why (see CatalogSession.h). A change
// of an entry that was cut short (the program killed while saving) is
// undone here, before anything is read (see store/EntryUpdate.h).
int OpenCatalog(CatalogSession& session, const std::string& dir, const std::string& name);

// Writes the session's CatHeader into the entries file when it differs from
// the header there (WriteChangedCatalogHeader), and closes it (closed also
// when the write fails).
IoResult CloseCatalog(const CatalogSession& session, int fileNo);

// A new or reset definition (no fields in use, "Line 1" to "Line 21", plain),
// and the default settings saved into dir/NAME.SET (with the session's
// report name and case flag, as every save of the settings).
IoResult InitCatalogSetup(const CatalogSession& session, const std::string& dir, const std::string& name,
    FieldDefs& fields, CatalogHeader& header);

} // namespace qiv
