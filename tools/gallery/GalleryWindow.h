#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** The gallery's window: one tab per page. Closing it quits the program. Message thread. */
class GalleryWindow : public juce::DocumentWindow
{
public:
    GalleryWindow (const juce::String& name, int firstPage);

    void closeButtonPressed() override;
};
