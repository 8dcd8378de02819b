#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace bramble
{
/** Starts observing touch pressure on component where the platform reports it; this
    platform reports none, so it does nothing. Message thread.
*/
void watchTouchStrength (juce::Component& component);

/** The strength of the last touch, or -1 when the platform has none (always, here). Message thread. */
float lastTouchStrength();
} // namespace bramble
