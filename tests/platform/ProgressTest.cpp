/*
 * Drives the progress gauge, the Cancel check and the busy pointer against a scripted user
 * interface that records gauges, gauge values, turns of the message loop and pointer changes.
 * ShowProgress picks a step from the total and shows a gauge for a total of 150 but not 149.
 * StepProgress and StepProgressBy then count items, and only on whole multiples of the step do
 * they move the gauge and run the loop, which is where a Cancel press is seen. BusyRun objects
 * scope the busy pointer, an optional gauge and a disabled window, and undo them in a fixed order
 * on every way out.
 */
#include "platform/Progress.h"
#include "platform/UserInterface.h"

#include "support/ScriptedUi.h"

#include "support/ParamNames.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace qiv {
namespace {

using test::ScriptedUi;

struct GaugeCase
{
    float total;
    int step;
    bool shown;
    int upperBound; // when shown
};

class ProgressGaugeTest : public ::testing::TestWithParam<GaugeCase>
{
};

TEST_P(ProgressGaugeTest, StepAndBoundFollowTheTotal)
{
    const GaugeCase c = GetParam();
    ScriptedUi ui;
    ShowProgress(c.total, "Searching", true);
    EXPECT_EQ(c.step, progress().ProgressStep);
    EXPECT_EQ(c.shown, progress().ProgressShown);
    EXPECT_EQ(1, ui.doEventsCount) << "ShowProgress lets the message loop run once in either case";
    ASSERT_EQ(c.shown ? 1u : 0u, ui.gauges.size());
    if (c.shown) {
        EXPECT_EQ(c.upperBound, ui.gauges[0].upperBound);
        EXPECT_EQ("Searching", ui.gauges[0].message);
        EXPECT_TRUE(ui.gauges[0].cancelEnabled);
    }
    HideProgress();
    EXPECT_FALSE(ui.gaugeUp);
}

// Each shown row's bound is the total over the step, with a fraction giving the next whole number:
// 150 / 2 = 75, 350 / 4 = 87.5 gives 88, and 5000000 / 32767, about 152.6, gives 153.
INSTANTIATE_TEST_SUITE_P(Totals, ProgressGaugeTest,
    ::testing::Values(GaugeCase {0, 0, false, 0}, GaugeCase {149, 1, false, 0}, GaugeCase {150, 2, true, 75},
        GaugeCase {250, 2, true, 125}, GaugeCase {350, 4, true, 88}, GaugeCase {1000, 10, true, 100},
        // Past the 16-bit step the largest step is kept.
        GaugeCase {5000000, 32767, true, 153}),
    [](const auto& row) { return "Total" + std::to_string(static_cast<int>(row.param.total)); });

TEST(Progress, BelowTheGaugeNothingIsCountedAndNothingYields)
{
    ScriptedUi ui;
    ShowProgress(149, "Sorting", true);
    // A Cancel is armed, but with no gauge StepProgress never runs the loop, so the count stays at
    // the one turn ShowProgress made and every step answers false.
    ui.cancelAtDoEvents(1);
    for (int i = 0; i < 300; ++i)
        ASSERT_FALSE(StepProgress()) << "item " << i + 1;
    EXPECT_EQ(1, ui.doEventsCount);
    EXPECT_EQ(0, progress().ProgressCount);
    EXPECT_TRUE(ui.gaugeValues.empty());
    HideProgress();
    EXPECT_EQ(0, ui.gaugeHides);
}

TEST(Progress, GaugeMovesEverySecondItemAndReachesItsBound)
{
    ScriptedUi ui;
    ShowProgress(150, "Copying", true);
    for (int i = 1; i <= 150; ++i) {
        ASSERT_FALSE(StepProgress());
        // The loop runs and the gauge moves only on whole multiples of the step.
        ASSERT_EQ(static_cast<size_t>(i / 2), ui.gaugeValues.size()) << "item " << i;
        ASSERT_EQ(1 + i / 2, ui.doEventsCount) << "item " << i;
    }
    for (size_t k = 0; k < ui.gaugeValues.size(); ++k)
        ASSERT_EQ(static_cast<int>(k + 1), ui.gaugeValues[k]);
    EXPECT_EQ(75, ui.gaugeValues.back());
    // Items reported beyond the total leave the gauge full.
    for (int i = 0; i < 10; ++i)
        StepProgress();
    EXPECT_EQ(75, ui.gaugeValues.back());
    HideProgress();
    EXPECT_EQ(1, ui.gaugeHides);
}

TEST(Progress, CancelDisabledGaugeNeverAnswersTrue)
{
    ScriptedUi ui;
    ShowProgress(1000, "Re-indexing", false);
    ASSERT_EQ(1u, ui.gauges.size());
    EXPECT_FALSE(ui.gauges[0].cancelEnabled);
    ui.cancelAtDoEvents(3); // the greyed button cannot be pressed
    for (int i = 0; i < 1000; ++i)
        ASSERT_FALSE(StepProgress());
    EXPECT_EQ(0, ui.cancelsPressed);
    EXPECT_EQ(100, ui.gaugeValues.back());
    HideProgress();
}

TEST(Progress, CancelDuringTheLoopAnswersAtOnceAndForTheRestOfTheRun)
{
    ScriptedUi ui;
    ShowProgress(1000, "Searching", true);
    ui.cancelAtDoEvents(4); // the loop runs at items 10, 20, 30, 40
    for (int i = 1; i < 40; ++i)
        ASSERT_FALSE(StepProgress()) << "item " << i;
    // The fortieth item is the fourth turn of the loop, where the scripted Cancel is pressed, so
    // that very call answers true and each later step of the run keeps answering true.
    EXPECT_TRUE(StepProgress()) << "the call whose loop saw the Cancel";
    EXPECT_EQ(1, ui.cancelsPressed);
    for (int i = 0; i < 25; ++i)
        EXPECT_TRUE(StepProgress());
    HideProgress();
    // The next run starts uncancelled.
    ShowProgress(1000, "Searching", true);
    EXPECT_FALSE(StepProgress());
    HideProgress();
}

TEST(Progress, HideEndsTheGaugeForLateSteps)
{
    ScriptedUi ui;
    ShowProgress(500, "Purging", true);
    HideProgress();
    // A second HideProgress is harmless: the hide count stays 1, and later steps neither run the
    // loop nor move the gauge.
    HideProgress();
    EXPECT_EQ(1, ui.gaugeHides);
    const int loops = ui.doEventsCount;
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(StepProgress());
    EXPECT_EQ(loops, ui.doEventsCount);
    EXPECT_TRUE(ui.gaugeValues.empty());
}

TEST(Progress, BusyPointerHasNoNesting)
{
    ScriptedUi ui;
    SetBusyPointer();
    SetBusyPointer();
    EXPECT_TRUE(ui.busy);
    ClearBusyPointer();
    EXPECT_FALSE(ui.busy);
}

TEST(Progress, BusyRunClearsOnEveryWayOutAndOnlyOnce)
{
    ScriptedUi ui;
    try {
        BusyRun busy;
        EXPECT_TRUE(ui.busy);
        throw std::runtime_error("cut short");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(ui.busy) << "cleared when the block is left by an exception";

    {
        BusyRun busy;
        // end() clears the pointer at once and leaves the run holding nothing, so its destructor
        // must not clear the pointer set again just below.
        busy.end();
        EXPECT_FALSE(ui.busy) << "cleared early, before a box";
        // A later pointer is not the ended run's to clear.
        SetBusyPointer();
    }
    EXPECT_TRUE(ui.busy) << "the end of the block cleared a pointer it no longer held";
    ClearBusyPointer();
}

TEST(Progress, BusyRunGivesBackTheWindowThenTheGaugeThenThePointer)
{
    ScriptedUi ui;
    std::vector<std::string> window; // each change of the window, with what was up then
    // Records the window's state at each call together with whether the gauge and the busy pointer
    // were up, which exposes the order of the undo steps.
    const auto setEnabled = [&](bool on) {
        window.push_back(
            std::string(on ? "enabled" : "disabled") + (ui.gaugeUp ? " gauge" : "") + (ui.busy ? " busy" : ""));
    };
    try {
        BusyRun busy;
        busy.disableWindow(setEnabled);
        busy.showGauge(500, "Purging", true);
        EXPECT_TRUE(ui.gaugeUp);
        throw std::runtime_error("cut short");
    } catch (const std::runtime_error&) {
    }
    // Disabling happened with only the pointer busy; re-enabling came while gauge and pointer were
    // both still up, so on exit the window is given back before either of the others is undone.
    EXPECT_EQ((std::vector<std::string> {"disabled busy", "enabled gauge busy"}), window);
    EXPECT_FALSE(ui.gaugeUp);
    EXPECT_EQ(1, ui.gaugeHides);
    EXPECT_FALSE(ui.busy);

    // A run without a window or a gauge takes down no gauge.
    {
        BusyRun busy;
        // With a null callback no window entry is recorded, and with no gauge shown the hide count
        // stays 1.
        busy.disableWindow(nullptr);
    }
    EXPECT_EQ(1, ui.gaugeHides);
    EXPECT_EQ(2u, window.size());
}

TEST(Progress, NestedBusyRunsKeepThePointerUntilTheOutermostEnds)
{
    ScriptedUi ui;
    {
        BusyRun command;
        {
            // The inner run takes a total, a message and the Cancel setting and shows a gauge;
            // finding the pointer already busy, it neither sets it again nor clears it when it
            // ends.
            const BusyRun step(500, "Sorting", true);
            EXPECT_TRUE(ui.gaugeUp);
        }
        EXPECT_FALSE(ui.gaugeUp) << "the step's gauge goes with the step";
        EXPECT_TRUE(ui.busy) << "the command is still busy";
        EXPECT_EQ(1, ui.busySets) << "the step found the pointer busy";
        command.end();
        EXPECT_FALSE(ui.busy);
    }
    {
        const BusyRun alone(500, "Sorting", true);
        EXPECT_TRUE(ui.busy) << "a step on its own is busy too";
    }
    EXPECT_FALSE(ui.busy);
}

TEST(Progress, PauseAsksWithTheNormalPointerInsideARunOnly)
{
    ScriptedUi ui;
    {
        BusyRun busy;
        ui.expectBox("Overwrite?", AnsYes);
        {
            // While the Pause lives inside a run the normal pointer shows, so the box records busy
            // as false, and the run's pointer returns when the Pause ends.
            const BusyRun::Pause asking;
            EXPECT_FALSE(ui.busy);
            MsgBox("Overwrite?", MsgButtons::YesNo);
        }
        EXPECT_TRUE(ui.busy) << "the run's pointer came back";
        ASSERT_EQ(1u, ui.shown.size());
        EXPECT_FALSE(ui.shown[0].busy);
    }
    EXPECT_FALSE(ui.busy);
    const int sets = ui.busySets;
    {
        const BusyRun::Pause asking;
    }
    EXPECT_FALSE(ui.busy) << "outside a run a pause changes nothing";
    EXPECT_EQ(sets, ui.busySets);
}

TEST(Progress, WithoutAUserInterfaceTheRunGoesOn)
{
    // No ScriptedUi exists in this test, yet the progress state still updates and every step
    // answers false.
    ShowProgress(1000, "Sorting", true);
    EXPECT_TRUE(progress().ProgressShown);
    for (int i = 0; i < 1000; ++i)
        ASSERT_FALSE(StepProgress());
    HideProgress();
    EXPECT_FALSE(progress().ProgressShown);
}

} // namespace
} // namespace qiv

