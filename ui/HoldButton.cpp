/*
 * Turns a press into a timed hold: mouseDown notes the clock and starts the timer, timerCallback
 * turns elapsed time into progress, and paintButton draws that as a bar over the normal button.
 * Release, sliding off and completion each stop the timer and zero progress, which hides the bar.
 */
#include "ui/HoldButton.h"

namespace
{
constexpr float kBarAlpha = 0.45f;
constexpr float kBarCornerRadius = 4.0f;
} // namespace

HoldButton::~HoldButton()
{
    stopTimer();
}

void HoldButton::mouseDown (const juce::MouseEvent& e)
{
    IconButton::mouseDown (e);

    holdStartMs = getClock().nowMs();
    progress = 0.0f;
    fired = false;
    startTimerHz (kTimerHz);
}

void HoldButton::mouseUp (const juce::MouseEvent& e)
{
    IconButton::mouseUp (e);

    stopTimer();
    progress = 0.0f;
    repaint();
}

void HoldButton::mouseDrag (const juce::MouseEvent& e)
{
    IconButton::mouseDrag (e);

    // Sliding off before the hold is reached takes it back, as an early release does.
    if (isTimerRunning() && ! getLocalBounds().contains (e.getPosition()))
    {
        stopTimer();
        progress = 0.0f;
        repaint();
    }
}

void HoldButton::timerCallback()
{
    // Elapsed time comes from the clock, not from counting callbacks, so late timer ticks don't
    // lengthen the hold: 125 ms of 500 gives 0.25.
    const auto p = (getClock().nowMs() - holdStartMs) / (double) holdMs;

    if (p < 0.0)
    {
        progress = 0.0f;
        repaint();
        return;
    }

    progress = (float) juce::jmin (p, 1.0);

    if (! fired && p >= 1.0)
    {
        // State is settled before onHold runs, so the callback sees a stopped, reset button.
        fired = true;
        stopTimer();
        progress = 0.0f;
        repaint();

        if (onHold)
            onHold();

        return;
    }

    repaint();
}

void HoldButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    IconButton::paintButton (g, highlighted, down);

    if (progress > 0.0f && progress < 1.0f)
    {
        const auto width = juce::jmax (0.0f, progress * (float) getWidth());
        g.setColour (juce::Colour (kBarColour).withAlpha (kBarAlpha));
        g.fillRoundedRectangle (0.0f, 0.0f, width, (float) getHeight(), kBarCornerRadius);
    }
}
