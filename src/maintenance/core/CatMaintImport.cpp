#include "CatMaintImport.h"

#include "CatMaint.h"
#include "CatMaintFiles.h"
#include "dbase/core/DBaseExchange.h"
#include "platform/UserInterface.h"
#include "store/CatalogFiles.h"
#include "store/Prompts.h"

namespace qiv {

bool ImportDBaseCatalog(
    const CatalogSession& session, const std::string& dbfPath, const std::string& newName, const std::string& dir)
{
    // The import is its own run of the exchange: it keeps its engine error
    // text apart from any export in progress.
    DBaseLayerState layer;
    return ImportDBase(layer, session, dbfPath, newName, dir);
}

std::optional<std::string> ImportCatalog(const CatalogSession& session, const std::string& dir)
{
    OpenFilePrompt file;
    file.typeDescription = "DBase III File (*.dbf)";
    file.pattern = "*.dbf";
    file.typeEnabled = false;
    file.patternEnabled = false;
    const std::optional<std::string> dbfPath = OpenFileDialog(file);
    if (!dbfPath)
        return std::nullopt;

    const std::optional<std::string> name = askNewCatalogName(dir, "New Catalog", "Import");
    if (!name)
        return std::nullopt;
    if (!ImportDBaseCatalog(session, *dbfPath, *name, dir))
        return std::nullopt;
    return name;
}

} // namespace qiv
