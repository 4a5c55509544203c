#pragma once
// dBase III export of run results and import of a dBase III file as a new
// catalogue, over the engine. Every engine error is shown in a box (no
// title, OK, exclamation icon) whose text is DbErrorText's followed by the
// step's context.
//
// Export, one table per run, in this order, with the layer the run owns:
//
//   DBaseLayerState layer;
//   std::string name;
//   GetDBaseExportName(catalog, program, name);
//   DoEvents();
//   if (name.empty()) return;                       // cancelled or refused
//   const std::string path = program.ProgDir + "/" + name + ".DBF";
//   int16_t handle = 0, columns = 0;
//   if (!CreateDBaseExportFile(layer, catalog, path, handle, columns)) return; // shown
//   for (each hit) {
//       add the hit's sum fields into the run's totals;
//       if (!WriteDBaseRecord(layer, hit, handle, columns)) break; // shown
//   }
//   if (CloseDBaseFile(layer, handle))
//       report layer.DBaseRecNo entries written to layer.ExportPath;
//
// The table is written under a temporary name beside the target and renamed
// over it only once it is closed, so an existing file of that name is never
// damaged by a failed export. After the first failed write the export stops:
// later writes do nothing, and CloseDBaseFile removes the temporary file and
// answers false. CloseDBaseFile must be called whenever the create
// succeeded.
//
// Import: ImportDBase makes a new catalogue (setup and entries files with
// default settings) from any dBase III file, one plain field per column (at
// most 20) and one active entry per record.

#include "DbLayer.h"
#include "DbTable.h"
#include "store/CatalogSession.h"
#include "store/ProgramSettings.h"
#include "store/Records.h"

#include <array>
#include <cstdint>
#include <string>

namespace qiv {

// ---- export ---------------------------------------------------------------

// Asks for the file name (letters and digits, at most 8, the open
// catalogue's name offered) and, when the program's ProgDir/NAME.DBF exists,
// whether to overwrite it. name is empty when the user cancels or answers
// No.
void GetDBaseExportName(const CatalogSession& catalog, const ProgramSettings& program, std::string& name);

// A catalogue field name as a column name: trailing blanks removed, at most
// 10 characters, letters made capitals, anything but A-Z and 0-9 made "_".
void MakeDBaseFieldName(std::string& name);

// Creates the table for the open catalogue: one character column per used
// field in field order. False (after one message) when it cannot be made;
// the run then ends.
bool CreateDBaseExportFile(DBaseLayerState& layer, const CatalogSession& catalog, const std::string& path,
    int16_t& handle, int16_t& fieldCount);

// Creates a table from a definition array (mode 6: create or replace, header
// held until the close) and reports a failure. Used by the export.
bool CreateDBaseFile(DBaseLayerState& layer, std::string& path, const DbDefinitions& definitions, int16_t& handle);

// Appends one record for the entry: each column takes its field's text.
// The caller totals the sum fields. False (shown once) when it cannot be
// written, and from then on for the rest of the export.
bool WriteDBaseRecord(DBaseLayerState& layer, const EntryRecord& entry, int16_t handle, int16_t fieldCount);

// Closes a table. For the export: writes the header with the record count
// and today's date and puts the file in place; false when the export failed
// (the old file, if any, is left as it was).
bool CloseDBaseFile(DBaseLayerState& layer, int16_t handle);

// Ends an export without keeping it: the table is closed and its temporary
// file removed; an existing file of the export's name is left as it was. For
// a run that found nothing to write. No message.
void DiscardDBaseExport(DBaseLayerState& layer, int16_t handle);

// ---- import ---------------------------------------------------------------

// Opens a dBase III file for reading only and reads its structure: rows 1
// to n of definitions get the length (column 2), type (3) and name (4).
// False (after its message) when the file cannot be opened as a table; the
// handle is then closed.
bool OpenDBaseFile(DBaseLayerState& layer, const std::string& dbfPath, int16_t& handle, DbDefinitions& definitions,
    int32_t& recordCount);

// Makes the catalogue newCatName in targetDir from the file at dbfPath.
// Shows the record count first. A file that cannot be opened or whose
// header promises more records than it holds makes no catalogue. A record
// that cannot be read is reported and its entry written with what could be
// read; a date that cannot be read is reported and imported as its stored
// characters (YYYYMMDD, "20240230"), so nothing the file held is lost. Only the
// first of each is shown at once; the rest are counted and told in one note
// at the end (DbImportText.h, which also picks the texts' code page). The
// records are copied under the gauge "Importing Records...." with Cancel,
// which ends with "Import aborted. Nothing was imported.". After a Cancel,
// or if the catalogue's files cannot be written, what was made is removed.
// The new setup file takes the session's report name and case flag, as
// every save of settings does. True when the catalogue was made.
bool ImportDBase(DBaseLayerState& layer, const CatalogSession& session, const std::string& dbfPath,
    const std::string& newCatName, const std::string& targetDir);

} // namespace qiv
