#pragma once
// The names of a catalogue's files: which names can stand for a catalogue,
// which a user may give a new one, and the path of each of its files.

#include <string>

namespace qiv {

// The files of one catalogue besides its key indexes, in the order delete
// and rename take them: the journal of a change cut short (store/
// EntryUpdate.h) goes with the entries it belongs to.
inline const char* const CatalogExtensions[5] = {".DAT", ".SET", ".MCR", ".MEM", ".JNL"};

// dir + "/" + name + ext, ext with its dot (".DAT").
std::string catalogPath(const std::string& dir, const std::string& name, const char* ext);

// A name that can stand for the files of an existing catalogue: any name
// that is safe as one file name. Refused are the empty name, "." and "..",
// a path separator ("/" or "\\"), NUL and other control characters, the
// wildcards "*" and "?" (existence tests read them as patterns), and names
// too long to carry the index file suffix. Operations that build a path from
// a catalogue name refuse any other name without touching a file.
bool isValidCatalogName(const std::string& name);

// A name the user may give a new catalogue (or a catalogue a new name): 1 to
// 8 ASCII letters and digits, the letters in upper case (the name prompt's
// answer is upper-cased before it is checked). Catalogues made elsewhere may
// have other names (isValidCatalogName); they are listed, opened and renamed
// all the same.
bool isNewCatalogName(const std::string& name);

// Whether the file name ends in tail (an extension with its dot, ".DAT"),
// in any case, with something before it.
bool endsWithNoCase(const std::string& name, const char* tail);

} // namespace qiv
