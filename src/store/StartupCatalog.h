#pragma once
// The catalogue the program starts with. Before it is looked for, a command
// cut short by the end of the last run (a rename, a delete, a settings or
// format write) is finished or undone in the program's folder and in the
// last catalogue's, and what that did is said in one box; a catalogue that
// was renamed meanwhile is followed to its new name. Then the catalogue that
// [Database] CurrentDB of QIV.INI names is opened with its settings.

#include "CatalogSession.h"
#include "ProgramSettings.h"

#include <string>

namespace qiv {

// The last catalogue's name from [Database] CurrentDB of the program's
// IniPath, empty when there is none or its entries file is gone. A path with
// a directory sets the session's DataDir to that directory; a bare name (or
// a relative path) is taken in the program directory.
std::string GetCurrentCatalog(const ProgramSettings& program, CatalogSession& session);

// Opens the last catalogue into the session with its settings, or leaves
// the session's CatName empty (no message) when there is none or it is
// refused. Answers the name of a last catalogue that was there but refused
// (the session's OpenRefusal says why), empty otherwise.
std::string OpenCurrentCatalog(const ProgramSettings& program, CatalogSession& session);

} // namespace qiv
