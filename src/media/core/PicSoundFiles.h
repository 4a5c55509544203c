#pragma once
// The picture and sound files an entry names. The 21st field holds the wave
// file name, one blank and the bitmap file name; both files lie in the
// catalogue directory.

#include "store/CatalogSession.h"

#include <QString>

#include <optional>
#include <string>

namespace qiv {

// The full path of a file named in the 21st field: the catalogue's directory
// and the name, its spelling matched case-insensitively against the files
// there. nullopt for an empty name, for a name that could reach outside
// the directory ("/" or ".."), and for a name under which something other
// than an ordinary file is there (a link, a pipe, a device).
std::optional<std::string> CatalogFilePath(const CatalogSession& cat, const std::string& name);
// The same as a QString for the toolkit's file functions; empty when refused.
QString CatalogFileQPath(const CatalogSession& cat, const std::string& name);

// The picture and sound names in a 21st field's text; empty when none.
std::string WavNameOf(const std::string& field21);
std::string BmpNameOf(const std::string& field21);

} // namespace qiv
