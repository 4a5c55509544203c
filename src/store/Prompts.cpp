#include "Prompts.h"

#include "State.h"

namespace qiv {

namespace {

std::optional<std::string> record(std::optional<std::string> answer)
{
    // Transitional: for callers not yet given their pieces; goes with state().
    state().DlgCancelled = answer ? 0 : -1;
    return answer;
}

} // namespace

std::optional<std::string> EnterName(const NamePrompt& prompt)
{
    return record(ui().askName(prompt));
}

std::optional<std::string> EnterNumber(const NumberPrompt& prompt)
{
    return record(ui().askNumber(prompt));
}

std::optional<std::string> OpenFileDialog(const OpenFilePrompt& prompt)
{
    return record(ui().askOpenFile(prompt));
}

} // namespace qiv
