/*
 * Tests a button that acts after being held down, with time taken from a manual clock. A press
 * starts the hold timer, each tick turns the elapsed time into progress, and reaching the hold
 * time calls onHold once and stops the timer. Sliding off or releasing early cancels the hold. The
 * tests call timerCallback themselves, so the clock has to be advanced before each tick.
 */
#include "ManualUiClock.h"
#include "Snapshot.h"
#include "SyntheticMouse.h"

#include "ui/HoldButton.h"

#include <gtest/gtest.h>

using bramble::test::mouseEventOn;

namespace
{

/** Opens the protected painting to the tests. */
struct PaintableHoldButton : public HoldButton
{
    using HoldButton::paintButton;
};

/** Presses the button, holds it for holdMs on the clock while stepping the 30 Hz timer, then
    releases it (unless release is false). Returns the number of onHold calls. */
int hold (HoldButton& button, bramble::test::ManualUiClock& clock, double holdMs, bool release = true)
{
    int calls = 0;
    // Replaces any earlier callback, so each press is counted from zero.
    button.onHold = [&calls] { ++calls; };
    button.mouseDown (mouseEventOn (button));

    const auto step = 1000.0 / HoldButton::kTimerHz;

    for (double elapsed = 0.0; elapsed < holdMs;)
    {
        // The last step is cut short so that the total is exactly holdMs and a tick falls on it.
        // For 480 ms that is 14 steps of 33.3 ms and one of 13.3 ms.
        const auto dt = juce::jmin (step, holdMs - elapsed);
        clock.advance (dt);
        elapsed += dt;

        // A stopped timer would not tick, so ticks end once the button has fired or cancelled.
        if (button.isHoldTimerRunning())
            button.timerCallback();
    }

    if (release)
        button.mouseUp (mouseEventOn (button));

    return calls;
}

struct HoldCase
{
    double heldMs;
    int fires;
};

TEST (HoldButton, FiresOnceAfterHoldMsHoweverLongHeld)
{
    // 480 and 520 lie on either side of the 500 ms hold time; 5000 would fire repeatedly if the
    // timer went on after the first call.
    const HoldCase cases[] = { { 100.0, 0 }, { 300.0, 0 }, { 480.0, 0 }, { 520.0, 1 }, { 700.0, 1 }, { 5000.0, 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.heldMs) + " ms");
        bramble::test::ManualUiClock clock;
        PaintableHoldButton button;
        button.setSize (40, 40);
        button.setClock (clock);

        EXPECT_EQ (hold (button, clock, c.heldMs), c.fires);
        // The flag outlasts the release, so it still tells whether this press fired; the next
        // press clears it.
        EXPECT_EQ (button.fired, c.fires == 1);
        EXPECT_EQ (button.progress, 0.0f);
        EXPECT_FALSE (button.isHoldTimerRunning());
    }
}

