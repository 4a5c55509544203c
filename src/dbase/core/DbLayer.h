#pragma once
// What the dBase III exchange keeps between its steps: the text of the last
// engine error (the export's and the import's boxes show it) and the export
// in progress. Whoever runs an export or an import owns one and passes it
// to each step.

#include "store/Records.h"

#include <array>
#include <cstdint>
#include <string>

namespace qiv {

struct DBaseLayerState
{
    // The message text of the last engine error: "Error <n>" CR LF and the
    // engine's text.
    std::string DBaseErrText;
    // The number of the record the export appended last: the count written.
    int32_t DBaseRecNo = 0;

    // The export in progress (Handle 0: none).
    int16_t Handle = 0;
    std::string PathGiven; // as the run passed it
    std::string ExportPath; // the file the table replaces or becomes
    std::string TempPath; // where it is written until the close
    bool Failed = false;
    int16_t ColumnCount = 0;
    std::array<int8_t, kFieldCount> ColumnField {}; // catalogue field of column k + 1
};

} // namespace qiv
