#pragma once
// The entry editing commands of the main window: Save, Erase Screen, Delete,
// Undelete, the three copy commands, and the question about typing not yet
// stored. They reach the window only through EntryScreen.

#include "core/EntryCommands.h"
#include "store/BrowseCursor.h"
#include "store/CatalogSession.h"
#include "store/ProgramSettings.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qiv {

class EntryScreen;

// Asks for an entry number from 1 to the catalogue's EntryCount; out-of-range answers are
// refused with a message. nullopt when cancelled or refused.
std::optional<int32_t> askEntryNumber(const CatalogSession& cat, const std::string& caption, const std::string& prompt);

class EditingCommands
{
public:
    // The entry on screen is the cursor's; the catalogue and the program's
    // settings say whether it may be stored.
    EditingCommands(EntryScreen& screen, CatalogSession& catalog, const ProgramSettings& program, BrowseCursor& cursor)
        : m_screen(screen)
        , m_catalog(catalog)
        , m_program(program)
        , m_cursor(cursor)
    {
    }

    // Edit > Save Entry, answering how it went.
    SaveOutcome saveScreen();
    // Before a command shows another entry or the program ends: when the
    // screen holds typing that is not stored, asks whether to save it.
    // True when the command may go on (saved, or the typing given up).
    bool confirmLeaveEntry();
    void eraseScreen();
    void deleteEntry();
    void undeleteEntry();
    void copyLast();
    // Asks for an entry number and shows that entry's texts. True when they
    // were shown; false when the prompt was cancelled or the number was not
    // an entry's (a box has said so).
    bool copyPrevious();
    // Ctrl+F3: the focused field from the entry before this one.
    void copyFieldFromLast();

private:
    EntryScreen& m_screen;
    CatalogSession& m_catalog;
    const ProgramSettings& m_program;
    BrowseCursor& m_cursor;
    bool m_saving = false;
};

} // namespace qiv
