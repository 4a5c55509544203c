#include "UnsavedEdits.h"

namespace qiv {

namespace {

std::string fitted(const std::string& text, int width)
{
    std::string out = text;
    out.resize(static_cast<size_t>(width), ' ');
    return out;
}

} // namespace

bool screenDiffersFromEntry(
    const EntryRecord& stored, const ScreenTexts& screen, const CatalogHeader& header, bool newEntry)
{
    for (size_t i = 0; i < kFieldCount; ++i) {
        const int width = header.FieldLen[i];
        if (width <= 0)
            continue;
        const std::string shown = fitted(screen[i], width);
        // The new entry's record still holds whatever the last entry left
        // in it; only what is on the screen would be stored.
        const std::string before
            = newEntry ? std::string(static_cast<size_t>(width), ' ') : fitted(stored.Text[i], width);
        if (shown != before)
            return true;
    }
    return false;
}

std::string unsavedEditsQuestion(int32_t entryNo, bool newEntry, bool deleted)
{
    const std::string n = std::to_string(entryNo);
    if (newEntry)
        return "Save the new entry " + n + "?";
    const std::string question = "Save the changes to entry " + n + "?";
    return deleted ? question + " Saving it undeletes it." : question;
}

} // namespace qiv
