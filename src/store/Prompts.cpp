#include "Prompts.h"

#include "State.h"

namespace qiv {

namespace {

std::optional<std::string> record(std::optional<std::string> answer)
{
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
    std::optional<std::string> path = record(ui().askOpenFile(prompt));
    if (path)
        state().SelectedFile = *path;
    return path;
}

} // namespace qiv
