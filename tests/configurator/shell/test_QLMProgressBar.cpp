// Progress bar: the setter rules and the busy segment, driven without widgets, and the widget showing them.
#include "QLM.Controls.ProgressBar.h"

#include <QTimer>
#include <gtest/gtest.h>

// Checks the progress bar in two layers. TQLMProgressBarRules is plain arithmetic on range,
// position, width and busy step, so the first three tests drive it directly, without widgets. The
// last test drives TQLMProgressBar and checks that geometry, accessibility texts, events and
// colours follow those rules. Both layers switch modes the same way: StepIt enters the busy mode
// with its moving segment, and UpdateProgress returns to a bar filled from the left.
TEST(QLMProgressBarRules, SettersKeepMinBelowMaxAndPosInside)
{
    struct Case {
        const char *what;
        std::function<void(TQLMProgressBarRules &)> action;
        int min, max, pos;
        double filled;
    };
    // The filled width is width * (pos - min) / (max - min): for 0..10 at 5 that is 200 * 5 / 10 =
    // 100. The second case also fixes the order inside UpdateProgress: the minimum 200 is compared
    // with the old maximum 100 and refused, then 300 and 250 are taken, which gives 200 * 250 /
    // 300.
    const Case cases[] = {
        {"0..10 at 5 is half full", [](auto &r) { r.UpdateProgress(0, 10, 5); }, 0, 10, 5, 100},
        {"a minimum above the old maximum is refused", [](auto &r) { r.UpdateProgress(200, 300, 250); }, 0,
         300, 250, 200.0 * 250 / 300},
        {"a position above the maximum fills the bar", [](auto &r) { r.SetPos(1000); }, 0, 100, 100, 200},
        {"a position below the minimum empties it",
         [](auto &r) {
             // A fresh object already stands at 0, so the position is moved away first; otherwise
             // the case would pass even if -7 were simply ignored.
             r.SetPos(50);
             r.SetPos(-7);
         },
         0, 100, 0, 0},
        {"min equal to max is refused", [](auto &r) { r.SetMin(100); }, 0, 100, 0, 0},
        {"max equal to min is refused",
         [](auto &r) {
             // Takes Pos from 0 to 20 as well, which is why the case expects 20 although it never
             // sets a position.
             r.SetMin(20);
             r.SetMax(20);
         },
         20, 100, 20, 0},
        {"raising the minimum above Pos takes Pos along", [](auto &r) { r.SetMin(50); }, 50, 100, 50, 0},
        {"lowering the maximum below Pos takes Pos along",
         [](auto &r) {
             r.SetPos(80);
             r.SetMax(40);
         },
         0, 40, 40, 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new object for each case, so every action starts from the defaults 0..100 at 0.
        TQLMProgressBarRules rules;
        rules.SetWidth(200);
        c.action(rules);
        EXPECT_EQ(rules.Min(), c.min);
        EXPECT_EQ(rules.Max(), c.max);
        EXPECT_EQ(rules.Pos(), c.pos);
        EXPECT_DOUBLE_EQ(rules.ProgressWidth(), c.filled);
    }
    TQLMProgressBarRules rules;
    // The result tells whether the value changed, not whether it was valid.
    EXPECT_TRUE(rules.SetPos(3));
    EXPECT_FALSE(rules.SetPos(3)) << "an unchanged value is not taken";
}

// A 200 wide bar with the defaults: the segment grows from the left edge to 100 in steps of 5, travels right,
// shrinks against the right edge, turns, comes back growing from the right and shrinks into the left edge.
TEST(QLMProgressBarRules, BusySegmentRunsToAndFro)
{
    TQLMProgressBarRules rules;
    rules.SetWidth(200);
    // Starts from a range other than 0..100, so the checks in the loop prove that StepIt sets the
    // range itself.
    rules.UpdateProgress(10, 20, 15);
    struct Checkpoint {
        int step;
        double x, width;
        int delta;
    };
    // On the way right the front edge is at 5 * step: at step 59 it would be 295, so the segment
    // spans 195 to 200, 5 wide. Step 60 leaves width 0 and turns the direction. On the way back,
    // step 100 reaches the left edge and already narrows the segment to 95, so it vanishes at step
    // 119 and step 120 repeats step 1. Entries must stay in ascending step order, because the loop
    // only looks at the next one.
    const Checkpoint checkpoints[] = {
        {1, 0, 5, 5},     {20, 0, 100, 5},  {21, 5, 100, 5},    {40, 100, 100, 5}, {59, 195, 5, 5},
        {60, 200, 0, -5}, {61, 195, 5, -5}, {80, 100, 100, -5}, {99, 5, 100, -5},  {100, 0, 95, -5},
        {118, 0, 5, -5},  {119, 0, 0, 5},   {120, 0, 5, 5},     {139, 0, 100, 5},  {140, 5, 100, 5},
    };
    size_t next = 0;
    for (int step = 1; step <= 140; ++step) {
        rules.StepIt();
        EXPECT_EQ(rules.Min(), 0);
        EXPECT_EQ(rules.Max(), 100);
        // Checked at every step, not only at checkpoints: the segment never leaves the bar and
        // never exceeds 100.
        EXPECT_GE(rules.ProgressX(), 0);
        EXPECT_LE(rules.ProgressX() + rules.ProgressWidth(), 200);
        EXPECT_LE(rules.ProgressWidth(), 100);
        // The bound is tested first because next equals the array size once the last checkpoint is
        // used.
        if (next < std::size(checkpoints) && checkpoints[next].step == step) {
            const Checkpoint &c = checkpoints[next++];
            SCOPED_TRACE(testing::Message() << "step " << step);
            EXPECT_DOUBLE_EQ(rules.ProgressX(), c.x);
            EXPECT_DOUBLE_EQ(rules.ProgressWidth(), c.width);
            EXPECT_EQ(rules.StepDelta(), c.delta);
        }
    }
    // Catches a checkpoint that was skipped, for example one out of order, which would otherwise
    // go unchecked.
    EXPECT_EQ(next, std::size(checkpoints));
}

TEST(QLMProgressBarRules, BusyModeEntryAndExit)
{
    TQLMProgressBarRules rules;
    rules.SetWidth(200);
    // With a maximum of 10 here, the 100 expected below shows that entering the busy mode also
    // replaces the range.
    rules.UpdateProgress(0, 10, 10);
    rules.SetStepDelta(-5);
    EXPECT_EQ(rules.Pos(), 100) << "a negative step starts at the maximum";
    EXPECT_FALSE(rules.ProgressAligned());
    rules.SetStepDelta(5);
    EXPECT_EQ(rules.Pos(), 0);

    // Leaving the busy mode always shows the new position, even when it equals the old one.
    rules.StepIt();
    rules.UpdateProgress(0, 100, 0);
    // A step of 0 stands for the normal mode.
    EXPECT_EQ(rules.StepDelta(), 0);
    EXPECT_TRUE(rules.ProgressAligned());
    EXPECT_DOUBLE_EQ(rules.ProgressX(), 0);
    EXPECT_DOUBLE_EQ(rules.ProgressWidth(), 0);
}

TEST(QLMProgressBar, WidgetShowsTheRulesAndLetsEventsRun)
{
    QWidget form;
    auto *bar = new TQLMProgressBar(&form);
    bar->resize(200, bar->height());
    form.show();
    int resized = 0;
    // Attached after the first resize, so the counter starts clean. The lambda captures locals by
    // reference and is valid only within this test.
    bar->SetOnResized([&](QObject *sender) {
        EXPECT_EQ(sender, bar);
        ++resized;
    });
    bar->SetPosText("Postęp konfiguracji");
    bar->SetMinText("0%");
    bar->SetMaxText("100%");

    bool ranInside = false;
    // A zero timer fires only when events are processed, so the flag proves that UpdateProgress
    // runs them itself. Callers must therefore expect other handlers to run during the call.
    QTimer::singleShot(0, [&] { ranInside = true; });
    bar->UpdateProgress(0, 10, 5);
    EXPECT_TRUE(ranInside) << "pending events run inside the progress call";
    EXPECT_EQ(bar->Progress()->geometry(), QRect(0, 0, 100, 7));
    EXPECT_EQ(bar->accessibleName(), "Postęp konfiguracji");
    // The description carries the bare position, not a percentage: 5 in 0..10 fills half the bar
    // but reads "5".
    EXPECT_EQ(bar->accessibleDescription(), "5");
    EXPECT_EQ(resized, 0) << "setters do not raise the resize event";

    bar->resize(300, bar->height());
    EXPECT_EQ(resized, 1);
    // The filled part is recomputed on resize without a new progress call: 300 * 5 / 10 = 150.
    EXPECT_EQ(bar->Progress()->width(), 150);
    EXPECT_EQ(bar->PosLabel()->geometry().top(), 11) << "the labels stand 4 below the filled part";

    bar->StepIt();
    // The first busy step is 5 wide here too, as in the 200 wide bar above, so the step does not
    // scale with the bar.
    EXPECT_EQ(bar->Progress()->geometry(), QRect(0, 0, 5, 7));
    EXPECT_EQ(bar->Min(), 0);
    EXPECT_EQ(bar->Max(), 100);

    // Colours: filled part and track from the colour types, per theme.
    bar->UpdateProgress(0, 100, 50);
    EXPECT_EQ(bar->Progress()->Fill().Color, 0xFF0F4681u);
    // The dark theme is not a plain swap: the track takes the blue that filled the bar before,
    // while the filled part turns white.
    EXPECT_EQ(bar->Fill().Color, 0xFFE8E8E8u);
    bar->SetTheme(QLMDark);
    EXPECT_EQ(bar->Progress()->Fill().Color, 0xFFFFFFFFu);
    EXPECT_EQ(bar->Fill().Color, 0xFF0F4681u);
    EXPECT_EQ(bar->PosLabel()->PaintedColor().rgba(), 0xFFFFFFFFu);
}
