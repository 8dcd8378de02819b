#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** The gallery's window: one tab per page. Closing it quits the program. Message thread. */
class GalleryWindow : public juce::DocumentWindow
{
public:
    /** Shows the page named firstPage, or numbered so from 0, and then opens the popup called open
        on it (none when empty). */
    GalleryWindow (const juce::String& name, const juce::String& firstPage, const juce::String& open);

    void closeButtonPressed() override;
};
