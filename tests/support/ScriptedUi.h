#pragma once
// A user interface for tests: the test queues the boxes it expects with the
// answer to give; every box shown is recorded. A box that was not queued, a
// queued prompt that does not match, or an answer the box does not offer
// fails the test.

#include "platform/UserInterface.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace qiv::test {

struct ShownBox
{
    std::string prompt;
    std::string title;
    MsgButtons buttons;
    MsgIcon icon;
};

class ScriptedUi : public UserInterface
{
public:
    // Installs itself; the destructor restores the previous interface and
    // fails the test if queued boxes were never shown.
    ScriptedUi();
    ~ScriptedUi() override;

    // Expect a box with this prompt (nullopt: any prompt) and press answer.
    void expectBox(std::optional<std::string> prompt, int answer);

    int msgBox(const std::string& prompt, MsgButtons buttons, MsgIcon icon, const std::string& title) override;
    void beep() override { ++beeps; }

    std::vector<ShownBox> shown;
    int beeps = 0;

private:
    struct Expected
    {
        std::optional<std::string> prompt;
        int answer;
    };
    std::deque<Expected> m_queue;
    UserInterface* m_previous;
};

} // namespace qiv::test
