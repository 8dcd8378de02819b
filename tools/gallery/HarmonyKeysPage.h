#pragma once

#include "GalleryPage.h"
#include "SectionTitle.h"

#include "panels/HarmonyKeysComponent.h"

//==============================================================================
/** The harmony keyboard in a frame that its corner resizes (the compact texts and the row
    breaks show while dragging), with a log of every note and report it sends. Message thread.
*/
class HarmonyKeysPage : public GalleryPage,
                        private juce::ComponentListener
{
public:
    HarmonyKeysPage();
    ~HarmonyKeysPage() override;

    /** "range" opens the range popup from the range button. */
    bool open (const juce::String& what) override;

    void resized() override;

private:
    SectionTitle title { "Harmony keyboard" };
    HarmonyKeysComponent keys;
    juce::ComponentBoundsConstrainer constrainer;
    juce::ResizableCornerComponent corner { &keys, &constrainer };
    juce::Label hint;
    juce::TextEditor log;

    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void addLine (const juce::String& line);
};
