/*
 * A label whose look is fixed in the constructor; callers pass only the text.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** A gallery section's heading. */
class SectionTitle : public juce::Label
{
public:
    explicit SectionTitle (const juce::String& text);
};
