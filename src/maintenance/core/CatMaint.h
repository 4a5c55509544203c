#pragma once
// The commands of the catalogue maintenance window on whole catalogues: the
// list of a directory's catalogues, Select, New, Rename and Delete. The
// window only shows the list and the buttons and passes the directory it
// shows and the highlighted catalogue.
//
// The open catalogue is the session's: the one at its DataDir with the name
// CatName; a catalogue of the same name in another directory is another
// catalogue.

#include "CatSetup.h"
#include "store/CatalogSession.h"
#include "store/FontMeasures.h"
#include "store/ProgramSettings.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qiv {

// What the main window does when the open catalogue changes. Each is
// optional; the main window sets them before it shows the maintenance
// window. Nothing here reads the program's state: a hook is given the
// catalogue's pieces it needs.
struct CatalogHooks
{
    // A catalogue was selected while none was open: its commands go on.
    std::function<void()> enableCatalogCommands;
    // The open catalogue is gone: its commands go off.
    std::function<void()> disableCatalogCommands;
    // Loads the report format of that name, its widths fitted to the
    // catalogue's header; false when it is missing or bad.
    std::function<bool(const std::string& reportName, const CatalogHeader& header)> loadReportFormat;
    // The Sorted panel: true "SORTED", false "UNSORTED".
    std::function<void(bool sorted)> showSorted;
    // Reads the catalogue's DataDir/CatName.MCR into the macro table.
    std::function<void(const CatalogSession& catalog)> loadMacros;
};

// What the maintenance window is given by the main window: the open
// catalogue its commands close, open and change, the run's settings (a
// read-only run changes no catalogue), and the measures of the main font
// that its lists and the set-up dialog are laid out by.
struct CatMaintContext
{
    CatalogSession& catalog;
    const ProgramSettings& program;
    const FontMeasures& fonts;
};

void setCatalogHooks(CatalogHooks hooks);
const CatalogHooks& catalogHooks();

// ---- the list ----------------------------------------------------------------

struct CatalogListItem
{
    std::string Name; // the file name without ".DAT", as on disk
    int32_t EntryCount = -1; // -1 when the format cannot be read
};

// The catalogues of dir in the list's order (names compared ignoring case).
// A .DAT without its .SET is left out after "Error loading catalog NAME".
std::vector<CatalogListItem> FillCatalogList(const std::string& dir);

// The list item of one catalogue (its entry count read from its header).
CatalogListItem catalogListItem(const std::string& dir, const std::string& name);

// The list line: the name blank-padded to 8, a Tab, the entry count.
std::string catalogListLine(const CatalogListItem& item);

// True when the list puts a before b.
bool listsBefore(const std::string& a, const std::string& b);

// ---- the open catalogue --------------------------------------------------------

// True when NAME in dir is the session's open catalogue.
bool isOpenCatalog(const CatalogSession& session, const std::string& dir, const std::string& name);

// Closes the open catalogue (writing its header when it changed). False when
// the header could not be written, after one box that names the cause and
// the file, followed by outcome ("No backup was made.") when given.
bool closeOpenCatalog(CatalogSession& session, const std::string& outcome = {});

// Writes the open catalogue's entry count into its file when the file holds
// another, so that a list of the folder shows the count the catalogue has.
// False after one box that names the cause and the file.
bool writeOpenCatalogCount(const CatalogSession& session);

// Opens the catalogue CatName of DataDir again after a command closed it.
// When it cannot be opened, no catalogue stays open: the box says so and the
// main window's catalogue commands go off.
bool reopenOpenCatalog(CatalogSession& session);

// ---- the commands --------------------------------------------------------------

// Makes NAME of dir the open catalogue, with its settings, report format and
// macros, and remembers it in the program's QIV.INI. When it cannot be
// opened the catalogue open before stays open. True when NAME is now open.
bool SelectCatalog(
    CatalogSession& session, const ProgramSettings& program, const std::string& dir, const std::string& name);

// Asks for the name of a catalogue to be made in dir (New, Rename, Import;
// caption is the prompt's). The name typed in upper case, or nullopt: on
// Cancel, or after a box ending with command + " Aborted." when it is not 1
// to 8 letters and digits or a file of that catalogue is already in dir.
std::optional<std::string> askNewCatalogName(
    const std::string& dir, const std::string& caption, const std::string& command);

// True when no file of a catalogue NAME is in dir. Otherwise, after a beep,
// the box "Catalog already exists. " or "A file named F already exists. "
// followed by aborted ("NEW Aborted.").
bool catalogNameIsFree(const std::string& dir, const std::string& name, const std::string& aborted);

// New: asks the name, offers to copy the format of the highlighted
// catalogue (empty: none), lets the user edit the format and writes the new
// catalogue into dir. Nothing is written before the format is confirmed, and
// a failed write leaves no file of it behind. Its settings take the
// session's report name and case flag. The new name, or nullopt.
std::optional<std::string> NewCatalog(
    const CatalogSession& session, const std::string& dir, const std::string& highlighted, const EditFormat& edit);

// Rename: asks the new name and gives every file of NAME the new name. Every
// file the new name would have is looked for first; when one exists nothing
// is renamed. A rename that fails half way is undone. The new name, or
// nullopt.
std::optional<std::string> RenameCatalog(
    CatalogSession& session, const ProgramSettings& program, const std::string& dir, const std::string& name);

// Delete: asks, then deletes every file of NAME. True when the catalogue is
// gone.
bool DeleteCatalog(
    CatalogSession& session, const ProgramSettings& program, const std::string& dir, const std::string& name);

} // namespace qiv