namespace qiv {
namespace {

// Reporting items in runs gives the same gauge, the same turns of the
// message loop and the same Cancel as reporting them one by one.
TEST(Progress, ItemsInRunsStepTheGaugeAsOneByOne)
{
    const int total = 1000;
    // The runs add up to 1000 and cross step boundaries at uneven places, from single items to a
    // run of 600 spanning sixty steps of 10, yet they must give the same gauge values and loop
    // turns as 1000 single steps.
    const std::vector<int> runs = {1, 3, 7, 10, 9, 1, 250, 119, 600};
    std::vector<int> oneByOne;
    int loopsOneByOne = 0;
    {
        test::ScriptedUi ui;
        ShowProgress(total, "Walking", true);
        for (int i = 0; i < total; ++i)
            ASSERT_FALSE(StepProgress());
        oneByOne = ui.gaugeValues;
        loopsOneByOne = ui.doEventsCount;
        HideProgress();
    }
    test::ScriptedUi ui;
    ShowProgress(total, "Walking", true);
    for (const int n : runs)
        ASSERT_FALSE(StepProgressBy(n));
    EXPECT_EQ(oneByOne, ui.gaugeValues);
    EXPECT_EQ(loopsOneByOne, ui.doEventsCount);
    EXPECT_EQ(total, progress().ProgressCount);
    HideProgress();
}

TEST(Progress, ACancelInARunEndsItAtThatStep)
{
    test::ScriptedUi ui;
    ShowProgress(1000, "Walking", true);
    ui.cancelAtDoEvents(3); // the third step of ten items
    // With step 10 the third turn falls at item 30, so the run of 500 stops there and answers
    // true; the count stays 30 and a later run of 5 is refused outright.
    EXPECT_TRUE(StepProgressBy(500));
    EXPECT_EQ(30, progress().ProgressCount) << "no step after the one that was cancelled";
    EXPECT_TRUE(StepProgressBy(5));
    EXPECT_EQ(30, progress().ProgressCount);
    HideProgress();
    // Without a gauge nothing is counted and the loop does not run.
    ShowProgress(10, "Short", true);
    // The count is taken after ShowProgress, which turns the loop once itself, so only turns made
    // by StepProgressBy would show.
    const int loops = ui.doEventsCount;
    EXPECT_FALSE(StepProgressBy(50));
    EXPECT_EQ(loops, ui.doEventsCount);
}

} // namespace
} // namespace qiv
