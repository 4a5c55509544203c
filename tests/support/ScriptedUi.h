#pragma once
// A user interface for tests: the test queues the boxes and prompts it
// expects, in the order they are to come, with the answer to give; every box
// and prompt shown is recorded. A box or prompt that was not queued, one that
// comes out of order, a queued prompt or caption that does not match, or an
// answer the box or prompt could not give fails the test.
//
// The gauge, the busy pointer and the message loop are recorded too, and a
// test can press the gauge's Cancel during a chosen turn of the message loop.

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
    bool busy; // the busy pointer was on while the box was up
};

struct ShownGauge
{
    int upperBound;
    std::string message;
    bool cancelEnabled;
};

class ScriptedUi : public UserInterface
{
public:
    // Installs itself; the destructor restores the previous interface and
    // fails the test if queued boxes or prompts were never shown, or if the
    // gauge is still up or the busy pointer still on.
    ScriptedUi();
    ~ScriptedUi() override;

    // An answer of nullopt presses Cancel.
    static constexpr std::nullopt_t Cancel = std::nullopt;

    // Expect a box with this prompt (nullopt: any prompt) and press answer.
    void expectBox(std::optional<std::string> prompt, int answer);
    // Expect a prompt with this caption (nullopt: any caption) and give
    // answer, or cancel it.
    void expectName(std::optional<std::string> caption, std::optional<std::string> answer);
    void expectNumber(std::optional<std::string> caption, std::optional<std::string> answer);
    // The file dialog has no caption of the caller's: answer a full path.
    void expectOpenFile(std::optional<std::string> answer);

    // Press the gauge's Cancel during the n-th turn of the message loop from
    // now (1 = the next). Only a gauge that is up with Cancel enabled takes
    // the press, as with the real button.
    void cancelAtDoEvents(int n);
    // Press the gauge's Cancel during the n-th turn of the message loop
    // (1 = the turn of its showing) while the gauge with this message is up;
    // a command that shows several gauges is so stopped in the one named.
    void cancelInGauge(const std::string& message, int n);

    int msgBox(const std::string& prompt, MsgButtons buttons, MsgIcon icon, const std::string& title) override;
    void beep() override { ++beeps; }
    std::optional<std::string> askName(const NamePrompt& prompt) override;
    std::optional<std::string> askNumber(const NumberPrompt& prompt) override;
    std::optional<std::string> askOpenFile(const OpenFilePrompt& prompt) override;
    void showGauge(int upperBound, const std::string& message, bool cancelEnabled) override;
    void setGaugeValue(int value) override;
    void hideGauge() override;
    void doEvents() override;
    void setBusyPointer(bool on) override;

    std::vector<ShownBox> shown;
    std::vector<NamePrompt> names;
    std::vector<NumberPrompt> numbers;
    std::vector<OpenFilePrompt> openFiles;
    int beeps = 0;

    std::vector<ShownGauge> gauges; // every showGauge
    std::vector<int> gaugeValues; // every value set
    bool gaugeUp = false;
    int gaugeHides = 0;
    int doEventsCount = 0;
    bool busy = false;
    int busySets = 0; // setBusyPointer(true) calls
    int cancelsPressed = 0;

private:
    enum class Kind { Box, Name, Number, OpenFile };
    struct Expected
    {
        Kind kind;
        std::optional<std::string> text; // box prompt or prompt caption
        int answer = 0; // box
        std::optional<std::string> reply; // prompts
    };
    // The next queued item, which must be of this kind; what is compared with
    // the queued text, shownAs names the item in a failure.
    std::optional<Expected> take(Kind kind, const std::string& what, const std::string& shownAs);

    std::deque<Expected> m_queue;
    int m_cancelAt = 0;
    std::optional<std::string> m_cancelGauge; // cancelInGauge's gauge, until it is pressed
    int m_cancelTurn = 0;
    int m_gaugeTurns = 0; // turns since the gauge now up was shown
    UserInterface* m_previous;
};

} // namespace qiv::test
