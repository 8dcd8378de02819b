#pragma once

#include "ui/BramblePanel.h"

//==============================================================================
/** A rounded panel with a caption, a tint and an optional cut-out disc. Message thread. */
class GalleryPanel : public BramblePanel
{
public:
    GalleryPanel (const juce::String& caption, juce::Colour tint, bool cutOut);

    void paintPanelContents (juce::Graphics& g) override;
    juce::Rectangle<int> getChromeCutoutDisc() const override;
    juce::Colour getPanelTintColour() const override;

private:
    juce::String caption;
    juce::Colour tint;
    bool cutOut;
};
