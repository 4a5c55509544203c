#include "FrameWrites.h"

#include "platform/Files.h"
#include "platform/IoResult.h"
#include "platform/UserInterface.h"
#include "store/CatalogFiles.h"
#include "store/CatalogSettings.h"
#include "store/ProgramSettings.h"

namespace qiv {

namespace {

void tell(const std::string& what, const IoResult& r, const std::string& outcome)
{
    if (!r.reported)
        MsgBox(failureMessage(what, r, outcome), MsgButtons::OK, MsgIcon::Exclamation);
}

} // namespace

bool CloseCatalogAtShutDown(CatalogSession& cat)
{
    if (files::writeRefusal(cat.DatFile) != 0) {
        // A write-protected catalogue: nothing in it could change this run,
        // and every change of its settings was refused (and told) when made.
        files::close(cat.DatFile);
        cat.DatFile = 0;
        return true;
    }
    // Save writes the count with every new entry, so the entries are on
    // disk whatever becomes of this header write.
    const IoResult closed = CloseCatalog(cat, cat.DatFile);
    cat.DatFile = 0;
    const IoResult saved = SaveCatalogSettings(cat, cat.CatName, cat.CatSettings, cat.DataDir);
    if (!closed) {
        tell("The catalogue could not be closed", closed,
            saved ? "Every entry saved before is kept."
                  : "Every entry saved before is kept; the settings of this session are not saved.");
    } else if (!saved) {
        const std::string file = cat.CatName + ".SET";
        tell("The catalogue's settings could not be saved", saved,
            saved.changed ? file + " may hold part of them." : file + " keeps the settings saved before.");
    }
    return closed && saved;
}

} // namespace qiv
