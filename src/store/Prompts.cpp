/*
 * Passes each value prompt straight to the user interface returned by ui() and hands its optional
 * answer back unchanged.
 */
#include "Prompts.h"

namespace qiv {

std::optional<std::string> EnterName(const NamePrompt& prompt)
{
    return ui().askName(prompt);
}

std::optional<std::string> EnterNumber(const NumberPrompt& prompt)
{
    return ui().askNumber(prompt);
}

std::optional<std::string> OpenFileDialog(const OpenFilePrompt& prompt)
{
    return ui().askOpenFile(prompt);
}

} // namespace qiv
