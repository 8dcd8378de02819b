#pragma once

#include <juce_graphics/juce_graphics.h>

//==============================================================================
/** The colours that the pad grid, the harmony keyboard, the drum-machine panel and the side
    pickers share. */
struct PadPanelStyle
{
    /** The warm accent of the pad, keys and drum-machine panels. */
    static inline const juce::Colour warm { 0xffe3a55f };
};
