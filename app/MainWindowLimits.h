#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <limits>

namespace bramble
{
/** The smallest main window, in logical pixels, at which the compact layout still fits. */
constexpr int kMinWindowWidth = 400;
constexpr int kMinWindowHeight = 460;

//==============================================================================
/**
    Holds a window to the smallest main window and has the window manager told that size.

    On X11 the framework announces scale x minimum less the native frame as the smallest client
    area, though the frame lies outside it: a window manager then lets the window shrink below
    what its layout needs. The minimum this constrainer reports therefore holds the frame, so
    that the announced size comes out at scale x the true minimum, while the window's own bounds
    are held at the true minimum. Message thread.
*/
class MainWindowConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    MainWindowConstrainer() { setFrame ({}, 1.0); }

    /** frame: the native frame as the peer reports it (logical pixels); scale: the peer's
        platform scale factor. Returns true when the reported minimum changed. */
    bool setFrame (juce::BorderSize<int> frame, double scale)
    {
        if (! (scale > 0.0) || ! std::isfinite (scale))
            scale = 1.0;

        const auto width = reported (kMinWindowWidth, frame.getLeftAndRight(), scale);
        const auto height = reported (kMinWindowHeight, frame.getTopAndBottom(), scale);

        if (width == getMinimumWidth() && height == getMinimumHeight())
            return false;

        constexpr auto largest = std::numeric_limits<int>::max() / 2;
        setSizeLimits (width, height, largest, largest);
        return true;
    }

    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous, const juce::Rectangle<int>& limits,
                      bool stretchingTop, bool stretchingLeft, bool stretchingBottom, bool stretchingRight) override
    {
        const auto width = getMinimumWidth(), height = getMinimumHeight();
        setMinimumSize (kMinWindowWidth, kMinWindowHeight);
        juce::ComponentBoundsConstrainer::checkBounds (bounds, previous, limits, stretchingTop, stretchingLeft, stretchingBottom,
                                                       stretchingRight);
        setMinimumSize (width, height);
    }

    /** The smallest m for which the framework announces at least scale x needed:
        (int) (scale x m) - frame. */
    static int reported (int needed, int frame, double scale)
    {
        const auto target = (int) std::ceil (scale * needed - 1.0e-9);
        auto m = (int) std::floor ((target + frame) / scale);

        while ((int) (scale * m) - frame < target)
            ++m;

        return m;
    }
};

/** Keeps a window at least the smallest main window through constrainer, which must outlive
    the window's use of it. Message thread. */
inline void limitToMainWindowMinimum (juce::ResizableWindow& window, MainWindowConstrainer& constrainer)
{
    window.setConstrainer (&constrainer);
    window.setBoundsConstrained (window.getBounds());
}

/** Tells constrainer the window's present frame and scale; true when its minimum changed. */
inline bool followNativeFrame (juce::ResizableWindow& window, MainWindowConstrainer& constrainer)
{
    auto* peer = window.getPeer();

    if (peer == nullptr)
        return false;

    const auto frame = peer->getFrameSizeIfPresent();
    return constrainer.setFrame (frame ? *frame : juce::BorderSize<int>(), peer->getPlatformScaleFactor());
}
} // namespace bramble
