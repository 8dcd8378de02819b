#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    What the window shows while the main component and the audio engine start: the logo over a
    dark gradient with a teal glow, a spinning arc and "Starting audio engine...". 760 x 560
    from construction; it animates at 30 Hz until it is deleted. Message thread.
*/
class SplashComponent : public juce::Component, private juce::Timer
{
public:
    static constexpr const char* kLogoResource = "brambletunelogo_png";
    static constexpr int kWidth = 760;
    static constexpr int kHeight = 560;
    static constexpr int kTimerHz = 30;
    static constexpr float kSpinnerStep = 0.08f;

    /** Loads the logo (another resource name only in tests), sets the size and starts the timer. */
    explicit SplashComponent (const char* logoResource = kLogoResource);
    ~SplashComponent() override;

    void paint (juce::Graphics& g) override;

    /** One animation step, as the timer takes it: the spinner turns by kSpinnerStep, kept in
        0..2 pi, and the splash repaints. */
    void stepSpinner();

    /** The spinner arc's start, in radians clockwise from twelve o'clock, in 0..2 pi. */
    float getSpinnerAngle() const noexcept { return spinnerAngle; }

private:
    void timerCallback() override;

    juce::Image logoImage;
    float spinnerAngle = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SplashComponent)
};
