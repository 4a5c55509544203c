#include "Progress.h"

#include "UserInterface.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace qiv {

namespace {

ProgressState g_progress;

// Rounds to the nearest whole number, a half to the even neighbour, and holds
// the result to [lo, hi]; NaN gives lo.
long long roundHalfEven(double x, long long lo, long long hi)
{
    if (!(x >= static_cast<double>(lo)))
        return lo;
    if (x >= static_cast<double>(hi))
        return hi;
    const double floor = std::floor(x);
    const double diff = x - floor;
    long long r = static_cast<long long>(floor);
    if (diff > 0.5 || (diff == 0.5 && (r % 2) != 0))
        ++r;
    return r < lo ? lo : (r > hi ? hi : r);
}

} // namespace

ProgressState& progress()
{
    return g_progress;
}

int16_t ProgressStepFor(float total)
{
    // A total past the 16-bit range of the step (3,276,750 items and more)
    // keeps the largest step instead of failing.
    const float perStep = total / 100.0f;
    return static_cast<int16_t>(
        roundHalfEven(perStep, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

void ShowProgress(float total, const std::string& message, bool canCancel)
{
    ProgressState& p = g_progress;
    p.ProgressCancelled = false;
    p.ProgressStep = ProgressStepFor(total);
    if (p.ProgressStep > 1) {
        p.ProgressMax = static_cast<int>(
            roundHalfEven(static_cast<double>(total) / p.ProgressStep, 1, std::numeric_limits<int>::max()));
        p.ProgressShown = true;
        p.ProgressCount = 0;
        ui().showGauge(p.ProgressMax, message, canCancel);
    } else {
        p.ProgressShown = false;
    }
    // Paint the gauge, or the caller's own changes, before the work starts.
    ui().doEvents();
}

bool StepProgress()
{
    ProgressState& p = g_progress;
    if (!p.ProgressShown)
        return false;
    if (p.ProgressCount < std::numeric_limits<int32_t>::max())
        ++p.ProgressCount;
    if (p.ProgressCount % p.ProgressStep == 0) {
        ui().doEvents();
        // A caller that reports more items than it announced leaves the gauge
        // full rather than pushing it past its bound.
        const int value = p.ProgressCount / p.ProgressStep;
        if (p.ProgressShown)
            ui().setGaugeValue(value < p.ProgressMax ? value : p.ProgressMax);
    }
    return p.ProgressCancelled;
}

bool StepProgressBy(int32_t items)
{
    ProgressState& p = g_progress;
    if (!p.ProgressShown)
        return false;
    // Whole items up to the next step go by without anything to do; each
    // step boundary is then one StepProgress call. A Cancel ends the items
    // there, as it ends a walk item by item.
    while (items > 0 && p.ProgressShown && !p.ProgressCancelled) {
        const int32_t toBoundary = p.ProgressStep - p.ProgressCount % p.ProgressStep - 1;
        const int32_t quiet = std::min(items - 1, toBoundary);
        if (quiet > 0) {
            p.ProgressCount = p.ProgressCount <= std::numeric_limits<int32_t>::max() - quiet
                ? p.ProgressCount + quiet
                : std::numeric_limits<int32_t>::max();
            items -= quiet;
        }
        StepProgress();
        --items;
    }
    return p.ProgressCancelled;
}

void HideProgress()
{
    ProgressState& p = g_progress;
    if (!p.ProgressShown)
        return;
    // Once the window is gone a late StepProgress must not bring it back.
    p.ProgressShown = false;
    ui().hideGauge();
}

void CancelProgress()
{
    g_progress.ProgressCancelled = true;
}

void SetBusyPointer()
{
    g_progress.BusyPointerOn = true;
    ui().setBusyPointer(true);
}

void ClearBusyPointer()
{
    g_progress.BusyPointerOn = false;
    ui().setBusyPointer(false);
}

BusyRun::BusyRun()
    : m_wasBusy(g_progress.BusyPointerOn)
{
    if (!m_wasBusy)
        SetBusyPointer();
}

BusyRun::BusyRun(float total, const std::string& message, bool canCancel)
    : BusyRun()
{
    showGauge(total, message, canCancel);
}

void BusyRun::showGauge(float total, const std::string& message, bool canCancel)
{
    m_gauge = true;
    ShowProgress(total, message, canCancel);
}

void BusyRun::disableWindow(std::function<void(bool)> setEnabled)
{
    if (!setEnabled)
        return;
    m_setWindowEnabled = std::move(setEnabled);
    m_setWindowEnabled(false);
}

void BusyRun::end()
{
    if (m_ended)
        return;
    m_ended = true;
    if (m_setWindowEnabled)
        m_setWindowEnabled(true);
    if (m_gauge)
        HideProgress();
    if (!m_wasBusy)
        ClearBusyPointer();
}

BusyRun::Pause::Pause()
    : m_wasBusy(g_progress.BusyPointerOn)
{
    if (m_wasBusy)
        ClearBusyPointer();
}

BusyRun::Pause::~Pause()
{
    if (m_wasBusy)
        SetBusyPointer();
}

} // namespace qiv
