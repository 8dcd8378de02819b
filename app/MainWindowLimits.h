#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <limits>

namespace bramble
{
/** The smallest main window, in logical pixels, at which the compact layout still fits. */
constexpr int kMinWindowWidth = 400;
constexpr int kMinWindowHeight = 460;

/** Keeps a window at least the smallest main window: the window manager is told, and a resize
    through the window's constrainer stops there. Message thread. */
inline void limitToMainWindowMinimum (juce::ResizableWindow& window)
{
    constexpr auto largest = std::numeric_limits<int>::max() / 2;
    window.setResizeLimits (kMinWindowWidth, kMinWindowHeight, largest, largest);
}
} // namespace bramble
