#pragma once
// Import D&Base of the maintenance window: a dBase III file made into a new
// catalogue of the window's directory.

#include "store/CatalogSession.h"

#include <optional>
#include <string>

namespace qiv {

// The one call into the dBase III exchange: makes catalogue newName in dir
// from the file at dbfPath; its settings take the session's report name and
// case flag. True when the catalogue was made.
bool ImportDBaseCatalog(
    const CatalogSession& session, const std::string& dbfPath, const std::string& newName, const std::string& dir);

// The command: asks for the file ("DBase III File (*.dbf)"), then the new
// name, refuses a name taken in dir, and imports. The new name, or nullopt.
std::optional<std::string> ImportCatalog(const CatalogSession& session, const std::string& dir);

} // namespace qiv
