#pragma once

#include "CallOutOpeners.h"
#include "GalleryPage.h"

//==============================================================================
/** Buttons that open the bars popup and the grid layout popup in real call-out boxes with
    canned inputs; every reported value is logged on the page and printed. Message thread. */
class BarsAndLayoutPage : public GalleryPage
{
public:
    BarsAndLayoutPage();

    /** Opens "bars", "bars-clamped", "layout" or "layout-clamped" (for the window tests). */
    bool open (const juce::String& what) override;

    void resized() override;

private:
    void log (const juce::String& line) { openers.log (line); }

    CallOutOpeners openers { "Open", "box closed" };
};
