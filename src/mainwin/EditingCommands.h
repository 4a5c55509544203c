#pragma once
// The entry editing commands of the main window: Save, Erase Screen, Delete,
// Undelete, the three copy commands, and the question about typing not yet
// stored. They reach the window only through EntryScreen.

#include "core/EntryCommands.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qiv {

class EntryScreen;

// Asks for an entry number from 1 to EntryCount; out-of-range answers are
// refused with a message. nullopt when cancelled or refused.
std::optional<int32_t> askEntryNumber(const std::string& caption, const std::string& prompt);

class EditingCommands
{
public:
    explicit EditingCommands(EntryScreen& screen)
        : m_screen(screen)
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
    void copyPrevious();
    // Ctrl+F3: the focused field from the entry before this one.
    void copyFieldFromLast();

private:
    EntryScreen& m_screen;
    bool m_saving = false;
};

} // namespace qiv
