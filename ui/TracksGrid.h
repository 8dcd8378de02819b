#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The plain component that holds the track tiles, the add-track tile and the edit overlay;
    the main window's viewport scrolls it. Message thread only.
*/
class TracksGrid : public juce::Component
{
public:
    TracksGrid() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TracksGrid)
};
