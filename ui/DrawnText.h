#pragma once

#include <juce_graphics/juce_graphics.h>

//==============================================================================
/**
    A line of text that a component paints itself: the text, its font, the box it is drawn in
    (in the component's coordinates) and its colour. A component that can leave a line out when it would not
    fit hands out only the lines it draws, so its owner can check what shows.
*/
struct DrawnText
{
    juce::String text;
    juce::Font font;
    juce::Rectangle<float> area;
    juce::Justification justification = juce::Justification::centred;
    juce::Colour colour;

    /** Whether the text's single line fits its box at its font. */
    bool fits() const { return font.getStringWidthFloat (text) <= area.getWidth() + 0.5f && font.getHeight() <= area.getHeight() + 1.0f; }

    /** The box the line's glyphs take: its width and the font's height, placed in the area as
        the justification places it, within the area. */
    juce::Rectangle<float> inkBounds() const
    {
        const auto width = juce::jmin (area.getWidth(), font.getStringWidthFloat (text));
        const auto height = juce::jmin (area.getHeight(), font.getHeight());
        return justification.appliedToRectangle (juce::Rectangle<float> (width, height), area);
    }
};
