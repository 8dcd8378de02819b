#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** One tab of the gallery. Message thread. */
class GalleryPage : public juce::Component
{
public:
    /** Opens the popup or window called what on this page (for the window tests); false when the
        page has nothing of that name. */
    virtual bool open (const juce::String& what)
    {
        juce::ignoreUnused (what);
        return false;
    }
};
