#pragma once
// The value prompts as every caller uses them: each asks the user interface
// in force and answers the outcome, nullopt when cancelled (none of the
// answer is to be used).

#include "platform/UserInterface.h"

#include <optional>
#include <string>

namespace qiv {

// The name prompt; the answer as typed (nullopt = cancelled).
std::optional<std::string> EnterName(const NamePrompt& prompt);
// The number prompt; the digits typed (nullopt = cancelled).
std::optional<std::string> EnterNumber(const NumberPrompt& prompt);
// The file-open dialog; the full path chosen (nullopt = cancelled).
std::optional<std::string> OpenFileDialog(const OpenFilePrompt& prompt);

} // namespace qiv
