#include "ScriptedUi.h"

#include <gtest/gtest.h>

namespace qiv::test {

ScriptedUi::ScriptedUi() : m_previous(setUi(this)) {}

ScriptedUi::~ScriptedUi()
{
    setUi(m_previous);
    for (const Expected& e : m_queue)
        ADD_FAILURE() << "expected message box never shown: " << e.prompt.value_or("<any>");
}

void ScriptedUi::expectBox(std::optional<std::string> prompt, int answer)
{
    m_queue.push_back({std::move(prompt), answer});
}

int ScriptedUi::msgBox(const std::string& prompt, MsgButtons buttons, MsgIcon icon, const std::string& title)
{
    shown.push_back({prompt, title, buttons, icon});
    if (m_queue.empty()) {
        ADD_FAILURE() << "unexpected message box: [" << title << "] " << prompt;
        return cancelAnswer(buttons);
    }
    const Expected e = m_queue.front();
    m_queue.pop_front();
    if (e.prompt) {
        EXPECT_EQ(*e.prompt, prompt) << "message box prompt";
    }
    EXPECT_TRUE(answerOffered(buttons, e.answer)) << "answer " << e.answer << " not offered by box: " << prompt;
    return e.answer;
}

} // namespace qiv::test
