#pragma once

#include "CallOutOpeners.h"
#include "GalleryPage.h"

//==============================================================================
/** The tempo popup's section of the popups page: buttons that open the content in a real
    call-out box with canned settings, with and without loops; every reported record is logged
    on the section and printed. Message thread. */
class TempoPopupSection : public GalleryPage
{
public:
    TempoPopupSection();

    /** Opens "tempo", "tempo-off", "tempo-loops", "tempo-loops-set" or "tempo-damaged". */
    bool open (const juce::String& what) override;

    void resized() override;

private:
    void log (const juce::String& line) { openers.log (line); }

    CallOutOpeners openers { "Tempo and click", "box closed" };
};
