/*
 * Holds what every user interface inherits: which answers each button set can give, the answer
 * that closing a box gives, prompts answered as cancelled, and a gauge, busy pointer and message
 * loop that do nothing. A fallback that writes each box to standard error stands in while no
 * interface is installed. ui() picks the installed one or the fallback, and MsgBox, Beep and
 * DoEvents all go through it, so a setUi call changes every later call.
 */
#include "UserInterface.h"

#include <cstdio>

namespace qiv {

// True only for a button of the set: YesNo with AnsCancel gives false. An enum value outside the
// cases falls through to false.
bool answerOffered(MsgButtons buttons, int answer)
{
    switch (buttons) {
    case MsgButtons::OK: return answer == AnsOK;
    case MsgButtons::OKCancel: return answer == AnsOK || answer == AnsCancel;
    case MsgButtons::AbortRetryIgnore: return answer == AnsAbort || answer == AnsRetry || answer == AnsIgnore;
    case MsgButtons::YesNoCancel: return answer == AnsYes || answer == AnsNo || answer == AnsCancel;
    case MsgButtons::YesNo: return answer == AnsYes || answer == AnsNo;
    case MsgButtons::RetryCancel: return answer == AnsRetry || answer == AnsCancel;
    }
    return false;
}

int cancelAnswer(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::OK: return AnsOK;
    case MsgButtons::YesNo: return AnsNo;
    case MsgButtons::AbortRetryIgnore: return AnsAbort;
    // This covers OKCancel, YesNoCancel and RetryCancel, which all have a Cancel button.
    default: return AnsCancel;
    }
}

std::optional<std::string> UserInterface::askName(const NamePrompt&)
{
    return std::nullopt;
}

std::optional<std::string> UserInterface::askNumber(const NumberPrompt&)
{
    return std::nullopt;
}

std::optional<std::string> UserInterface::askOpenFile(const OpenFilePrompt&)
{
    return std::nullopt;
}

void UserInterface::showGauge(int, const std::string&, bool) { }
void UserInterface::setGaugeValue(int) { }
void UserInterface::hideGauge() { }
void UserInterface::doEvents() { }
void UserInterface::setBusyPointer(bool) { }

namespace {

class FallbackUi : public UserInterface
{
public:
    int msgBox(const std::string& prompt, MsgButtons buttons, MsgIcon, const std::string& title) override
    {
        std::fprintf(stderr, "[%s] %s\n", title.c_str(), prompt.c_str());
        // Answers as if the box were closed: OKCancel gives AnsCancel (2), OK gives AnsOK (1).
        return cancelAnswer(buttons);
    }
    void beep() override { }
};

FallbackUi g_fallback;
UserInterface* g_ui = nullptr;

} // namespace

UserInterface& ui()
{
    return g_ui ? *g_ui : g_fallback;
}

UserInterface* setUi(UserInterface* newUi)
{
    UserInterface* old = g_ui;
    g_ui = newUi;
    return old;
}

int MsgBox(const std::string& prompt, MsgButtons buttons, MsgIcon icon, const std::string& title)
{
    return ui().msgBox(prompt, buttons, icon, title);
}

void Beep()
{
    ui().beep();
}

void DoEvents()
{
    ui().doEvents();
}

} // namespace qiv
