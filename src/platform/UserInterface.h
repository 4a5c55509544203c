#pragma once
// The one door through which the program talks to the user: message boxes,
// the beep, and (added by the windows) the name, number and file prompts.
// The core calls it without knowing whether a real window, a test script or
// nothing at all answers. Texts are Windows-1252 byte strings.

#include <string>

namespace qiv {

// Button sets and icons keep the numbers of the platform's message box.
enum class MsgButtons { OK = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5 };
enum class MsgIcon { None = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };

// The button pressed.
enum MsgAnswer { AnsOK = 1, AnsCancel = 2, AnsAbort = 3, AnsRetry = 4, AnsIgnore = 5, AnsYes = 6, AnsNo = 7 };

bool answerOffered(MsgButtons buttons, int answer);
// The answer that closing the box (Escape, the window frame) gives.
int cancelAnswer(MsgButtons buttons);

class UserInterface
{
public:
    virtual ~UserInterface() = default;
    virtual int msgBox(const std::string& prompt, MsgButtons buttons, MsgIcon icon, const std::string& title) = 0;
    virtual void beep() = 0;
};

// The interface in force. Without one installed, boxes are written to
// standard error and answered with the box's cancel button.
UserInterface& ui();
// Installs an interface (nullptr restores the fallback); returns the old one.
UserInterface* setUi(UserInterface* ui);

int MsgBox(const std::string& prompt, MsgButtons buttons = MsgButtons::OK, MsgIcon icon = MsgIcon::None,
           const std::string& title = {});
void Beep();

} // namespace qiv