TEST (HoldButton, SlidingOffBeforeTheHoldCancelsItAndSlidingWithinKeepsIt)
{
    struct Case
    {
        const char* what;
        // In the button's own coordinates. The button is 40 wide, so x = 40 is the first position
        // outside its right edge.
        juce::Point<float> dragTo;
        int fires;
    };

    const Case cases[] = {
        { "slid within", { 35.0f, 5.0f }, 1 },
        { "slid just off the right edge", { 40.0f, 20.0f }, 0 },
        { "slid far away", { 290.0f, 20.0f }, 0 },
        { "slid above", { 20.0f, -1.0f }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        bramble::test::ManualUiClock clock;
        HoldButton button;
        button.setSize (40, 40);
        button.setClock (clock);
        int calls = 0;
        button.onHold = [&calls] { ++calls; };

        const juce::Point<float> centre (20.0f, 20.0f);
        button.mouseDown (bramble::test::mouseEvent (button, centre, centre));
        // Well short of the hold time, so the drag comes while the hold is still pending.
        clock.advance (150.0);
        button.timerCallback();
        button.mouseDrag (bramble::test::mouseEvent (button, c.dragTo, centre, juce::MouseInputSource::defaultPressure, true));

        // Held on past the hold time wherever the pointer now is, then released there.
        for (int i = 0; i < 30; ++i)
        {
            clock.advance (1000.0 / HoldButton::kTimerHz);

            // After sliding off, the timer has stopped and no tick is delivered; after sliding
            // within, the ticks go on and the button fires.
            if (button.isHoldTimerRunning())
                button.timerCallback();
        }

        button.mouseUp (bramble::test::mouseEvent (button, c.dragTo, centre));

        EXPECT_EQ (calls, c.fires);
        EXPECT_EQ (button.progress, 0.0f);
        EXPECT_FALSE (button.isHoldTimerRunning());
    }
}

TEST (HoldButton, FiresAtExactlyHoldMs)
{
    bramble::test::ManualUiClock clock;
    HoldButton button;
    button.setClock (clock);
    int calls = 0;
    button.onHold = [&calls] { ++calls; };
    button.mouseDown (mouseEventOn (button));

    // 499.5 of 500 ms gives a progress of 0.999. Both 499.5 and 0.5 are exact in binary, so the
    // next step lands on 500 without rounding.
    clock.advance (499.5);
    button.timerCallback();
    EXPECT_EQ (calls, 0);
    EXPECT_EQ (button.progress, 0.999f);

    clock.advance (0.5);
    button.timerCallback();
    EXPECT_EQ (calls, 1);
    // The timer is stopped by the firing itself, as the button has not been released here.
    EXPECT_FALSE (button.isHoldTimerRunning());

    // A stray tick after firing calls nothing more; at 1 the bar is not drawn.
    clock.advance (100.0);
    button.timerCallback();
    EXPECT_EQ (calls, 1);
    // 600 ms have passed by now, which would be 1.2 if progress were not capped at 1.
    EXPECT_EQ (button.progress, 1.0f);
}

TEST (HoldButton, TheNextPressStartsAfresh)
{
    bramble::test::ManualUiClock clock;
    HoldButton button;
    button.setClock (clock);

    EXPECT_EQ (hold (button, clock, 600.0), 1);
    EXPECT_TRUE (button.fired);
    // The clock runs on from the first press, so this one must take a new start time. Measured
    // from the old start, it would fire at its first tick.
    EXPECT_EQ (hold (button, clock, 200.0, false), 0);
    EXPECT_FALSE (button.fired);
    EXPECT_TRUE (button.isHoldTimerRunning());
    button.mouseUp (mouseEventOn (button));
    EXPECT_EQ (hold (button, clock, 550.0), 1);
}

TEST (HoldButton, ProgressBarIsDrawnOnlyBetweenZeroAndOne)
{
    struct Case
    {
        float progress;
        bool bar;
    };

    const Case cases[] = { { 0.0f, false }, { 0.5f, true }, { 0.9f, true }, { 1.0f, false } };
    // Loose limits that accept the translucent bar colour; the exact colour is checked below.
    const auto isOrange = [] (juce::Colour c) { return c.getAlpha() > 0 && c.getRed() > 200 && c.getBlue() < 40; };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.progress);
        PaintableHoldButton button;
        // At a width of 100, progress maps straight to columns: 0.5 ends the bar at column 50.
        button.setSize (100, 30);
        button.flat = true;
        button.progress = c.progress;

        const auto image = bramble::test::drawToImage (100, 30, [&] (juce::Graphics& g) { button.paintButton (g, false, false); });

        if (! c.bar)
        {
            EXPECT_EQ (bramble::test::countPixels (image, isOrange), 0);
            continue;
        }

        bramble::test::saveSnapshot (image, "hold-button-progress-" + juce::String (c.progress));
        EXPECT_TRUE (bramble::test::pixelIs (image, 10, 15, juce::Colour (HoldButton::kBarColour).withAlpha (0.45f), 2));
        const auto edge = (int) (c.progress * 100.0f);
        // Two columns past the computed end, clear of a partly covered edge pixel and of the
        // truncation to int above.
        EXPECT_TRUE (bramble::test::pixelIs (image, edge + 2, 15, juce::Colours::transparentBlack));
    }
}

TEST (HoldButton, HoldingShowsTheBarGrowingAndTheReleaseClearsIt)
{
    bramble::test::ManualUiClock clock;
    HoldButton button;
    button.setClock (clock);

    hold (button, clock, 250.0, false);
    // The last tick falls at 250 of 500 ms. The tolerance is about one timer step, 33.3 / 500 =
    // 0.067.
    EXPECT_NEAR (button.progress, 0.5f, 0.07f);
    button.mouseUp (mouseEventOn (button));
    EXPECT_EQ (button.progress, 0.0f);
    // Released halfway, so the press must not count as fired.
    EXPECT_FALSE (button.fired);
}

} // namespace
