#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace bramble
{
/** Makes slider read typed text as the number it starts with, after any '+' signs, and leave
    its value as it is when the text starts with no number (the framework would read 0 and jump
    to the range's low end). Message thread. */
void keepValueWhenTextHasNoNumber (juce::Slider& slider);
} // namespace bramble
