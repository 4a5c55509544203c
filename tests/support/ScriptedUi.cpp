#include "ScriptedUi.h"

#include "platform/Progress.h"

#include <gtest/gtest.h>

namespace qiv::test {

namespace {

const char* kindName(int kind)
{
    static const char* const names[] = {"message box", "name prompt", "number prompt", "file dialog"};
    // kind is a Kind value cast to int, so the names follow the enumerator order Box, Name,
    // Number, OpenFile.
    return names[kind];
}

bool allDigits(const std::string& s)
{
    // An empty string passes here; askNumber checks for emptiness separately.
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

ScriptedUi::ScriptedUi()
    : m_previous(setUi(this))
{
}

ScriptedUi::~ScriptedUi()
{
    // The previous interface is restored before the checks, so it is already back while the
    // failures below are reported.
    setUi(m_previous);
    // A run must take its gauge down and give the pointer back, also when it
    // ends early.
    if (gaugeUp)
        ADD_FAILURE() << "the gauge was left up";
    if (busy)
        ADD_FAILURE() << "the busy pointer was left on";
    // Every item still queued is reported by its kind and expected text, or "<any>" when none was
    // given.
    for (const Expected& e : m_queue)
        ADD_FAILURE() << "expected " << kindName(static_cast<int>(e.kind))
                      << " never shown: " << e.text.value_or("<any>");
}

void ScriptedUi::expectBox(std::optional<std::string> prompt, int answer)
{
    m_queue.push_back({Kind::Box, std::move(prompt), answer, std::nullopt});
}

void ScriptedUi::expectName(std::optional<std::string> caption, std::optional<std::string> answer)
{
    m_queue.push_back({Kind::Name, std::move(caption), 0, std::move(answer)});
}

void ScriptedUi::expectNumber(std::optional<std::string> caption, std::optional<std::string> answer)
{
    m_queue.push_back({Kind::Number, std::move(caption), 0, std::move(answer)});
}

void ScriptedUi::expectOpenFile(std::optional<std::string> answer)
{
    m_queue.push_back({Kind::OpenFile, std::nullopt, 0, std::move(answer)});
}

void ScriptedUi::cancelAtDoEvents(int n)
{
    // The target is absolute: with doEventsCount at 7, n = 1 presses on turn 8. The initial 0
    // never matches, since doEventsCount is incremented before the comparison.
    m_cancelAt = doEventsCount + n;
}

void ScriptedUi::cancelInGauge(const std::string& message, int n)
{
    m_cancelGauge = message;
    // A later call replaces an earlier one that has not yet been pressed.
    m_cancelTurn = n;
}

std::optional<ScriptedUi::Expected> ScriptedUi::take(Kind kind, const std::string& what, const std::string& shownAs)
{
    if (m_queue.empty()) {
        ADD_FAILURE() << "unexpected " << kindName(static_cast<int>(kind)) << ": " << shownAs;
        return std::nullopt;
    }
    // The front item is consumed even on a kind mismatch, so the next call is compared with the
    // following queued item instead of this one again.
    Expected e = m_queue.front();
    m_queue.pop_front();
    if (e.kind != kind) {
        ADD_FAILURE() << "expected " << kindName(static_cast<int>(e.kind)) << " (" << e.text.value_or("<any>")
                      << "), got " << kindName(static_cast<int>(kind)) << ": " << shownAs;
        return std::nullopt;
    }
    // A queued text of nullopt matches anything; a text mismatch is only an EXPECT, so the queued
    // answer is still given.
    if (e.text) {
        EXPECT_EQ(*e.text, what) << kindName(static_cast<int>(kind));
    }
    return e;
}

int ScriptedUi::msgBox(const std::string& prompt, MsgButtons buttons, MsgIcon icon, const std::string& title)
{
    // The box is recorded before the queue is checked, so unexpected boxes also appear in shown,
    // with the busy state of that moment.
    shown.push_back({prompt, title, buttons, icon, busy});
    const std::optional<Expected> e = take(Kind::Box, prompt, "[" + title + "] " + prompt);
    // Without a usable queued item, the box returns whatever cancelAnswer gives for its buttons.
    if (!e)
        return cancelAnswer(buttons);
    EXPECT_TRUE(answerOffered(buttons, e->answer)) << "answer " << e->answer << " not offered by box: " << prompt;
    return e->answer;
}

std::optional<std::string> ScriptedUi::askName(const NamePrompt& prompt)
{
    names.push_back(prompt);
    const std::optional<Expected> e = take(Kind::Name, prompt.caption, prompt.caption);
    if (!e || !e->reply)
        return std::nullopt;
    // The real prompt refuses an empty name and stops typing at MaxLength.
    const std::string& a = *e->reply;
    EXPECT_FALSE(a.empty()) << "the name prompt cannot confirm an empty name";
    // A reply equal to the default text skips the length check.
    if (a != prompt.defaultText) {
        EXPECT_LE(static_cast<int>(a.size()), prompt.maxLength) << "name longer than MaxLength: " << a;
    }
    return a;
}

std::optional<std::string> ScriptedUi::askNumber(const NumberPrompt& prompt)
{
    numbers.push_back(prompt);
    const std::optional<Expected> e = take(Kind::Number, prompt.caption, prompt.caption);
    if (!e || !e->reply)
        return std::nullopt;
    const std::string& a = *e->reply;
    EXPECT_TRUE(!a.empty() && allDigits(a)) << "the number prompt takes digits only: " << a;
    // A maxLength of 0 or less means no length limit is checked.
    if (prompt.maxLength > 0) {
        EXPECT_LE(static_cast<int>(a.size()), prompt.maxLength) << "number longer than MaxLength: " << a;
    }
    return a;
}

std::optional<std::string> ScriptedUi::askOpenFile(const OpenFilePrompt& prompt)
{
    openFiles.push_back(prompt);
    const std::optional<Expected> e = take(Kind::OpenFile, prompt.pattern, prompt.pattern);
    // A queued nullopt reply passes straight through as a cancelled dialog.
    return e ? e->reply : std::nullopt;
}

void ScriptedUi::showGauge(int upperBound, const std::string& message, bool cancelEnabled)
{
    gauges.push_back({upperBound, message, cancelEnabled});
    gaugeUp = true;
    // Turns are counted per gauge, so cancelInGauge's n counts from this showing.
    m_gaugeTurns = 0;
}

void ScriptedUi::setGaugeValue(int value)
{
    EXPECT_TRUE(gaugeUp) << "gauge value set while no gauge is up";
    if (!gauges.empty()) {
        // Bounds are checked against the gauge shown last, with values allowed from 1 to its
        // upperBound.
        EXPECT_GE(value, 1) << "gauge value below its lower bound";
        EXPECT_LE(value, gauges.back().upperBound) << "gauge value above its upper bound";
    }
    gaugeValues.push_back(value);
}

void ScriptedUi::hideGauge()
{
    EXPECT_TRUE(gaugeUp) << "gauge hidden while none is up";
    gaugeUp = false;
    ++gaugeHides;
}

void ScriptedUi::doEvents()
{
    ++doEventsCount;
    // The gauge turn counter also runs while no gauge is up; showGauge resets it.
    ++m_gaugeTurns;
    // Cancel can be pressed only on a gauge that is up and whose latest showing enabled it; a
    // cancelAtDoEvents target reached while no such gauge is up is lost.
    const bool canPress = gaugeUp && !gauges.empty() && gauges.back().cancelEnabled;
    if (doEventsCount == m_cancelAt && canPress) {
        ++cancelsPressed;
        CancelProgress();
    }
    // The gauge is picked by its message, and resetting m_cancelGauge makes this a one-shot press;
    // both conditions can fire in one turn, pressing Cancel twice.
    if (m_cancelGauge && canPress && gauges.back().message == *m_cancelGauge && m_gaugeTurns == m_cancelTurn) {
        m_cancelGauge.reset();
        ++cancelsPressed;
        CancelProgress();
    }
}

void ScriptedUi::setBusyPointer(bool on)
{
    busy = on;
    // Only switching on is counted; busy holds the latest state for ShownBox and the destructor
    // check.
    if (on)
        ++busySets;
}

} // namespace qiv::test
