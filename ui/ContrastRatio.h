#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace bramble
{
/** The relative luminance of an opaque colour (sRGB, 0 black to 1 white). */
inline float relativeLuminance (juce::Colour colour)
{
    const auto channel = [] (juce::uint8 value) {
        const auto c = (float) value / 255.0f;
        return c <= 0.03928f ? c / 12.92f : std::pow ((c + 0.055f) / 1.055f, 2.4f);
    };

    return 0.2126f * channel (colour.getRed()) + 0.7152f * channel (colour.getGreen()) + 0.0722f * channel (colour.getBlue());
}

/** The contrast ratio of two opaque colours, 1 (none) to 21 (black on white). */
inline float contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto la = relativeLuminance (a), lb = relativeLuminance (b);
    return (juce::jmax (la, lb) + 0.05f) / (juce::jmin (la, lb) + 0.05f);
}
} // namespace bramble
