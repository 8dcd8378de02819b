#pragma once

#include "GalleryPage.h"
#include "SectionTitle.h"

#include "panels/HarmonizerSettings.h"

//==============================================================================
/** A button that opens the harmonizer popup in a real call-out box with four inputs and two MIDI
    devices; every reported record is logged in the section and printed. Message thread. */
class HarmonizerPopupSection : public GalleryPage,
                               private juce::Timer
{
public:
    HarmonizerPopupSection();

    /** Opens "harmonizer" (for the window tests). */
    bool open (const juce::String& what) override;

    void resized() override;

private:
    void launch();
    void log (const juce::String& line);
    void timerCallback() override;

    SectionTitle title { "Harmonizer" };
    juce::TextButton openButton { "Harmonizer: 4 inputs, 2 MIDI devices" };
    juce::TextEditor logView;
    bramble::HarmonizerSettings settings;
    juce::Component::SafePointer<juce::CallOutBox> openBox;
};
