#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** The gallery's window: one tab per page. Closing it quits the program. Message thread. */
class GalleryWindow : public juce::DocumentWindow
{
public:
    /** Shows page firstPage and then opens the popup called open on it (none when empty). */
    GalleryWindow (const juce::String& name, int firstPage, const juce::String& open);

    void closeButtonPressed() override;
};
