#pragma once

#include "ui/UiClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    A small opaque label, the count followed by " fps", of the UI loop's ticks per second.
    recordFrame counts a tick; once at least a second has passed since the window opened it
    publishes the count, redraws the label image and repaints. A tick costs one counter
    increment and one clock read; the label is drawn into an image only at a publication, on
    resize and when it is painted at another pixel scale. Takes no mouse clicks. Message thread.
*/
class FpsOverlay : public juce::Component
{
public:
    /** Reads the time from clock (the framework's unless a test passes its own). */
    explicit FpsOverlay (bramble::UiClock& clock = bramble::UiClock::framework());

    /** Counts one frame; publishes the count when the running window is at least 1000 ms old. */
    void recordFrame();

    /** The last published count (0 until the first publication). */
    int getShownFps() const noexcept { return shownFps; }

    /** The pre-drawn label, at the pixel scale it was last painted at (null while empty). */
    const juce::Image& getOverlayImage() const noexcept { return overlayImage; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void rebuildOverlayImage();

    bramble::UiClock& clock;
    juce::Image overlayImage;
    float imageScale = 1.0f;
    int frameCount = 0;
    int shownFps = 0;
    double windowStartMs = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FpsOverlay)
};
