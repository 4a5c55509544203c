#include "CatMaintImport.h"

#include "CatMaint.h"
#include "CatMaintFiles.h"
#include "platform/UserInterface.h"
#include "store/CatalogFiles.h"
#include "store/Prompts.h"

namespace qiv {

bool importDBaseAvailable()
{
    return false;
}

bool ImportDBaseCatalog(const std::string& /*dbfPath*/, const std::string& /*newName*/, const std::string& /*dir*/)
{
    // Connect here: return ImportDBase(dbfPath, newName, dir) once the dBase
    // III import is part of the program, and answer true above.
    MsgBox("Import of dBase III files is not available in this version.", MsgButtons::OK, MsgIcon::Exclamation);
    return false;
}

std::optional<std::string> ImportCatalog(const std::string& dir)
{
    OpenFilePrompt file;
    file.typeDescription = "DBase III File (*.dbf)";
    file.pattern = "*.dbf";
    file.typeEnabled = false;
    file.patternEnabled = false;
    const std::optional<std::string> dbfPath = OpenFileDialog(file);
    if (!dbfPath)
        return std::nullopt;

    NamePrompt prompt;
    prompt.caption = "New Catalog";
    prompt.prompt = "Enter New Catalog Name";
    prompt.maxLength = 8;
    prompt.tag = "0";
    const std::optional<std::string> typed = EnterName(prompt);
    if (!typed)
        return std::nullopt;
    const std::optional<std::string> name = takeNewCatalogName(*typed, "Import");
    if (!name)
        return std::nullopt;
    if (catalogFileExists(catalogPath(dir, *name, ".DAT"))) {
        Beep();
        MsgBox("Catalog already exists. Import Aborted.");
        return std::nullopt;
    }
    if (!ImportDBaseCatalog(*dbfPath, *name, dir))
        return std::nullopt;
    return name;
}

} // namespace qiv
