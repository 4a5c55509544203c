#pragma once
// The files that make up one catalogue, and the few file operations that the
// catalogue commands need beyond the numbered files: an existence test that
// takes a name literally, renaming that never replaces a file, and removal
// with the reason of a failure.
//
// A catalogue NAME in a directory D is D/NAME.DAT and D/NAME.SET, and may
// have D/NAME.MCR, D/NAME.MEM and one key index file per field
// (IndexFileName). Names are found whatever the case of their letters, as
// the store finds them; wildcards in a name stand for themselves.

#include <functional>
#include <string>
#include <vector>

namespace qiv {

// The path of the existing file that the path names (its letters in the case
// on disk), or the path as given when there is none.
std::string onDiskPath(const std::string& path);

// True when the path names an ordinary file. "*" and "?" are plain
// characters here.
bool catalogFileExists(const std::string& path);

// True when both paths name the same existing file (a link or another
// spelling of a path included).
bool sameFile(const std::string& a, const std::string& b);

// Whether the file (a path or a name) is a key index file (.WDX).
bool isIndexFile(const std::string& path);

// The files of catalogue NAME in dir that exist, as they are spelled on
// disk, in this order: .DAT, .SET, .MCR, .MEM, then the index files of
// fields 0 to 20. An index file name that another catalogue of dir would
// also use (ABC and ABCXXX share ABCXXX03.WDX) is left out unless
// includeShared: deleting or renaming it would take that catalogue's index.
std::vector<std::string> existingCatalogFiles(
    const std::string& dir, const std::string& name, bool includeShared = false);

// The names (no directory) of every file catalogue NAME could have: the
// four extensions, then the index files of fields 0 to 20.
std::vector<std::string> catalogFileNames(const std::string& name);

// Gives the file at from the path to, in one step, and fails rather than
// replace a file that is there. False with the reason in error.
bool renameNoReplace(const std::string& from, const std::string& to, std::string& error);

// Puts the file at from in place of the file at to in one step (the old one
// goes). False with the reason in error.
bool renameReplacing(const std::string& from, const std::string& to, std::string& error);

// Removes an ordinary file; a missing one is no error.
bool removeFile(const std::string& path, std::string& error);

// Tests may make renames fail: the hook answers an errno value for a pair of
// paths (0 = let the rename go ahead). It is asked before every rename.
using RenameFailureHook = std::function<int(const std::string& from, const std::string& to)>;
void setRenameFailureHook(RenameFailureHook hook);

// The stem of every file of dir whose name ends in ".DAT" (any case), that
// is an ordinary file and whose stem the store accepts as a catalogue name.
std::vector<std::string> datFileStems(const std::string& dir);

// Upper case of ASCII letters; other bytes unchanged.
std::string upperAscii(std::string text);

} // namespace qiv
