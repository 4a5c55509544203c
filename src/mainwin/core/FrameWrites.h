#pragma once
// The write of the program's frame at its end, telling its one failure:
// closing the open catalogue at shut-down. Widget-free.

#include "store/CatalogSession.h"

namespace qiv {

// Shut-down with a catalogue open: the header into the entries file, which
// is closed, then the catalogue's settings into its setup file. When a
// write fails, one message says which and why and what is kept. True when
// both were written. A catalogue whose entries file could only be opened for
// reading is closed without writing. The session's DatFile is 0 afterwards.
bool CloseCatalogAtShutDown(CatalogSession& cat);

} // namespace qiv
