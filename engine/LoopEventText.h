#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/** The log text of a loop event, as the main window writes it after "Loop N: ". */
class LoopEventText
{
public:
    LoopEventText() = delete;

    /** Empty for 0 and unknown events. queuedLength and length in samples. */
    static juce::String describe (int event, int queuedLength, int length, double sampleRate);

    /** Seconds with two decimals and "s", or "unknown length" when rate or samples is not above 0. */
    static juce::String formatSeconds (int samples, double sampleRate);
};
