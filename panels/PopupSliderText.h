#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace bramble
{
/** The number typed text starts with, after spaces and '+' signs; none when it starts with no
    digit. Any thread. */
std::optional<double> leadingNumber (const juce::String& text);

/** Makes slider read typed text as the number it starts with, after any '+' signs, and leave
    its value as it is when the text starts with no number (the framework would read 0 and jump
    to the range's low end). Message thread. */
void keepValueWhenTextHasNoNumber (juce::Slider& slider);
} // namespace bramble
