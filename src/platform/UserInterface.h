#pragma once
// The one door through which the program talks to the user: message boxes,
// the beep, the name, number and file prompts, the progress gauge, the busy
// pointer and a turn of the message loop. The core calls it without knowing
// whether a real window, a test script or nothing at all answers. Texts are
// Windows-1252 byte strings; paths are file-system strings.

#include <optional>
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

// The name prompt: a caption, a prompt line, a length limit, a text to start
// with, the key filter (numeric value 1: any character; anything else: only
// letters, digits and Backspace) and what OK on an empty box says (empty:
// "Invalid name", "Invalid Code" under the caption "Set Security Code").
struct NamePrompt
{
    std::string caption;
    std::string prompt;
    int maxLength = 8;
    std::string defaultText;
    std::string tag = "0";
    std::string emptyMessage;
};

// The number prompt: digits only. maxLength 0 = no limit of its own;
// passwordChar 0 = the digits are shown.
struct NumberPrompt
{
    std::string caption;
    std::string prompt;
    int maxLength = 0;
    char passwordChar = 0;
};

// The file-open dialog: an optional type description and file pattern
// (empty: the dialog's own "*.*"), each box optionally disabled.
struct OpenFilePrompt
{
    std::string typeDescription;
    std::string pattern;
    bool typeEnabled = true;
    bool patternEnabled = true;
};

class UserInterface
{
public:
    virtual ~UserInterface() = default;
    virtual int msgBox(const std::string& prompt, MsgButtons buttons, MsgIcon icon, const std::string& title) = 0;
    virtual void beep() = 0;

    // Prompts: nullopt = cancelled. The defaults answer every prompt as
    // cancelled, which is what a run without any user interface gets.
    virtual std::optional<std::string> askName(const NamePrompt& prompt);
    virtual std::optional<std::string> askNumber(const NumberPrompt& prompt);
    // The full path of the file chosen.
    virtual std::optional<std::string> askOpenFile(const OpenFilePrompt& prompt);

    // The gauge window: shown with its upper bound (the lower bound is 1),
    // its message and whether Cancel can be pressed; then moved and hidden.
    // Its Cancel button calls CancelProgress() (platform/Progress.h).
    virtual void showGauge(int upperBound, const std::string& message, bool cancelEnabled);
    virtual void setGaugeValue(int value);
    virtual void hideGauge();

    // Lets the message loop run once: pending input and repaints.
    virtual void doEvents();
    // The hourglass on (true) or the default pointer back (false). No nesting:
    // one false ends any number of true.
    virtual void setBusyPointer(bool busy);
};

// The interface in force. Without one installed, boxes are written to
// standard error and answered with the box's cancel button; prompts are
// answered as cancelled and the gauge is not shown.
UserInterface& ui();
// Installs an interface (nullptr restores the fallback); returns the old one.
UserInterface* setUi(UserInterface* ui);

int MsgBox(const std::string& prompt, MsgButtons buttons = MsgButtons::OK, MsgIcon icon = MsgIcon::None,
    const std::string& title = {});
void Beep();
// One turn of the message loop.
void DoEvents();

} // namespace qiv
