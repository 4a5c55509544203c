#pragma once
// The value prompts as every caller uses them: each asks the user interface
// in force and records the outcome in the program-wide state, DlgCancelled
// -1 (cancelled: none of the answer is to be used) or 0 (confirmed).

#include "platform/UserInterface.h"

#include <optional>
#include <string>

namespace qiv {

// The name prompt; the answer as typed (nullopt = cancelled).
std::optional<std::string> EnterName(const NamePrompt& prompt);
// The number prompt; the digits typed (nullopt = cancelled).
std::optional<std::string> EnterNumber(const NumberPrompt& prompt);
// The file-open dialog; the full path chosen, which also becomes
// SelectedFile. A cancelled dialog leaves SelectedFile as it was.
std::optional<std::string> OpenFileDialog(const OpenFilePrompt& prompt);

} // namespace qiv
