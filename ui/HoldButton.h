#pragma once

#include "ui/IconButton.h"

#include <functional>

//==============================================================================
/**
    An IconButton that fires onHold only after being held down for holdMs, filling a progress
    bar meanwhile; a release before then, or the pointer leaving the button, cancels. The time
    comes from the button's clock.
    Message thread.
*/
class HoldButton : public IconButton,
                   private juce::Timer
{
public:
    using IconButton::IconButton;
    ~HoldButton() override;

    static constexpr int kTimerHz = 30;
    static constexpr juce::uint32 kBarColour = 0xffff4500;

    std::function<void()> onHold;
    int holdMs = 500;
    double holdStartMs = 0.0;
    float progress = 0.0f;
    bool fired = false;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;

    /** One step of the 30 Hz hold timer; public so that a test can step it on its own clock. */
    void timerCallback() override;

    /** Whether the hold timer runs (from the press until the hold fires or the release). */
    bool isHoldTimerRunning() const noexcept { return isTimerRunning(); }

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};
