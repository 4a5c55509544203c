#pragma once
// The progress gauge of long operations and the busy pointer.
//
// A long operation calls ShowProgress once with the number of items it will
// report, StepProgress once per item and HideProgress at the end. The gauge
// window appears only from 150 items on; it then moves, and the message loop
// runs, once every ProgressStep items, so about a hundred times whatever the
// total. StepProgress answers true once the gauge's Cancel was pressed.
// A command shows the gauge through a BusyRun (below), which takes it down
// on every way out.

#include <cstdint>
#include <functional>
#include <string>

namespace qiv {

struct ProgressState
{
    int16_t ProgressStep = 0; // reported items per step of the gauge
    bool ProgressShown = false; // the gauge window is up
    int32_t ProgressCount = 0; // items reported since it was shown
    bool ProgressCancelled = false; // its Cancel button was pressed
    int ProgressMax = 0; // the gauge's upper bound
    bool BusyPointerOn = false; // the hourglass is up (SetBusyPointer)
};

ProgressState& progress();

// Total / 100 rounded to the nearest whole number, a half to the even
// neighbour (150 -> 2, 250 -> 2, 350 -> 4), held to the 16-bit range.
int16_t ProgressStepFor(float total);

void ShowProgress(float total, const std::string& message, bool canCancel);
bool StepProgress();
// Reports `items` items at once, exactly as that many StepProgress calls
// would (the gauge moves and the message loop runs at every step it passes),
// for a long walk that passes over many items without work for them. True
// once Cancel was pressed; the caller then ends at the last of the items.
bool StepProgressBy(int32_t items);
void HideProgress();
// What the gauge's Cancel button does: sets ProgressCancelled.
void CancelProgress();

// The hourglass pointer, without nesting: one ClearBusyPointer ends any
// number of SetBusyPointer calls. These are BusyRun's own steps; a command
// goes busy through a BusyRun.
void SetBusyPointer();
void ClearBusyPointer();

// A busy run for the length of a block: the hourglass pointer, and where the
// run asks for them its gauge and a window taken out of use. All of it is
// given back on every way out of the block, in this order: the window
// enabled, the gauge hidden, the normal pointer. end() gives it back early,
// before the box that closes the work; the end of the block then gives back
// nothing more.
//
//   BusyRun busy;                                  // the hourglass
//   busy.disableWindow(setMainWindowEnabled);      // where the run does
//   busy.showGauge(count, "SORTING....", true);    // where the run does
//   ... StepProgress() per item ...
//   busy.end();
//   MsgBox(...);
//
// Runs nest: a step that shows its own gauge (BusyRun(total, message,
// canCancel)) inside a command that holds the pointer leaves the pointer
// busy when it ends; the pointer goes back to normal with the outermost run.
class BusyRun
{
public:
    // The hourglass.
    BusyRun();
    // The hourglass and the gauge (showGauge).
    BusyRun(float total, const std::string& message, bool canCancel);
    ~BusyRun() { end(); }
    BusyRun(const BusyRun&) = delete;
    BusyRun& operator=(const BusyRun&) = delete;

    // Shows the gauge (ShowProgress) until the run ends.
    void showGauge(float total, const std::string& message, bool canCancel);
    // Takes a window out of use until the run ends: setEnabled(false) now,
    // setEnabled(true) at the end. An empty function: no window to take.
    void disableWindow(std::function<void(bool)> setEnabled);
    // The window enabled, the gauge hidden and the pointer as it was before
    // the run; once.
    void end();

    // The normal pointer for the length of a block inside a busy run, for a
    // question or a box; the pointer as it was comes back at the end of the
    // block. Outside a busy run it changes nothing.
    class Pause
    {
    public:
        Pause();
        ~Pause();
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

    private:
        bool m_wasBusy;
    };

private:
    std::function<void(bool)> m_setWindowEnabled; // set while the window is out of use
    bool m_gauge = false; // the run showed the gauge
    bool m_wasBusy; // the pointer was busy before the run (an enclosing run)
    bool m_ended = false;
};

} // namespace qiv
