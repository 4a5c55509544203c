#pragma once
// A user interface for a child process, where a test's own checks cannot
// report: it answers Yes to every question and OK to every box, and keeps
// the prompts for the child to look at.

#include "platform/UserInterface.h"

#include <string>
#include <vector>

namespace qiv::test {

class RecordingUi : public UserInterface
{
public:
    int msgBox(const std::string& prompt, MsgButtons buttons, MsgIcon, const std::string&) override
    {
        prompts.push_back(prompt);
        return buttons == MsgButtons::YesNo ? AnsYes : AnsOK;
    }
    void beep() override { }
    std::vector<std::string> prompts;
};

} // namespace qiv::test
