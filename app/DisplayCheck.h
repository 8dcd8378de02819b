#pragma once

#include <juce_core/juce_core.h>

namespace bramble
{

//==============================================================================
/**
    Whether the program can reach an X display, asked before the framework starts (which
    crashes without one).
*/
class DisplayCheck
{
public:
    DisplayCheck() = delete;

    /** Empty when the display in DISPLAY opens; otherwise the message to show. Any thread. */
    static juce::String findProblem();

    /** The message for a display that cannot be opened. */
    static juce::String describeProblem (const juce::String& displayVariable);
};

} // namespace bramble
