#pragma once

#include "CallOutOpeners.h"
#include "GalleryPage.h"

//==============================================================================
/** Buttons that open the effects popup of a track and of the drum machine in real call-out
    boxes with canned settings; every reported record, learn request and forwarded key is
    logged on the section and printed. Message thread. */
class EffectsPopupSection : public GalleryPage
{
public:
    EffectsPopupSection();

    /** Opens "track-effects", "track-effects-learning", "drum-effects" or "drum-effects-clamped". */
    bool open (const juce::String& what) override;

    void resized() override;

private:
    void log (const juce::String& line) { openers.log (line); }

    CallOutOpeners openers { "Effects", "effects box closed" };
    bool learnMode = false;
};
