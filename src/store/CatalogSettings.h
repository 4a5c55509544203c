#pragma once
// The settings each catalogue keeps in its setup file, bytes 336 to 735 of
// NAME.SET: the selected report format, report options, sort state,
// quick-view limits and the search case flag.

#include "CatalogSession.h"
#include "Records.h"
#include "platform/IoResult.h"

#include <string>

namespace qiv {

constexpr int kSettingsStart = 336;
constexpr int kSettingsEnd = 736; // one past the last byte
// Where the sort state starts: Sorted, LastRec and FirstRec, an MBF single
// each.
constexpr int kSettingsSortedAt = 400;
constexpr int kReportNameLen = 14;

// Reads the settings of NAME.SET in the session's DataDir, puts page length
// and quick-view limits back into range, and sets the session's
// CurReportName and CaseSensitive. False (nothing changed, no file created)
// when the name is not a catalogue name or the setup file is missing or
// unreadable.
bool ReadCatalogSettings(CatalogSession& session, const std::string& name, CatalogSettings& settings);

// Writes the settings into dir/NAME.SET (created when missing). The report
// name and case flag written are always those of the session's
// CurReportName and CaseSensitive, whatever the record holds. Bytes 0 to 335
// and 412 to 621 of the file are never written. All or nothing: when a write
// fails, the bytes already written are put back (a file made here is removed
// again). Settings the file holds already are not written again.
IoResult SaveCatalogSettings(
    const CatalogSession& session, const std::string& name, const CatalogSettings& settings, const std::string& dir);

} // namespace qiv
