#pragma once
// The writes of the program's frame, each telling its one failure: closing
// the open catalogue at shut-down and Set Security Code. Widget-free.

#include "store/CatalogSession.h"
#include "store/ProgramSettings.h"

#include <cstdint>

namespace qiv {

// Shut-down with a catalogue open: the header into the entries file, which
// is closed, then the catalogue's settings into its setup file. When a
// write fails, one message says which and why and what is kept. True when
// both were written. A catalogue whose entries file could only be opened for
// reading is closed without writing. The session's DatFile is 0 afterwards.
bool CloseCatalogAtShutDown(CatalogSession& cat);

// Set Security Code: the new code into the program's LockData and
// QIVLOCK.SET. When the write fails, one message says why, and the code in
// memory stays as it was. True when it was saved.
bool StoreSecurityCode(ProgramSettings& program, int16_t code);

} // namespace qiv
