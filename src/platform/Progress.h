#pragma once
// The progress gauge of long operations and the busy pointer.
//
// A long operation calls ShowProgress once with the number of items it will
// report, StepProgress once per item and HideProgress at the end. The gauge
// window appears only from 150 items on; it then moves, and the message loop
// runs, once every ProgressStep items, so about a hundred times whatever the
// total. StepProgress answers true once the gauge's Cancel was pressed.

#include <cstdint>
#include <string>

namespace qiv {

struct ProgressState
{
    int16_t ProgressStep = 0; // reported items per step of the gauge
    bool ProgressShown = false; // the gauge window is up
    int32_t ProgressCount = 0; // items reported since it was shown
    bool ProgressCancelled = false; // its Cancel button was pressed
    int ProgressMax = 0; // the gauge's upper bound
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
// number of SetBusyPointer calls.
void SetBusyPointer();
void ClearBusyPointer();

// The busy pointer for the length of a block, cleared on every way out.
// clear() gives the normal pointer back early, before a message box that
// ends the work; the end of the block then clears nothing more.
class BusyPointer
{
public:
    BusyPointer() { SetBusyPointer(); }
    ~BusyPointer() { clear(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

    void clear()
    {
        if (m_on)
            ClearBusyPointer();
        m_on = false;
    }

private:
    bool m_on = true;
};

} // namespace qiv
