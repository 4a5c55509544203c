#pragma once
// The open catalogue: where it is, its entries file, and what its set-up
// (NAME.SET) says. Whoever opens a catalogue owns one of these and hands it
// to what reads or writes the catalogue.

#include "CatalogLock.h"
#include "Records.h"

#include <string>

namespace qiv {

struct CatalogSession
{
    std::string DataDir; // the catalogue's directory, "/" between names
    std::string CatName; // open catalogue, empty = none
    int DatFile = 0; // its entries file, 0 = none

    CatalogHeader CatHeader;
    FieldDefs Fields;
    CatalogSettings CatSettings;
    // Kept in NAME.SET beside the settings: the report in use and whether
    // searches tell capitals from small letters.
    std::string CurReportName;
    bool CaseSensitive = false;

    // Key index slots in use by the current command.
    int KeyIndexCount = 0;

    // The catalogue's lock, held from its open until another catalogue is
    // opened into the session or none is open any more (store/
    // CatalogLock.h): while it is held no other copy of the program changes
    // the catalogue.
    CatalogLock Lock;

    // Why the last OpenCatalog into this session refused its catalogue, as
    // one or two sentences for a message ("BOOKS.DAT is missing.", "The
    // header of BOOKS.DAT is damaged: ..."); empty when it opened it, and
    // when a "File Error" box has told the user why already (a file that
    // could not be opened).
    std::string OpenRefusal;
    // The last OpenCatalog refused the catalogue because another copy of the
    // program has it open.
    bool OpenHeldElsewhere = false;
};

} // namespace qiv
